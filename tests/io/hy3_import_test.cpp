/*
 * Builds HY3File values directly in memory, so no text is parsed, passes them to importHY3File and
 * checks the returned ImportReport together with what ended up in the TeamDatabase. The small
 * builders nest from the inside out: round results go into entries, entries into athletes,
 * athletes into teams and teams into a file, with RelayFixture doing the same for one relay. The
 * database is changed in place, so tests that import twice into one database check how the second
 * file meets the records of the first. The builders' default values must agree with one another,
 * above all the meet date and the event description.
 */
#include "io/hy3_import.h"

#include "io_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace hy3_import_test {
namespace {

// The number is what relay legs use to name a swimmer. It need not differ between teams: several
// tests give number 1 to swimmers of different teams in one file. The default gender matches the
// female event that swim() describes.
HY3Athlete fileAthlete(qint64 number, const QString& last, const QString& first, Gender gender = Gender::female)
{
    HY3Athlete a;
    a.number = number;
    a.lastName = last;
    a.firstName = first;
    a.gender = gender;
    return a;
}

// The time field also carries the score when the entry is a dive. An empty code stands for a plain
// valid swim; the relay tests pass "Q" for a disqualified one.
HY3RoundResult round(Round r, double time, double points = 0, QString code = {})
{
    HY3RoundResult res;
    res.round = r;
    res.time = time;
    res.points = points;
    res.timeCode = std::move(code);
    // The same day as the start and end of the meet in hy3(), so the swim lies within the meet's
    // dates.
    res.swimDate = test::localDay(2024, 3, 2);
    return res;
}

// Describes one fixed race, girls 11-12 100 free, so that two entries with the same number mean
// the same event unless a test changes a field afterwards. A seed of 0 means no seed time and a
// number of 0 no event number; the file kind test depends on both.
HY3Entry swim(qint64 number, double seed, std::vector<HY3RoundResult> results = {})
{
    HY3Entry e;
    e.eventNumber = number;
    e.distance = 100;
    e.stroke = Stroke::free;
    e.gender = Gender::female;
    e.lowAge = 11;
    e.highAge = 12;
    e.seedTime = seed;
    e.results = std::move(results);
    return e;
}

HY3Team fileTeam(const QString& code, std::vector<HY3Athlete> athletes = {})
{
    HY3Team t;
    t.code = code;
    // The name follows from the code, "ABC" giving "ABC Swim Club", so two teams with different
    // codes differ in name too.
    t.name = code + QStringLiteral(" Swim Club");
    t.athletes = std::move(athletes);
    return t;
}

// Type and title are left to the caller because the kind of file cannot be told from the type
// alone: "02" is used here for a best times file as well as for meet entries. The meet name and
// dates are fixed, so files imported one after the other describe the same meet.
HY3File hy3(const QString& fileType, const QString& title, std::vector<HY3Team> teams)
{
    HY3File f;
    f.fileType = fileType;
    f.title = title;
    f.meetName = QStringLiteral("Spring Invite");
    f.startDate = test::localDay(2024, 3, 2);
    f.endDate = f.startDate;
    f.teams = std::move(teams);
    return f;
}

const Meet& onlyMeet(const TeamDatabase& db)
{
    // EXPECT and not ASSERT, since the ASSERT macros can be used only in functions that return
    // void. The returned reference points into db, so it must not be used after db is changed or
    // gone.
    EXPECT_EQ(db.meets.size(), 1);
    return db.meets.front();
}

std::vector<SwimResult> individualResults(const TeamDatabase& db)
{
    std::vector<SwimResult> out;
    // Relay records and relay lead-off swims are both left out, which keeps lookups by event
    // number and round from meeting a relay's swim. The results are copied, so they do not depend
    // on db afterwards.
    std::copy_if(db.results.cbegin(), db.results.cend(), std::back_inserter(out),
                 [](const SwimResult& r) { return !r.isRelay && r.legType == LegType::actual; });
    return out;
}

// Three files that differ in title, seeds and results are imported into separate databases, so
// that the report's kind and the records written can be compared without one import affecting the
// next.
TEST(HY3Import, FileKindDecidesReportAndWhatIsWritten)
{
    HY3Athlete ann = fileAthlete(1, QStringLiteral("Lee"), QStringLiteral("Ann"));
    ann.entries = {swim(3, 0, {round(Round::final, 65.3)})};
    TeamDatabase db;
    const ImportReport best = importHY3File(
        hy3(QStringLiteral("02"), QStringLiteral("Best Times From TM"), {fileTeam(QStringLiteral("ABC"), {ann})}),
        QStringLiteral("best.hy3"), db, ImportOptions{});
    EXPECT_EQ(best.kind, QStringLiteral("Best Times (HY3)"));
    EXPECT_EQ(best.resultsAdded, 1);
    // The swims of a best times file are stored under an event of the result kind, not as entries.
    EXPECT_EQ(onlyMeet(db).events.at(0).kind, EventKind::result);

    // No marker, no seed, no event number: only the roster, even with a
    // target meet.
    HY3Athlete bo = fileAthlete(2, QStringLiteral("Bo"), QStringLiteral("Ray"), Gender::male);
    // Number 0 and seed 0 together: the entry holds nothing that could make an event or a meet
    // entry, so just the swimmer is left to import.
    bo.entries = {swim(0, 0)};
    TeamDatabase rosterDB;
    Meet target;
    rosterDB.meets.append(target);
    ImportOptions withTarget;
    // The meet in the database is a copy that keeps the id of the local one, so this id still
    // names it.
    withTarget.targetMeetID = target.id;
    const ImportReport roster =
        importHY3File(hy3(QStringLiteral("03"), QStringLiteral("Rosters Only"), {fileTeam(QStringLiteral("ABC"), {bo})}),
                      QStringLiteral("r.hy3"), rosterDB, withTarget);
    EXPECT_EQ(roster.kind, QStringLiteral("Athletes/Teams (HY3)"));
    EXPECT_EQ(roster.athletesAdded, 1);
    EXPECT_EQ(roster.meetsAdded, 0);
    // Naming a target meet must not be enough to put something into it: the event without a number
    // is not created there.
    EXPECT_TRUE(rosterDB.meets.front().events.empty());
    EXPECT_TRUE(rosterDB.entries.isEmpty());

    // A seeded entry without any marker makes an entries file.
    bo.entries = {swim(4, 70.1)};
    TeamDatabase entriesDB;
    const ImportReport entries = importHY3File(
        hy3(QStringLiteral("03"), QString(), {fileTeam(QStringLiteral("ABC"), {bo})}), QStringLiteral("e.hy3"),
        entriesDB, ImportOptions{});
    // The file type is "03" as for the roster above; here the title is empty and the entry has
    // number 4 and a seed of 70.1.
    EXPECT_EQ(entries.kind, QStringLiteral("Meet Entries (HY3)"));
    EXPECT_EQ(entries.entriesAdded, 1);
}

TEST(HY3Import, OneRaceWhoseRecordsGiveTwoAgeRangesIsOneEvent)
{
    // Event 5, girls 100 free: some E1 lines say 11-12, others 11 & over;
    // event 6 is 11-12 and 13-14, two races under one number.
    auto aged = [](qint64 number, qint64 low, qint64 high, double time) {
        // Starts from the usual 100 free with one final and changes just the age range, so the
        // ages are the sole difference between entries of one number.
        HY3Entry e = swim(number, 0, {round(Round::final, time)});
        e.lowAge = low;
        e.highAge = high;
        return e;
    };
    HY3Athlete ann = fileAthlete(1, QStringLiteral("Lee"), QStringLiteral("Ann"));
    ann.entries = {aged(5, 11, 12, 65.1), aged(6, 11, 12, 70.0)};
    HY3Athlete bea = fileAthlete(2, QStringLiteral("Ray"), QStringLiteral("Bea"));
    // 109 is the upper age of an event without an upper limit, so 11-109 is "11 & over" and
    // contains the 11-12 of the other two swimmers' lines for event 5.
    bea.entries = {aged(5, 11, 109, 66.2), aged(6, 13, 14, 71.0)};
    HY3Athlete cy = fileAthlete(3, QStringLiteral("Fox"), QStringLiteral("Cy"));
    cy.entries = {aged(5, 11, 12, 67.3)};
    TeamDatabase db;
    const ImportReport report = importHY3File(
        hy3(QStringLiteral("07"), QStringLiteral("Meet Results"), {fileTeam(QStringLiteral("ABC"), {ann, bea, cy})}),
        QStringLiteral("r.hy3"), db, ImportOptions{});
    // Two swims for Ann, two for Bea and one for Cy: joining the events must not lose a swim.
    EXPECT_EQ(report.resultsAdded, 5);
    QStringList events;
    for (const MeetEvent& e : onlyMeet(db).events)
        events << QStringLiteral("%1:%2-%3").arg(e.number).arg(e.lowAge).arg(e.highAge);
    // Event 5 takes the wider range, 11-109, since 11-12 lies within it. The ranges of event 6,
    // 11-12 and 13-14, share no age and therefore stay two events.
    EXPECT_EQ(events, QStringList({"5:11-109", "6:11-12", "6:13-14"}));
    const QUuid five = onlyMeet(db).events.front().id;
    // Ann, Bea and Cy must all point at the joined event, including the two whose own lines said
    // 11-12. The id is wrapped in an optional because a result may have no event.
    EXPECT_EQ(std::count_if(db.results.cbegin(), db.results.cend(),
                            [&](const SwimResult& r) { return r.eventID == std::optional<QUuid>(five); }),
              3);
}

TEST(HY3Import, TeamFilterAndTeamlessTeams)
{
    HY3Athlete a = fileAthlete(1, QStringLiteral("Ames"), QStringLiteral("Al"), Gender::male);
    HY3Athlete b = fileAthlete(1, QStringLiteral("Birk"), QStringLiteral("Bea"));
    HY3Athlete c = fileAthlete(1, QStringLiteral("Cole"), QStringLiteral("Cy"), Gender::male);
    a.entries = {swim(1, 0, {round(Round::final, 60)})};
    b.entries = a.entries;
    c.entries = a.entries;
    // "ABCD" begins with "ABC", so a filter that compared prefixes would let Birk through. The
    // last team has nothing but empty strings for its code and name and holds one swimmer, which
    // is how swimmers without a team appear in this structure.
    const HY3File file = hy3(QStringLiteral("07"), QString(),
                             {fileTeam(QStringLiteral("ABC"), {a}), fileTeam(QStringLiteral("ABCD"), {b}),
                              HY3Team{QString(), QString(), QString(), QString(), QString(), {c}, {}}});
    TeamDatabase db;
    ImportOptions abc;
    // Lower case on purpose: the filter must find the file's "ABC" whatever the case, yet still
    // match the whole code.
    abc.onlyTeamCode = QStringLiteral("abc");
    const ImportReport filtered = importHY3File(file, QStringLiteral("f.hy3"), db, abc);
    EXPECT_EQ(filtered.athletesAdded, 1);
    EXPECT_EQ(filtered.teamsAdded, 1);
    ASSERT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(db.athletes.front().lastName, QStringLiteral("Ames"));

    TeamDatabase all;
    importHY3File(file, QStringLiteral("f.hy3"), all, ImportOptions{});
    const auto cole = std::find_if(all.athletes.cbegin(), all.athletes.cend(),
                                   [](const Athlete& x) { return x.lastName == QLatin1String("Cole"); });
    ASSERT_NE(cole, all.athletes.cend());
    EXPECT_FALSE(cole->teamID.has_value());
    // Just ABC and ABCD become teams. The team without a code is not stored, and its swimmer is
    // imported with no team id.
    EXPECT_EQ(all.teams.size(), 2);
    const auto coleSwim = std::find_if(all.results.cbegin(), all.results.cend(),
                                       [&](const SwimResult& r) { return r.athleteID == cole->id; });
    ASSERT_NE(coleSwim, all.results.cend());
    // The swim must lack a team as its swimmer does, and not be given the team that came before it
    // in the file.
    EXPECT_FALSE(coleSwim->teamID.has_value());
}

// One swimmer has five entries under five event numbers, each showing a different rule, so the
// checks can pick results by number and round.
TEST(HY3Import, DivingMissingResultsAndPoints)
{
    HY3Athlete lee = fileAthlete(1, QStringLiteral("Lee"), QStringLiteral("Sam"));
    // For a dive the round's time field holds the score, 245.5 points. The import has to move it
    // to divePointsTotal and leave the time at 0, as checked below.
    HY3Entry dive = swim(5, 0, {round(Round::final, 245.5)});
    dive.isDiving = true;
    dive.stroke = Stroke::diving;
    dive.distance = 0;
    // No number of dives given; the event made from this entry is expected to have 6.
    dive.numDives = 0;
    dive.diveBoard = 3;
    // Neither a seed nor a round result. In a results file this is reported by swimmer and event
    // number, and event 12 is still created in the meet.
    HY3Entry missing = swim(12, 0);
    // Prelim without points: the entry's points, unless a final exists.
    HY3Entry prelimOnly = swim(7, 0, {round(Round::prelim, 31.0)});
    prelimOnly.points = 9;
    HY3Entry prelimAndFinal = swim(8, 0, {round(Round::prelim, 30.0), round(Round::final, 29.5)});
    prelimAndFinal.points = 16;
    HY3Entry timeTrial = swim(9, 0, {round(Round::timeTrial, 40.0)});
    timeTrial.points = 5;
    lee.entries = {dive, missing, prelimOnly, prelimAndFinal, timeTrial};
    TeamDatabase db;
    const ImportReport report = importHY3File(hy3(QStringLiteral("07"), QString(), {fileTeam(QStringLiteral("ABC"), {lee})}),
                                              QStringLiteral("d.hy3"), db, ImportOptions{});

    EXPECT_EQ(report.exceptions, QStringList{QStringLiteral("Lee, Sam: event 12 had no result record")});
    const Meet& meet = onlyMeet(db);
    EXPECT_TRUE(std::any_of(meet.events.cbegin(), meet.events.cend(), [](const MeetEvent& e) { return e.number == 12; }));
    const auto diveEvent = std::find_if(meet.events.cbegin(), meet.events.cend(),
                                        [](const MeetEvent& e) { return e.number == 5; });
    ASSERT_NE(diveEvent, meet.events.cend());
    EXPECT_EQ(diveEvent->numDives, 6);

    const std::vector<SwimResult> swims = individualResults(db);
    // Dereferences what it finds without comparing it to the end, so a call must name a number and
    // round that the import is known to have stored.
    const auto find = [&](qint64 number, Round r) {
        return *std::find_if(swims.cbegin(), swims.cend(),
                             [&](const SwimResult& s) { return s.eventNumber == number && s.round == r; });
    };
    const SwimResult d = find(5, Round::final);
    EXPECT_DOUBLE_EQ(d.divePointsTotal, 245.5);
    EXPECT_EQ(d.time, 0);
    EXPECT_EQ(d.distance, 0);
    EXPECT_EQ(d.diveBoard, std::optional<qint64>(3));
    EXPECT_EQ(d.status, ResultStatus::ok);
    // The entry's 9 points go to the prelim of event 7, which has no final. In event 8 the final
    // takes the 16 and the prelim stays at 0, so the points are not counted twice. A time trial
    // gets none, although its entry carries 5.
    EXPECT_EQ(find(7, Round::prelim).points, 9);
    EXPECT_EQ(find(8, Round::prelim).points, 0);
    EXPECT_EQ(find(8, Round::final).points, 16);
    EXPECT_EQ(find(9, Round::timeTrial).points, 0);
}

// The file numbers the swim-off 41, but the meet already holds event 14 for the same race. The
// swim must be filed under 14 and no event 41 may appear.
TEST(HY3Import, SwimOffGoesToTheEventItDecides)
{
    TeamDatabase db;
    Meet meet;
    meet.name = QStringLiteral("Spring Invite");
    meet.startDate = test::localDay(2024, 3, 2);
    // Stroke, distance, gender and the ages set below repeat what swim() describes. That
    // description is what links the two, as the numbers 41 and 14 differ.
    MeetEvent parent = test::event(EventKind::result, 14, Stroke::free, 100, Gender::female);
    parent.lowAge = 11;
    parent.highAge = 12;
    meet.events.push_back(parent);
    // Appended after the event has been added, because the list takes a copy of the meet. The
    // local parent still has the same id, which the check on eventID uses.
    db.meets.append(meet);

    HY3Athlete ann = fileAthlete(1, QStringLiteral("Lee"), QStringLiteral("Ann"));
    // The round gives 3 points and the entry 7. The stored swim must have 0, so neither value may
    // come through for a swim-off.
    HY3Entry off = swim(41, 0, {round(Round::swimOff, 60.1, 3)});
    off.specialRound = Round::swimOff;
    off.points = 7;
    ann.entries = {off};
    importHY3File(hy3(QStringLiteral("07"), QString(), {fileTeam(QStringLiteral("ABC"), {ann})}),
                  QStringLiteral("s.hy3"), db, ImportOptions{});
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results.front().eventID, std::optional<QUuid>(parent.id));
    EXPECT_EQ(db.results.front().eventNumber, 14);
    EXPECT_EQ(db.results.front().points, 0);
    EXPECT_EQ(db.meets.front().events.size(), 1);
}

// The first file enters two teams, the second just ABC with a changed list. It is imported once
// with the default options and once with replacement.
TEST(HY3Import, EntriesAgainReplaceOnlyThatTeamsEntries)
{
    HY3Athlete ann = fileAthlete(1, QStringLiteral("Lee"), QStringLiteral("Ann"));
    ann.entries = {swim(1, 60.0), swim(2, 70.0), swim(3, 80.0)};
    HY3Athlete bo = fileAthlete(1, QStringLiteral("Bo"), QStringLiteral("Ray"), Gender::male);
    bo.entries = {swim(1, 61.0)};
    const HY3File first = hy3(QStringLiteral("02"), QStringLiteral("Meet Entries"),
                              {fileTeam(QStringLiteral("ABC"), {ann}), fileTeam(QStringLiteral("XYZ"), {bo})});
    TeamDatabase db;
    importHY3File(first, QStringLiteral("e.hy3"), db, ImportOptions{});
    ASSERT_EQ(db.entries.size(), 4);

    // Unchanged, a new seed, one dropped; the other team is not in the file.
    ann.entries = {swim(1, 60.0), swim(2, 68.5)};
    const HY3File again =
        hy3(QStringLiteral("02"), QStringLiteral("Meet Entries"), {fileTeam(QStringLiteral("ABC"), {ann})});
    // The default import runs on a copy, so that the replacing import further down still starts
    // from the four entries of the first file.
    TeamDatabase keep = db;
    const ImportReport plain = importHY3File(again, QStringLiteral("e.hy3"), keep, ImportOptions{});
    // Events 1 and 2 both count as duplicates, although the seed for event 2 differs (70.0 before,
    // 68.5 now). Without replacement an existing entry keeps its old seed.
    EXPECT_EQ(plain.duplicatesSkipped, 2);
    EXPECT_EQ(plain.entriesUpdated, 0);
    EXPECT_EQ(keep.entries, db.entries);

    ImportOptions replace;
    replace.replaceExistingEntries = true;
    const ImportReport replaced = importHY3File(again, QStringLiteral("e.hy3"), db, replace);
    // With replacement the equal entry for event 1 is skipped and event 2 is updated. Event 3,
    // absent from the new file, is removed, which leaves 4 - 1 = 3 entries.
    EXPECT_EQ(replaced.duplicatesSkipped, 1);
    EXPECT_EQ(replaced.entriesUpdated, 1);
    EXPECT_EQ(replaced.entriesAdded, 0);
    ASSERT_EQ(db.entries.size(), 3);
    std::vector<double> seeds;
    for (const MeetEntry& e : db.entries)
        seeds.push_back(e.customTime.value_or(0));
    std::sort(seeds.begin(), seeds.end());
    // 60.0 and 68.5 are ABC's; 61.0 belongs to XYZ and proves that a team missing from the file
    // keeps its entries. The seeds are sorted because the order of storage is not being tested.
    EXPECT_EQ(seeds, (std::vector<double>{60.0, 61.0, 68.5}));
}

// Relays --------------------------------------------------------------------

HY3RelayLeg leg(qint64 order, qint64 athleteNumber)
{
    HY3RelayLeg l;
    l.order = order;
    // Refers to the number of an athlete in the file, not to a database id; a number that no
    // athlete has gives an empty leg.
    l.athleteNumber = athleteNumber;
    return l;
}

// A file with one team of five swimmers and a single 200 medley relay as event 21. Callers choose
// the file type, legs, rounds and letter; an empty list of rounds leaves the seed of 130 for an
// entries file.
struct RelayFixture {
    HY3File file;
    // The position gives the athlete number: Ames is 1, Birk 2 and so on to Eads, 5. Legs in the
    // tests below are written with these numbers.
    std::vector<QString> names{"Ames", "Birk", "Cole", "Dunn", "Eads"};

    explicit RelayFixture(const QString& fileType, std::vector<HY3RelayLeg> legs, std::vector<HY3RoundResult> results,
                          const QString& letter = QStringLiteral("A"))
    {
        std::vector<HY3Athlete> athletes;
        for (size_t i = 0; i < names.size(); ++i)
            athletes.push_back(fileAthlete(qint64(i + 1), names[i], QStringLiteral("X")));
        HY3Team team = fileTeam(QStringLiteral("ABC"), athletes);
        HY3Relay relay;
        relay.letter = letter;
        relay.gender = Gender::female;
        relay.distance = 200;
        relay.stroke = Stroke::im;
        relay.eventNumber = 21;
        relay.seedTime = 130;
        relay.legs = std::move(legs);
        relay.results = std::move(results);
        // The relay is copied into the team and the team into the file, so both have to be
        // complete before these last two steps.
        team.relays = {relay};
        file = hy3(fileType, QString(), {team});
    }
};

QStringList legNames(const RelayLegs& legs, const TeamDatabase& db)
{
    // Yields one name per stored slot and "-" for a slot with no id or with an id that no athlete
    // has. The list is not padded, so a relay with two stored legs gives two names and its length
    // is checked as well.
    QStringList names;
    for (const auto& id : legs) {
        const auto a = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                    [&](const Athlete& x) { return id && x.id == *id; });
        names.append(a == db.athletes.cend() ? QStringLiteral("-") : a->lastName);
    }
    return names;
}

TEST(HY3RelayImport, LegsTakeTheSlotsTheirOrdersName)
{
    struct Case {
        const char* name;
        std::vector<HY3RelayLeg> legs;
        QStringList entryLegs;
        // Kept apart from entryLegs because the two can differ: an entry holds a fifth leg, a
        // result stops at four.
        QStringList resultLegs;
    };
    // A leg goes to slot order - 1, wherever it stands in the file. Orders 1, 2 and 4 therefore
    // leave "-" in the third slot, and of two legs with order 1 the later one, Eads, replaces
    // Ames.
    const std::vector<Case> cases{
        {"file order 3 1 4 2", {leg(3, 3), leg(1, 1), leg(4, 4), leg(2, 2)},
         {"Ames", "Birk", "Cole", "Dunn"}, {"Ames", "Birk", "Cole", "Dunn"}},
        // A missing third leg does not move the fourth swimmer up.
        {"orders 1 2 4", {leg(1, 1), leg(2, 2), leg(4, 4)}, {"Ames", "Birk", "-", "Dunn"}, {"Ames", "Birk", "-", "Dunn"}},
        {"five legs", {leg(1, 1), leg(2, 2), leg(3, 3), leg(4, 4), leg(5, 5)},
         {"Ames", "Birk", "Cole", "Dunn", "Eads"}, {"Ames", "Birk", "Cole", "Dunn"}},
        {"a later leg of one order wins", {leg(1, 1), leg(1, 5), leg(2, 2)}, {"Eads", "Birk"}, {"Eads", "Birk"}},
        {"unknown athlete number", {leg(1, 1), leg(2, 99)}, {"Ames", "-"}, {"Ames", "-"}},
    };
    for (const Case& c : cases) {
        // Adds the case name to failure messages, which would otherwise show the same line for all
        // cases.
        SCOPED_TRACE(c.name);
        TeamDatabase entriesDB;
        importHY3File(RelayFixture(QStringLiteral("02"), c.legs, {}).file, QStringLiteral("e.hy3"), entriesDB,
                      ImportOptions{});
        ASSERT_EQ(entriesDB.entries.size(), 1);
        EXPECT_EQ(legNames(entriesDB.entries.front().relayLegs, entriesDB), c.entryLegs);

        TeamDatabase resultsDB;
        importHY3File(RelayFixture(QStringLiteral("07"), c.legs, {round(Round::final, 130)}).file,
                      QStringLiteral("r.hy3"), resultsDB, ImportOptions{});
        const auto relay = std::find_if(resultsDB.results.cbegin(), resultsDB.results.cend(),
                                        [](const SwimResult& r) { return r.isRelay; });
        ASSERT_NE(relay, resultsDB.results.cend());
        EXPECT_EQ(legNames(relay->relayLegs, resultsDB), c.resultLegs);
    }
}

TEST(HY3RelayImport, LeadOffSwimFromTheFirstSplit)
{
    HY3RoundResult fin = round(Round::final, 130.0, 0);
    // Splits are running times from the start, ending with the relay's full time. The first, 33.1,
    // is thus the time of the first swimmer alone.
    fin.splits = {33.1, 68.2, 99.0, 130.0};
    HY3RoundResult dq = round(Round::prelim, 131.0, 0, QStringLiteral("Q"));
    dq.splits = {32.0, 67.0, 99.5, 131.0};
    const RelayFixture fixture(QStringLiteral("07"), {leg(1, 1), leg(2, 2), leg(3, 3), leg(4, 4)}, {fin, dq});

    TeamDatabase db;
    const ImportReport report = importHY3File(fixture.file, QStringLiteral("r.hy3"), db, ImportOptions{});
    // The disqualified relay is stored as well, so there are two relays but one individual result.
    EXPECT_EQ(report.relaysAdded, 2);
    EXPECT_EQ(report.resultsAdded, 1); // the DQ relay gives no lead-off
    const auto leadOff = std::find_if(db.results.cbegin(), db.results.cend(),
                                      [](const SwimResult& r) { return r.legType == LegType::leadOff; });
    ASSERT_NE(leadOff, db.results.cend());
    // The first leg of a medley relay is backstroke, and 200 divided among four swimmers makes 50.
    EXPECT_EQ(leadOff->stroke, Stroke::back);
    EXPECT_EQ(leadOff->distance, 50);
    EXPECT_DOUBLE_EQ(leadOff->time, 33.1);
    // The lead-off keeps the relay's number, 21, but no event id, since the relay event is not a
    // 50 back.
    EXPECT_FALSE(leadOff->eventID.has_value());
    EXPECT_EQ(leadOff->eventNumber, 21);
    EXPECT_EQ(leadOff->round, Round::final);
    EXPECT_EQ(legNames({leadOff->athleteID}, db), QStringList{QStringLiteral("Ames")});

    // Without duplicate skipping the relays double, the lead-off does not.
    ImportOptions noSkip;
    noSkip.skipDuplicates = false;
    // The same database again, now holding the two relays and the lead-off. Switching off
    // duplicate skipping applies to the relays; the lead-off must still be recognized and stay
    // single.
    const ImportReport again = importHY3File(fixture.file, QStringLiteral("r.hy3"), db, noSkip);
    EXPECT_EQ(again.relaysAdded, 2);
    EXPECT_EQ(again.resultsAdded, 0);
    EXPECT_EQ(std::count_if(db.results.cbegin(), db.results.cend(),
                            [](const SwimResult& r) { return r.legType == LegType::leadOff; }),
              1);

    // Without splits there is nothing to read a lead-off from.
    ImportOptions noSplits;
    noSplits.includeSplits = false;
    TeamDatabase bare;
    importHY3File(fixture.file, QStringLiteral("r.hy3"), bare, noSplits);
    EXPECT_TRUE(std::all_of(bare.results.cbegin(), bare.results.cend(), [](const SwimResult& r) {
        return r.splits.empty() && r.legType == LegType::actual;
    }));
}

TEST(HY3RelayImport, RelayLettersCompareExactly)
{
    TeamDatabase db;
    importHY3File(RelayFixture(QStringLiteral("02"), {leg(1, 1)}, {}, QStringLiteral("A")).file,
                  QStringLiteral("e.hy3"), db, ImportOptions{});
    // Event, seed, team and leg equal those of the first import, so the letter is all that
    // separates the two relays. If case were ignored, "a" would be skipped as a duplicate of "A".
    const ImportReport lower = importHY3File(
        RelayFixture(QStringLiteral("02"), {leg(1, 1)}, {}, QStringLiteral("a")).file, QStringLiteral("e.hy3"), db,
        ImportOptions{});
    EXPECT_EQ(lower.entriesAdded, 1);
    EXPECT_EQ(lower.duplicatesSkipped, 0);
    EXPECT_EQ(db.entries.size(), 2);
}

} // namespace
} // namespace hy3_import_test
} // namespace qvl
