// The two files a meet manager publishes of one meet, its HY3 and its CL2,
// imported one after the other in either order: a time trial the HY3 marks
// as such and the CL2 lists as a final is one swim, and the CL2's one date for
// a prelim and its final moves no final that holds its own day.

#include "formats/hytek/hy3_file.h"
#include "formats/sdif/sdif_file.h"
#include "io/hy3_import.h"
#include "io/import_lookup.h"
#include "io/sdif_import.h"

#include "common/test_support.h"
#include "io_fixture.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <utility>

namespace qvl {
namespace meet_file_pair_test {
namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

// One 160-column record: `code` in columns 1-2, then each text from its
// 1-based column.
QString record(const char* code, std::initializer_list<std::pair<int, QString>> fields)
{
    QString line(160, u' ');
    line.replace(0, 2, QLatin1String(code));
    for (const auto& [column, text] : fields)
        line.replace(column - 1, text.size(), text);
    return line + QStringLiteral("\r\n");
}

// A CL2 of the two-day meet (10 and 11 May 2019, yards) with one team and
// one D0 line of Jane Doe's girls' 11-12 50 free, event 3, dated 10 May:
// `prelim` and `finals` in their columns (blank for none).
SDIFFile cl2(const char* prelim, const char* finals, std::initializer_list<std::pair<int, QString>> more = {})
{
    QString d0 = record("D0", {{3, s("1")}, {12, s("Doe, Jane")}, {40, s("010106JANEDO")}, {53, s("USA")},
                                     {56, s("01012006")}, {64, s("13")}, {66, s("F")}, {67, s("F")}, {70, s("50")},
                                     {72, s("1")}, {73, s("3")}, {77, s("1112")}, {81, s("05102019")},
                                     {98, s(prelim)}, {106, s(*prelim ? "Y" : " ")}, {116, s(finals)},
                                     {124, s(*finals ? "Y" : " ")}, {133, s(*prelim ? "  1" : "   ")},
                                     {136, s(*finals ? "  1" : "   ")}});
    for (const auto& [column, text] : more)
        d0.replace(column - 1, text.size(), text);
    const QString text = record("A0", {{3, s("1V3")}, {12, s("02")}, {14, s("Meet Results")}})
        + record("B1", {{3, s("1")}, {12, s("Spring Champs")}, {86, s("Avalon")}, {106, s("CA")},
                        {122, s("05102019")}, {130, s("05112019")}, {150, s("Y")}})
        + record("C1", {{3, s("1")}, {12, s("CA")}, {14, s("ACAL")}, {18, s("ACAL Swim Club")}}) + d0
        + record("Z0", {{3, s("1")}});
    return SDIFFile::parse(text);
}

HY3RoundResult round(Round round, double time, const QDateTime& day, Round lineRound = Round::final)
{
    HY3RoundResult r;
    r.round = round;
    r.lineRound = lineRound;
    r.time = time;
    r.place = 1;
    r.swimDate = day;
    return r;
}

// The HY3 of the same meet: Jane Doe's swims of event 3 as `results`.
HY3File hy3(std::optional<Round> specialRound, std::vector<HY3RoundResult> results)
{
    HY3Entry e;
    e.eventNumber = 3;
    e.distance = 50;
    e.stroke = Stroke::free;
    e.gender = Gender::female;
    e.lowAge = 11;
    e.highAge = 12;
    e.specialRound = specialRound;
    e.results = std::move(results);
    HY3Athlete a;
    a.number = 1;
    a.lastName = s("Doe");
    a.firstName = s("Jane");
    a.gender = Gender::female;
    a.registrationID = s("010106JANEDOE");
    a.birthDate = test::localDay(2006, 1, 1);
    a.entries = {e};
    HY3Team t;
    t.code = s("ACAL");
    t.name = s("ACAL Swim Club");
    t.lsc = s("CA");
    t.athletes = {a};
    HY3File file;
    file.fileType = s("07");
    file.meetName = s("Spring Champs");
    file.startDate = test::localDay(2019, 5, 10);
    file.endDate = test::localDay(2019, 5, 11);
    file.teams = {t};
    return file;
}

bool addsNothing(const ImportReport& r)
{
    return r.teamsAdded == 0 && r.athletesAdded == 0 && r.meetsAdded == 0 && r.eventsAdded == 0
        && r.resultsAdded == 0 && r.relaysAdded == 0 && r.resultsUpdated == 0;
}

std::string told(const ImportReport& r)
{
    return (r.summaryText() + u'\n' + r.exceptions.join(u'\n')).toStdString();
}

struct Pair {
    HY3File hy3;
    SDIFFile cl2;
};

// Both orders; in each, both files once more afterwards add and change
// nothing. Returns the database of each order.
std::pair<TeamDatabase, TeamDatabase> bothOrders(const Pair& pair)
{
    const auto importHY3 = [&](TeamDatabase& db) {
        return importHY3File(pair.hy3, QStringLiteral("meet.hy3"), db, ImportOptions{});
    };
    const auto importCL2 = [&](TeamDatabase& db) {
        return importSDIFFile(pair.cl2, QStringLiteral("meet.cl2"), db, ImportOptions{});
    };
    TeamDatabase hy3First;
    importHY3(hy3First);
    const ImportReport cl2Second = importCL2(hy3First);
    EXPECT_TRUE(addsNothing(cl2Second)) << "HY3 then CL2\n" << told(cl2Second);
    TeamDatabase cl2First;
    importCL2(cl2First);
    const ImportReport hy3Second = importHY3(cl2First);
    EXPECT_EQ(hy3Second.athletesAdded + hy3Second.resultsAdded, 0) << "CL2 then HY3\n" << told(hy3Second);
    for (TeamDatabase* db : {&hy3First, &cl2First}) {
        const TeamDatabase before = *db;
        const ImportReport again = importHY3(*db);
        const ImportReport cl2Again = importCL2(*db);
        EXPECT_TRUE(addsNothing(again)) << told(again);
        EXPECT_TRUE(addsNothing(cl2Again)) << told(cl2Again);
        EXPECT_EQ(db->results, before.results);
    }
    return {hy3First, cl2First};
}

TEST(MeetFilePair, ATimeTrialTheCL2GivesAsAFinalIsOneSwim)
{
    const QDateTime day = test::localDay(2019, 5, 10);
    const auto [hy3First, cl2First] = bothOrders({hy3(Round::timeTrial, {round(Round::timeTrial, 30.12, day)}),
                                                  cl2("", "   30.12")});
    for (const TeamDatabase* db : {&hy3First, &cl2First}) {
        ASSERT_EQ(db->athletes.size(), 1);
        ASSERT_EQ(db->results.size(), 1);
        EXPECT_EQ(db->results.front().round, Round::timeTrial);
        EXPECT_DOUBLE_EQ(db->results.front().time, 30.12);
    }
}

// A swimmer's time trial and final of one race, in the HY3 and the CL2 its
// meet manager published (lines as published): the trial in a lettered
// event of its own (801A beside event 20), and in the same event as the
// final (event 18). Whichever file comes first, and each again, every swim
// is held once and the trials stay trials; a trial without a final of its
// race (event 17) too. The same lines with the 801A trial swum in a prelims
// session (its result line "P", the CL2's time in the prelim columns), and
// with both of Rufus Orth's swims of event 18 marked trials (a meet of time
// trials, whose CL2 gives two finals); and with Rufus Orth's trial a
// declared false start, which the CL2 can only give as a no-show: the HY3's
// false start stands, as the trial.
TEST(MeetFilePair, ATrialAndAFinalOfOneRaceStayTwoSwims)
{
    using Swims = std::map<std::pair<QString, qint64>, Round>;
    const Swims published{
        {{s("Greenfield 20"), 3784}, Round::final},  {{s("Greenfield 801A"), 3720}, Round::timeTrial},
        {{s("Greenfield 30"), 4004}, Round::final},  {{s("Greenfield 40"), 3000}, Round::final},
        {{s("Orth 17"), 4869}, Round::timeTrial},    {{s("Orth 27"), 4795}, Round::final},
        {{s("Orth 37"), 3819}, Round::final},        {{s("Orth 18"), 4457}, Round::timeTrial},
        {{s("Orth 18"), 4390}, Round::final},        {{s("Orth 28"), 4427}, Round::final},
        {{s("Orth 38"), 3610}, Round::final},
    };
    Swims twoTrials = published;
    twoTrials[{s("Orth 18"), 4390}] = Round::timeTrial;
    Swims falseStart = published;
    falseStart.erase({s("Orth 18"), 4457});
    falseStart[{s("Orth 18"), 0}] = Round::timeTrial;
    struct Case {
        const char* hy3;
        const char* cl2;
        Swims expected;
        qsizetype falseStarts = 0;
    };
    const std::vector<Case> cases{
        {"trial-and-final-of-one-race", "trial-and-final-of-one-race", published},
        {"trial-in-a-prelims-session", "trial-in-a-prelims-session", published},
        {"two-trials-of-one-race", "trial-and-final-of-one-race", twoTrials},
        {"trial-declared-false-start", "trial-declared-false-start", falseStart, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hy3);
        const QString folder = QStringLiteral("matching/");
        const Pair pair{
            HY3File::parse(decodeTextFile(test::readFixture(folder + s(c.hy3) + QStringLiteral(".hy3")))),
            SDIFFile::parse(decodeTextFile(test::readFixture(folder + s(c.cl2) + QStringLiteral(".cl2"))))};
        const auto [hy3First, cl2First] = bothOrders(pair);
        for (const TeamDatabase* db : {&hy3First, &cl2First}) {
            SCOPED_TRACE(db == &hy3First ? "HY3 first" : "CL2 first");
            Swims stored;
            for (const SwimResult& r : db->results) {
                const auto a = std::find_if(db->athletes.cbegin(), db->athletes.cend(),
                                            [&](const Athlete& x) { return r.athleteID && x.id == *r.athleteID; });
                const MeetEvent* e = findMeetEvent(*db, r.meetID, r.eventID);
                ASSERT_TRUE(a != db->athletes.cend() && e);
                stored[{a->lastName + u' ' + QString::number(e->number) + e->letter, std::llround(r.time * 100)}] =
                    r.round;
            }
            EXPECT_EQ(db->results.size(), qsizetype(c.expected.size()));
            EXPECT_EQ(stored, c.expected);
            EXPECT_EQ(std::count_if(db->results.cbegin(), db->results.cend(),
                                    [](const SwimResult& r) { return r.status == ResultStatus::dfs; }),
                      c.falseStarts);
        }
    }
}

// A final of another time is another swim: the CL2's final and the HY3's
// time trial of one swimmer and event stay two.
TEST(MeetFilePair, AFinalOfAnotherTimeIsNoTimeTrial)
{
    const QDateTime day = test::localDay(2019, 5, 10);
    TeamDatabase db;
    importSDIFFile(cl2("", "   29.87"), QStringLiteral("meet.cl2"), db, ImportOptions{});
    const ImportReport trial = importHY3File(hy3(Round::timeTrial, {round(Round::timeTrial, 30.12, day)}),
                                             QStringLiteral("meet.hy3"), db, ImportOptions{});
    EXPECT_EQ(trial.resultsAdded, 1) << told(trial);
    ASSERT_EQ(db.results.size(), 2);
    EXPECT_EQ(std::count_if(db.results.cbegin(), db.results.cend(),
                            [](const SwimResult& r) { return r.round == Round::final; }),
              1);
}

// The CL2's D0 line holds the prelim and the final with one date, the
// prelims' day: the HY3's final of the next day keeps its day whichever
// file comes first, and the prelim keeps its own.
TEST(MeetFilePair, TheCL2sOneDateMovesNoFinalThatHoldsItsOwn)
{
    const QDateTime prelimDay = test::localDay(2019, 5, 10);
    const QDateTime finalDay = test::localDay(2019, 5, 11);
    const auto [hy3First, cl2First] = bothOrders(
        {hy3(std::nullopt, {round(Round::prelim, 30.55, prelimDay), round(Round::final, 30.12, finalDay)}),
         cl2("   30.55", "   30.12")});
    for (const TeamDatabase* db : {&hy3First, &cl2First}) {
        ASSERT_EQ(db->results.size(), 2);
        for (const SwimResult& r : db->results) {
            SCOPED_TRACE(rawValue(r.round).toStdString());
            ASSERT_TRUE(r.swimDate.has_value());
            EXPECT_EQ(r.swimDate->date(), (r.round == Round::final ? finalDay : prelimDay).date());
        }
    }
}

// A D0 line of one round dates that round, and the HY3 dates it too: where
// the two disagree the HY3's day stands, whichever file comes first, so that
// neither moves it again; the CL2 tells the disagreement once. A swim the
// HY3 gives no day takes the CL2's.
TEST(MeetFilePair, TheHY3sDayStandsAgainstALineOfOneRound)
{
    const auto [hy3First, cl2First] =
        bothOrders({hy3(std::nullopt, {round(Round::final, 30.12, test::localDay(2019, 5, 11))}), cl2("", "   30.12")});
    for (const TeamDatabase* db : {&hy3First, &cl2First}) {
        ASSERT_EQ(db->results.size(), 1);
        EXPECT_EQ(db->results.front().swimDate->date(), QDate(2019, 5, 11));
    }
    TeamDatabase db = hy3First;
    const ImportReport again = importSDIFFile(cl2("", "   30.12"), QStringLiteral("meet.cl2"), db, ImportOptions{});
    EXPECT_EQ(again.exceptions.filter(QStringLiteral("the stored values stand")).size(), 1) << told(again);

    TeamDatabase undated;
    importHY3File(hy3(std::nullopt, {round(Round::final, 30.12, QDateTime())}), QStringLiteral("meet.hy3"), undated,
                  ImportOptions{});
    undated.results[0].swimDate.reset();
    importSDIFFile(cl2("", "   30.12"), QStringLiteral("meet.cl2"), undated, ImportOptions{});
    ASSERT_EQ(undated.results.size(), 1);
    ASSERT_TRUE(undated.results.front().swimDate);
    EXPECT_EQ(undated.results.front().swimDate->date(), QDate(2019, 5, 10));
}

// Two HY3 files of one meet, one whose result lines give each swim's day
// (11 May) and one whose lines leave it blank (a writer that dates no
// swim): the undated file's meet start moves no day, so Jane Doe's swim and
// the lead-off her relay's splits give keep 11 May whichever file comes
// first, and either file imported again changes nothing.
TEST(MeetFilePair, AnUndatedFileOfTheMeetMovesNoDay)
{
    const auto withRelay = [](const QDateTime& day) {
        HY3File file = hy3(std::nullopt, {round(Round::final, 30.12, day)});
        if (!day.isValid())
            file.teams[0].athletes[0].entries[0].results[0].swimDate.reset();
        HY3Relay relay;
        relay.gender = Gender::female;
        relay.distance = 200;
        relay.eventNumber = 7;
        relay.lowAge = 11;
        relay.highAge = 12;
        HY3RelayLeg leg;
        leg.order = 1;
        leg.athleteNumber = 1;
        leg.gender = Gender::female;
        relay.legs = {leg};
        HY3RoundResult swum = round(Round::final, 118.40, day);
        swum.splits = {29.55, 59.10, 88.90, 118.40};
        if (!day.isValid())
            swum.swimDate.reset();
        relay.results = {swum};
        file.teams[0].relays = {relay};
        return file;
    };
    const HY3File dated = withRelay(test::localDay(2019, 5, 11));
    const HY3File undated = withRelay(QDateTime());
    const auto import = [](const HY3File& file, TeamDatabase& db) {
        return importHY3File(file, QStringLiteral("meet.hy3"), db, ImportOptions{});
    };
    for (const bool datedFirst : {true, false}) {
        SCOPED_TRACE(datedFirst ? "dated first" : "undated first");
        TeamDatabase db;
        import(datedFirst ? dated : undated, db);
        import(datedFirst ? undated : dated, db);
        ASSERT_EQ(db.results.size(), 3); // the swim, the relay, its lead-off
        for (const SwimResult& r : db.results) {
            SCOPED_TRACE(r.isRelay ? "relay" : rawValue(r.legType).toStdString());
            ASSERT_TRUE(r.swimDate.has_value());
            EXPECT_EQ(r.swimDate->date(), QDate(2019, 5, 11));
        }
        EXPECT_EQ(std::count_if(db.results.cbegin(), db.results.cend(),
                                [](const SwimResult& r) { return r.legType == LegType::leadOff; }),
                  1);
        for (const HY3File* file : {&dated, &undated}) {
            const ImportReport again = import(*file, db);
            EXPECT_TRUE(addsNothing(again)) << told(again);
        }
    }
}

// The HY3 and the CL2 of one meet disagree on a swim of the same time: its
// place, points, exhibition mark or status. One rule settles each, whatever
// the order: the HY3's value stands (an SDIF line holds less of a swim: no
// declared false start, one points column), and each file imported again
// changes nothing; the CL2 tells the disagreement once.
TEST(MeetFilePair, TheTwoFilesSettleOnTheHY3sValues)
{
    const QDateTime day = test::localDay(2019, 5, 10);
    struct Case {
        const char* what;
        HY3File hy3;
        SDIFFile cl2;
        std::function<bool(const SwimResult&)> settled;
    };
    HY3RoundResult placed = round(Round::final, 30.12, day);
    HY3File points = hy3(std::nullopt, {placed});
    points.teams[0].athletes[0].entries[0].results[0].points = 15;
    HY3File exhibition = hy3(std::nullopt, {placed});
    exhibition.teams[0].athletes[0].entries[0].isExhibition = true;
    HY3RoundResult falseStart = round(Round::final, 0, day);
    falseStart.timeCode = s("X");
    falseStart.place = 0;
    const std::vector<Case> cases{
        {"place", hy3(std::nullopt, {placed}), cl2("", "   30.12", {{136, s("  4")}}),
         [](const SwimResult& r) { return r.place == 1; }},
        {"points", points, cl2("", "   30.12", {{139, s("   1")}}),
         [](const SwimResult& r) { return r.points == 15; }},
        {"the HY3's exhibition mark", exhibition, cl2("", "   30.12"),
         [](const SwimResult& r) { return r.isExhibition; }},
        {"the CL2's exhibition mark", hy3(std::nullopt, {placed}), cl2("", "   30.12", {{156, s("X")}}),
         [](const SwimResult& r) { return !r.isExhibition; }},
        {"a declared false start the CL2 gives as no swim", hy3(std::nullopt, {falseStart}),
         cl2("", "      NS", {{136, s("   ")}}), [](const SwimResult& r) { return r.status == ResultStatus::dfs; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [hy3First, cl2First] = bothOrders({c.hy3, c.cl2});
        for (const TeamDatabase* db : {&hy3First, &cl2First}) {
            ASSERT_EQ(db->results.size(), 1);
            EXPECT_TRUE(c.settled(db->results.front())) << (db == &hy3First ? "HY3 first" : "CL2 first");
        }
        TeamDatabase db = hy3First;
        const ImportReport again = importSDIFFile(c.cl2, QStringLiteral("meet.cl2"), db, ImportOptions{});
        EXPECT_EQ(again.exceptions.filter(QStringLiteral("the stored values stand")).size(), 1) << told(again);
    }
}

// The published entries of one meet: the CL2's entry lines hold no heat or
// lane, the HY3's do. Whichever comes first, every entry ends with the HY3's
// heat and lane, and the CL2 afterwards changes none.
TEST(MeetFilePair, EntriesTakeTheHeatAndLaneTheirFirstFileLacked)
{
    const HY3File entriesHY3 = HY3File::parse(decodeTextFile(test::readFixture(
        QStringLiteral("hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3"))));
    const SDIFFile entriesCL2 = SDIFFile::parse(decodeTextFile(test::readFixture(
        QStringLiteral("sdif/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2"))));
    TeamDatabase hy3First;
    importHY3File(entriesHY3, QStringLiteral("e.hy3"), hy3First, ImportOptions{});
    const ImportReport cl2Second = importSDIFFile(entriesCL2, QStringLiteral("e.cl2"), hy3First, ImportOptions{});
    EXPECT_EQ(cl2Second.entriesAdded + cl2Second.entriesUpdated, 0) << told(cl2Second);

    TeamDatabase cl2First;
    importSDIFFile(entriesCL2, QStringLiteral("e.cl2"), cl2First, ImportOptions{});
    ASSERT_TRUE(std::all_of(cl2First.entries.cbegin(), cl2First.entries.cend(),
                            [](const MeetEntry& e) { return e.heat == 0 && e.lane == 0; }));
    const ImportReport hy3Second = importHY3File(entriesHY3, QStringLiteral("e.hy3"), cl2First, ImportOptions{});
    EXPECT_EQ(hy3Second.entriesAdded, 0) << told(hy3Second);
    EXPECT_GT(hy3Second.entriesUpdated, 100) << told(hy3Second);
    ASSERT_EQ(cl2First.entries.size(), hy3First.entries.size());
    // Each entry by its event's number and its swimmer, with its heat and
    // lane: the records' IDs are each database's own.
    const auto byNumber = [&](const TeamDatabase& db) {
        QStringList out;
        for (const MeetEntry& e : db.entries) {
            const MeetEvent* event = findMeetEvent(db, e.meetID, e.eventID);
            const Athlete* a = nullptr;
            for (const Athlete& x : db.athletes)
                if (e.athleteID && x.id == *e.athleteID)
                    a = &x;
            out << QStringLiteral("%1 %2 %3 %4/%5")
                       .arg(event ? event->number : -1)
                       .arg(a ? a->lastName + u',' + a->firstName : e.relayLetter)
                       .arg(e.isRelay)
                       .arg(e.heat)
                       .arg(e.lane);
        }
        out.sort();
        return out;
    };
    EXPECT_EQ(byNumber(cl2First), byNumber(hy3First));
    const ImportReport again = importHY3File(entriesHY3, QStringLiteral("e.hy3"), cl2First, ImportOptions{});
    EXPECT_EQ(again.entriesAdded + again.entriesUpdated, 0) << told(again);
}

} // namespace
} // namespace meet_file_pair_test
} // namespace qvl
