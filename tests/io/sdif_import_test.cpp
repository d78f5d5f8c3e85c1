/*
 * Imports SDIF files into a TeamDatabase and checks both the report and the athletes, events,
 * entries and results that come out. The files are built as structures in memory: individual() or
 * relay() makes a swim line, team() gathers lines, sdif() wraps teams in a meet, and a case sets
 * only the fields it is about. One case goes through SDIFFile::parse instead, to get a file
 * without records. The file code steers the import: cases with "01" look at db.entries, cases with
 * "02" at db.results. Several cases read db.results by position, so the order in which lines and
 * rounds are stored is part of what they check.
 */
#include "io/sdif_import.h"

#include "io_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace {

// Gives a girls' 11-12 100 free without a time or place for any round, so a caller sets exactly
// the rounds it wants imported. The first name is fixed, so two swims with one last name belong to
// one swimmer, which ASwimOffLineIsOneSwimOff relies on. The event number goes in both as a number
// and as text so that the two agree.
SDIFSwim individual(const QString& last, qint64 eventNumber)
{
    SDIFSwim s;
    s.lastName = last;
    s.firstName = QStringLiteral("Ann");
    s.gender = Gender::female;
    s.eventGender = Gender::female;
    s.distance = 100;
    s.stroke = Stroke::free;
    s.eventNumber = eventNumber;
    s.eventNumberText = QString::number(eventNumber);
    s.lowAge = 11;
    s.highAge = 12;
    s.ageOrClass = QStringLiteral("12");
    return s;
}

// Meet name, start date and course are fixed. A case that stores a meet beforehand repeats this
// name and date, as RoundsOfAnIndividualSwim does, so that the swims land in that meet and its
// events.
SDIFFile sdif(const QString& code, std::vector<SDIFTeam> teams)
{
    SDIFFile f;
    f.fileCode = code;
    f.meetName = QStringLiteral("Fall Classic");
    f.startDate = test::localDay(2024, 10, 5);
    f.course = Course::scy;
    f.teams = std::move(teams);
    return f;
}

SDIFTeam team(const QString& code, std::vector<SDIFSwim> swims)
{
    SDIFTeam t;
    t.code = code;
    t.name = code + QStringLiteral(" Aquatics");
    t.swims = std::move(swims);
    return t;
}

// The swim has no time and no place in any round, so there is nothing to store as a result, and
// code "02" must not turn it into an entry instead. The athlete and the event are taken over all
// the same.
TEST(SDIFImport, ResultsCodeWithoutTimesAdoptsButFilesNothing)
{
    TeamDatabase db;
    const ImportReport report = importSDIFFile(sdif(QStringLiteral("02"), {team(QStringLiteral("ABC"), {individual(QStringLiteral("Lee"), 3)})}),
                                               QStringLiteral("x.sd3"), db, ImportOptions{});
    EXPECT_EQ(report.kind, QStringLiteral("Meet Results (SDIF)"));
    EXPECT_EQ(report.athletesAdded, 1);
    EXPECT_EQ(report.eventsAdded, 1);
    EXPECT_TRUE(db.results.isEmpty());
    EXPECT_TRUE(db.entries.isEmpty());
}

// The text begins like a zip archive, as when the wrong file is picked. The import has to stop
// with its one message before it adds a meet, or each such mistake would leave an empty meet
// behind.
TEST(SDIFImport, TextWithoutRecordsChangesNothing)
{
    TeamDatabase db;
    const ImportReport report = importSDIFFile(SDIFFile::parse(QStringLiteral("PK\x03\x04 not a swim file\n")),
                                               QStringLiteral("archive.zip"), db, ImportOptions{});
    EXPECT_EQ(report.exceptions, QStringList{QStringLiteral("No SDIF records found in the file.")});
    EXPECT_EQ(report.meetsAdded, 0);
    EXPECT_TRUE(db.meets.isEmpty());
    EXPECT_TRUE(db.teams.isEmpty());
    EXPECT_TRUE(db.athletes.isEmpty());
}

// The filter "abc" must take ABC, whatever the letter case, and leave out ABCD, which only begins
// the same way. Comparing beginnings would let in Birk and a second team.
TEST(SDIFImport, TeamFilterComparesWholeCodes)
{
    TeamDatabase db;
    ImportOptions abc;
    abc.onlyTeamCode = QStringLiteral("abc");
    SDIFSwim a = individual(QStringLiteral("Ames"), 1);
    // Both swims get a finals time, so the team code is the only reason for one of them to stay
    // out.
    a.finalsTime = 60;
    SDIFSwim b = individual(QStringLiteral("Birk"), 1);
    b.finalsTime = 61;
    importSDIFFile(sdif(QStringLiteral("02"), {team(QStringLiteral("ABC"), {a}), team(QStringLiteral("ABCD"), {b})}),
                   QStringLiteral("x.sd3"), db, abc);
    // The size is asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(db.athletes.front().lastName, QStringLiteral("Ames"));
    ASSERT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.teams.front().code, QStringLiteral("ABC"));
}

// Four swimmers with different mixes of rounds go through one import. The swims are numbered 41 to
// 44, while the stored meet holds only event 14.
TEST(SDIFImport, RoundsOfAnIndividualSwim)
{
    // A swim-off-only swim with no seed belongs to the event it decides.
    TeamDatabase db;
    Meet meet;
    meet.name = QStringLiteral("Fall Classic");
    meet.startDate = test::localDay(2024, 10, 5);
    // Event 14 agrees with swims 41 and 42 in gender, stroke, distance and ages but not in number,
    // so the swim-offs can find it only by the kind of swim.
    MeetEvent parent = test::event(EventKind::result, 14, Stroke::free, 100, Gender::female);
    parent.lowAge = 11;
    parent.highAge = 12;
    meet.events.push_back(parent);
    db.meets.append(meet);

    SDIFSwim off = individual(QStringLiteral("Lee"), 41);
    off.swimOffTime = 60.5;
    off.swimOffCourse = Course::scm;
    // The line has no finals time, so the heat, lane, place and splits in its finals fields
    // describe the swim-off and must end up on that result.
    off.finalsHeat = 2;
    off.finalsLane = 4;
    off.finalsPlace = 1;
    off.finalsSplits = {29.0};
    SDIFSwim seeded = individual(QStringLiteral("Ray"), 42);
    seeded.swimOffTime = 61.5;
    seeded.seedTime = 62.0;
    seeded.finalsHeat = 3;
    SDIFSwim twoRounds = individual(QStringLiteral("Cole"), 43);
    twoRounds.prelimTime = 62.0;
    twoRounds.finalsTime = 61.0;
    twoRounds.points = 11;
    // Four splits are announced but two are given. The list is filled up to four and the last
    // place takes the finals time, so {14, 30} is stored as {14, 30, 0, 61}.
    twoRounds.finalsSplitCount = 4;
    twoRounds.finalsSplits = {14.0, 30.0};
    SDIFSwim dive = individual(QStringLiteral("Dunn"), 44);
    dive.stroke = Stroke::diving;
    dive.distance = 0;
    // For diving the finals time holds the score: 245.675 is stored as 245.68 points, and the
    // result's time stays 0.
    dive.finalsTime = 245.675;
    dive.diveBoard = 1;
    importSDIFFile(sdif(QStringLiteral("02"), {team(QStringLiteral("ABC"), {off, seeded, twoRounds, dive})}),
                   QStringLiteral("x.sd3"), db, ImportOptions{});

    // Looks up the athlete by last name, then copies the results with that id in stored order. The
    // name must belong to a stored athlete, because the iterator found is used straight away.
    const auto resultsOf = [&](const QString& last) {
        const auto a = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                    [&](const Athlete& x) { return x.lastName == last; });
        std::vector<SwimResult> out;
        std::copy_if(db.results.cbegin(), db.results.cend(), std::back_inserter(out),
                     [&](const SwimResult& r) { return r.athleteID == a->id; });
        return out;
    };
    const auto lee = resultsOf(QStringLiteral("Lee"));
    ASSERT_EQ(lee.size(), 1);
    EXPECT_EQ(lee[0].round, Round::swimOff);
    EXPECT_EQ(lee[0].eventID, std::optional<QUuid>(parent.id));
    EXPECT_EQ(lee[0].eventNumber, 14);
    EXPECT_EQ(lee[0].heat, 2);
    EXPECT_EQ(lee[0].lane, 4);
    EXPECT_EQ(lee[0].place, 1);
    EXPECT_EQ(lee[0].course, Course::scm);
    // The one split given is followed by the swim-off's own time, so the list ends with the
    // finish.
    EXPECT_EQ(lee[0].splits, (std::vector<double>{29.0, 60.5}));
    EXPECT_EQ(lee[0].points, 0);

    // A seed does not make a swim-off's line a final's: the swim-off alone,
    // in the event it decides, with its heat, and no final made up.
    const auto ray = resultsOf(QStringLiteral("Ray"));
    ASSERT_EQ(ray.size(), 1);
    EXPECT_EQ(ray[0].round, Round::swimOff);
    EXPECT_EQ(ray[0].eventNumber, 14);
    EXPECT_EQ(ray[0].eventID, std::optional<QUuid>(parent.id));
    EXPECT_EQ(ray[0].heat, 3);

    const auto cole = resultsOf(QStringLiteral("Cole"));
    ASSERT_EQ(cole.size(), 2);
    // The prelim is stored before the final. The 11 points go to the final alone; on both rounds
    // they would count twice.
    EXPECT_EQ(cole[0].round, Round::prelim);
    EXPECT_EQ(cole[0].points, 0);
    EXPECT_EQ(cole[1].round, Round::final);
    EXPECT_EQ(cole[1].points, 11);
    EXPECT_EQ(cole[1].splits, (std::vector<double>{14.0, 30.0, 0.0, 61.0}));

    const auto dunn = resultsOf(QStringLiteral("Dunn"));
    ASSERT_EQ(dunn.size(), 1);
    EXPECT_DOUBLE_EQ(dunn[0].divePointsTotal, 245.68);
    EXPECT_EQ(dunn[0].time, 0);
    const auto& events = db.meets.front().events;
    const auto diveEvent = std::find_if(events.cbegin(), events.cend(), [](const MeetEvent& e) { return e.number == 44; });
    ASSERT_NE(diveEvent, events.cend());
    // The swim gives no number of dives; the import fills in 6 for the event it makes.
    EXPECT_EQ(diveEvent->numDives, 6);
}

// Relays --------------------------------------------------------------------

SDIFRelayLeg relayLeg(const QString& last, qint64 prelimLeg, qint64 finalsLeg)
{
    SDIFRelayLeg l;
    // The import takes the last name from the part before the comma, which is what names() later
    // shows.
    l.name = last + QStringLiteral(", Kim");
    l.gender = Gender::female;
    // Prelim and final orders are separate numbers, and 0 means that the leg has no number for
    // that round.
    l.prelimLeg = prelimLeg;
    l.finalsLeg = finalsLeg;
    return l;
}

// Starts from individual() with an empty last name, since the swimmers are in the legs. The letter
// is A; cases with a second relay give that one the letter B.
SDIFSwim relay(std::vector<SDIFRelayLeg> legs)
{
    SDIFSwim s = individual(QString(), 21);
    s.isRelay = true;
    s.relayLetter = QStringLiteral("A");
    s.distance = 200;
    s.relayLegs = std::move(legs);
    return s;
}

// Turns leg ids into last names in leg order. A leg that is empty or whose id fits no athlete
// becomes "-", so a lineup with gaps can be compared as a plain list.
QStringList names(const RelayLegs& legs, const TeamDatabase& db)
{
    QStringList out;
    for (const auto& id : legs) {
        const auto a = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                    [&](const Athlete& x) { return id && x.id == *id; });
        out.append(a == db.athletes.cend() ? QStringLiteral("-") : a->lastName);
    }
    return out;
}

TEST(SDIFRelayImport, LegOrdersOfEntries)
{
    struct Case {
        const char* name;
        std::vector<SDIFRelayLeg> legs;
        QStringList finals;
        // With nullopt the entry must have no separate prelim lineup at all.
        std::optional<QStringList> prelim;
    };
    // A leg's number is its place in the lineup: Ames 2, Birk 1, Cole 4, Dunn 3 reads Birk, Ames,
    // Dunn, Cole. Without numbers the first four in file order swim and Eads is left out. Prelim
    // numbers alone fill the main lineup. Where Ames and Birk are both 2, Birk replaces Ames, and
    // places 1 and 4 stay empty.
    const std::vector<Case> cases{
        {"finals numbers 2 1 4 3",
         {relayLeg("Ames", 0, 2), relayLeg("Birk", 0, 1), relayLeg("Cole", 0, 4), relayLeg("Dunn", 0, 3)},
         {"Birk", "Ames", "Dunn", "Cole"}, std::nullopt},
        {"no numbers keep the file's order, five file four",
         {relayLeg("Ames", 0, 0), relayLeg("Birk", 0, 0), relayLeg("Cole", 0, 0), relayLeg("Dunn", 0, 0),
          relayLeg("Eads", 0, 0)},
         {"Ames", "Birk", "Cole", "Dunn"}, std::nullopt},
        {"prelim numbers only",
         {relayLeg("Ames", 2, 0), relayLeg("Birk", 1, 0), relayLeg("Cole", 3, 0), relayLeg("Dunn", 4, 0)},
         {"Birk", "Ames", "Cole", "Dunn"}, std::nullopt},
        {"prelim 1 2 3 4 and finals 1 2 4 3",
         {relayLeg("Ames", 1, 1), relayLeg("Birk", 2, 2), relayLeg("Cole", 3, 4), relayLeg("Dunn", 4, 3)},
         {"Ames", "Birk", "Dunn", "Cole"}, QStringList{"Ames", "Birk", "Cole", "Dunn"}},
        {"two legs numbered 2: the later",
         {relayLeg("Ames", 0, 2), relayLeg("Birk", 0, 2), relayLeg("Cole", 0, 3)}, {"-", "Birk", "Cole", "-"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each row keeps the entry count at one and the athletes of earlier
        // rows out of the lookup.
        TeamDatabase db;
        SDIFSwim r = relay(c.legs);
        r.seedTime = 110;
        importSDIFFile(sdif(QStringLiteral("01"), {team(QStringLiteral("ABC"), {r})}), QStringLiteral("x.cl2"), db,
                       ImportOptions{});
        ASSERT_EQ(db.entries.size(), 1);
        EXPECT_EQ(names(db.entries.front().relayLegs, db), c.finals);
        EXPECT_EQ(db.entries.front().prelimRelayLegs.has_value(), c.prelim.has_value());
        // A lineup present on one side only has already failed on the line before; this test just
        // keeps the empty optional from being read.
        if (c.prelim && db.entries.front().prelimRelayLegs) {
            EXPECT_EQ(names(*db.entries.front().prelimRelayLegs, db), *c.prelim);
        }
    }
}

// One relay line with a prelim and a finals time becomes two results, each with the legs in its
// own order, so Dunn swims before Cole in the final only. The B relay's swim-off is the third.
TEST(SDIFRelayImport, EachRoundCarriesItsOwnLegsAndSwimOffsAreKept)
{
    SDIFSwim r = relay({relayLeg("Ames", 1, 1), relayLeg("Birk", 2, 2), relayLeg("Cole", 3, 4), relayLeg("Dunn", 4, 3)});
    r.prelimTime = 112;
    r.finalsTime = 111;
    r.points = 20;
    // A relay swim-off's line, seed time or not, is the swim-off alone, in
    // the event it decides, like an individual's.
    SDIFSwim off = relay({relayLeg("Ames", 0, 1), relayLeg("Birk", 0, 2)});
    off.relayLetter = QStringLiteral("B");
    off.eventNumber = 22;
    off.seedTime = 115;
    off.swimOffTime = 113.5;
    off.finalsHeat = 5;
    TeamDatabase db;
    const ImportReport report = importSDIFFile(sdif(QStringLiteral("02"), {team(QStringLiteral("ABC"), {r, off})}),
                                               QStringLiteral("x.sd3"), db, ImportOptions{});
    EXPECT_EQ(report.relaysAdded, 3);
    ASSERT_EQ(db.results.size(), 3);
    EXPECT_EQ(db.results[0].round, Round::prelim);
    EXPECT_EQ(names(db.results[0].relayLegs, db), (QStringList{"Ames", "Birk", "Cole", "Dunn"}));
    EXPECT_EQ(db.results[0].points, 0);
    EXPECT_EQ(db.results[1].round, Round::final);
    EXPECT_EQ(names(db.results[1].relayLegs, db), (QStringList{"Ames", "Birk", "Dunn", "Cole"}));
    EXPECT_EQ(db.results[1].points, 20);
    EXPECT_EQ(db.results[2].round, Round::swimOff);
    EXPECT_DOUBLE_EQ(db.results[2].time, 113.5);
    // The swim-off was given event number 22 but is stored under the event of the A relay's final.
    EXPECT_EQ(db.results[2].eventNumber, db.results[1].eventNumber);
    EXPECT_EQ(db.results[2].eventID, db.results[1].eventID);
    EXPECT_EQ(db.results[2].heat, 5);
    // Two legs were given, yet the lineup keeps its four places.
    EXPECT_EQ(names(db.results[2].relayLegs, db), (QStringList{"Ames", "Birk", "-", "-"}));
}

// A line holding only a swim-off, whatever seed it carries, is that
// swim-off: with its heat, lane, place and splits, in the event it decides,
// and no no-show final made of its heat and place. A second import adds
// nothing.
TEST(SDIFImport, ASwimOffLineIsOneSwimOff)
{
    // The two lines share swimmer and event but differ in lane and place, 3 and 8 against 4 and 1,
    // so values taken from the wrong line would show.
    SDIFSwim finals = individual(QStringLiteral("Lee"), 14);
    finals.finalsTime = 60.10;
    finals.finalsHeat = 1;
    finals.finalsLane = 3;
    finals.finalsPlace = 8;
    SDIFSwim off = individual(QStringLiteral("Lee"), 14);
    off.seedTime = 60.10;
    off.swimOffTime = 59.85;
    off.swimOffCourse = Course::scy;
    off.finalsHeat = 1;
    off.finalsLane = 4;
    off.finalsPlace = 1;
    off.finalsSplits = {29.02, 59.85};
    // The second split is already the finish time and the count is 2, so nothing is added to the
    // list.
    off.finalsSplitCount = 2;
    const SDIFFile file = sdif(QStringLiteral("02"), {team(QStringLiteral("ABC"), {finals, off})});
    TeamDatabase db;
    (void)importSDIFFile(file, QStringLiteral("x.sd3"), db, ImportOptions{});
    ASSERT_EQ(db.results.size(), 2);
    // These references point into db.results and must not be used after the next import, which may
    // move the list.
    const SwimResult& final = db.results[0];
    EXPECT_EQ(final.round, Round::final);
    EXPECT_EQ(final.status, ResultStatus::ok);
    EXPECT_EQ(final.lane, 3);
    const SwimResult& swimOff = db.results[1];
    EXPECT_EQ(swimOff.round, Round::swimOff);
    EXPECT_EQ(swimOff.eventID, final.eventID);
    EXPECT_EQ(swimOff.eventNumber, 14);
    EXPECT_DOUBLE_EQ(swimOff.time, 59.85);
    EXPECT_EQ(swimOff.heat, 1);
    EXPECT_EQ(swimOff.lane, 4);
    EXPECT_EQ(swimOff.place, 1);
    EXPECT_EQ(swimOff.splits, (std::vector<double>{29.02, 59.85}));

    const ImportReport again = importSDIFFile(file, QStringLiteral("x.sd3"), db, ImportOptions{});
    EXPECT_EQ(again.resultsAdded + again.resultsUpdated, 0);
    EXPECT_EQ(db.results.size(), 2);
}

// A time field out of range ("99:99.99" was read as 6,039.99 s, a negative
// time dropped its swim unsaid) keeps its swim out, and the report names it;
// the swim's other rounds and the other swims come in.
TEST(SDIFImport, TimesOutOfRangeAreNamedAndTheirSwimsLeftOut)
{
    SDIFSwim wild = individual(QStringLiteral("Lee"), 3);
    wild.name = QStringLiteral("Lee, Ann");
    wild.prelimTime = 62.5;
    wild.finalsPlace = 1; // the finals time refused: no final, not even a no-show
    // A refused time arrives as its field's name and its text, while finalsTime stays unset.
    // Without this note the line would look like a placed swim with a blank time, which is stored
    // as a no-show.
    wild.refusedTimes = {{QStringLiteral("finals"), QStringLiteral("99:99.99")}};
    SDIFSwim negative = individual(QStringLiteral("Ray"), 3);
    negative.name = QStringLiteral("Ray, Ann");
    negative.finalsPlace = 2;
    // Ray has no other round, so nothing is stored for this line, but each refused time still gets
    // its own message.
    negative.refusedTimes = {{QStringLiteral("finals"), QStringLiteral("-1:02.03")},
                             {QStringLiteral("split"), QStringLiteral("-15.00")}};
    SDIFSwim plain = individual(QStringLiteral("Cole"), 3);
    plain.finalsTime = 61.0;
    TeamDatabase db;
    const ImportReport report = importSDIFFile(
        sdif(QStringLiteral("02"), {team(QStringLiteral("ABC"), {wild, negative, plain})}), QStringLiteral("x.sd3"),
        db, ImportOptions{});
    QStringList rounds;
    for (const SwimResult& r : db.results)
        rounds << rawValue(r.round) + QLatin1Char(' ') + QString::number(r.time);
    // QString::number drops trailing zeros, so 61.0 reads "F 61". The whole list is compared,
    // which also shows that no result was made for a refused time.
    EXPECT_EQ(rounds, (QStringList{"P 62.5", "F 61"}));
    // Messages follow the order of the swims, then the order of refusedTimes within a swim.
    EXPECT_EQ(report.exceptions,
              (QStringList{"Lee, Ann, event 3: the finals time \"99:99.99\" is no time an SDIF file can hold; that "
                           "finals swim was not imported.",
                           "Ray, Ann, event 3: the finals time \"-1:02.03\" is no time an SDIF file can hold; that "
                           "finals swim was not imported.",
                           "Ray, Ann, event 3: the split time \"-15.00\" is no time an SDIF file can hold; that "
                           "split was left out."}));
}

// An exhibition relay (E0 column 155) is an exhibition swim.
TEST(SDIFRelayImport, ExhibitionRelaysAreExhibitionSwims)
{
    // Only one of the two relays is marked, so the check shows that the mark stays with its own
    // relay and does not spread to the team's other one.
    SDIFSwim shown = relay({relayLeg("Ames", 0, 1)});
    shown.finalsTime = 111;
    shown.exhibition = true;
    SDIFSwim scored = relay({relayLeg("Birk", 0, 1)});
    scored.relayLetter = QStringLiteral("B");
    scored.finalsTime = 112;
    TeamDatabase db;
    (void)importSDIFFile(sdif(QStringLiteral("02"), {team(QStringLiteral("ABC"), {shown, scored})}),
                         QStringLiteral("x.sd3"), db, ImportOptions{});
    ASSERT_EQ(db.results.size(), 2);
    EXPECT_TRUE(db.results[0].isExhibition);
    EXPECT_FALSE(db.results[1].isExhibition);
}

} // namespace
} // namespace qvl
