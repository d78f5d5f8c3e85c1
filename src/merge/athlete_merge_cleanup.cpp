/*
 * Tidies the database once a merge has moved swims and entries onto the kept athlete. Swims and
 * entries follow one path: individual records of that athlete are grouped by a duplicate key, one
 * record per group is chosen to stay, its blank fields are filled from the others, and the others
 * are deleted by ID. The groups hold list positions, so nothing is removed from a list until all
 * of its groups are settled. Record holders are handled separately, by matching normalized name
 * forms and rewriting the text in place.
 */
#include "merge/athlete_merge_cleanup.h"

#include "merge/merge_keys.h"
#include "merge/merge_records.h"

#include <QHash>

#include <map>
#include <vector>

namespace qvl {

namespace {

// Positions of the kept athlete's individual records, grouped by key, groups
// in order of their first position.
template <typename List, typename KeyOf>
std::vector<std::vector<qsizetype>> groupPositions(const List& records, const QUuid& survivorID, KeyOf keyOf)
{
    using Record = typename List::value_type;
    // Maps a key to an index in groups, so the result order comes from the list and not from the
    // hash.
    QHash<QString, size_t> groupOfKey;
    std::vector<std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& r = records.at(i);
        // Relay records stay out of the grouping even when their athleteID is the kept athlete.
        if (r.isRelay || r.athleteID != survivorID)
            continue;
        const QString key = keyOf(r);
        const auto found = groupOfKey.constFind(key);
        if (found == groupOfKey.cend()) {
            groupOfKey.insert(key, groups.size());
            groups.push_back({i});
        } else {
            groups[*found].push_back(i);
        }
    }
    return groups;
}

// Positions must not be empty, because the fallback takes the front one. The scan follows list
// order, so with several earlier records of the athlete the first one wins.
template <typename List>
qsizetype keptPosition(const List& records, const std::vector<qsizetype>& positions,
                       const QSet<QUuid>& keeping)
{
    for (const qsizetype p : positions) {
        if (keeping.contains(records.at(p).id))
            return p;
    }
    return positions.front();
}

// Zero, an empty list and an unset optional all count as blank here. Called once per copy, so the
// first copy that has a value supplies it and later copies no longer change that field.
void fillSwim(SwimResult& kept, const SwimResult& copy)
{
    if (kept.splits.empty())
        kept.splits = copy.splits;
    if (kept.place == 0)
        kept.place = copy.place;
    if (kept.points == 0)
        kept.points = copy.points;
    if (kept.heat == 0)
        kept.heat = copy.heat;
    if (kept.lane == 0)
        kept.lane = copy.lane;
    if (!kept.eventID.has_value())
        kept.eventID = copy.eventID;
    if (!kept.swimDate.has_value())
        kept.swimDate = copy.swimDate;
    if (!kept.seedTime.has_value())
        kept.seedTime = copy.seedTime;
}

void fillEntry(MeetEntry& kept, const MeetEntry& copy)
{
    // Time and course travel together, so a time is never paired with the course of another entry.
    if (!kept.customTime.has_value()) {
        kept.customTime = copy.customTime;
        kept.customCourse = copy.customCourse;
    }
    // The heat decides for both fields: with heat 0 the lane is replaced too, since a lane means
    // little without its heat.
    if (kept.heat == 0) {
        kept.heat = copy.heat;
        kept.lane = copy.lane;
    }
    if (isBlankText(kept.notes))
        kept.notes = copy.notes;
    // An empty dive list counts as missing, just like an unset one.
    if (!kept.diveList.has_value() || kept.diveList->isEmpty())
        kept.diveList = copy.diveList;
    if (!kept.teamID.has_value())
        kept.teamID = copy.teamID;
}

// An unset event clashes with nothing, so a swim without an event can join a swim of any event.
bool differentEvents(const std::optional<QUuid>& a, const std::optional<QUuid>& b)
{
    return a.has_value() && b.has_value() && *a != *b;
}

qint64 renameInRows(auto& rows, const QSet<QString>& forms, const Athlete& merged, const QString& keptName)
{
    qint64 changed = 0;
    for (auto& row : rows) {
        if (row.isRelay)
            continue;
        // The whole normalized holder text must equal one of the forms; a name inside a longer
        // text does not match.
        if (!forms.contains(normalizedHolderName(row.holder)))
            continue;
        // A comma marks the "Last, First" layout, and the new name is written in the layout the
        // row already used.
        row.holder = row.holder.contains(QLatin1Char(','))
            ? merged.lastName + QStringLiteral(", ") + keptName
            : keptName + QLatin1Char(' ') + merged.lastName;
        ++changed;
    }
    return changed;
}

} // namespace

QSet<QUuid> removeDuplicateSwims(const QUuid& survivorID, const QSet<QUuid>& keeping, TeamDatabase& database)
{
    QSet<QUuid> deleted;
    QHash<QUuid, QUuid> replacedBy;
    const auto groups = groupPositions(database.results, survivorID, duplicateSwimKey);
    for (const std::vector<qsizetype>& group : groups) {
        // Each round takes the kept swim out of pending and sends only clashing copies on, so the
        // list shrinks and the loop ends. With events A, B, B the first round keeps A and the
        // second joins the two B swims.
        std::vector<qsizetype> pending = group;
        // One round per distinct event: a copy whose event clashes with the
        // kept swim's waits for a later round, where it can join the swim of
        // its own event.
        while (pending.size() >= 2) {
            const qsizetype keptAt = keptPosition(database.results, pending, keeping);
            // Works on a local copy whose event can be filled during the round. If the kept swim
            // has no event and the copies have A and then B, it takes A, and B then clashes and
            // waits.
            SwimResult kept = database.results.at(keptAt);
            std::vector<qsizetype> later;
            for (const qsizetype p : pending) {
                if (p == keptAt)
                    continue;
                const SwimResult& copy = database.results.at(p);
                if (differentEvents(kept.eventID, copy.eventID)) {
                    later.push_back(p);
                    continue;
                }
                fillSwim(kept, copy);
                deleted.insert(copy.id);
                // A kept swim leaves pending and is never deleted later, so one lookup in this map
                // gives the final ID without following a chain.
                replacedBy.insert(copy.id, kept.id);
            }
            database.results[keptAt] = kept;
            pending = std::move(later);
        }
    }
    if (deleted.isEmpty())
        return deleted;
    // Runs after the last group, because removing a swim earlier would shift the positions still
    // held in groups.
    database.results.removeIf([&](const SwimResult& r) { return deleted.contains(r.id); });
    for (StopwatchSwim& swim : database.pastSwims) {
        if (!swim.savedResultID.has_value())
            continue;
        const auto found = replacedBy.constFind(*swim.savedResultID);
        if (found != replacedBy.cend())
            swim.savedResultID = *found;
    }
    return deleted;
}

qint64 removeDuplicateEntries(const QUuid& survivorID, const QSet<QUuid>& keeping, TeamDatabase& database)
{
    // Collected by ID rather than position, so the removal below does not depend on how the list
    // shifts.
    QSet<QUuid> deleted;
    const auto groups = groupPositions(database.entries, survivorID, duplicateEntryKey);
    for (const std::vector<qsizetype>& group : groups) {
        if (group.size() < 2)
            continue;
        const qsizetype keptAt = keptPosition(database.entries, group, keeping);
        MeetEntry kept = database.entries.at(keptAt);
        for (const qsizetype p : group) {
            if (p == keptAt)
                continue;
            fillEntry(kept, database.entries.at(p));
            deleted.insert(database.entries.at(p).id);
        }
        database.entries[keptAt] = kept;
    }
    if (!deleted.isEmpty())
        database.entries.removeIf([&](const MeetEntry& e) { return deleted.contains(e.id); });
    return deleted.size();
}

qint64 renameRecordHolders(const QList<Athlete>& mergedAway, const Athlete& merged, TeamDatabase& database)
{
    QSet<QString> forms;
    for (const Athlete& athlete : mergedAway)
        forms.unite(recordHolderNameKeys(athlete));
    // Forms the merged athlete still carries are left alone, so a holder text that already fits is
    // neither rewritten nor counted.
    forms.subtract(recordHolderNameKeys(merged));
    if (forms.isEmpty())
        return 0;
    const QString keptName = merged.preferredName.isEmpty() ? merged.firstName : merged.preferredName;

    qint64 changed = 0;
    for (RecordSet& set : database.recordSets)
        changed += renameInRows(set.rows, forms, merged, keptName);
    for (Meet& meet : database.meets) {
        if (!meet.ambrelSetup.has_value())
            continue;
        // The setup is edited as a copy and stored back only when a row changed, so meets without
        // a match keep their setup untouched.
        ZephaneSetup setup = *meet.ambrelSetup;
        qint64 inMeet = 0;
        for (ZPRecordCategory& category : setup.recordCategories)
            inMeet += renameInRows(category.rows, forms, merged, keptName);
        if (inMeet > 0) {
            meet.ambrelSetup = std::move(setup);
            changed += inMeet;
        }
    }
    return changed;
}

} // namespace qvl
