// Bringing an index up to a later state of its database: the groups,
// places and key columns brought along the steps between two states of a
// list record by record rather than made again.

#include "model/database_index.h"

#include "model/database_index_keys.h"
#include "model/database_index_list_changes.h"
#include "model/team_database.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace qvl {

namespace database_index_updates {
using database_index_list_changes::changeLimit;
using database_index_list_changes::changesBetween;
using database_index_list_changes::ListChanges;
using database_index_list_changes::ListStep;
namespace {

// How far ahead a walk through a list's records asks for them.
constexpr qsizetype walkAhead = 16;

// Asks for the first lines of a record, where the keys the groups are made
// by sit.
template <typename T>
void prefetchRecord(const T& record)
{
    const char* start = reinterpret_cast<const char*>(&record);
    constexpr std::size_t span = std::min<std::size_t>(sizeof(T), 96);
    for (std::size_t offset = 0; offset < span; offset += 64)
        __builtin_prefetch(start + offset);
    __builtin_prefetch(start + span - 1);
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
        // Each step reads one record's key, in a node of its own somewhere
        // on the heap (the undo of a delete walks back from every record it
        // puts back): the records a few steps further back are asked for
        // early, so that the waits for them overlap.
        for (qsizetype a = std::max<qsizetype>(t - walkAhead, 0); a < t; ++a)
            prefetchRecord(after.at(a));
        for (; t >= 0 && walkBudget > 0; --t, --walkBudget) {
            if (t >= walkAhead)
                prefetchRecord(after.at(t - walkAhead));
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
        // Members only leave or are written: the group is edited where it
        // is, touching only those members' nodes (and, in a long group, the
        // chunks holding them).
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
                SharedList<T>& edited = groups[groupKey];
                edited.editList(put, gone, after);
                for (const qsizetype p : edit.appended)
                    edited.appendShared(after, p);
                if (edited.isEmpty())
                    groups.remove(groupKey);
                continue;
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

// A run of records the two states of a list share: `length` records from
// `after` in the later list, from `before` in the earlier.
struct KeptRun {
    qsizetype after;
    qsizetype before;
    qsizetype length;
};

// The runs of records kept between the steps, in order; empty with `fits`
// false when the steps do not describe lists of these lengths.
std::vector<KeptRun> keptRuns(const ListChanges& changes, qsizetype n0, qsizetype n1, bool& fits)
{
    std::vector<KeptRun> runs;
    fits = false;
    qsizetype i = 0;
    qsizetype j = 0;
    for (const ListStep& step : changes.steps) {
        const qsizetype toI = step.before >= 0 ? step.before : i + (step.after - j);
        const qsizetype toJ = step.after >= 0 ? step.after : j + (step.before - i);
        if (toI - i != toJ - j || toI < i)
            return {};
        if (toI > i)
            runs.push_back(KeptRun{j, i, toI - i});
        i = toI + (step.before >= 0 ? 1 : 0);
        j = toJ + (step.after >= 0 ? 1 : 0);
    }
    if (n0 - i != n1 - j || i > n0)
        return {};
    if (n0 > i)
        runs.push_back(KeptRun{j, i, n0 - i});
    fits = true;
    return runs;
}

// Brings the places of an earlier state of a list (`before`, which they
// describe) to those of `after`, given the steps between them. Only the
// chunks of `after` the places do not hold yet are worked out: the places of
// their kept records are taken from the chunks those came from, and only the
// records written or inserted are read. False when the places cannot follow
// (the steps do not fit, or too many chunks are new), and are to be made
// again.
template <typename T>
bool updatePlaces(RecordPlaces& places, const SharedList<T>& before, const SharedList<T>& after,
                  const ListChanges& changes, RecordPlaces::Names<T> names)
{
    using Named = RecordPlaces::Named;
    if (!places.describes(before))
        return false;
    const qsizetype oldCount = before.chunkCount();
    const qsizetype chunkCount = after.chunkCount();
    // The chunks of `before` by identity, for the number of the chunk a
    // record came from, sorted when first asked: the places hold the chunks
    // in list order, so kept chunks are mostly met in that order and found
    // without a search.
    std::vector<std::pair<const void*, qsizetype>> byIdentity;
    const auto oldChunkOf = [&](const void* identity) -> qsizetype {
        if (byIdentity.empty()) {
            byIdentity.reserve(std::size_t(oldCount));
            for (qsizetype c = 0; c < oldCount; ++c)
                byIdentity.emplace_back(places.identities[std::size_t(c)], c);
            std::sort(byIdentity.begin(), byIdentity.end());
        }
        const auto at = std::lower_bound(byIdentity.cbegin(), byIdentity.cend(),
                                         std::pair<const void*, qsizetype>(identity, 0));
        return at != byIdentity.cend() && at->first == identity ? at->second : -1;
    };
    // For each chunk of `after`, the chunk of `before` it is, or -1 for a
    // chunk of its own.
    std::vector<qsizetype> keptFrom(std::size_t(chunkCount), -1);
    std::vector<bool> taken(std::size_t(oldCount), false);
    std::vector<qsizetype> fresh;
    qsizetype cursor = 0;
    for (qsizetype c = 0; c < chunkCount; ++c) {
        const void* identity = after.chunkView(c).identity;
        // A rewritten chunk stands in for one old chunk or a few: the next
        // few are looked at before searching.
        qsizetype from = -1;
        for (qsizetype k = cursor; k < std::min(oldCount, cursor + 4) && from < 0; ++k) {
            if (places.identities[std::size_t(k)] == identity)
                from = k;
        }
        if (from < 0)
            from = oldChunkOf(identity);
        if (from < 0) {
            fresh.push_back(c);
            continue;
        }
        cursor = from + 1;
        // A chunk held twice cannot be told apart by its identity.
        if (taken[std::size_t(from)])
            return false;
        taken[std::size_t(from)] = true;
        keptFrom[std::size_t(c)] = from;
    }
    if (qsizetype(fresh.size()) > std::max<qsizetype>(16, chunkCount / 2))
        return false;
    bool fits = false;
    const std::vector<KeptRun> runs = keptRuns(changes, before.size(), after.size(), fits);
    if (!fits)
        return false;

    std::vector<std::vector<Named>> made;
    made.reserve(fresh.size());
    std::vector<QUuid> found;
    std::vector<Named> written;
    // For the old chunk being read: the new offset of each of its records
    // this new chunk keeps, -1 for the others.
    std::vector<qsizetype> newOffsets;
    auto run = runs.cbegin();
    for (const qsizetype c : fresh) {
        const auto view = after.chunkView(c);
        std::vector<Named> table;
        written.clear();
        // The sorted stretches of `table`, one per old chunk read, to be
        // merged at the end (each keeps its old chunk's order).
        std::vector<std::size_t> stretches{0};
        const void* reading = nullptr;
        const std::vector<Named>* readingTable = nullptr;
        const auto readOldChunk = [&] {
            if (!readingTable)
                return;
            for (const Named& named : *readingTable) {
                const qsizetype to = newOffsets[named.offset];
                if (to >= 0)
                    table.push_back(Named{named.athlete, quint16(to)});
            }
            stretches.push_back(table.size());
            readingTable = nullptr;
            reading = nullptr;
        };
        const qsizetype end = view.start + view.size;
        qsizetype j = view.start;
        while (j < end) {
            while (run != runs.cend() && run->after + run->length <= j)
                ++run;
            if (run == runs.cend() || run->after > j) {
                // Written or inserted: the record itself says whom it names.
                found.clear();
                names(after.at(j), found);
                for (const QUuid& id : found)
                    written.push_back(Named{RecordPlaces::keyOf(id), quint16(j - view.start)});
                ++j;
                continue;
            }
            // Kept: its places are those of the chunk it came from.
            const qsizetype to = std::min(end, run->after + run->length);
            qsizetype i = run->before + (j - run->after);
            const qsizetype iEnd = i + (to - j);
            while (i < iEnd) {
                // (The places describe `before`: its chunk numbers are theirs.)
                const qsizetype held = before.chunkNumberAt(i);
                const auto from = before.chunkView(held);
                if (from.identity != reading) {
                    readOldChunk();
                    reading = from.identity;
                    readingTable = &places.tables[std::size_t(held)];
                    table.reserve(table.size() + readingTable->size());
                    newOffsets.assign(std::size_t(from.size), -1);
                }
                const qsizetype first = i - from.start;
                const qsizetype last = std::min(iEnd, from.start + from.size) - from.start;
                for (qsizetype k = first; k < last; ++k)
                    newOffsets[std::size_t(k)] = j - view.start + (k - first);
                j += last - first;
                i = from.start + last;
            }
        }
        readOldChunk();
        if (!written.empty()) {
            std::sort(written.begin(), written.end());
            if (stretches.size() == 2 && written.size() <= 8) {
                // A few written records into one old chunk's places.
                for (const Named& named : written)
                    table.insert(std::upper_bound(table.begin(), table.end(), named), named);
            } else {
                table.insert(table.end(), written.cbegin(), written.cend());
                stretches.push_back(table.size());
            }
        }
        for (std::size_t k = 2; k < stretches.size(); ++k)
            std::inplace_merge(table.begin(), table.begin() + qsizetype(stretches[k - 1]),
                               table.begin() + qsizetype(stretches[k]));
        made.push_back(std::move(table));
    }
    // Every table is read by now: the kept ones move to their new numbers.
    std::vector<const void*> identities(static_cast<std::size_t>(chunkCount));
    std::vector<std::vector<Named>> tables(static_cast<std::size_t>(chunkCount));
    std::size_t nextMade = 0;
    for (qsizetype c = 0; c < chunkCount; ++c) {
        identities[std::size_t(c)] = after.chunkView(c).identity;
        const qsizetype from = keptFrom[std::size_t(c)];
        tables[std::size_t(c)] = from >= 0 ? std::move(places.tables[std::size_t(from)]) : std::move(made[nextMade++]);
    }
    places.identities.swap(identities);
    places.tables.swap(tables);
    places.size = after.size();
    return true;
}

// A column of keys (one per record) brought to the records of `after`: kept
// records keep theirs, written and inserted ones are read. False when the steps do not
// fit the column.
template <typename T>
bool updateMarks(std::vector<AthleteBits>& marks, const SharedList<T>& after, const ListChanges& changes,
                 AthleteBits (*bitsOf)(const T&))
{
    // Records written in place (a delete's marks and pre-entries taken
    // out): only theirs change, the column stays where it is.
    if (qsizetype(marks.size()) == after.size()
        && std::all_of(changes.steps.cbegin(), changes.steps.cend(), [](const ListStep& step) {
               return step.kind == ListStep::replaced && step.before == step.after;
           })) {
        for (const ListStep& step : changes.steps)
            marks[std::size_t(step.after)] = bitsOf(after.at(step.after));
        return true;
    }
    bool fits = false;
    const std::vector<KeptRun> runs = keptRuns(changes, qsizetype(marks.size()), after.size(), fits);
    if (!fits)
        return false;
    std::vector<AthleteBits> next(std::size_t(after.size()));
    std::vector<bool> kept(std::size_t(after.size()), false);
    for (const KeptRun& run : runs) {
        std::copy_n(marks.cbegin() + run.before, run.length, next.begin() + run.after);
        std::fill_n(kept.begin() + run.after, run.length, true);
    }
    for (qsizetype j = 0; j < after.size(); ++j) {
        if (!kept[std::size_t(j)])
            next[std::size_t(j)] = bitsOf(after.at(j));
    }
    marks.swap(next);
    return true;
}

// The counts of the folded result ids brought from `before` to `after`.
void updateResultIDCounts(QHash<quint32, qint32>& counts, const SharedList<SwimResult>& before,
                          const SharedList<SwimResult>& after, const ListChanges& changes)
{
    const auto change = [&](const QUuid& id, qint32 by) {
        const quint32 key = AthleteReferenceKeys::idKey(id);
        auto it = counts.find(key);
        if (it == counts.end())
            it = counts.insert(key, 0);
        it.value() += by;
        if (it.value() == 0)
            counts.erase(it);
    };
    for (const ListStep& step : changes.steps) {
        // A record written in place mostly keeps its id (a relay losing a
        // leg): its count stays as it is.
        if (step.kind == ListStep::replaced && before.at(step.before).id == after.at(step.after).id)
            continue;
        if (step.before >= 0)
            change(before.at(step.before).id, -1);
        if (step.after >= 0)
            change(after.at(step.after).id, 1);
    }
}

} // namespace
} // namespace database_index_updates

void DatabaseIndex::update(const TeamDatabase& database)
{
    updateAthletes(database);
    updateTeams(database);
    updateMeets(database);
    updateResults(database);
    updateEntries(database);
    updateSessionKeys(database);
}

void DatabaseIndex::updateSessionKeys(const TeamDatabase& database)
{
    using namespace database_index_updates;
    const SharedList<AttendanceSessionEntry>& now = database.attendanceSessions;
    if (!m_referenceKeys || now.isSharedWith(m_sessionsSource))
        return;
    const ListChanges changes = changesBetween(m_sessionsSource, now, changeLimit(now.size()));
    if (changes.tooMany
        || !updateMarks(writableReferenceKeys().sessionMarks, now, changes, &AthleteReferenceKeys::sessionMarkBits)) {
        dropReferenceKeys();
        return;
    }
    m_sessionsSource = now;
}

void DatabaseIndex::updateAthletes(const TeamDatabase& database)
{
    using namespace database_index_updates;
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
    if (m_referenceKeys
        && !updatePlaces(writableReferenceKeys().athletes, m_athletesSource, now, changes,
                         &AthleteReferenceKeys::athleteNames))
        dropReferenceKeys();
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
    using namespace database_index_updates;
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
    if (m_referenceKeys
        && !updateMarks(writableReferenceKeys().meetMarks, now, changes, &AthleteReferenceKeys::meetMarkBits))
        dropReferenceKeys();
    m_meetsSource = now;
    m_eventCount = eventCount;
}

void DatabaseIndex::updateResults(const TeamDatabase& database)
{
    using namespace database_index_updates;
    const SharedList<SwimResult>& now = database.results;
    if (now.isSharedWith(m_resultsSource))
        return;
    const ListChanges changes = changesBetween(m_resultsSource, now, changeLimit(now.size()));
    if (changes.tooMany) {
        indexResults(database);
        return;
    }
    updateGroups(resultsByAthlete, m_resultsSource, now, changes, &database_index_keys::athleteKey);
    updateGroups(resultsByMeet, m_resultsSource, now, changes, &database_index_keys::resultMeetKey);
    if (m_referenceKeys) {
        AthleteReferenceKeys& keys = writableReferenceKeys();
        if (updatePlaces(keys.results, m_resultsSource, now, changes, &AthleteReferenceKeys::resultNames))
            updateResultIDCounts(keys.resultIDCounts, m_resultsSource, now, changes);
        else
            dropReferenceKeys();
    }
    m_resultsSource = now;
}

void DatabaseIndex::updateEntries(const TeamDatabase& database)
{
    using namespace database_index_updates;
    const SharedList<MeetEntry>& now = database.entries;
    if (now.isSharedWith(m_entriesSource))
        return;
    const ListChanges changes = changesBetween(m_entriesSource, now, changeLimit(now.size()));
    if (changes.tooMany) {
        indexEntries(database);
        return;
    }
    updateGroups(entriesByMeet, m_entriesSource, now, changes, &database_index_keys::entryMeetKey);
    if (m_referenceKeys) {
        AthleteReferenceKeys& keys = writableReferenceKeys();
        if (!updatePlaces(keys.entries, m_entriesSource, now, changes, &AthleteReferenceKeys::entryNames))
            dropReferenceKeys();
    }
    m_entriesSource = now;
}

} // namespace qvl
