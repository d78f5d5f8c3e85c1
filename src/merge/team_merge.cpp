/*
 * Folds merged-away teams into one surviving team inside a TeamDatabase. `apply` works out the
 * surviving team's values through `mergedTeam`, then drives a TeamMergeRun whose steps walk the
 * tables, re-point team IDs and add to one shared summary. Steps that can create clashes first
 * index the survivor's own rows, then go through the rows to be moved, and drop duplicates after
 * that loop so that stored positions stay valid. The merged team has to be set before the steps
 * run, because name snapshots and code rewriting read it. The old team rows go last.
 */
#include "merge/team_merge.h"

#include "model/pluralized_count.h"
#include "model/team_database.h"
#include "model/text_fields.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace {

// Sorting and removing repeats makes the key independent of swimming order: legs B, A, empty, A
// give "A,B", the same as A, B. A relay with no legs filled gives an empty key, so two such relays
// count as equal.
QString legSetKey(const RelayLegs& legs)
{
    QStringList ids;
    for (const std::optional<QUuid>& leg : legs) {
        if (leg.has_value())
            ids.append(uuidText(*leg));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids.join(QLatin1Char(','));
}

// An entry without an event still gets a key, the meet ID followed by a bare "|", so relays
// without an event in one meet share a slot.
QString entrySlotKey(const MeetEntry& entry)
{
    return uuidText(entry.meetID) + QLatin1Char('|')
        + (entry.eventID.has_value() ? uuidText(*entry.eventID) : QString());
}

// The state of one merge. It holds the plan and the database by reference, so it must not outlive
// the `apply` call that builds it. `apply` fills it by position, so the order of the fields
// matters.
struct TeamMergeRun {
    const TeamMergePlan& plan;
    TeamDatabase& db;
    // Read once from the clock, so the records stamped by this run carry the same time.
    QDateTime now;
    // Built from all the plan's merged IDs, including those with no team row in the database, so
    // references to such a team are moved as well.
    QSet<QUuid> merged;
    Team mergedTeam;
    MergeSummary summary;

    // An empty team reference is not merged, so records without a team are left alone.
    bool isMerged(const std::optional<QUuid>& id) const { return id.has_value() && merged.contains(*id); }

    void moveAthletes();
    void moveCoaches();
    void moveEntries();
    void moveSwims();
    void moveRelayBestTimes();
    void moveAttendanceSessions();
    void moveSmallRecords();
    void rewriteTeamCodes(const QString& keptCodeBefore, const QList<Team>& others);
};

void TeamMergeRun::moveAthletes()
{
    const QUuid survivorID = plan.survivorID;
    for (qsizetype i = 0; i < db.athletes.size(); ++i) {
        const Athlete& current = db.athletes.at(i);
        // Unaffected athletes are skipped before the copy, so their `lastUpdated` stays as it was.
        if (!isMerged(current.teamID) && !isMerged(current.team2ID) && !isMerged(current.team3ID))
            continue;
        Athlete a = current;
        // Only a change of the first team slot counts as a move. An athlete tied to a merged team
        // through slot two or three is still updated below, but not counted.
        if (isMerged(a.teamID))
            summary.add(QStringLiteral("athlete moved"), QStringLiteral("athletes moved"), 1);
        for (std::optional<QUuid>* slot : {&a.teamID, &a.team2ID, &a.team3ID}) {
            if (isMerged(*slot))
                *slot = survivorID;
        }
        // Re-pointing can put the survivor in two slots. With M merged into S, the slots M, S, T
        // become S, S, T and then S, empty, T. Slot two is settled before slot three is compared
        // with it, and later slots do not shift up to close the gap.
        if (a.team2ID == a.teamID)
            a.team2ID.reset();
        if (a.team3ID == a.teamID || a.team3ID == a.team2ID)
            a.team3ID.reset();
        a.lastUpdated = now;
        db.athletes[i] = std::move(a);
    }
}

void TeamMergeRun::moveCoaches()
{
    const QUuid survivorID = plan.survivorID;
    // Taken before any coach moves, because afterwards a head coach from a merged team would look
    // like the survivor's own.
    const bool keptHasHead = std::any_of(db.coaches.cbegin(), db.coaches.cend(),
                                         [&](const Coach& c) { return c.teamID == survivorID && c.isHead; });
    // Lower-cased full name to position in `db.coaches`. Positions stay valid because nothing is
    // removed until the loop below has finished. If two kept coaches share a name, the later one
    // is the match.
    QHash<QString, qsizetype> byName;
    for (qsizetype i = 0; i < db.coaches.size(); ++i) {
        const Coach& c = db.coaches.at(i);
        const QString name = c.fullName();
        if (c.teamID == survivorID && !isBlankOfSpacesAndTabs(name))
            byName.insert(name.toLower(), i);
    }
    QSet<QUuid> duplicates;
    for (qsizetype i = 0; i < db.coaches.size(); ++i) {
        // Coaches already on the kept team are passed over; they serve only as possible matches.
        if (!merged.contains(db.coaches.at(i).teamID))
            continue;
        Coach c = db.coaches.at(i);
        c.teamID = survivorID;
        // A kept head coach stays the only source of that role, so arriving coaches lose the flag.
        if (keptHasHead)
            c.isHead = false;
        const QString name = c.fullName();
        const bool named = !isBlankOfSpacesAndTabs(name);
        // A coach without a name matches nobody; otherwise unrelated unnamed coaches would be
        // folded together.
        const auto found = named ? byName.constFind(name.toLower()) : byName.cend();
        if (found != byName.cend()) {
            // The same name on the kept team means the same person. The kept coach's own details
            // win and the moved one only fills gaps; certifications are taken as a whole list, and
            // only when the kept list is empty.
            Coach& kept = db.coaches[*found];
            fillBlankStrings(kept, c, {&Coach::title, &Coach::phone, &Coach::cell, &Coach::email});
            if (kept.certifications.empty())
                kept.certifications = c.certifications;
            // The duplicate's row is left untouched for now and removed by ID after the loop,
            // since removing it here would shift the positions in `byName`.
            duplicates.insert(c.id);
            continue;
        }
        db.coaches[i] = std::move(c);
        // A moved coach becomes a match for later ones, so the same name on two merged teams ends
        // up as one coach even if the kept team never had it.
        if (named)
            byName.insert(name.toLower(), i);
        summary.add(QStringLiteral("coach moved"), QStringLiteral("coaches moved"), 1);
    }
    if (!duplicates.isEmpty())
        db.coaches.removeIf([&](const Coach& c) { return duplicates.contains(c.id); });
    summary.add(QStringLiteral("duplicate coach removed"), QStringLiteral("duplicate coaches removed"),
                duplicates.size());

    if (keptHasHead)
        return;
    // Without a head coach of its own, the survivor may have received one from each merged team.
    // The first in list order keeps the role and the rest lose it.
    bool headSeen = false;
    for (qsizetype i = 0; i < db.coaches.size(); ++i) {
        const Coach& c = db.coaches.at(i);
        if (c.teamID != survivorID || !c.isHead)
            continue;
        if (!headSeen)
            headSeen = true;
        else
            db.coaches[i].isHead = false;
    }
}

// The relay clash rule shared by entries and swims: a moved relay that
// matches a kept relay of its slot and letter is dropped; one whose letter
// is taken gets the next free letter.
struct RelayClashes {
    // Holds normalized letters of the surveyed relays and of the moved ones settled so far, so two
    // moved relays cannot silently claim one free letter.
    QHash<QString, QSet<QString>> lettersInUse;  // slot -> letters
    // Filled by `survey` alone. A moved relay is therefore dropped only for matching a relay the
    // survivor already had; against another moved relay it just competes for the letter.
    QHash<QString, QSet<QString>> keptContents;  // slot|letter -> legs or signatures

    // Must be called for all the survivor's relays before the first `settle`, since a kept relay
    // may stand later in the list than a moved one.
    void survey(const QString& slot, const QString& letter, const QString& content)
    {
        const QString l = normalizedRelayLetter(letter);
        lettersInUse[slot].insert(l);
        keptContents[slot + QLatin1Char('|') + l].insert(content);
    }

    enum class Outcome { duplicate, relettered, kept };

    // Settles one moved relay; `letter` is changed in place when re-lettered.
    Outcome settle(const QString& slot, QString& letter, const QString& content)
    {
        const QString l = normalizedRelayLetter(letter);
        QSet<QString>& used = lettersInUse[slot];
        Outcome outcome = Outcome::kept;
        // Say the kept team has relay A in this slot. A moved A with the same content is a
        // duplicate; a moved A with other content takes the next free letter, and a further moved
        // A the one after that. If `nextFreeRelayLetter` offers nothing, the letter stays and the
        // outcome is `kept`.
        if (used.contains(l)) {
            const auto contents = keptContents.constFind(slot + QLatin1Char('|') + l);
            if (contents != keptContents.cend() && contents->contains(content))
                return Outcome::duplicate;
            if (const auto next = nextFreeRelayLetter(used)) {
                letter = *next;
                outcome = Outcome::relettered;
            }
        }
        // Reserves the letter finally used, whether changed or not. A duplicate has returned
        // earlier and reserves nothing.
        used.insert(normalizedRelayLetter(letter));
        return outcome;
    }
};

void TeamMergeRun::moveEntries()
{
    const QUuid survivorID = plan.survivorID;
    RelayClashes clashes;
    for (const MeetEntry& e : std::as_const(db.entries)) {
        if (e.isRelay && e.teamID == survivorID)
            clashes.survey(entrySlotKey(e), e.relayLetter, legSetKey(e.relayLegs));
    }
    QSet<QUuid> duplicates;
    for (qsizetype i = 0; i < db.entries.size(); ++i) {
        if (!isMerged(db.entries.at(i).teamID))
            continue;
        MeetEntry e = db.entries.at(i);
        e.teamID = survivorID;
        if (e.isRelay) {
            // `settle` may change `e.relayLetter` in the copy, which reaches the database only
            // when the copy is written back below.
            const auto outcome = clashes.settle(entrySlotKey(e), e.relayLetter, legSetKey(e.relayLegs));
            if (outcome == RelayClashes::Outcome::duplicate) {
                // The row keeps its old team until it is removed after the loop. It is not counted
                // as moved, whereas a re-lettered relay counts both as re-lettered and as moved.
                duplicates.insert(e.id);
                continue;
            }
            if (outcome == RelayClashes::Outcome::relettered)
                summary.add(QStringLiteral("relay entry re-lettered"), QStringLiteral("relay entries re-lettered"), 1);
        }
        db.entries[i] = std::move(e);
        summary.add(QStringLiteral("entry moved"), QStringLiteral("entries moved"), 1);
    }
    if (!duplicates.isEmpty())
        db.entries.removeIf([&](const MeetEntry& e) { return duplicates.contains(e.id); });
    summary.add(QStringLiteral("duplicate relay entry removed"), QStringLiteral("duplicate relay entries removed"),
                duplicates.size());
}

void TeamMergeRun::moveSwims()
{
    const QUuid survivorID = plan.survivorID;
    RelayClashes clashes;
    for (const SwimResult& r : std::as_const(db.results)) {
        if (r.isRelay && r.teamID == survivorID)
            clashes.survey(relaySlotKey(r), r.relayLetter, resultSignature(r));
    }
    QSet<QUuid> duplicates;
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        if (!isMerged(db.results.at(i).teamID))
            continue;
        SwimResult r = db.results.at(i);
        // Set before the keys are built, so that the moved swim is compared in the same form as
        // the survivor's swims surveyed above.
        r.teamID = survivorID;
        // Individual swims have no letter to clash over and simply change team.
        if (r.isRelay) {
            const auto outcome = clashes.settle(relaySlotKey(r), r.relayLetter, resultSignature(r));
            if (outcome == RelayClashes::Outcome::duplicate) {
                duplicates.insert(r.id);
                continue;
            }
            if (outcome == RelayClashes::Outcome::relettered)
                summary.add(QStringLiteral("relay swim re-lettered"), QStringLiteral("relay swims re-lettered"), 1);
        }
        db.results[i] = std::move(r);
        summary.add(QStringLiteral("swim moved"), QStringLiteral("swims moved"), 1);
    }
    if (duplicates.isEmpty())
        return;
    db.results.removeIf([&](const SwimResult& r) { return duplicates.contains(r.id); });
    summary.add(QStringLiteral("duplicate relay swim removed"), QStringLiteral("duplicate relay swims removed"),
                duplicates.size());
    // A past swim may point to a result that has just been dropped. The link is cleared, since it
    // would otherwise name a result that no longer exists.
    for (qsizetype i = 0; i < db.pastSwims.size(); ++i) {
        const auto& saved = db.pastSwims.at(i).savedResultID;
        if (saved.has_value() && duplicates.contains(*saved))
            db.pastSwims[i].savedResultID.reset();
    }
}

void TeamMergeRun::moveRelayBestTimes()
{
    const QUuid survivorID = plan.survivorID;
    // Merge key to position. It starts with the survivor's rows and grows with each row moved
    // under a new key, so rows from two merged teams can also meet here.
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < db.relayBestTimes.size(); ++i) {
        if (db.relayBestTimes.at(i).teamID == survivorID)
            byKey.insert(relayBestTimeMergeKey(db.relayBestTimes.at(i)), i);
    }
    QSet<QUuid> folded;
    for (qsizetype i = 0; i < db.relayBestTimes.size(); ++i) {
        if (!isMerged(db.relayBestTimes.at(i).teamID))
            continue;
        RelayBestTime row = db.relayBestTimes.at(i);
        // The key is taken from the row with the kept team already set, because the rows it is
        // looked up against carry that team.
        row.teamID = survivorID;
        const QString key = relayBestTimeMergeKey(row);
        const auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            byKey.insert(key, i);
            db.relayBestTimes[i] = std::move(row);
            summary.add(QStringLiteral("relay best time moved"), QStringLiteral("relay best times moved"), 1);
            continue;
        }
        const RelayBestTime& kept = db.relayBestTimes.at(*found);
        // The faster time wins, and zero or less means no time. Kept 105.2 against moved 104.9
        // takes the moved row; kept 0 against 104.9 does too; a moved 0 never replaces anything,
        // and a tie keeps the kept row.
        if (row.time > 0 && (kept.time <= 0 || kept.time > row.time)) {
            const QUuid keptID = kept.id;
            // The moved row's own ID has to be noted before it is overwritten with the kept one.
            // Keeping the kept ID lets the better content replace the old under an unchanged
            // identity.
            folded.insert(row.id);
            row.id = keptID;
            db.relayBestTimes[*found] = std::move(row);
        } else {
            folded.insert(row.id);
        }
    }
    if (!folded.isEmpty()) {
        // Folded rows were never written back, so they still carry their
        // merged-away team; a counterpart that took a folded row's content
        // carries the kept team and its own ID.
        QList<RelayBestTime> rows;
        rows.reserve(db.relayBestTimes.size());
        for (const RelayBestTime& row : std::as_const(db.relayBestTimes)) {
            if (!(isMerged(row.teamID) && folded.contains(row.id)))
                rows.append(row);
        }
        db.relayBestTimes = std::move(rows);
    }
}

void TeamMergeRun::moveAttendanceSessions()
{
    const QUuid survivorID = plan.survivorID;
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < db.attendanceSessions.size(); ++i) {
        if (db.attendanceSessions.at(i).teamID == survivorID)
            byKey.insert(attendanceSessionMergeKey(db.attendanceSessions.at(i)), i);
    }
    // Positions rather than IDs of the sessions whose content went into another one; they are left
    // out when the list is rebuilt.
    QSet<qsizetype> joinedAt;
    for (qsizetype i = 0; i < db.attendanceSessions.size(); ++i) {
        if (!merged.contains(db.attendanceSessions.at(i).teamID))
            continue;
        AttendanceSessionEntry s = db.attendanceSessions.at(i);
        s.teamID = survivorID;
        s.teamNameSnapshot = mergedTeam.name;
        s.updatedAt = now;
        // Computed after the team and name snapshot are changed, so the session is compared as a
        // session of the kept team.
        const QString key = attendanceSessionMergeKey(s);
        const auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            byKey.insert(key, i);
            db.attendanceSessions[i] = std::move(s);
            summary.add(QStringLiteral("attendance session moved"), QStringLiteral("attendance sessions moved"), 1);
            continue;
        }
        AttendanceSessionEntry& kept = db.attendanceSessions[*found];
        // When an athlete is marked in both sessions, the mark already in the kept session stands.
        // Only marks for athletes missing there are added.
        QSet<QUuid> marked;
        for (const AttendanceMark& m : kept.records)
            marked.insert(m.athleteID);
        for (const AttendanceMark& m : s.records) {
            if (!marked.contains(m.athleteID))
                kept.records.push_back(m);
        }
        // The kept title and workout win; the moved session only fills them when they are blank or
        // unset.
        if (isBlankOfSpacesAndTabs(kept.title))
            kept.title = s.title;
        if (!kept.workoutID.has_value())
            kept.workoutID = s.workoutID;
        kept.updatedAt = now;
        joinedAt.insert(i);
        summary.add(QStringLiteral("attendance session joined"), QStringLiteral("attendance sessions joined"), 1);
    }
    if (joinedAt.isEmpty())
        return;
    QList<AttendanceSessionEntry> sessions;
    sessions.reserve(db.attendanceSessions.size() - joinedAt.size());
    for (qsizetype i = 0; i < db.attendanceSessions.size(); ++i) {
        if (!joinedAt.contains(i))
            sessions.append(db.attendanceSessions.at(i));
    }
    db.attendanceSessions = std::move(sessions);
}

void TeamMergeRun::moveSmallRecords()
{
    const QUuid survivorID = plan.survivorID;
    for (qsizetype i = 0; i < db.practiceEntries.size(); ++i) {
        if (!isMerged(db.practiceEntries.at(i).teamID))
            continue;
        PracticeCalendarEntry& e = db.practiceEntries[i];
        e.teamID = survivorID;
        e.teamNameSnapshot = mergedTeam.name;
        summary.add(QStringLiteral("practice moved"), QStringLiteral("practices moved"), 1);
    }
    for (qsizetype i = 0; i < db.seasonPlans.size(); ++i) {
        if (!isMerged(db.seasonPlans.at(i).teamID))
            continue;
        db.seasonPlans[i].teamID = survivorID;
        summary.add(QStringLiteral("season plan moved"), QStringLiteral("season plans moved"), 1);
    }
    for (qsizetype i = 0; i < db.practiceGroups.size(); ++i) {
        if (!isMerged(db.practiceGroups.at(i).teamID))
            continue;
        db.practiceGroups[i].teamID = survivorID;
        summary.add(QStringLiteral("practice group moved"), QStringLiteral("practice groups moved"), 1);
    }
    // Favourite filters follow the team but are not counted in the summary.
    for (qsizetype i = 0; i < db.favoriteFilters.size(); ++i) {
        if (isMerged(db.favoriteFilters.at(i).teamID))
            db.favoriteFilters[i].teamID = survivorID;
    }
    for (qsizetype i = 0; i < db.meets.size(); ++i) {
        const auto& scoring = db.meets.at(i).scoring;
        if (!scoring.has_value())
            continue;
        // Checked on a read-only view first, so meets that score none of the merged teams are
        // neither changed nor counted.
        if (std::none_of(scoring->teamIDs.cbegin(), scoring->teamIDs.cend(),
                         [&](const QUuid& id) { return merged.contains(id); }))
            continue;
        std::vector<QUuid>& ids = db.meets[i].scoring->teamIDs;
        for (QUuid& id : ids) {
            if (merged.contains(id))
                id = survivorID;
        }
        // Replacing IDs can repeat the survivor: S, M, T becomes S, S, T. The repeats are
        // collapsed so that the team is not listed twice for scoring.
        ids = uniquedIDs(ids);
        summary.add(QStringLiteral("meet's scoring teams updated"), QStringLiteral("meets' scoring teams updated"), 1);
    }
}

// Some records name a team by its code as text rather than by ID, so they have to be matched by
// spelling. The kept team's former code is included because the merge may have given that team
// another one.
void TeamMergeRun::rewriteTeamCodes(const QString& keptCodeBefore, const QList<Team>& others)
{
    QSet<QString> oldCodes;
    for (const Team& t : others) {
        if (!isBlankOfSpacesAndTabs(t.code))
            oldCodes.insert(t.code.toUpper());
    }
    if (!isBlankOfSpacesAndTabs(keptCodeBefore))
        oldCodes.insert(keptCodeBefore.toUpper());
    // The final code needs no rewriting. If ABC absorbs XYZ and the chosen code is XYZ, only ABC
    // remains to be replaced.
    oldCodes.remove(mergedTeam.code.toUpper());
    // A blank final code stops the rewrite, which would otherwise erase the codes in the old
    // records.
    if (oldCodes.isEmpty() || isBlankOfSpacesAndTabs(mergedTeam.code))
        return;

    const QString newCode = mergedTeam.code;
    // Stored codes are compared without surrounding spaces or tabs and without regard to case, so
    // " abc " matches ABC.
    const auto matches = [&](const QString& stored) { return oldCodes.contains(trimmedSpacesAndTabs(stored).toUpper()); };
    // Rewrites one stored code; true when it matched.
    const auto rewrite = [&](QString& stored) {
        if (!matches(stored))
            return false;
        stored = newCode;
        return true;
    };

    qint64 changed = 0;
    for (qsizetype s = 0; s < db.recordSets.size(); ++s) {
        const auto& rows = db.recordSets.at(s).rows;
        if (std::none_of(rows.cbegin(), rows.cend(), [&](const RecordRow& r) { return matches(r.team); }))
            continue;
        for (RecordRow& row : db.recordSets[s].rows)
            changed += rewrite(row.team) ? 1 : 0;
    }
    for (qsizetype i = 0; i < db.meets.size(); ++i) {
        const Meet& current = db.meets.at(i);
        // The setup is scanned read-only before anything is written, so a meet without an old code
        // is left untouched.
        bool setupMatches = false;
        if (current.ambrelSetup.has_value()) {
            const ZephaneSetup& setup = *current.ambrelSetup;
            setupMatches = matches(setup.hostTeam)
                || std::any_of(setup.strictLaneTeams.cbegin(), setup.strictLaneTeams.cend(),
                               [&](const auto& lane) { return matches(lane.second); });
            for (const ZPRecordCategory& category : setup.recordCategories) {
                for (const ZPRecordRow& row : category.rows) {
                    setupMatches = setupMatches || matches(row.holderTeam)
                        || (row.teamAbbr.has_value() && matches(*row.teamAbbr));
                }
            }
        }
        const bool hostMatches = matches(current.hostTeamCode);
        if (!hostMatches && !setupMatches)
            continue;
        Meet& meet = db.meets[i];
        if (hostMatches) {
            rewrite(meet.hostTeamCode);
            // The unit of counting differs: each record row counts once, a meet's host code once,
            // and its whole setup once however many codes inside it change.
            ++changed;
        }
        if (setupMatches) {
            ZephaneSetup& setup = *meet.ambrelSetup;
            rewrite(setup.hostTeam);
            for (auto& lane : setup.strictLaneTeams)
                rewrite(lane.second);
            for (ZPRecordCategory& category : setup.recordCategories) {
                for (ZPRecordRow& row : category.rows) {
                    rewrite(row.holderTeam);
                    if (row.teamAbbr.has_value())
                        rewrite(*row.teamAbbr);
                }
            }
            ++changed;
        }
    }
    summary.add(QStringLiteral("team code updated in records / meets"),
                QStringLiteral("team codes updated in records / meets"), changed);
}

} // namespace

Team TeamMergePlan::mergedTeam(const Team& survivor, const QList<Team>& others, const TeamMergeChoices& choices)
{
    Team result = survivor;
    for (const TeamMergeField field : allTeamMergeFields()) {
        const auto choice = choices.find(field);
        // A field with no choice, or with the survivor chosen, keeps the survivor's value. The
        // same happens when the chosen team is not among `others`.
        if (choice == choices.end() || choice->second == survivor.id)
            continue;
        const auto source = std::find_if(others.cbegin(), others.cend(),
                                         [&](const Team& t) { return t.id == choice->second; });
        if (source != others.cend())
            copyTeamMergeField(field, *source, result);
    }

    // Notes start from the survivor's own text and then follow the order of `others`; they are
    // joined rather than chosen.
    QStringList notes{survivor.notes};
    QStringList practiceNotes{survivor.practiceNotes.value_or(QString())};
    for (const Team& other : others) {
        // Gaps are filled after the choices are applied, so a choice that brought in a blank value
        // can still be filled here. The first team with a value wins, as later ones find the field
        // taken.
        fillBlankStrings(result, other,
                         {&Team::shortName, &Team::lsc, &Team::divisionCode, &Team::mailTo, &Team::address,
                          &Team::city, &Team::state, &Team::zip, &Team::dayPhone, &Team::evePhone, &Team::fax,
                          &Team::email});
        if (!result.seasonStart.has_value())
            result.seasonStart = other.seasonStart;
        if (!result.seasonEnd.has_value())
            result.seasonEnd = other.seasonEnd;
        if (!result.facilityID.has_value())
            result.facilityID = other.facilityID;
        if (!result.defaultScoringFormat.has_value())
            result.defaultScoringFormat = other.defaultScoringFormat;
        if (!result.defaultLaneConfig.has_value())
            result.defaultLaneConfig = other.defaultLaneConfig;
        // An age of 0 counts as not set.
        if (result.minAge == 0)
            result.minAge = other.minAge;
        notes.append(other.notes);
        practiceNotes.append(other.practiceNotes.value_or(QString()));
    }
    result.notes = mergedNotes(notes);
    const QString joinedPractice = mergedNotes(practiceNotes);
    // Written only when there is text, so that a team without practice notes keeps the field unset
    // instead of gaining an empty string.
    if (!joinedPractice.isEmpty())
        result.practiceNotes = joinedPractice;
    return result;
}

MergeSummary TeamMergePlan::apply(TeamDatabase& database, const MergeClock& clock) const
{
    MergeSummary empty;
    empty.title = QStringLiteral("Merge Teams");
    const QList<QUuid> mergedList = mergedIDs();
    // This and the two later early returns leave the database unchanged and give back a summary
    // with only its title.
    if (mergedList.isEmpty())
        return empty;
    const auto keptAt = std::find_if(database.teams.cbegin(), database.teams.cend(),
                                     [&](const Team& t) { return t.id == survivorID; });
    if (keptAt == database.teams.cend())
        return empty;
    // Kept as a position because non-const access to a QList can detach it and invalidate
    // iterators.
    const qsizetype keptPosition = keptAt - database.teams.cbegin();
    // A copy, since the row is overwritten below while the old code is still needed for
    // `rewriteTeamCodes`.
    const Team kept = *keptAt;
    QList<Team> others;
    for (const QUuid& id : mergedList) {
        const auto found = std::find_if(database.teams.cbegin(), database.teams.cend(),
                                        [&](const Team& t) { return t.id == id; });
        if (found != database.teams.cend())
            others.append(*found);
    }
    if (others.isEmpty())
        return empty;

    TeamMergeRun run{*this, database, clock(), QSet<QUuid>(mergedList.cbegin(), mergedList.cend()), {}, empty};
    run.mergedTeam = mergedTeam(kept, others, choices);
    database.teams[keptPosition] = run.mergedTeam;
    // The survivor is counted too: two merged-away teams give "Merged 3 teams into".
    run.summary.headline = QStringLiteral("Merged ") + pluralizedCount(others.size() + 1, QStringLiteral("team"))
        + QStringLiteral(" into ") + run.mergedTeam.code + QStringLiteral(" \u2014 ") + run.mergedTeam.name
        + QLatin1Char('.');

    run.moveAthletes();
    run.moveCoaches();
    run.moveEntries();
    run.moveSwims();
    run.moveRelayBestTimes();
    run.moveAttendanceSessions();
    run.moveSmallRecords();
    run.rewriteTeamCodes(kept.code, others);

    database.teams.removeIf([&](const Team& t) { return run.merged.contains(t.id); });
    return run.summary;
}

} // namespace qvl
