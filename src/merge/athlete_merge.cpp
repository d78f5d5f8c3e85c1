/*
 * Folds several athlete records into one survivor by replacing the merged IDs across swims,
 * entries, attendance, groups, journals, best times and meets. AthleteMergePlan::apply checks the
 * plan, writes the combined record, and then runs the move methods of AthleteMergeRun, which share
 * the set of merged IDs, the combined record and the summary they count into. Where duplicates can
 * arise, the survivor's own rows are noted before others are moved, so the two can still be told
 * apart. The merged athletes are removed last.
 */
#include "merge/athlete_merge.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <set>

namespace qvl {

namespace {

// Replaces every leg in `merged` by the survivor, in place; unset legs and
// other athletes stay. True when any leg changed.
bool repointLegs(RelayLegs& legs, const QSet<QUuid>& merged, const QUuid& survivorID)
{
    bool changed = false;
    for (std::optional<QUuid>& leg : legs) {
        if (leg.has_value() && merged.contains(*leg)) {
            leg = survivorID;
            changed = true;
        }
    }
    return changed;
}

// A read-only test made before any change, so that rows without a merged leg need not be copied or
// counted.
bool holdsAny(const RelayLegs& legs, const QSet<QUuid>& merged)
{
    return std::any_of(legs.cbegin(), legs.cend(),
                       [&](const std::optional<QUuid>& leg) { return leg.has_value() && merged.contains(*leg); });
}

template <typename List>
bool holdsAnyID(const List& ids, const QSet<QUuid>& merged)
{
    return std::any_of(ids.cbegin(), ids.cend(), [&](const QUuid& id) { return merged.contains(id); });
}

// Morning and afternoon of one day give different keys. Any session value other than pm is written
// as AM.
QString sessionKey(const AttendanceSessionEntry& session)
{
    return isoDayString(session.date) + QLatin1Char('|')
        + (session.session == AttendanceSession::pm ? QStringLiteral("PM") : QStringLiteral("AM"));
}

// Holds what the move methods share during one apply call. The first three members are references,
// so the object must not outlive that call. apply fills the members by position, so their order
// here must match its initialiser.
struct AthleteMergeRun {
    const AthleteMergePlan& plan;
    TeamDatabase& db;
    const MergeClock& clock;
    // IDs that give way to the survivor. The survivor's own ID must not be among them, since apply
    // ends by removing every athlete listed here.
    QSet<QUuid> merged;
    // Set by apply before any move method runs, because moveSwims and moveEntries take a missing
    // team from it.
    Athlete mergedRecord;
    MergeSummary summary;

    void moveSwims();
    void moveEntries();
    void moveAttendance();
    void moveSmallRecords();
    void moveMeetPreEntries();
};

void AthleteMergeRun::moveSwims()
{
    const QUuid survivorID = plan.survivorID;
    // Collected before the loop: afterwards the survivor's own swims and the moved ones carry the
    // same athlete ID, and removeDuplicateSwims could not be told which were there first.
    QSet<QUuid> keeping;
    for (const SwimResult& r : std::as_const(db.results)) {
        if (r.athleteID == survivorID)
            keeping.insert(r.id);
    }
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        const SwimResult& current = db.results.at(i);
        // A swim can be both moved and re-pointed, and then adds to both counts.
        const bool moves = current.athleteID.has_value() && merged.contains(*current.athleteID);
        const bool legs = holdsAny(current.relayLegs, merged);
        if (!moves && !legs)
            continue;
        // The change is made on a copy and stored once, since non-const access may detach the
        // shared list that current refers into.
        SwimResult r = current;
        if (moves) {
            r.athleteID = survivorID;
            // A team already on the swim stays, even if it differs from the survivor's; only a
            // swim without one takes the combined record's team.
            if (!r.teamID.has_value())
                r.teamID = mergedRecord.teamID;
            summary.add(QStringLiteral("swim moved"), QStringLiteral("swims moved"), 1);
        }
        if (legs) {
            repointLegs(r.relayLegs, merged, survivorID);
            summary.add(QStringLiteral("relay swim re-pointed"), QStringLiteral("relay swims re-pointed"), 1);
        }
        db.results[i] = std::move(r);
    }
    const qint64 removed = removeDuplicateSwims(survivorID, keeping, db).size();
    summary.add(QStringLiteral("duplicate swim removed"), QStringLiteral("duplicate swims removed"), removed);
}

void AthleteMergeRun::moveEntries()
{
    const QUuid survivorID = plan.survivorID;
    QSet<QUuid> keeping;
    for (const MeetEntry& e : std::as_const(db.entries)) {
        if (e.athleteID == survivorID)
            keeping.insert(e.id);
    }
    for (qsizetype i = 0; i < db.entries.size(); ++i) {
        const MeetEntry& current = db.entries.at(i);
        const bool moves = current.athleteID.has_value() && merged.contains(*current.athleteID);
        const bool legs = holdsAny(current.relayLegs, merged);
        // Preliminary legs are optional. When only they change, the entry is saved but adds
        // nothing to the summary.
        const bool prelim = current.prelimRelayLegs.has_value() && holdsAny(*current.prelimRelayLegs, merged);
        if (!moves && !legs && !prelim)
            continue;
        MeetEntry e = current;
        if (moves) {
            e.athleteID = survivorID;
            if (!e.teamID.has_value())
                e.teamID = mergedRecord.teamID;
            summary.add(QStringLiteral("entry moved"), QStringLiteral("entries moved"), 1);
        }
        if (legs) {
            repointLegs(e.relayLegs, merged, survivorID);
            summary.add(QStringLiteral("relay entry re-pointed"), QStringLiteral("relay entries re-pointed"), 1);
        }
        if (prelim)
            repointLegs(*e.prelimRelayLegs, merged, survivorID);
        db.entries[i] = std::move(e);
    }
    const qint64 removed = removeDuplicateEntries(survivorID, keeping, db);
    summary.add(QStringLiteral("duplicate entry removed"), QStringLiteral("duplicate entries removed"), removed);
}

void AthleteMergeRun::moveAttendance()
{
    const QUuid survivorID = plan.survivorID;
    const QString dropped = QStringLiteral("duplicate attendance mark dropped");
    const QString droppedPlural = QStringLiteral("duplicate attendance marks dropped");
    const QString moved = QStringLiteral("attendance mark moved");
    const QString movedPlural = QStringLiteral("attendance marks moved");

    // Sessions in which the survivor already has a mark; there the merged athletes' marks give
    // way.
    QSet<QString> keys;
    for (const AttendanceSessionEntry& s : std::as_const(db.attendanceSessions)) {
        if (std::any_of(s.records.cbegin(), s.records.cend(),
                        [&](const AttendanceMark& m) { return m.athleteID == survivorID; }))
            keys.insert(sessionKey(s));
    }
    for (qsizetype i = 0; i < db.attendanceSessions.size(); ++i) {
        const AttendanceSessionEntry& current = db.attendanceSessions.at(i);
        if (!std::any_of(current.records.cbegin(), current.records.cend(),
                         [&](const AttendanceMark& m) { return merged.contains(m.athleteID); }))
            continue;
        AttendanceSessionEntry s = current;
        const QString key = sessionKey(s);
        std::vector<AttendanceMark> rebuilt;
        rebuilt.reserve(s.records.size());
        for (const AttendanceMark& mark : s.records) {
            // Other athletes' marks stay as they are. With no survivor mark for the session, the
            // first merged mark becomes the survivor's and its key is recorded, so a second one is
            // dropped: two merged athletes in one PM session give one moved and one dropped.
            if (!merged.contains(mark.athleteID)) {
                rebuilt.push_back(mark);
            } else if (keys.contains(key)) {
                summary.add(dropped, droppedPlural, 1);
            } else {
                AttendanceMark kept = mark;
                kept.athleteID = survivorID;
                keys.insert(key);
                rebuilt.push_back(kept);
                summary.add(moved, movedPlural, 1);
            }
        }
        s.records = std::move(rebuilt);
        // Only sessions that held a merged athlete get a new timestamp; the others were skipped
        // above.
        s.updatedAt = clock();
        db.attendanceSessions[i] = std::move(s);
    }

    // Leaves the list alone when there is nothing to move, instead of rebuilding it.
    const bool anyRow = std::any_of(db.attendance.cbegin(), db.attendance.cend(),
                                    [&](const AttendanceRecord& r) { return merged.contains(r.athleteID); });
    if (!anyRow)
        return;
    // These records are matched by day alone, with no morning or afternoon, so at most one merged
    // record is moved per day, and none to a day the survivor already has.
    QSet<QString> days;
    for (const AttendanceRecord& r : std::as_const(db.attendance)) {
        if (r.athleteID == survivorID)
            days.insert(isoDayString(r.date));
    }
    QList<AttendanceRecord> rows;
    rows.reserve(db.attendance.size());
    for (const AttendanceRecord& r : std::as_const(db.attendance)) {
        if (!merged.contains(r.athleteID)) {
            rows.append(r);
            continue;
        }
        const QString day = isoDayString(r.date);
        if (days.contains(day)) {
            summary.add(dropped, droppedPlural, 1);
            continue;
        }
        AttendanceRecord kept = r;
        kept.athleteID = survivorID;
        days.insert(day);
        rows.append(kept);
        summary.add(moved, movedPlural, 1);
    }
    db.attendance = std::move(rows);
}

void AthleteMergeRun::moveSmallRecords()
{
    const QUuid survivorID = plan.survivorID;
    for (qsizetype i = 0; i < db.practiceGroups.size(); ++i) {
        if (!holdsAnyID(db.practiceGroups.at(i).athleteIDs, merged))
            continue;
        PracticeGroup g = db.practiceGroups.at(i);
        for (QUuid& id : g.athleteIDs) {
            if (merged.contains(id))
                id = survivorID;
        }
        // A group listing both survivor S and merged M reads S, S after the replacement;
        // uniquedIDs reduces that to one S.
        g.athleteIDs = uniquedIDs(g.athleteIDs);
        db.practiceGroups[i] = std::move(g);
        summary.add(QStringLiteral("practice group updated"), QStringLiteral("practice groups updated"), 1);
    }
    for (qsizetype i = 0; i < db.journal.size(); ++i) {
        // Tested through at(), which does not detach the shared list; the writable [] is used only
        // on a match.
        const auto& athleteID = db.journal.at(i).athleteID;
        if (!athleteID.has_value() || !merged.contains(*athleteID))
            continue;
        db.journal[i].athleteID = survivorID;
        summary.add(QStringLiteral("journal entry moved"), QStringLiteral("journal entries moved"), 1);
    }
    for (qsizetype i = 0; i < db.pastSwims.size(); ++i) {
        const auto& athleteID = db.pastSwims.at(i).athleteID;
        if (!athleteID.has_value() || !merged.contains(*athleteID))
            continue;
        db.pastSwims[i].athleteID = survivorID;
        summary.add(QStringLiteral("stopwatch swim moved"), QStringLiteral("stopwatch swims moved"), 1);
    }
    for (qsizetype i = 0; i < db.relayBestTimes.size(); ++i) {
        if (!holdsAny(db.relayBestTimes.at(i).legIDs, merged))
            continue;
        // The count is of best times, not legs: a row with two merged legs adds one.
        repointLegs(db.relayBestTimes[i].legIDs, merged, survivorID);
        summary.add(QStringLiteral("relay best time re-pointed"), QStringLiteral("relay best times re-pointed"), 1);
    }
}

void AthleteMergeRun::moveMeetPreEntries()
{
    const QUuid survivorID = plan.survivorID;
    const QString survivorKey = uuidText(survivorID);
    // Pre-entered sessions are keyed by the text form of an ID, so the merged IDs are needed as
    // text too.
    QStringList mergedKeys;
    for (const QUuid& id : plan.mergedIDs())
        mergedKeys.append(uuidText(id));

    for (qsizetype i = 0; i < db.meets.size(); ++i) {
        const Meet& current = db.meets.at(i);
        const bool listed = holdsAnyID(current.preEnteredAthleteIDs, merged);
        const bool sessions = std::any_of(mergedKeys.cbegin(), mergedKeys.cend(), [&](const QString& key) {
            return current.preEnteredSessions.count(key) > 0;
        });
        if (!listed && !sessions)
            continue;
        // From here on only meet is used, because this access may detach the list and leave
        // current referring to the old data.
        Meet& meet = db.meets[i];
        if (listed) {
            for (QUuid& id : meet.preEnteredAthleteIDs) {
                if (merged.contains(id))
                    id = survivorID;
            }
            meet.preEnteredAthleteIDs = uniquedIDs(meet.preEnteredAthleteIDs);
            summary.add(QStringLiteral("meet pre-entry moved"), QStringLiteral("meet pre-entries moved"), 1);
        }
        // Combines session numbers without repeats and in ascending order: 1, 3 for the survivor
        // and 2, 3 for a merged athlete become 1, 2, 3. With several merged athletes each pass
        // starts from the union so far.
        for (const QString& key : std::as_const(mergedKeys)) {
            const auto found = meet.preEnteredSessions.find(key);
            if (found == meet.preEnteredSessions.end())
                continue;
            std::set<qint64> union_;
            const auto mine = meet.preEnteredSessions.find(survivorKey);
            if (mine != meet.preEnteredSessions.end())
                union_.insert(mine->second.cbegin(), mine->second.cend());
            union_.insert(found->second.cbegin(), found->second.cend());
            // Erased only after its numbers are copied, as erasing invalidates found.
            meet.preEnteredSessions.erase(found);
            meet.preEnteredSessions[survivorKey] = std::vector<qint64>(union_.cbegin(), union_.cend());
        }
    }
}

} // namespace

MergeSummary AthleteMergePlan::apply(TeamDatabase& database, const MergeClock& clock) const
{
    MergeSummary summary;
    summary.title = QStringLiteral("Merge Athletes");
    const QList<QUuid> mergedList = mergedIDs();
    // This and the two early returns below leave the database untouched and return a summary with
    // just the title.
    if (mergedList.isEmpty())
        return summary;
    const auto survivorAt = std::find_if(database.athletes.cbegin(), database.athletes.cend(),
                                         [&](const Athlete& a) { return a.id == survivorID; });
    if (survivorAt == database.athletes.cend())
        return summary;
    const qsizetype survivorPosition = survivorAt - database.athletes.cbegin();
    // A copy, because the survivor's slot is overwritten below while the old goal count is still
    // needed.
    const Athlete kept = *survivorAt;

    // Walked backwards so that the first athlete with an ID wins.
    QHash<QUuid, qsizetype> firstPosition;
    for (qsizetype i = database.athletes.size() - 1; i >= 0; --i)
        firstPosition.insert(database.athletes.at(i).id, i);
    // Full copies of the merged records, needed for the combined record and for renaming record
    // holders. An ID with no athlete is passed over.
    QList<Athlete> others;
    for (const QUuid& id : mergedList) {
        const auto found = firstPosition.constFind(id);
        if (found != firstPosition.cend())
            others.append(database.athletes.at(*found));
    }
    if (others.isEmpty())
        return summary;

    // The set takes every planned ID, including those with no athlete record, so stray references
    // to them are moved as well.
    AthleteMergeRun run{*this, database, clock, QSet<QUuid>(mergedList.cbegin(), mergedList.cend()), {}, {}};
    run.summary.title = summary.title;
    run.mergedRecord = mergedAthlete(kept, others, choices, database.preferences, clock());
    database.athletes[survivorPosition] = run.mergedRecord;
    // The survivor counts too: two others give "Merged 3 athletes".
    run.summary.headline = QStringLiteral("Merged ") + pluralizedCount(others.size() + 1, QStringLiteral("athlete"))
        + QStringLiteral(" into ") + run.mergedRecord.displayName() + QLatin1Char('.');
    // Old goals are subtracted: 2 before and 5 after the merge reports 3 added.
    run.summary.add(QStringLiteral("goal added"), QStringLiteral("goals added"),
                    qint64(run.mergedRecord.goals.size()) - qint64(kept.goals.size()));

    run.moveSwims();
    run.moveEntries();
    run.moveAttendance();
    run.moveSmallRecords();
    run.moveMeetPreEntries();

    run.summary.add(QStringLiteral("record holder renamed"), QStringLiteral("record holders renamed"),
                    renameRecordHolders(others, run.mergedRecord, database));

    // Done once the references have been moved. It drops every record with a merged ID, including
    // repeats of which others took only the first.
    database.athletes.removeIf([&](const Athlete& a) { return run.merged.contains(a.id); });
    return run.summary;
}

} // namespace qvl
