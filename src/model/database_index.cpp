#include "model/database_index.h"

#include "model/team_database.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qvl {

namespace database_index {
namespace {

template <typename T>
const T* lookup(const QHash<QUuid, T>& table, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = table.constFind(*id);
    return it == table.cend() ? nullptr : &it.value();
}

// How many changed records an update takes on before rebuilding the table
// instead. Measured on a list of 60,000 results: an update costs 3 to 9
// microseconds per changed record (the groups it touches are made again), a
// rebuild about a third of one per record of the list, so the two meet near
// an eighth of the list. The limit stays well below that, as a loaded
// machine moves both; a list changed beyond it (an import, a merge, a sort,
// the undo of either) is rebuilt.
qsizetype changeLimit(qsizetype listSize)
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

std::optional<QUuid> athleteKey(const SwimResult& r)
{
    return r.athleteID;
}

std::optional<QUuid> resultMeetKey(const SwimResult& r)
{
    return r.meetID;
}

std::optional<QUuid> entryMeetKey(const MeetEntry& e)
{
    return e.meetID;
}

// What an update does to one group.
struct GroupEdit {
    // Members dropped or given a new record in their place.
    qsizetype touched = 0;
    // Later positions of records that join the group amid its members
    // (inserted, or written so that they now belong to it), in order.
    std::vector<qsizetype> joined;
    // Later positions of records that go at the group's end, in order.
    std::vector<qsizetype> appended;
    // The group is gathered again from the whole list.
    bool regather = false;
};

// Brings groups of `before`'s records, in list order, to groups of
// `after`'s, given the steps between the two lists.
template <typename T>
void updateGroups(QHash<QUuid, SharedList<T>>& groups, const SharedList<T>& before, const SharedList<T>& after,
                  const ListChanges& changes, std::optional<QUuid> (*key)(const T&))
{
    using Fate = std::pair<const T*, qsizetype>;
    // Each earlier record a step touches, with the later position of the
    // record that takes its place in its group, or -1 when none does.
    std::vector<Fate> fates;
    // The later records put in the place of an earlier one of their group,
    // by later position, with the earlier record.
    std::vector<std::pair<qsizetype, const T*>> substitutes;
    // The later positions of every joining record, ascending.
    std::vector<qsizetype> joins;
    QHash<QUuid, GroupEdit> edits;
    for (const ListStep& step : changes.steps) {
        const std::optional<QUuid> was = step.before >= 0 ? key(before.at(step.before)) : std::nullopt;
        const std::optional<QUuid> now = step.after >= 0 ? key(after.at(step.after)) : std::nullopt;
        if (step.kind == ListStep::replaced && was && was == now) {
            fates.emplace_back(&before.at(step.before), step.after);
            substitutes.emplace_back(step.after, &before.at(step.before));
            ++edits[*was].touched;
            continue;
        }
        if (was) {
            fates.emplace_back(&before.at(step.before), -1);
            ++edits[*was].touched;
        }
        if (now) {
            GroupEdit& edit = edits[*now];
            if (step.kind == ListStep::inserted && step.after >= changes.trailingFrom) {
                edit.appended.push_back(step.after);
            } else {
                edit.joined.push_back(step.after);
                joins.push_back(step.after);
            }
        }
    }
    std::sort(fates.begin(), fates.end());
    // A record held twice by the list (a shared copy) cannot be told apart
    // from its twin by its node: such groups are gathered again.
    const bool twins = std::adjacent_find(fates.begin(), fates.end(), [](const Fate& a, const Fate& b) {
                           return a.first == b.first;
                       }) != fates.end();
    const auto fateOf = [&](const T* record) -> const Fate* {
        const auto it = std::lower_bound(fates.begin(), fates.end(), record,
                                         [](const Fate& fate, const T* r) { return fate.first < r; });
        return it != fates.end() && it->first == record ? &*it : nullptr;
    };

    // Where each joining record goes: after the nearest earlier record of
    // its group in the later list, found by walking back from it. That
    // record is one the earlier group holds (itself, or the one it was put
    // in place of), or another joining record, which goes first. Null: the
    // group's front. The walks together go over the list at most once or
    // so; beyond that the groups are gathered again.
    std::vector<const T*> anchors(joins.size(), nullptr);
    qsizetype walkBudget = after.size();
    for (std::size_t n = 0; n < joins.size(); ++n) {
        const qsizetype j = joins[n];
        const std::optional<QUuid> k = key(after.at(j));
        GroupEdit& edit = edits[*k];
        if (edit.regather || twins)
            continue;
        // A group new to the index takes its joining records in order.
        if (!groups.contains(*k))
            continue;
        qsizetype t = j - 1;
        for (; t >= 0 && walkBudget > 0; --t, --walkBudget) {
            if (key(after.at(t)) == k)
                break;
        }
        if (t >= 0 && walkBudget == 0) {
            edit.regather = true;
            continue;
        }
        if (t < 0)
            continue; // the front
        const auto joinAt = std::lower_bound(joins.cbegin(), joins.cbegin() + qsizetype(n), t);
        if (joinAt != joins.cbegin() + qsizetype(n) && *joinAt == t) {
            anchors[n] = anchors[std::size_t(joinAt - joins.cbegin())];
            continue;
        }
        const auto sub = std::lower_bound(substitutes.cbegin(), substitutes.cend(), t,
                                          [](const auto& s, qsizetype p) { return s.first < p; });
        anchors[n] = sub != substitutes.cend() && sub->first == t ? sub->second : &after.at(t);
    }
    // Joining records by the member they follow, in list order.
    std::vector<std::pair<const T*, qsizetype>> anchored;

    // A short group's members that take a record of `after` (with its
    // position) and those that leave.
    std::vector<std::pair<qsizetype, qsizetype>> put;
    std::vector<qsizetype> gone;

    std::vector<QUuid> regathered;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const QUuid& groupKey = it.key();
        const GroupEdit& edit = it.value();
        if (edit.regather || twins) {
            regathered.push_back(groupKey);
            continue;
        }
        if (edit.touched == 0 && edit.joined.empty()) {
            SharedList<T>& group = groups[groupKey];
            for (const qsizetype p : edit.appended)
                group.appendShared(after, p);
            continue;
        }
        // Members only leave or are written: a short group is edited where
        // it is, touching only those members' nodes.
        if (edit.joined.empty()) {
            const auto held = groups.constFind(groupKey);
            if (held != groups.cend()) {
                const SharedList<T>& group = held.value();
                put.clear();
                gone.clear();
                qsizetype met = 0;
                for (qsizetype t = 0; t < group.size(); ++t) {
                    const Fate* fate = fateOf(&group.at(t));
                    if (!fate)
                        continue;
                    ++met;
                    if (fate->second >= 0)
                        put.emplace_back(t, fate->second);
                    else
                        gone.push_back(t);
                }
                if (met != edit.touched) {
                    regathered.push_back(groupKey);
                    continue;
                }
                if (group.size() < SharedList<T>::ChunkSize) {
                    SharedList<T>& edited = groups[groupKey];
                    if (edited.editShortList(put, gone, after)) {
                        for (const qsizetype p : edit.appended)
                            edited.appendShared(after, p);
                        if (edited.isEmpty())
                            groups.remove(groupKey);
                        continue;
                    }
                }
            }
        }
        anchored.clear();
        for (const qsizetype p : edit.joined) {
            const auto n = std::size_t(std::lower_bound(joins.cbegin(), joins.cend(), p) - joins.cbegin());
            anchored.emplace_back(anchors[n], p);
        }
        std::sort(anchored.begin(), anchored.end());
        SharedList<T> next;
        auto pending = anchored.cbegin();
        for (; pending != anchored.cend() && pending->first == nullptr; ++pending)
            next.appendShared(after, pending->second);
        qsizetype met = 0;
        qsizetype placed = qsizetype(pending - anchored.cbegin());
        const auto found = groups.constFind(groupKey);
        if (found != groups.cend()) {
            const SharedList<T>& group = found.value();
            next.reserve(group.size() + qsizetype(edit.joined.size() + edit.appended.size()));
            for (qsizetype t = 0; t < group.size(); ++t) {
                const T* member = &group.at(t);
                if (const Fate* fate = fateOf(member)) {
                    ++met;
                    if (fate->second >= 0)
                        next.appendShared(after, fate->second);
                } else {
                    next.appendShared(group, t);
                }
                const auto follows = std::lower_bound(pending, anchored.cend(), member,
                                                      [](const auto& a, const T* m) { return a.first < m; });
                for (auto f = follows; f != anchored.cend() && f->first == member; ++f, ++placed)
                    next.appendShared(after, f->second);
            }
        }
        // A group that does not hold each touched record once, or lacks a
        // record a joining one follows, is not the group of `before` it
        // should be; gathering it again settles it.
        if (met != edit.touched || placed != qsizetype(anchored.size())) {
            regathered.push_back(groupKey);
            continue;
        }
        for (const qsizetype p : edit.appended)
            next.appendShared(after, p);
        if (next.isEmpty())
            groups.remove(groupKey);
        else
            groups.insert(groupKey, std::move(next));
    }

    if (regathered.empty())
        return;
    // One pass over the list for all of them; a few keys are compared one
    // by one, more are looked up.
    std::vector<SharedList<T>> gathered(regathered.size());
    QHash<QUuid, std::size_t> slots;
    constexpr std::size_t fewKeys = 8;
    if (regathered.size() > fewKeys) {
        for (std::size_t g = 0; g < regathered.size(); ++g)
            slots.insert(regathered[g], g);
    }
    for (qsizetype p = 0; p < after.size(); ++p) {
        const std::optional<QUuid> k = key(after.at(p));
        if (!k)
            continue;
        if (regathered.size() > fewKeys) {
            const auto slot = slots.constFind(*k);
            if (slot != slots.cend())
                gathered[slot.value()].appendShared(after, p);
            continue;
        }
        const auto at = std::find(regathered.cbegin(), regathered.cend(), *k);
        if (at != regathered.cend())
            gathered[std::size_t(at - regathered.cbegin())].appendShared(after, p);
    }
    for (std::size_t g = 0; g < regathered.size(); ++g) {
        if (gathered[g].isEmpty())
            groups.remove(regathered[g]);
        else
            groups.insert(regathered[g], std::move(gathered[g]));
    }
}

// `updateKeyColumn` for steps that, besides writing records, only remove
// (`removing`) or only insert them: the kept keys move towards the front
// (or the back) of the column, within it. False when the steps do not fit
// the column.
template <typename Key, typename T>
bool shiftKeyColumn(std::vector<Key>& keys, const SharedList<T>& after, const ListChanges& changes,
                    Key (*keyOf)(const T&), bool removing)
{
    const qsizetype n0 = qsizetype(keys.size());
    const qsizetype n1 = after.size();
    // A written record keeps its place among the kept ones: its earlier and
    // later positions differ by the records removed (inserted) before it.
    qsizetype shift = 0;
    qsizetype last = -1; // the previous step's earlier (later) position
    for (const ListStep& step : changes.steps) {
        const qsizetype at = removing ? step.before : step.after;
        if (at <= last || at >= (removing ? n0 : n1))
            return false;
        last = at;
        if (step.kind != ListStep::replaced) {
            ++shift;
            continue;
        }
        if (step.before < 0 || step.after < 0 || step.after >= n1
            || (removing ? step.before - step.after : step.after - step.before) != shift)
            return false;
    }
    if ((removing ? n0 - n1 : n1 - n0) != shift)
        return false;

    if (removing) {
        // Front to back: the write position never passes the read position.
        qsizetype write = -1; // once a removal started the shift
        qsizetype read = 0;   // the first earlier position not yet placed
        for (const ListStep& step : changes.steps) {
            const qsizetype at = step.before;
            if (write >= 0) {
                std::move(keys.begin() + read, keys.begin() + at, keys.begin() + write);
                write += at - read;
            }
            if (step.kind == ListStep::removed) {
                if (write < 0)
                    write = at;
            } else {
                keys[std::size_t(write >= 0 ? write++ : at)] = keyOf(after.at(step.after));
            }
            read = at + 1;
        }
        if (write >= 0) {
            std::move(keys.begin() + read, keys.end(), keys.begin() + write);
            keys.resize(std::size_t(n1));
        }
        return true;
    }
    // Back to front: the column grows at its end, and the kept keys after
    // each step move back to their later positions before the step's own
    // key is written.
    keys.resize(std::size_t(n1));
    qsizetype readEnd = n0; // the kept keys before it are still to move
    qsizetype writeEnd = n1;
    for (auto it = changes.steps.crbegin(); it != changes.steps.crend(); ++it) {
        const qsizetype at = it->after;
        const qsizetype kept = writeEnd - at - 1;
        std::move_backward(keys.begin() + (readEnd - kept), keys.begin() + readEnd, keys.begin() + writeEnd);
        readEnd -= kept;
        if (it->kind == ListStep::replaced)
            --readEnd;
        keys[std::size_t(at)] = keyOf(after.at(at));
        writeEnd = at;
    }
    return true;
}

// Brings one column of reference keys from the records of an earlier state
// of a list to those of `after`, given the steps between them: kept records
// keep their keys, written and inserted ones are read. False when the steps
// do not fit the column, which is then to be made again.
template <typename Key, typename T>
bool updateKeyColumn(std::vector<Key>& keys, const SharedList<T>& after, const ListChanges& changes,
                     Key (*keyOf)(const T&))
{
    const bool onlyWritten = std::all_of(changes.steps.cbegin(), changes.steps.cend(), [](const ListStep& step) {
        return step.kind == ListStep::replaced && step.before == step.after;
    });
    if (onlyWritten) {
        if (qsizetype(keys.size()) != after.size())
            return false;
        for (const ListStep& step : changes.steps)
            keys[std::size_t(step.after)] = keyOf(after.at(step.after));
        return true;
    }
    // A delete only removes and writes records, its undo only inserts and
    // writes them: the column is then moved within itself, in one pass, and
    // no column of the whole list is allocated, filled and freed again for a
    // change of a few records.
    const bool noInsertions = std::none_of(changes.steps.cbegin(), changes.steps.cend(),
                                           [](const ListStep& step) { return step.kind == ListStep::inserted; });
    const bool noRemovals = std::none_of(changes.steps.cbegin(), changes.steps.cend(),
                                         [](const ListStep& step) { return step.kind == ListStep::removed; });
    if (noInsertions || noRemovals)
        return shiftKeyColumn(keys, after, changes, keyOf, noInsertions);
    std::vector<Key> next;
    next.reserve(std::size_t(after.size()));
    qsizetype kept = 0; // the earlier position reached
    for (const ListStep& step : changes.steps) {
        const qsizetype keepTo = step.before >= 0 ? step.before : kept + (step.after - qsizetype(next.size()));
        if (keepTo < kept || keepTo > qsizetype(keys.size()))
            return false;
        next.insert(next.end(), keys.cbegin() + kept, keys.cbegin() + keepTo);
        kept = keepTo;
        if (step.before >= 0)
            ++kept;
        if (step.after >= 0) {
            if (step.after != qsizetype(next.size()))
                return false;
            next.push_back(keyOf(after.at(step.after)));
        }
    }
    if (kept > qsizetype(keys.size()))
        return false;
    next.insert(next.end(), keys.cbegin() + kept, keys.cend());
    if (qsizetype(next.size()) != after.size())
        return false;
    keys.swap(next);
    return true;
}

quint32 resultIDKey(const SwimResult& r)
{
    return AthleteReferenceKeys::idKey(r.id);
}

} // namespace
} // namespace database_index

DatabaseIndex::DatabaseIndex(const TeamDatabase& database)
{
    indexAthletes(database);
    indexTeams(database);
    indexMeets(database);
    indexResults(database);
    indexEntries(database);
}

DatabaseIndex::DatabaseIndex(const TeamDatabase& database, const DatabaseIndex& previous) : DatabaseIndex(previous)
{
    update(database);
}

void DatabaseIndex::update(const TeamDatabase& database)
{
    updateAthletes(database);
    updateTeams(database);
    updateMeets(database);
    updateResults(database);
    updateEntries(database);
    updateSessionKeys(database);
}

const AthleteReferenceKeys& DatabaseIndex::athleteReferenceKeys(const TeamDatabase& database)
{
    Q_ASSERT(database.results.isSharedWith(m_resultsSource) && database.entries.isSharedWith(m_entriesSource));
    if (!m_referenceKeys || !database.attendanceSessions.isSharedWith(m_sessionsSource)) {
        m_referenceKeys = std::make_shared<AthleteReferenceKeys>(
            AthleteReferenceKeys::of(m_resultsSource, m_entriesSource, database.attendanceSessions));
        m_sessionsSource = database.attendanceSessions;
    }
    return *m_referenceKeys;
}

AthleteReferenceKeys& DatabaseIndex::writableReferenceKeys()
{
    Q_ASSERT(m_referenceKeys);
    if (m_referenceKeys.use_count() > 1)
        m_referenceKeys = std::make_shared<AthleteReferenceKeys>(*m_referenceKeys);
    return *m_referenceKeys;
}

void DatabaseIndex::dropReferenceKeys()
{
    m_referenceKeys.reset();
    m_sessionsSource = {};
}

void DatabaseIndex::updateSessionKeys(const TeamDatabase& database)
{
    using namespace database_index;
    const SharedList<AttendanceSessionEntry>& now = database.attendanceSessions;
    if (!m_referenceKeys || now.isSharedWith(m_sessionsSource))
        return;
    const ListChanges changes = changesBetween(m_sessionsSource, now, changeLimit(now.size()));
    if (changes.tooMany
        || !updateKeyColumn(writableReferenceKeys().sessionMarks, now, changes, &AthleteReferenceKeys::sessionMarkBits)) {
        dropReferenceKeys();
        return;
    }
    m_sessionsSource = now;
}

void DatabaseIndex::updateAthletes(const TeamDatabase& database)
{
    using namespace database_index;
    const SharedList<Athlete>& now = database.athletes;
    if (now.isSharedWith(m_athletesSource))
        return;
    // While no two athletes share an id the table holds each athlete once
    // and a removal takes out exactly the removed one; with repeats the
    // later athlete must win, which a rebuild settles.
    if (athletes.size() != m_athletesSource.size()) {
        indexAthletes(database);
        return;
    }
    const ListChanges changes = changesBetween(m_athletesSource, now, changeLimit(now.size()));
    if (changes.tooMany) {
        indexAthletes(database);
        return;
    }
    for (const ListStep& step : changes.steps) {
        if (step.before >= 0)
            athletes.remove(m_athletesSource.at(step.before).id);
    }
    for (const ListStep& step : changes.steps) {
        if (step.after >= 0)
            athletes.insert(now.at(step.after).id, now.at(step.after));
    }
    if (athletes.size() != now.size()) {
        indexAthletes(database);
        return;
    }
    m_athletesSource = now;
}

void DatabaseIndex::updateTeams(const TeamDatabase& database)
{
    const QList<Team>& now = database.teams;
    if (now.isSharedWith(m_teamsSource))
        return;
    // With repeated ids the later team wins, which a rebuild settles.
    if (teams.size() != m_teamsSource.size()) {
        indexTeams(database);
        return;
    }
    // A plain list tells nothing of which teams changed: the teams the two
    // states share at the front and at the back are found by comparing them,
    // and only those between change rows (an edit writes, adds or removes
    // one team, so that is usually one row or two).
    const qsizetype n0 = m_teamsSource.size();
    const qsizetype n1 = now.size();
    qsizetype start = 0;
    while (start < std::min(n0, n1) && m_teamsSource.at(start) == now.at(start))
        ++start;
    qsizetype end = 0;
    while (end < std::min(n0, n1) - start && m_teamsSource.at(n0 - 1 - end) == now.at(n1 - 1 - end))
        ++end;
    for (qsizetype i = start; i < n0 - end; ++i)
        teams.remove(m_teamsSource.at(i).id);
    for (qsizetype j = start; j < n1 - end; ++j)
        teams.insert(now.at(j).id, now.at(j));
    if (teams.size() != n1) {
        indexTeams(database);
        return;
    }
    m_teamsSource = now;
}

void DatabaseIndex::updateMeets(const TeamDatabase& database)
{
    using namespace database_index;
    const SharedList<Meet>& now = database.meets;
    if (now.isSharedWith(m_meetsSource))
        return;
    if (meets.size() != m_meetsSource.size() || events.size() != m_eventCount) {
        indexMeets(database);
        return;
    }
    const ListChanges changes = changesBetween(m_meetsSource, now, changeLimit(now.size()));
    if (changes.tooMany) {
        indexMeets(database);
        return;
    }
    qsizetype eventCount = m_eventCount;
    for (const ListStep& step : changes.steps) {
        if (step.before < 0)
            continue;
        const Meet& m = m_meetsSource.at(step.before);
        meets.remove(m.id);
        for (const MeetEvent& e : m.events)
            events.remove(e.id);
        eventCount -= qsizetype(m.events.size());
    }
    for (const ListStep& step : changes.steps) {
        if (step.after < 0)
            continue;
        const Meet& m = now.at(step.after);
        meets.insert(m.id, m);
        for (const MeetEvent& e : m.events)
            events.insert(e.id, e);
        eventCount += qsizetype(m.events.size());
    }
    if (meets.size() != now.size() || events.size() != eventCount) {
        indexMeets(database);
        return;
    }
    m_meetsSource = now;
    m_eventCount = eventCount;
}

void DatabaseIndex::updateResults(const TeamDatabase& database)
{
    using namespace database_index;
    const SharedList<SwimResult>& now = database.results;
    if (now.isSharedWith(m_resultsSource))
        return;
    const ListChanges changes = changesBetween(m_resultsSource, now, changeLimit(now.size()));
    if (changes.tooMany) {
        indexResults(database);
        return;
    }
    updateGroups(resultsByAthlete, m_resultsSource, now, changes, &athleteKey);
    updateGroups(resultsByMeet, m_resultsSource, now, changes, &resultMeetKey);
    if (m_referenceKeys) {
        AthleteReferenceKeys& keys = writableReferenceKeys();
        if (!updateKeyColumn(keys.resultIDs, now, changes, &resultIDKey)
            || !updateKeyColumn(keys.resultAthletes, now, changes, &AthleteReferenceKeys::resultAthleteKey)
            || !updateKeyColumn(keys.resultLegs, now, changes, &AthleteReferenceKeys::resultLegBits))
            dropReferenceKeys();
    }
    m_resultsSource = now;
}

void DatabaseIndex::updateEntries(const TeamDatabase& database)
{
    using namespace database_index;
    const SharedList<MeetEntry>& now = database.entries;
    if (now.isSharedWith(m_entriesSource))
        return;
    const ListChanges changes = changesBetween(m_entriesSource, now, changeLimit(now.size()));
    if (changes.tooMany) {
        indexEntries(database);
        return;
    }
    updateGroups(entriesByMeet, m_entriesSource, now, changes, &entryMeetKey);
    if (m_referenceKeys) {
        AthleteReferenceKeys& keys = writableReferenceKeys();
        if (!updateKeyColumn(keys.entryAthletes, now, changes, &AthleteReferenceKeys::entryAthleteKey)
            || !updateKeyColumn(keys.entryLegs, now, changes, &AthleteReferenceKeys::entryLegBits))
            dropReferenceKeys();
    }
    m_entriesSource = now;
}

void DatabaseIndex::indexAthletes(const TeamDatabase& database)
{
    m_athletesSource = database.athletes;
    athletes = {};
    athletes.reserve(database.athletes.size());
    for (const Athlete& a : database.athletes)
        athletes.insert(a.id, a);
}

void DatabaseIndex::indexTeams(const TeamDatabase& database)
{
    m_teamsSource = database.teams;
    teams = {};
    for (const Team& t : database.teams)
        teams.insert(t.id, t);
}

void DatabaseIndex::indexMeets(const TeamDatabase& database)
{
    m_meetsSource = database.meets;
    meets = {};
    events = {};
    m_eventCount = 0;
    for (const Meet& m : database.meets) {
        meets.insert(m.id, m);
        for (const MeetEvent& e : m.events)
            events.insert(e.id, e);
        m_eventCount += qsizetype(m.events.size());
    }
}

void DatabaseIndex::indexResults(const TeamDatabase& database)
{
    dropReferenceKeys();
    m_resultsSource = database.results;
    resultsByAthlete = {};
    resultsByMeet = {};
    // Sizing every group first spares the groups from growing step by step.
    QHash<QUuid, qsizetype> athleteGroupSizes;
    QHash<QUuid, qsizetype> meetGroupSizes;
    for (const SwimResult& r : database.results) {
        if (r.athleteID)
            ++athleteGroupSizes[*r.athleteID];
        ++meetGroupSizes[r.meetID];
    }
    resultsByAthlete.reserve(athleteGroupSizes.size());
    for (auto it = athleteGroupSizes.cbegin(); it != athleteGroupSizes.cend(); ++it)
        resultsByAthlete[it.key()].reserve(it.value());
    resultsByMeet.reserve(meetGroupSizes.size());
    for (auto it = meetGroupSizes.cbegin(); it != meetGroupSizes.cend(); ++it)
        resultsByMeet[it.key()].reserve(it.value());
    const SharedList<SwimResult>& results = database.results;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const SwimResult& r = results.at(i);
        if (r.athleteID)
            resultsByAthlete[*r.athleteID].appendShared(results, i);
        resultsByMeet[r.meetID].appendShared(results, i);
    }
}

void DatabaseIndex::indexEntries(const TeamDatabase& database)
{
    dropReferenceKeys();
    m_entriesSource = database.entries;
    entriesByMeet = {};
    const SharedList<MeetEntry>& entries = database.entries;
    for (qsizetype i = 0; i < entries.size(); ++i)
        entriesByMeet[entries.at(i).meetID].appendShared(entries, i);
}

const Athlete* DatabaseIndex::athlete(const std::optional<QUuid>& id) const
{
    return database_index::lookup(athletes, id);
}

const Team* DatabaseIndex::team(const std::optional<QUuid>& id) const
{
    return database_index::lookup(teams, id);
}

const Meet* DatabaseIndex::meet(const std::optional<QUuid>& id) const
{
    return database_index::lookup(meets, id);
}

QString DatabaseIndex::athleteName(const std::optional<QUuid>& id) const
{
    const Athlete* a = athlete(id);
    return a ? a->displayName() : QStringLiteral("\u2014");
}

QString DatabaseIndex::teamCode(const std::optional<QUuid>& id) const
{
    const Team* t = team(id);
    return t ? t->code : QString();
}

bool isOnTeam(const Athlete& athlete, const std::optional<QUuid>& teamID)
{
    if (!teamID)
        return true;
    return athlete.teamID == teamID || athlete.team2ID == teamID || athlete.team3ID == teamID;
}

} // namespace qvl
