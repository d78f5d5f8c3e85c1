// The backup import's meets: meets found or added, their events, the entries
// without a swim and the swims of the entries; and the phone app's swim
// history.

#include "sync/backup/hrn_import.h"

#include "io/import_adoption.h"

#include "backup_test_support.h"

#include "common/test_support.h"

namespace qvl {
namespace hrn_import_meets_test {

using namespace backup_test;

// The import's day throughout these tests. None of the dated fixtures falls on it, so a meet on 9
// March 2025 got its day from the clock.
const QDateTime NOW = utc(2025, 3, 9, 14);

// Changes db in place, so calling it twice on one database tests a repeated import. The defaults
// mean no filter, no target meet and no linked IDs.
ImportReport runImport(const HRNBackup& backup, TeamDatabase& db, const ImportOptions& options = {},
                       const SyncIDMap& map = {})
{
    return importHRNBackup(backup, QStringLiteral("Team.zivuravero"), db, options, map, [] { return NOW; });
}

// A database with team 1 ("LIO") and two of its athletes, 10 and 11, whose
// backup IDs are the same.
TeamDatabase baseDatabase()
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("LIO"))};
    Athlete anna = athlete(10, QStringLiteral("Anna"), QStringLiteral("Lee"), uuid(1));
    anna.gender = Gender::female;
    // Makes her 12 on the fixtures' swim days in February and March 2025; she turns 13 on 1 June
    // of that year. The age checks below rest on this.
    anna.birthDate = utc(2012, 6, 1);
    Athlete bea = athlete(11, QStringLiteral("Bea"), QStringLiteral("Moss"), uuid(1));
    bea.gender = Gender::female;
    db.athletes = {anna, bea};
    return db;
}

// The backup brings the team but no athletes. Entries point at athletes 10 and 11, so they resolve
// just in a database that holds them, such as the one from baseDatabase.
HRNBackup backupWith(std::vector<HRNEvent> events, std::optional<QUuid> meetID = uuid(100),
                     const QString& name = QStringLiteral("Spring Open"))
{
    HRNTeam lions;
    lions.id = uuid(1);
    lions.name = QStringLiteral("Lions");
    lions.abbreviation = QStringLiteral("LIO");
    HRNMeet meet;
    meet.id = meetID;
    meet.name = name;
    meet.startDate = QStringLiteral("2025-03-01");
    meet.course = QStringLiteral("SCY");
    meet.events = std::move(events);
    HRNBackup backup;
    backup.teams = {lions};
    backup.meets = {meet};
    return backup;
}

// The number n gives both the event's ID and its event number, so a history swim can name event 3
// as uuid(3). The age group text "11-12" is read into a low and a high age.
HRNEvent hrnEvent(int n, const QString& name, std::vector<HRNEntry> entries, const QString& gender = QStringLiteral("F"))
{
    HRNEvent e;
    e.id = uuid(n);
    e.number = n;
    e.name = name;
    e.gender = gender;
    e.ageGroup = QStringLiteral("11-12");
    e.entries = std::move(entries);
    return e;
}

// The final time decides what the entry becomes: with one it turns into a swim, without one (and
// without other result fields) it stays an entry. Leave the athlete out for relays and typed
// names.
HRNEntry hrnEntry(int n, std::optional<int> athlete, std::optional<QString> finalTime = std::nullopt)
{
    HRNEntry e;
    e.id = uuid(n);
    e.teamID = uuid(1);
    if (athlete)
        e.athleteID = uuid(*athlete);
    e.finalTime = std::move(finalTime);
    return e;
}

// Each part of a leg may be missing. A leg of an athlete the database doesn't hold still takes up
// its place in the relay.
HRNRelayLeg leg(std::optional<int> athlete, std::optional<QString> split = std::nullopt,
                std::optional<QString> name = std::nullopt)
{
    HRNRelayLeg l;
    if (athlete)
        l.athleteID = uuid(*athlete);
    l.split = std::move(split);
    l.manualAthleteName = std::move(name);
    return l;
}

// The code is the same for every dive because the tests look at points and at the number of dives.
DiveScore dive(double dd, std::vector<double> awards)
{
    DiveScore d;
    d.code = QStringLiteral("101A");
    d.dd = dd;
    d.awards = std::move(awards);
    return d;
}

// Searches the events of all meets. The pointer leads into db and is good until its meets change;
// it is null for a missing ID or one that no event has, so callers assert on it first.
const MeetEvent* eventOf(const TeamDatabase& db, const std::optional<QUuid>& id)
{
    for (const Meet& meet : db.meets)
        for (const MeetEvent& event : meet.events)
            if (id && event.id == *id)
                return &event;
    return nullptr;
}

TEST(HRNImportMeets, MeetsFoundByIDNameOrTarget)
{
    // A meet the database holds under the backup's ID takes the backup meet,
    // whatever its name and day.
    TeamDatabase byID = baseDatabase();
    Meet stored;
    stored.id = uuid(100);
    stored.name = QStringLiteral("Other name");
    stored.startDate = utc(2024, 1, 1);
    byID.meets = {stored};
    // The stored meet differs from the backup's in name and year, so the ID alone makes the match.
    // It gains the event but keeps its own name.
    const ImportReport idReport = runImport(backupWith({hrnEvent(1, QStringLiteral("50 Free"), {})}), byID);
    ASSERT_EQ(byID.meets.size(), 1);
    EXPECT_EQ(byID.meets.at(0).name, QStringLiteral("Other name"));
    EXPECT_EQ(byID.meets.at(0).events.size(), 1u);
    EXPECT_EQ(idReport.meetsAdded, 0);

    // A linked ID is followed to the stored meet.
    TeamDatabase linked = baseDatabase();
    Meet other;
    other.id = uuid(900);
    linked.meets = {other};
    SyncIDMap map;
    // The backup's 100 stands for the stored 900. Without the link the name and day wouldn't match
    // either, and a second meet would appear.
    map.meets.link(uuid(100), uuid(900));
    runImport(backupWith({}), linked, {}, map);
    EXPECT_EQ(linked.meets.size(), 1);

    // Without a usable ID: by name and start day, else a new meet that
    // takes the backup's ID; a missing start day is the import's day.
    TeamDatabase fresh = baseDatabase();
    HRNBackup twoMeets = backupWith({});
    // A copy without ID, name or readable day, so each fallback is used at once: the name becomes
    // "Meet" and the day the import's.
    HRNMeet undated = twoMeets.meets.front();
    undated.id = std::nullopt;
    undated.name = std::nullopt;
    undated.startDate = QStringLiteral("not a day");
    twoMeets.meets.push_back(undated);
    const ImportReport freshReport = runImport(twoMeets, fresh);
    ASSERT_EQ(fresh.meets.size(), 2);
    EXPECT_EQ(fresh.meets.at(0).id, uuid(100));
    EXPECT_EQ(fresh.meets.at(0).startDate.date(), QDate(2025, 3, 1));
    EXPECT_EQ(fresh.meets.at(1).name, QStringLiteral("Meet"));
    EXPECT_EQ(fresh.meets.at(1).startDate.date(), NOW.date());
    EXPECT_EQ(freshReport.meetsAdded, 2);

    // A target meet takes every backup meet, even one the database holds
    // by ID; events are found there by shape.
    TeamDatabase target = baseDatabase();
    Meet aim;
    aim.name = QStringLiteral("Target");
    Meet held;
    held.id = uuid(100);
    target.meets = {aim, held};
    HRNBackup pair = backupWith({hrnEvent(1, QStringLiteral("50 Free"), {hrnEntry(20, 10)})});
    HRNMeet second = pair.meets.front();
    // The second meet holds the same event and entry as the first. Both land in the target, where
    // the second copy must find what the first one just added.
    second.id = uuid(101);
    second.name = QStringLiteral("Second");
    pair.meets.push_back(second);
    ImportOptions options;
    options.targetMeetID = aim.id;
    const ImportReport targetReport = runImport(pair, target, options);
    EXPECT_EQ(target.meets.size(), 2);
    EXPECT_EQ(target.meets.at(0).events.size(), 1u);
    // The meet with the backup's own ID stays empty: the target goes before the match by ID.
    EXPECT_TRUE(target.meets.at(1).events.empty());
    EXPECT_EQ(targetReport.entriesAdded, 1);
    EXPECT_EQ(targetReport.duplicatesSkipped, 1);
}

TEST(HRNImportMeets, EventShapes)
{
    // Makes a diving entry with a list of the given length. The codes repeat, since the event
    // takes its number of dives from the length.
    auto divingEntry = [](int n, qsizetype dives) {
        HRNEntry e = hrnEntry(n, 10);
        QStringList list;
        for (qsizetype i = 0; i < dives; ++i)
            list.append(QStringLiteral("101A"));
        e.diveList = list;
        return e;
    };
    // The event's dives are those of its longest list, so lists of 5 and 11 give 11; without lists
    // a diving event gets 6, and a swimming event has 0. The round texts "prelims" and "P" give
    // "PF", while "Timed finals", an empty text and no text give "F".
    const struct {
        const char* what;
        QString name;
        std::optional<QString> round;
        std::vector<HRNEntry> entries;
        qint64 dives;
        QString rounds;
    } cases[] = {
        {"diving without lists", QStringLiteral("1 mtr Diving"), std::nullopt, {hrnEntry(20, 10)}, 6, QStringLiteral("F")},
        {"diving, lists of 5 and 11", QStringLiteral("1 mtr Diving"), QStringLiteral("Finals"),
         {divingEntry(20, 5), divingEntry(21, 11)}, 11, QStringLiteral("F")},
        {"prelims", QStringLiteral("100 Back"), QStringLiteral("prelims"), {}, 0, QStringLiteral("PF")},
        {"upper-case P", QStringLiteral("100 Back"), QStringLiteral("P"), {}, 0, QStringLiteral("PF")},
        {"empty round", QStringLiteral("100 Back"), QString(), {}, 0, QStringLiteral("F")},
        {"timed final", QStringLiteral("100 Back"), QStringLiteral("Timed finals"), {}, 0, QStringLiteral("F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db = baseDatabase();
        HRNEvent event = hrnEvent(7, c.name, c.entries);
        event.round = c.round;
        event.sessionNumber = 2;
        event.individualEntryLimit = 3;
        const ImportReport report = runImport(backupWith({event}), db);
        ASSERT_EQ(db.meets.size(), 1);
        ASSERT_EQ(db.meets.at(0).events.size(), 1u);
        const MeetEvent& made = db.meets.at(0).events.front();
        EXPECT_EQ(made.numDives, c.dives);
        EXPECT_EQ(made.rounds, c.rounds);
        EXPECT_EQ(made.number, 7);
        // Read from the age group text "11-12".
        EXPECT_EQ(made.lowAge, 11);
        EXPECT_EQ(made.highAge, 12);
        EXPECT_EQ(made.session, 2);
        EXPECT_EQ(made.maxEntriesPerTeam, 3);
        // Without a swim the event is made for entries, even when it has none.
        EXPECT_EQ(made.kind, EventKind::entry);
        EXPECT_EQ(report.eventsAdded, 1);
    }

    // A limit the database already has stays; relays read the relay limit.
    TeamDatabase limited = baseDatabase();
    HRNEvent relay = hrnEvent(8, QStringLiteral("200 Free Relay"), {});
    relay.relayEntryLimit = 2;
    // The individual limit is set as well, to show that a relay passes over it: 2 is taken, not 9.
    relay.individualEntryLimit = 9;
    runImport(backupWith({relay}), limited);
    EXPECT_EQ(limited.meets.at(0).events.front().maxEntriesPerTeam, 2);
    // Stands for a limit changed in the database after the first import. The second import finds
    // the event and leaves the 5, although the backup still says 2.
    limited.meets[0].events.front().maxEntriesPerTeam = 5;
    runImport(backupWith({relay}), limited);
    EXPECT_EQ(limited.meets.at(0).events.front().maxEntriesPerTeam, 5);
}

TEST(HRNImportMeets, SwimsOfAnEntry)
{
    HRNEntry finalOnly = hrnEntry(20, 10, QStringLiteral("30.50"));
    HRNEntry both = hrnEntry(21, 10, QStringLiteral("30.10"));
    both.prelimTime = QStringLiteral("31.00");
    both.prelimHeat = 2;
    both.prelimOverallPlace = 4;
    HRNEntry prelimInFinal = hrnEntry(22, 10, QStringLiteral("31.20"));
    // The type "p", here in lower case, turns the final fields into a prelim swim as long as the
    // entry has no prelim fields of its own.
    prelimInFinal.resultType = QStringLiteral("p");
    HRNEntry resultTypeWithPrelim = hrnEntry(23, 10, QStringLiteral("30.90"));
    resultTypeWithPrelim.resultType = QStringLiteral("P");
    // The prelim code is enough to make a prelim swim with time 0. The final fields then stay the
    // final, whatever the result type says.
    resultTypeWithPrelim.prelimTimeCode = QStringLiteral("NS");
    HRNEntry codeOnly = hrnEntry(24, 10);
    // A code without any time still makes a swim, with time 0 and the status that belongs to the
    // code.
    codeOnly.timeCode = QStringLiteral("Q");
    // A text that can't be read isn't dropped: the swim is stored with time 0 and the status of a
    // swim without time and code.
    HRNEntry unreadable = hrnEntry(25, 10, QStringLiteral("fast"));
    // Rounds, times and statuses run side by side, one place per expected swim, with the prelim
    // ahead of the final.
    const struct {
        const char* what;
        HRNEntry entry;
        std::vector<Round> rounds;
        std::vector<double> times;
        std::vector<ResultStatus> statuses;
    } cases[] = {
        {"final only", finalOnly, {Round::final}, {30.5}, {ResultStatus::ok}},
        {"prelim and final", both, {Round::prelim, Round::final}, {31.0, 30.1}, {ResultStatus::ok, ResultStatus::ok}},
        {"result type P, final fields only", prelimInFinal, {Round::prelim}, {31.2}, {ResultStatus::ok}},
        {"result type P with a prelim code", resultTypeWithPrelim, {Round::prelim, Round::final}, {0, 30.9},
         {hrnResultStatus(QStringLiteral("NS"), false), ResultStatus::ok}},
        {"time code only", codeOnly, {Round::final}, {0}, {hrnResultStatus(QStringLiteral("Q"), false)}},
        {"unreadable time", unreadable, {Round::final}, {0}, {hrnResultStatus(QString(), false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db = baseDatabase();
        const ImportReport report = runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {c.entry})}), db);
        // Stops the test on a wrong count, because the loop below uses the result's index in the
        // expected lists.
        ASSERT_EQ(db.results.size(), qsizetype(c.rounds.size()));
        // An entry that gave a swim isn't stored as an entry too.
        EXPECT_TRUE(db.entries.isEmpty());
        EXPECT_EQ(report.resultsAdded, qint64(c.rounds.size()));
        for (qsizetype i = 0; i < db.results.size(); ++i) {
            const SwimResult& swim = db.results.at(i);
            EXPECT_EQ(swim.round, c.rounds[i]);
            EXPECT_DOUBLE_EQ(swim.time, c.times[i]);
            EXPECT_EQ(swim.status, c.statuses[i]);
            EXPECT_EQ(swim.athleteID, uuid(10));
            EXPECT_EQ(swim.teamID, uuid(1));
            EXPECT_EQ(swim.eventNumber, 3);
            EXPECT_EQ(swim.gender, Gender::female);
            EXPECT_EQ(swim.distance, 50);
            EXPECT_EQ(swim.course, Course::scy);
            EXPECT_EQ(swim.swimDate->date(), QDate(2025, 3, 1));
            // Born 1 June 2012 and swimming on 1 March 2025, she is still 12.
            EXPECT_EQ(swim.ageAtMeet, 12);
            const MeetEvent* event = eventOf(db, swim.eventID);
            ASSERT_NE(event, nullptr);
            // Swims hang on an event of the result kind, in contrast to the entry kind that
            // entries get.
            EXPECT_EQ(event->kind, EventKind::result);
        }
    }
    // The prelim swim takes the prelim fields.
    TeamDatabase db = baseDatabase();
    runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {both})}), db);
    ASSERT_EQ(db.results.size(), 2);
    EXPECT_EQ(db.results.at(0).heat, 2);
    // The place comes from the prelim's overall place, not from its heat.
    EXPECT_EQ(db.results.at(0).place, 4);
}

TEST(HRNImportMeets, SwimFields)
{
    HRNEntry entry = hrnEntry(20, 10, QStringLiteral("1:02.50"));
    entry.seedTime = QStringLiteral("1:05.00");
    // Splits are running times from the start. The last one, 62.4, is off the final time of
    // 1:02.50 and is stored as 62.5, so that the splits end at the swim's time.
    entry.splits = std::vector<double>{30.0, 62.4};
    entry.isExhibition = true;
    entry.isBonus = true;
    entry.placeInHeat = 3;
    entry.reactionTime = 0.71;
    entry.strokeRates = std::vector<double>{40, 42};
    entry.pointsScored = 7;
    // Leaves the optional fields unset, to show that nothing carries over from the entry before
    // it.
    HRNEntry plain = hrnEntry(21, 11, QStringLiteral("1:10.00"));
    plain.splits = std::vector<double>{33.0};
    HRNBackup backup = backupWith({hrnEvent(4, QStringLiteral("100 Free"), {entry, plain})});

    TeamDatabase db = baseDatabase();
    runImport(backup, db);
    ASSERT_EQ(db.results.size(), 2);
    const SwimResult& swim = db.results.at(0);
    EXPECT_DOUBLE_EQ(swim.time, 62.5);
    EXPECT_EQ(swim.splits, (std::vector<double>{30.0, 62.5}));
    // The seed text 1:05.00 is 65 seconds.
    EXPECT_EQ(swim.seedTime, std::optional<double>(65.0));
    EXPECT_TRUE(swim.isExhibition);
    EXPECT_EQ(swim.isBonus, std::optional<bool>(true));
    EXPECT_EQ(swim.placeInHeat, std::optional<qint64>(3));
    EXPECT_DOUBLE_EQ(swim.reactionTime, 0.71);
    EXPECT_EQ(swim.strokeRates, (std::vector<double>{40, 42}));
    EXPECT_DOUBLE_EQ(swim.points, 7);
    EXPECT_FALSE(db.results.at(1).isExhibition);
    EXPECT_FALSE(db.results.at(1).isBonus.has_value());
    EXPECT_FALSE(db.results.at(1).placeInHeat.has_value());

    // Splits left out; every swim of the meets marked exhibition.
    TeamDatabase other = baseDatabase();
    ImportOptions options;
    options.includeSplits = false;
    options.markImportedAsExhibition = true;
    HRNEvent withEntry = hrnEvent(5, QStringLiteral("100 Free"), {hrnEntry(22, 10)});
    HRNBackup mixed = backup;
    // Changes just the copy. Its event has no swim, so the run below produces an entry next to the
    // two swims.
    mixed.meets.front().events->push_back(withEntry);
    runImport(mixed, other, options);
    ASSERT_EQ(other.results.size(), 2);
    for (const SwimResult& s : other.results) {
        EXPECT_TRUE(s.splits.empty());
        EXPECT_TRUE(s.isExhibition);
    }
    ASSERT_EQ(other.entries.size(), 1);
    // The exhibition option marks swims; an entry keeps its own flag.
    EXPECT_FALSE(other.entries.at(0).isExhibition);
}

TEST(HRNImportMeets, EntriesWithoutSwims)
{
    HRNEntry entry = hrnEntry(20, 10);
    entry.seedTime = QStringLiteral("35.10");
    entry.heat = 2;
    entry.lane = 4;
    entry.notes = QStringLiteral("Goggles");
    // An empty dive list counts as none and is stored as no list at all.
    entry.diveList = QStringList{};
    // Heat 0 means that no heat was assigned and becomes a missing value, while lane 5 is kept.
    // Each field is judged by itself.
    entry.prelimHeat = 0;
    entry.prelimLane = 5;
    entry.isBonus = true;
    HRNEntry noSeed = hrnEntry(21, 11);
    // "NT" is no time, so the entry gets no custom time instead of a time of 0.
    noSeed.seedTime = QStringLiteral("NT");
    noSeed.diveList = QStringList{QStringLiteral("101A")};
    HRNEntry nobody = hrnEntry(22, std::nullopt);
    HRNEntry otherTeam = hrnEntry(23, 10);
    // Neither the database nor the backup has a team 2. The athlete is known, though, so the entry
    // survives without a team.
    otherTeam.teamID = uuid(2);

    TeamDatabase db = baseDatabase();
    const ImportReport report =
        runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry, noSeed, nobody, otherTeam})}), db);
    // The entry of an unknown team keeps no team; the one without an athlete
    // is dropped.
    ASSERT_EQ(db.entries.size(), 3);
    EXPECT_EQ(report.entriesAdded, 3);
    const MeetEntry& first = db.entries.at(0);
    EXPECT_EQ(first.athleteID, uuid(10));
    EXPECT_EQ(first.teamID, uuid(1));
    // An entry without a relay designation gets the letter "A", even one for a single athlete.
    EXPECT_EQ(first.relayLetter, QStringLiteral("A"));
    EXPECT_EQ(first.customTime, std::optional<double>(35.1));
    EXPECT_EQ(first.heat, 2);
    EXPECT_EQ(first.lane, 4);
    EXPECT_EQ(first.notes, QStringLiteral("Goggles"));
    EXPECT_FALSE(first.diveList.has_value());
    EXPECT_FALSE(first.prelimHeat.has_value());
    EXPECT_EQ(first.prelimLane, std::optional<qint64>(5));
    EXPECT_TRUE(first.isBonus);
    EXPECT_FALSE(db.entries.at(1).customTime.has_value());
    EXPECT_EQ(db.entries.at(1).diveList, std::optional<QStringList>(QStringList{QStringLiteral("101A")}));
    EXPECT_FALSE(db.entries.at(2).teamID.has_value());

    // Importing again counts every entry as a duplicate.
    const ImportReport again =
        runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry, noSeed, nobody, otherTeam})}), db);
    EXPECT_EQ(db.entries.size(), 3);
    EXPECT_EQ(again.entriesAdded, 0);
    // Three and not four: the entry without an athlete was never stored, so it can't be a
    // duplicate.
    EXPECT_EQ(again.duplicatesSkipped, 3);

    // With a team filter, entries without a resolvable team are dropped.
    TeamDatabase filtered = baseDatabase();
    ImportOptions options;
    options.onlyTeamCode = QStringLiteral("LIO");
    runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry, otherTeam})}), filtered, options);
    // Of the two entries the one for the unknown team falls away, although an import without the
    // filter keeps it.
    EXPECT_EQ(filtered.entries.size(), 1);
    // No team has this code, so the known athlete's entry is left out as well.
    options.onlyTeamCode = QStringLiteral("SHARK");
    TeamDatabase skipped = baseDatabase();
    runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry})}), skipped, options);
    EXPECT_TRUE(skipped.entries.isEmpty());
}

TEST(HRNImportMeets, EntriesOfAnEventWithResultsShareOneEntryEvent)
{
    TeamDatabase db = baseDatabase();
    const ImportReport report = runImport(
        backupWith({hrnEvent(3, QStringLiteral("50 Free"),
                             {hrnEntry(20, 10, QStringLiteral("30.00")), hrnEntry(21, 10), hrnEntry(22, 11)})}),
        db);
    // The one backup event becomes two: a result event for the swim and an entry event for the two
    // entries without one.
    ASSERT_EQ(db.meets.at(0).events.size(), 2u);
    EXPECT_EQ(report.eventsAdded, 2);
    ASSERT_EQ(db.entries.size(), 2);
    // The second entry has to reuse the entry event made for the first; otherwise each entry would
    // get an event of its own.
    EXPECT_EQ(db.entries.at(0).eventID, db.entries.at(1).eventID);
    const MeetEvent* entryEvent = eventOf(db, db.entries.at(0).eventID);
    ASSERT_NE(entryEvent, nullptr);
    EXPECT_EQ(entryEvent->kind, EventKind::entry);
    EXPECT_EQ(entryEvent->distance, 50);
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_NE(db.results.at(0).eventID, db.entries.at(0).eventID);
}

TEST(HRNImportMeets, RoundsHeldByTheSwimHistory)
{
    HRNEntry entry = hrnEntry(20, 10, QStringLiteral("30.10"));
    entry.prelimTime = QStringLiteral("31.00");
    HRNSwimRecord prelim;
    // The link to entry 20 and the round are all that matters here: they tell which swims of the
    // entry the history already holds.
    prelim.meetEntryID = uuid(20);
    prelim.round = Round::prelim;
    // Copies the link to the entry and changes the round. The word final is special to C++ in
    // certain places only, so it can name a variable.
    HRNSwimRecord final = prelim;
    final.round = Round::final;

    const struct {
        const char* what;
        std::vector<HRNSwimRecord> history;
        qsizetype swims;
        qsizetype entries;
        qint64 fromHistory;
    } cases[] = {
        {"no history", {}, 2, 0, 0},
        {"final held", {final}, 1, 0, 1},
        {"both held", {prelim, final}, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db = baseDatabase();
        HRNBackup backup = backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry})});
        backup.results = c.history;
        // This test calls the meets step by itself. The swims come back as a list and the history
        // isn't imported yet, so the counts show what the entries alone give.
        HRNImportContext context;
        ImportReport report;
        // Built from the database as it stands before the step, because the step matches athletes
        // through it.
        AthleteMatchIndex index = buildAthleteMatchIndex(db);
        const std::vector<SwimResult> pending = importHRNMeets(backup, db, {}, report, context, index);
        EXPECT_EQ(qsizetype(pending.size()), c.swims);
        // When the history holds both rounds, no swim is left, yet the entry must not come back as
        // an entry without a swim.
        EXPECT_EQ(db.entries.size(), c.entries);
        EXPECT_EQ(report.entriesAdded, 0);
        EXPECT_EQ(context.entrySwimsFromHistory, c.fromHistory);
        // The history has the final, so the prelim is what remains. The condition also keeps
        // front() away from an empty list.
        if (c.swims == 1)
            EXPECT_EQ(pending.front().round, Round::prelim);
    }
}

TEST(HRNImportMeets, Relays)
{
    HRNEntry four = hrnEntry(20, std::nullopt);
    // Athlete 99 is in no database here. Her leg stays as an empty place, so the fourth leg
    // doesn't move up to third. Athlete 10 swims two legs and is kept in both.
    four.relayLegs = std::vector<HRNRelayLeg>{leg(10, QStringLiteral("28.00")), leg(11), leg(99), leg(10)};
    HRNEntry six = hrnEntry(21, std::nullopt);
    six.relayDesignation = QStringLiteral("B");
    six.relayLegs = std::vector<HRNRelayLeg>{leg(10), leg(11), leg(10), leg(11), leg(10), leg(11)};
    six.prelimRelayLegs = std::vector<HRNRelayLeg>{leg(99)};

    TeamDatabase entries = baseDatabase();
    runImport(backupWith({hrnEvent(6, QStringLiteral("200 Free Relay"), {four, six})}), entries);
    ASSERT_EQ(entries.entries.size(), 2);
    const MeetEntry& a = entries.entries.at(0);
    EXPECT_TRUE(a.isRelay);
    EXPECT_FALSE(a.athleteID.has_value());
    EXPECT_EQ(a.relayLetter, QStringLiteral("A"));
    EXPECT_EQ(a.relayLegs, (RelayLegs{uuid(10), uuid(11), std::nullopt, uuid(10)}));
    // One leg with a split is enough for a list with a place per leg, where missing splits are 0.
    // If no leg has a split, as in the second relay, there is no list.
    EXPECT_EQ(a.relayLegSplits, (std::optional<std::vector<double>>(std::vector<double>{28, 0, 0, 0})));
    const MeetEntry& b = entries.entries.at(1);
    EXPECT_EQ(b.relayLetter, QStringLiteral("B"));
    // An entry keeps all six legs; the swim made from it further down keeps the first four.
    EXPECT_EQ(b.relayLegs.size(), 6u);
    EXPECT_FALSE(b.relayLegSplits.has_value());
    EXPECT_FALSE(b.prelimRelayLegs.has_value()); // no prelim leg resolved

    // From here the same two relays have final times, so a fresh database receives them as swims
    // instead of entries.
    four.finalTime = QStringLiteral("1:50.00");
    // The second leg now has both a resolved athlete and a typed name. The swim keeps both.
    four.relayLegs->at(1).manualAthleteName = QStringLiteral("Guest");
    six.finalTime = QStringLiteral("1:52.00");
    TeamDatabase swims = baseDatabase();
    const ImportReport report =
        runImport(backupWith({hrnEvent(6, QStringLiteral("200 Free Relay"), {four, six})}), swims);
    ASSERT_EQ(swims.results.size(), 2);
    EXPECT_EQ(report.relaysAdded, 2);
    const SwimResult& first = swims.results.at(0);
    // A swim without a designation keeps an empty letter, unlike the entry above, which got "A".
    EXPECT_EQ(first.relayLetter, QString());
    EXPECT_EQ(first.relayLegs, (RelayLegs{uuid(10), uuid(11), std::nullopt, uuid(10)}));
    // The names have a place for each leg, empty where none was typed. Without any typed name the
    // list is empty, as for the second relay.
    EXPECT_EQ(first.relayLegNames, (QStringList{QString(), QStringLiteral("Guest"), QString(), QString()}));
    EXPECT_EQ(first.relayLegSplits, (std::optional<std::vector<double>>(std::vector<double>{28, 0, 0, 0})));
    // A relay has no single athlete, so its age at the meet is 0.
    EXPECT_EQ(first.ageAtMeet, 0);
    const SwimResult& second = swims.results.at(1);
    EXPECT_EQ(second.relayLetter, QStringLiteral("B"));
    EXPECT_EQ(second.relayLegs.size(), 4u);
    EXPECT_TRUE(second.relayLegNames.isEmpty());
}

TEST(HRNImportMeets, TypedAthleteNames)
{
    HRNEntry typed = hrnEntry(20, std::nullopt);
    // The blanks and the line break are trimmed, and the text is split at the comma into last name
    // and first name.
    typed.manualAthleteName = QStringLiteral(" Smith, Anna\n");
    HRNEntry again = hrnEntry(21, std::nullopt, QStringLiteral("40.00"));
    // The same name in another event must find the athlete added for the first entry, not add her
    // again.
    again.manualAthleteName = QStringLiteral("Smith, Anna");
    HRNEntry mixedTyped = hrnEntry(22, std::nullopt);
    mixedTyped.manualAthleteName = QStringLiteral("Ray, Tom");
    // A mixed event says nothing about one athlete's gender, so the entry's own value decides.
    mixedTyped.gender = QStringLiteral("M");
    HRNEntry blank = hrnEntry(23, std::nullopt);
    // Nothing is left after trimming, so there is no athlete to add and the entry is dropped.
    blank.manualAthleteName = QStringLiteral("  \n");

    TeamDatabase db = baseDatabase();
    const ImportReport report = runImport(
        backupWith({hrnEvent(3, QStringLiteral("50 Free"), {typed}), hrnEvent(4, QStringLiteral("100 Free"), {again}),
                    hrnEvent(5, QStringLiteral("100 Back"), {mixedTyped, blank}, QStringLiteral("Mixed"))}),
        db);
    // Two athletes from the base and two new ones. The new Anna has another last name than the
    // stored one and isn't matched to her.
    ASSERT_EQ(db.athletes.size(), 4);
    const Athlete& anna = db.athletes.at(2);
    EXPECT_EQ(anna.lastName, QStringLiteral("Smith"));
    EXPECT_EQ(anna.firstName, QStringLiteral("Anna"));
    // The entry has no gender, so it comes from the event, which is for "F".
    EXPECT_EQ(anna.gender, Gender::female);
    EXPECT_EQ(anna.teamID, uuid(1));
    EXPECT_EQ(db.athletes.at(3).gender, Gender::male);
    EXPECT_EQ(report.athletesAdded, 2);
    ASSERT_EQ(db.entries.size(), 2);
    EXPECT_EQ(db.entries.at(0).athleteID, anna.id);
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results.at(0).athleteID, anna.id);
}

TEST(HRNImportMeets, DiveTotals)
{
    auto divingEntry = [](int n, std::optional<QString> time, std::vector<DiveScore> dives) {
        HRNEntry e = hrnEntry(n, 10, std::move(time));
        // Leaves the scores unset when there are no dives, so that the swim's dive sheet is
        // expected exactly when the case lists some.
        if (!dives.empty())
            e.diveScores = std::move(dives);
        return e;
    };
    // Points of one dive with three awards: dd times the awards' sum.
    const std::vector<DiveScore> three{dive(1.3, {5.5, 6, 5.5}), dive(1.4, {6, 6, 6.5}), dive(1.5, {4.5, 5, 5})};
    // 1.3 times 17 is 22.1, 1.4 times 18.5 is 25.9 and 1.5 times 14.5 is 21.75, together 69.75.
    // The expected totals round to hundredths, as the import does.
    const double sum = three[0].points() + three[1].points() + three[2].points();
    // A number in the final time beats the points from the dives. Zero, "inf" and "nan" don't
    // count as totals: the dives are added up instead, and without dives the total is 0 with the
    // status of a missing time. "3:05.25" is read like a time, 3 times 60 plus 5.25, which gives
    // 185.25.
    const struct {
        const char* what;
        std::optional<QString> time;
        std::vector<DiveScore> dives;
        double total;
        ResultStatus status;
    } cases[] = {
        {"plain decimal", QStringLiteral(" 245.50 "), {}, 245.5, ResultStatus::ok},
        {"decimal beats the dives", QStringLiteral("245.5"), three, 245.5, ResultStatus::ok},
        {"empty text with dives", QString(), three, std::round(sum * 100) / 100, ResultStatus::ok},
        {"time text", QStringLiteral("3:05.25"), {}, 185.25, ResultStatus::ok},
        {"inf is no total", QStringLiteral("inf"), three, std::round(sum * 100) / 100, ResultStatus::ok},
        {"nan is no total", QStringLiteral("nan"), {}, 0, hrnResultStatus(QString(), false)},
        {"zero with dives", QStringLiteral("0"), three, std::round(sum * 100) / 100, ResultStatus::ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db = baseDatabase();
        HRNEntry entry = divingEntry(20, c.time, c.dives);
        // Without a time text the swim needs a code to be a swim at all.
        if (entry.finalTime.value_or(QString()).isEmpty())
            entry.timeCode = QStringLiteral("OK");
        runImport(backupWith({hrnEvent(9, QStringLiteral("1 mtr Diving"), {entry})}), db);
        ASSERT_EQ(db.results.size(), 1);
        const SwimResult& swim = db.results.at(0);
        // A dive's result goes to divePointsTotal; the time stays 0 even if the text looked like
        // one.
        EXPECT_DOUBLE_EQ(swim.time, 0);
        EXPECT_DOUBLE_EQ(swim.divePointsTotal, c.total);
        EXPECT_EQ(swim.status, c.status);
        EXPECT_EQ(swim.diveSheet.has_value(), !c.dives.empty());
    }
}

TEST(HRNImportMeets, DamagedBackupKeepsStoredSwims)
{
    HRNEntry entry = hrnEntry(20, 10, QStringLiteral("30.50"));
    TeamDatabase db = baseDatabase();
    runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry})}), db);
    ASSERT_EQ(db.results.size(), 1);

    entry.finalTime = QStringLiteral("29.90");
    HRNBackup damaged = backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry})});
    // One line in the list is enough to mark the whole backup as damaged, whichever of its files
    // the line is about.
    damaged.damage = {QStringLiteral("Tidewell/results.json could not be read")};
    // A copy from before the second import, so that the damaged and the sound backup start from
    // the same stored swim.
    TeamDatabase kept = db;
    const ImportReport report = runImport(damaged, kept);
    ASSERT_EQ(kept.results.size(), 1);
    EXPECT_DOUBLE_EQ(kept.results.at(0).time, 30.5);
    EXPECT_EQ(report.resultsUpdated, 0);
    // The swim is recognized in spite of its new time, so it counts as a duplicate and not as an
    // addition.
    EXPECT_EQ(report.duplicatesSkipped, 1);

    // A sound backup corrects the stored swim.
    const ImportReport sound = runImport(backupWith({hrnEvent(3, QStringLiteral("50 Free"), {entry})}), db);
    EXPECT_DOUBLE_EQ(db.results.at(0).time, 29.9);
    EXPECT_EQ(sound.resultsUpdated, 1);
}

// --- Swim history ---

HRNSwimRecord historySwim(int n, std::optional<int> athlete, double time, std::optional<QDateTime> day)
{
    // Sets no meet, event or entry, so the import has to find a place for the swim. The ID
    // matters: the stored swim keeps it and is found by it next time.
    HRNSwimRecord r;
    r.id = uuid(n);
    if (athlete)
        r.athleteID = uuid(*athlete);
    r.teamID = uuid(1);
    r.stroke = Stroke::free;
    r.distance = 50;
    r.time = time;
    r.swimDate = std::move(day);
    return r;
}

// Takes the meet out again but keeps the team, so each swim needs a holder meet or a target meet.
HRNBackup historyBackup(std::vector<HRNSwimRecord> records)
{
    HRNBackup backup = backupWith({});
    backup.meets.clear();
    backup.results = std::move(records);
    return backup;
}

// Compared word for word. The text contains the file name that runImport passes, so the two have
// to change together.
const QString HOLDER_NOTES = QStringLiteral(
    "Swims from the Harnel history in Team.zivuravero that aren't in one of its meets. Each swim keeps its own "
    "date; this meet only holds them.");

TEST(HRNImportHistory, HolderMeetsByDay)
{
    HRNSwimRecord yards = historySwim(500, 10, 30.5, utc(2025, 2, 1, 9));
    // Nine hours after the first swim but on the same day, and on another course: both swims share
    // one holder meet, which is found by day and not by time or course.
    HRNSwimRecord meters = historySwim(501, 11, 33.0, utc(2025, 2, 1, 18));
    meters.course = Course::lcm;
    HRNSwimRecord later = historySwim(502, 10, 30.1, utc(2025, 2, 8));
    HRNSwimRecord undated = historySwim(503, 10, 29.9, std::nullopt);
    TeamDatabase db = baseDatabase();
    // Without a birth date no age can be worked out, so the stored age of 13 is what the undated
    // swim can fall back on.
    db.athletes[0].birthDate = std::nullopt;
    db.athletes[0].age = 13;
    const ImportReport report = runImport(historyBackup({yards, meters, later, undated}), db);

    // Four swims on three days: 1 February with two swims, 8 February, and the import's day for
    // the undated one.
    ASSERT_EQ(db.meets.size(), 3);
    EXPECT_EQ(report.meetsAdded, 3);
    EXPECT_EQ(report.resultsAdded, 4);
    for (const Meet& meet : db.meets) {
        EXPECT_EQ(meet.name, QStringLiteral("Imported Best Times"));
        EXPECT_EQ(meet.notes, HOLDER_NOTES);
    }
    EXPECT_EQ(db.meets.at(0).startDate.date(), QDate(2025, 2, 1));
    EXPECT_EQ(db.meets.at(0).course(), Course::scy);
    // The holder's day for an undated swim is the local day of the clock, not the UTC day, which
    // may differ by time zone.
    EXPECT_EQ(db.meets.at(2).startDate.date(), NOW.toLocalTime().date());
    ASSERT_EQ(db.results.size(), 4);
    EXPECT_EQ(db.results.at(0).meetID, db.meets.at(0).id);
    EXPECT_EQ(db.results.at(1).meetID, db.meets.at(0).id);
    // The swim keeps long course although its holder meet is a short course one.
    EXPECT_EQ(db.results.at(1).course, Course::lcm);
    EXPECT_EQ(db.results.at(0).id, uuid(500));
    EXPECT_EQ(db.results.at(0).swimDate, utc(2025, 2, 1, 9));
    // Without a swim date: none kept, and the athlete's stored age.
    EXPECT_FALSE(db.results.at(3).swimDate.has_value());
    EXPECT_EQ(db.results.at(3).ageAtMeet, 13);
    EXPECT_EQ(db.results.at(3).meetID, db.meets.at(2).id);

    // Again: every swim finds itself; no holder meet is added.
    const ImportReport again = runImport(historyBackup({yards, meters, later, undated}), db);
    EXPECT_EQ(db.meets.size(), 3);
    EXPECT_EQ(db.results.size(), 4);
    EXPECT_EQ(again.meetsAdded, 0);
    EXPECT_EQ(again.resultsAdded, 0);
    EXPECT_EQ(again.duplicatesSkipped, 4);
    // A swim that is the same as the stored one counts as a duplicate, not as an update.
    EXPECT_EQ(again.resultsUpdated, 0);
}

TEST(HRNImportHistory, TargetMeetHoldsTheSwims)
{
    TeamDatabase db = baseDatabase();
    Meet target;
    target.name = QStringLiteral("Target");
    target.notes = QStringLiteral("Keep");
    db.meets = {target};
    ImportOptions options;
    options.targetMeetID = target.id;
    runImport(historyBackup({historySwim(500, 10, 30.5, utc(2025, 2, 1)), historySwim(501, 10, 30.0, utc(2025, 2, 9))}),
              db, options);
    // The swims are from two days, but with a target there is one meet for both, and its own notes
    // aren't replaced by the holder's.
    EXPECT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets.at(0).notes, QStringLiteral("Keep"));
    EXPECT_EQ(db.results.size(), 2);
}

TEST(HRNImportHistory, ChangedSwimReplacedInPlace)
{
    TeamDatabase db = baseDatabase();
    HRNSwimRecord swim = historySwim(500, 10, 30.5, utc(2025, 2, 1));
    runImport(historyBackup({swim}), db);
    ASSERT_EQ(db.results.size(), 1);
    // The coach moved the stored swim to another event of its meet.
    ImportedEvent other;
    other.distance = 50;
    other.number = 12;
    // A separate report, so that the event added for the setup isn't mixed with the counts of the
    // import under test.
    ImportReport eventReport;
    const std::optional<QUuid> moved = adoptImportedEvent(db.meets.at(0).id, other, db, eventReport);
    ASSERT_TRUE(moved.has_value());
    db.results[0].eventID = moved;

    swim.time = 29.8;
    // Taken after the move and before the import, so it still has the time of 30.5 for the damaged
    // backup below.
    TeamDatabase damagedCopy = db;
    const ImportReport report = runImport(historyBackup({swim}), db);
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_DOUBLE_EQ(db.results.at(0).time, 29.8);
    // The time follows the backup, but the event chosen in the database stays. Replacing the swim
    // as a whole would undo the coach's move.
    EXPECT_EQ(db.results.at(0).eventID, moved);
    EXPECT_EQ(report.resultsUpdated, 1);
    EXPECT_EQ(report.resultsAdded, 0);

    // A damaged backup keeps the stored swim and says so.
    HRNBackup damaged = historyBackup({swim});
    damaged.damage = {QStringLiteral("results.json: 1 record could not be read")};
    const ImportReport kept = runImport(damaged, damagedCopy);
    EXPECT_DOUBLE_EQ(damagedCopy.results.at(0).time, 30.5);
    EXPECT_TRUE(kept.exceptions.contains(QStringLiteral("Damaged backup: 1 stored swim kept as it was.")));
    EXPECT_EQ(kept.resultsUpdated, 0);
}

// Swims are found by ID among the stored ones and among those the same
// import added moments before.
TEST(HRNImportHistory, SwimsFoundByIDStoredOrJustAdded)
{
    TeamDatabase db = baseDatabase();
    runImport(historyBackup({historySwim(500, 10, 30.5, utc(2025, 2, 1)), historySwim(501, 11, 33.0, utc(2025, 2, 1))}),
              db);
    ASSERT_EQ(db.results.size(), 2);
    // Swim 501 is stored already and comes with a new time. Swim 502 comes twice in this list, so
    // its second record has to find the one just added. 503 is new.
    const ImportReport report = runImport(historyBackup({historySwim(502, 10, 31.0, utc(2025, 2, 8)),
                                                         historySwim(501, 11, 32.5, utc(2025, 2, 1)),
                                                         historySwim(502, 10, 30.9, utc(2025, 2, 8)),
                                                         historySwim(503, 11, 34.0, utc(2025, 2, 9))}),
                                          db);
    ASSERT_EQ(db.results.size(), 4);
    const struct {
        int id;
        double time;
    } expected[] = {{500, 30.5}, {501, 32.5}, {502, 30.9}, {503, 34.0}};
    // The order shows that corrected swims kept their places: 501 is still second, and 502 holds
    // its place ahead of 503.
    for (qsizetype i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(db.results.at(i).id, uuid(expected[i].id));
        EXPECT_DOUBLE_EQ(db.results.at(i).time, expected[i].time);
    }
    EXPECT_EQ(report.resultsAdded, 2);
    // 501 and the second record of 502. The first record of 502 counts as added, together with
    // 503.
    EXPECT_EQ(report.resultsUpdated, 2);
}

TEST(HRNImportHistory, SkippedSwimsAndTheirLines)
{
    HRNSwimRecord stranger = historySwim(500, 77, 30.5, utc(2025, 2, 1));
    HRNSwimRecord relay = historySwim(501, std::nullopt, 110.0, utc(2025, 2, 1));
    // A relay is judged by its team and not by an athlete, and team 2 is unknown here.
    relay.isRelay = true;
    relay.teamID = uuid(2);
    relay.distance = 200;
    HRNSwimRecord noDistance = historySwim(502, 10, 30.5, utc(2025, 2, 1));
    noDistance.distance = 0;
    HRNSwimRecord leadOff = historySwim(503, 10, 28.5, utc(2025, 2, 1));
    leadOff.legType = LegType::leadOff;

    TeamDatabase db = baseDatabase();
    ImportOptions noLeadOffs;
    noLeadOffs.createLeadOffResults = false;
    const ImportReport report = runImport(historyBackup({stranger, relay, noDistance, leadOff}), db, noLeadOffs);
    // Each of the four falls away for a reason of its own: unknown athlete, unknown team, no
    // distance, and lead-offs switched off.
    EXPECT_TRUE(db.results.isEmpty());
    EXPECT_TRUE(report.exceptions.contains(
        QStringLiteral("Swim history: 1 swim for athletes not in the database was skipped.")));
    EXPECT_TRUE(report.exceptions.contains(
        QStringLiteral("Swim history: 1 relay swim for teams not in the database was skipped.")));

    ImportOptions filtered;
    filtered.onlyTeamCode = QStringLiteral("LIO");
    TeamDatabase other = baseDatabase();
    // With a filter, swims of unknown athletes and teams are to be expected, so the report has no
    // lines about them.
    const ImportReport quiet = runImport(historyBackup({stranger, relay, noDistance, leadOff}), other, filtered);
    for (const QString& line : quiet.exceptions)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Swim history"))) << line.toStdString();
    // The filter's options leave lead-offs on, so that swim is stored this time, while the one
    // without a distance is still skipped.
    ASSERT_EQ(other.results.size(), 1);
    EXPECT_EQ(other.results.at(0).legType, LegType::leadOff);
}

TEST(HRNImportHistory, SwimFieldsAndAges)
{
    HRNSwimRecord relay = historySwim(500, std::nullopt, 110.0, utc(2025, 2, 1));
    relay.isRelay = true;
    relay.distance = 200;
    relay.relayLegs = RelayLegs{uuid(10), uuid(99), std::nullopt, uuid(11)};
    HRNSwimRecord noTeam = historySwim(501, 10, 30.5, utc(2025, 2, 1));
    // No such team exists, so the swim takes the team of its athlete.
    noTeam.teamID = uuid(55);
    HRNSwimRecord diving = historySwim(502, 10, 0, utc(2025, 2, 1));
    diving.stroke = Stroke::diving;
    // A distance means nothing for diving and is stored as 0. Unlike a swim with distance 0, a
    // dive is not skipped for it.
    diving.distance = 3;
    HRNSwimRecord scored = diving;
    // Copied from the other dive, so it needs its own ID; with the same one it would replace that
    // dive.
    scored.id = uuid(503);
    const std::vector<DiveScore> three{dive(1.3, {5.5, 6, 5.5}), dive(1.4, {6, 6, 6.5}), dive(1.5, {4.5, 5, 5})};
    scored.diveSheet = three;
    scored.lowAge = 9;
    const double sum = three[0].points() + three[1].points() + three[2].points();

    // A missing or negative low age becomes 0. A high age that is missing, 99 or beyond any group
    // becomes 109. For summed relay ages a low of 120 with a high of 109 can't be a range, so the
    // top opens to 999, while 120 to 159 stays.
    const struct {
        const char* what;
        std::optional<qint64> low;
        std::optional<qint64> high;
        qint64 lowWanted;
        qint64 highWanted;
    } ages[] = {
        {"98 stays", 11, 98, 11, 98},
        {"99 is open", 11, 99, 11, 109},
        {"missing is open", std::nullopt, std::nullopt, 0, 109},
        {"negative low", -1, 12, 0, 12},
        {"a relay's summed ages", 120, 159, 120, 159},
        {"summed ages with an open top", 120, 109, 120, 999},
        {"a top no group has", 11, 5000, 11, 109},
    };
    // A new swim, and one the database holds under the backup's ID that the
    // backup's copy replaces.
    for (const bool stored : {false, true}) {
        for (const auto& c : ages) {
            SCOPED_TRACE(std::string(c.what) + (stored ? ", replacing a stored swim" : ""));
            HRNSwimRecord swim = historySwim(600, 10, 31.0, utc(2025, 2, 1));
            TeamDatabase db = baseDatabase();
            if (stored) {
                // The first import stores the swim as 11-12, so the ages checked after the second
                // one must have come through the replacement.
                swim.lowAge = 11;
                swim.highAge = 12;
                runImport(historyBackup({swim}), db);
                ASSERT_EQ(db.results.size(), 1);
            }
            swim.lowAge = c.low;
            swim.highAge = c.high;
            const ImportReport report = runImport(historyBackup({swim}), db);
            ASSERT_EQ(db.results.size(), 1);
            EXPECT_EQ(db.results.at(0).lowAge, c.lowWanted);
            EXPECT_EQ(db.results.at(0).highAge, c.highWanted);
            // Birth date 1 June 2012, swim day 1 February 2025.
            EXPECT_EQ(db.results.at(0).ageAtMeet, 12);
            // A missing low age counts as 0 here. The row with 120 and 109 is the one that meets
            // this condition, and the report has to tell of it.
            if (c.high && *c.high < c.low.value_or(0)) {
                EXPECT_TRUE(std::any_of(report.exceptions.cbegin(), report.exceptions.cend(), [](const QString& line) {
                    return line.contains(QLatin1String("lowest age above its highest"));
                })) << report.exceptions.join(QLatin1Char('\n')).toStdString();
            }
        }
    }

    TeamDatabase db = baseDatabase();
    runImport(historyBackup({relay, noTeam, diving, scored}), db);
    ASSERT_EQ(db.results.size(), 4);
    const SwimResult& r = db.results.at(0);
    EXPECT_TRUE(r.isRelay);
    EXPECT_EQ(r.teamID, uuid(1));
    // The unknown athlete's leg and the empty one both stay as empty places, so the last leg is
    // still the fourth.
    EXPECT_EQ(r.relayLegs, (RelayLegs{uuid(10), std::nullopt, std::nullopt, uuid(11)}));
    EXPECT_EQ(r.ageAtMeet, 0);
    EXPECT_EQ(db.results.at(1).teamID, uuid(1)); // the athlete's team
    const SwimResult& d = db.results.at(2);
    EXPECT_EQ(d.distance, 0);
    const MeetEvent* plainDive = eventOf(db, d.eventID);
    ASSERT_NE(plainDive, nullptr);
    // Without a dive sheet the event gets 6 dives; the scored dive below has a sheet of three and
    // gets an event with 3.
    EXPECT_EQ(plainDive->numDives, 6);
    const SwimResult& s = db.results.at(3);
    // The total is worked out from the sheet, since the record brings no points of its own: 69.75,
    // as in the dive totals above.
    EXPECT_DOUBLE_EQ(s.divePointsTotal, std::round(sum * 100) / 100);
    const MeetEvent* threeDives = eventOf(db, s.eventID);
    ASSERT_NE(threeDives, nullptr);
    EXPECT_EQ(threeDives->numDives, 3);
}

TEST(HRNImportHistory, SwimsOfTheBackupsMeetsAndTheirEntries)
{
    // The history holds the final of an entry: the entry's final comes from
    // the history alone, in the backup meet's own event.
    HRNEntry entry = hrnEntry(20, 10, QStringLiteral("30.10"));
    entry.prelimTime = QStringLiteral("31.00");
    HRNEvent event = hrnEvent(3, QStringLiteral("50 Free"), {entry});
    HRNBackup backup = backupWith({event});
    HRNSwimRecord final = historySwim(500, 10, 30.1, utc(2025, 3, 1));
    final.meetID = uuid(100);
    final.eventID = uuid(3);
    // Together with the round this ties the record to the entry's final, so the entry itself adds
    // just its prelim.
    final.meetEntryID = uuid(20);
    final.round = Round::final;
    // Differs from the backup event's number on purpose. The swim belongs to event 3, so the
    // stored number has to be 3.
    final.eventNumber = 44;
    backup.results = {final};

    TeamDatabase db = baseDatabase();
    const ImportReport report = runImport(backup, db);
    ASSERT_EQ(db.meets.size(), 1);
    ASSERT_EQ(db.results.size(), 2);
    // History swims are stored ahead of the swims made from entries, so the final comes first
    // here.
    const SwimResult& fromHistory = db.results.at(0);
    EXPECT_EQ(fromHistory.id, uuid(500));
    EXPECT_EQ(fromHistory.meetID, uuid(100));
    EXPECT_EQ(fromHistory.eventNumber, 3);
    EXPECT_EQ(db.results.at(1).round, Round::prelim);
    // Both swims share the meet's one result event, although they reach the database by different
    // ways.
    EXPECT_EQ(db.results.at(1).eventID, fromHistory.eventID);
    EXPECT_EQ(report.resultsAdded, 2);

    const ImportReport again = runImport(backup, db);
    EXPECT_EQ(db.results.size(), 2);
    // The final is found again, and so is the prelim made from the entry, so a repeated import
    // adds nothing.
    EXPECT_EQ(again.resultsAdded, 0);
    EXPECT_EQ(again.meetsAdded, 0);
}

} // namespace hrn_import_meets_test
} // namespace qvl
