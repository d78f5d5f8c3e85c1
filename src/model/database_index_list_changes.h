#pragma once

// The steps between two states of a shared list, matched record by record,
// by which the database index follows a list's changes instead of being
// made again.

#include "model/shared_list.h"

#include <algorithm>
#include <vector>

namespace qvl::database_index_list_changes {

// How many changed records an update takes on before rebuilding the table
// instead. Measured on a list of 60,000 results: an update costs 3 to 9
// microseconds per changed record (the groups it touches are made again), a
// rebuild about a third of one per record of the list, so the two meet near
// an eighth of the list. The limit stays well below that, as a loaded
// machine moves both; a list changed beyond it (an import, a merge, a sort,
// the undo of either) is rebuilt.
inline qsizetype changeLimit(qsizetype listSize)
{
    return std::max<qsizetype>(32, listSize / 32);
}

// One step from an earlier state of a list to a later one: a record only the
// earlier holds (removed), one only the later holds (inserted), or one of
// the later put in the place of one of the earlier (replaced: written, or
// removed and inserted at the same point).
struct ListStep {
    enum Kind { removed, inserted, replaced };
    Kind kind;
    qsizetype before = -1; // position in the earlier list, -1 for an insertion
    qsizetype after = -1;  // position in the later list, -1 for a removal
};

struct ListChanges {
    std::vector<ListStep> steps; // in list order
    // More steps than the limit: the walk stopped there.
    bool tooMany = false;
    // The later positions from here on come after every record the two
    // states share or that replaced one: records inserted there are the last
    // of their groups.
    qsizetype trailingFrom = 0;
};

// A record is the same record in two states of a list when it is the same
// node: an edit that writes a record gives it a node of its own.
template <typename T>
bool sameRecord(const SharedList<T>& a, qsizetype i, const SharedList<T>& b, qsizetype j)
{
    return &a.at(i) == &b.at(j);
}

// The distance d (1 ≤ d ≤ window) at which `list` holds `record` counted
// from `from - 1`, stopping before `stop`; 0 when it does not within the
// window.
template <typename T>
qsizetype distanceTo(const SharedList<T>& list, qsizetype from, qsizetype stop, const T* record, qsizetype window)
{
    const qsizetype last = std::min(stop, from + window);
    for (qsizetype k = from; k < last; ++k) {
        if (&list.at(k) == record)
            return k - from + 1;
    }
    return 0;
}

// The steps from `before` to `after`, matched record by record. Whole chunks
// the two lists still share are passed over at once, also where a removal
// or insertion before them has moved them to other indices; removals and
// insertions are found by looking a little ahead, and what cannot be matched
// counts as replaced, which is always a correct (if longer) answer.
template <typename T>
ListChanges changesBetween(const SharedList<T>& before, const SharedList<T>& after, qsizetype limit)
{
    // A short look ahead finds the usual single removals and insertions; a
    // long one is taken only while the lengths still have to come together,
    // to find a longer run of removed or inserted records.
    constexpr qsizetype nearWindow = 32;
    constexpr qsizetype farWindow = 4096;

    ListChanges changes;
    const qsizetype n0 = before.size();
    const qsizetype n1 = after.size();
    const qsizetype both = std::min(n0, n1);

    const qsizetype start = after.sameNodesFrom(0, before, 0, both);
    const qsizetype end = after.sameNodesBefore(n1, before, n0, both - start);

    const qsizetype stop0 = n0 - end;
    const qsizetype stop1 = n1 - end;
    const qsizetype finalOffset = stop0 - stop1;
    qsizetype lastKept = end > 0 ? n1 - 1 : start - 1;
    qsizetype i = start;
    qsizetype j = start;
    const auto add = [&](ListStep::Kind kind, qsizetype b, qsizetype a) {
        changes.steps.push_back(ListStep{kind, b, a});
        return qsizetype(changes.steps.size()) <= limit;
    };
    while (i < stop0 || j < stop1) {
        bool within = true;
        if (i == stop0) {
            within = add(ListStep::inserted, -1, j++);
        } else if (j == stop1) {
            within = add(ListStep::removed, i++, -1);
        } else if (sameRecord(before, i, after, j)) {
            // The whole run of records both still hold, a chunk at a time.
            const qsizetype run = after.sameNodesFrom(j, before, i, std::min(stop0 - i, stop1 - j));
            i += run;
            j += run;
            lastKept = std::max(lastKept, j - 1);
        } else {
            const bool nextSame = (i + 1 == stop0 && j + 1 == stop1)
                || (i + 1 < stop0 && j + 1 < stop1 && sameRecord(before, i + 1, after, j + 1));
            qsizetype removedRun = 0;
            qsizetype insertedRun = 0;
            if (!nextSame) {
                removedRun = distanceTo(before, i + 1, stop0, &after.at(j), nearWindow);
                insertedRun = distanceTo(after, j + 1, stop1, &before.at(i), nearWindow);
                if (removedRun == 0 && insertedRun == 0 && i - j != finalOffset) {
                    removedRun = distanceTo(before, i + 1, stop0, &after.at(j), farWindow);
                    insertedRun = distanceTo(after, j + 1, stop1, &before.at(i), farWindow);
                }
            }
            if (removedRun > 0 && (insertedRun == 0 || removedRun <= insertedRun)) {
                for (qsizetype k = 0; k < removedRun && within; ++k)
                    within = add(ListStep::removed, i++, -1);
            } else if (insertedRun > 0) {
                for (qsizetype k = 0; k < insertedRun && within; ++k)
                    within = add(ListStep::inserted, -1, j++);
            } else {
                lastKept = std::max(lastKept, j);
                within = add(ListStep::replaced, i++, j++);
            }
        }
        if (!within) {
            changes.tooMany = true;
            return changes;
        }
    }
    changes.trailingFrom = lastKept + 1;
    return changes;
}

} // namespace qvl::database_index_list_changes
