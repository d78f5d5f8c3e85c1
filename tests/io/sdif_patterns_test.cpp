// SDIF results read as the HY3 import reads the same swims: the lead-off
// swim a relay's first split gives, and a placed swim whose time is blank.
// The files are a few records laid out column by column.

#include "formats/sdif/sdif_file.h"
#include "io/hy3_import.h"
#include "io/sdif_import.h"

#include "io_fixture.h"
#include "common/test_support.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace qvl {
namespace sdif_patterns_test {
namespace {

// One 160-column record: `code` in columns 1-2, then each text from its
// 1-based column.
QString record(const char* code, std::initializer_list<std::pair<int, const char*>> fields)
{
    QString line(160, u' ');
    line.replace(0, 2, QLatin1String(code));
    for (const auto& [column, text] : fields) {
        const QString t = QString::fromLatin1(text);
        line.replace(column - 1, t.size(), t);
    }
    return line + QStringLiteral("\r\n");
}

// A results file of one meet (10 May 2019, yards) and one team, ACAL.
QString resultsFile(const QString& swims)
{
    return record("A0", {{3, "1V3"}, {12, "02"}, {14, "Meet Results"}})
        + record("B1", {{3, "1"}, {12, "Spring Champs"}, {86, "Avalon"}, {106, "CA"}, {122, "05102019"},
                        {130, "05102019"}, {150, "Y"}})
        + record("C1", {{3, "1"}, {12, "CA"}, {14, "ACAL"}, {18, "Avalon Aquatics"}})
        + swims + record("Z0", {{3, "1"}});
}

// The relay, its first leg and that leg's split series, as a results
// program writes them: a 200 free relay, 1:40.50 in the prelims and 1:40.00
// in the final, where Doe, Jane led off in 25.00.
QString leadOffRelay()
{
    return QStringLiteral(
        "E09        A  ACAL  F 2006 17 UNOV  005102019 1:41.00Y 1:40.50Y          1:40.00Y 4 8 2 7  5  4 30.\r\n"
        "F09              ACALADoe, Jane                               USA        SOF  1\r\n"
        "G09            Doe, Jane                               1 4  50C   25.00\r\n");
}

std::vector<SwimResult> leadOffs(const TeamDatabase& db)
{
    std::vector<SwimResult> out;
    std::copy_if(db.results.cbegin(), db.results.cend(), std::back_inserter(out),
                 [](const SwimResult& r) { return r.legType == LegType::leadOff; });
    return out;
}

TEST(SDIFPatterns, RelayGivesItsLeadOffSwimByTheHY3Rules)
{
    const SDIFFile file = SDIFFile::parse(resultsFile(leadOffRelay()));
    TeamDatabase db;
    const ImportReport report = importSDIFFile(file, QStringLiteral("relay.cl2"), db, ImportOptions{});
    EXPECT_EQ(report.relaysAdded, 2);
    // Only the final has the split: the prelim gives no lead-off.
    EXPECT_EQ(report.resultsAdded, 1);
    const std::vector<SwimResult> made = leadOffs(db);
    ASSERT_EQ(made.size(), 1u);
    const SwimResult& leadOff = made.front();
    EXPECT_DOUBLE_EQ(leadOff.time, 25.00);
    EXPECT_EQ(leadOff.distance, 50);
    EXPECT_EQ(leadOff.stroke, Stroke::free);
    EXPECT_EQ(leadOff.status, ResultStatus::ok);
    EXPECT_EQ(leadOff.round, Round::final);
    EXPECT_EQ(leadOff.eventNumber, 17);
    EXPECT_FALSE(leadOff.eventID.has_value());
    const auto doe = std::find_if(db.athletes.cbegin(), db.athletes.cend(), [](const Athlete& a) {
        return a.lastName == QStringLiteral("Doe") && a.firstName == QStringLiteral("Jane");
    });
    ASSERT_NE(doe, db.athletes.cend());
    EXPECT_EQ(leadOff.athleteID, doe->id);
    EXPECT_EQ(leadOff.gender, Gender::female);

    // A second import finds the relay and its lead-off and adds nothing.
    const ImportReport again = importSDIFFile(file, QStringLiteral("relay.cl2"), db, ImportOptions{});
    EXPECT_EQ(again.relaysAdded, 0);
    EXPECT_EQ(again.resultsAdded, 0);
    EXPECT_EQ(again.resultsUpdated, 0);
    EXPECT_EQ(leadOffs(db).size(), 1u);

    // The option off, or no splits kept, or a relay that did not swim
    // clean: no lead-off.
    ImportOptions off;
    off.createLeadOffResults = false;
    ImportOptions noSplits;
    noSplits.includeSplits = false;
    for (const ImportOptions& options : {off, noSplits}) {
        TeamDatabase other;
        importSDIFFile(file, QStringLiteral("relay.cl2"), other, options);
        EXPECT_TRUE(leadOffs(other).empty());
        EXPECT_EQ(other.results.size(), 2);
    }
    QString disqualified = leadOffRelay();
    disqualified.replace(QStringLiteral("   1:40.00Y"), QStringLiteral("        DQ "));
    TeamDatabase other;
    importSDIFFile(SDIFFile::parse(resultsFile(disqualified)), QStringLiteral("relay.cl2"), other, ImportOptions{});
    ASSERT_EQ(other.results.size(), 2);
    EXPECT_EQ(other.results.back().round, Round::final);
    EXPECT_EQ(other.results.back().status, ResultStatus::dq);
    EXPECT_TRUE(leadOffs(other).empty());
}

// A lead-off comes only from the first leg's own split: a series that names
// a swimmer of no leg record, placed in the first leg because that leg had
// none, may be anyone's (such guesses gave lead-offs of a 100 free in 3:03).
TEST(SDIFPatterns, NoLeadOffFromASeriesOnlyGuessedToBeTheFirstLegs)
{
    const QString relay = QStringLiteral(
        "E09        A  ACAL  F 2006 17 UNOV  005102019 1:41.00Y                   1:40.00Y     2 7     4 30.\r\n"
        "F09              ACALADoe, Jane                               USA        SOF  1\r\n"
        "F09              ACALARoe, Jill                               USA        SOF  2\r\n"
        "G09            Roe, Jill                               1 4  50C   51.00\r\n"
        "G09            Zed, Zoe                                1 4  50C 1:15.00\r\n");
    TeamDatabase db;
    ImportOptions options;
    options.createLeadOffResults = true;
    (void)importSDIFFile(SDIFFile::parse(resultsFile(relay)), QStringLiteral("x.cl2"), db, options);
    EXPECT_EQ(std::count_if(db.results.cbegin(), db.results.cend(), [](const SwimResult& r) { return r.isRelay; }), 1);
    EXPECT_TRUE(leadOffs(db).empty());

    // Named as the first leg's swimmer, the same series gives the lead-off.
    TeamDatabase named;
    QString own = relay;
    own.replace(QStringLiteral("Zed, Zoe "), QStringLiteral("Doe, Jane"));
    own.replace(QStringLiteral("1:15.00"), QStringLiteral("  25.00"));
    (void)importSDIFFile(SDIFFile::parse(resultsFile(own)), QStringLiteral("x.cl2"), named, options);
    ASSERT_EQ(leadOffs(named).size(), 1u);
    EXPECT_DOUBLE_EQ(leadOffs(named).front().time, 25.0);
}

TEST(SDIFPatterns, PlacedSwimWithoutTimeIsReadAsTheHY3ImportReadsIt)
{
    // First in the final, heat 2 lane 4, 20 points, no time written.
    const QString swims = record("D0", {{3, "1"}, {12, "Lee, Ann"}, {56, "05062008"}, {64, "11"}, {66, "F"}, {67, "F"},
                                        {70, "50"}, {72, "1"}, {75, "3"}, {77, "1112"}, {81, "05102019"},
                                        {125, " 0 0 2 4  0  1"}, {139, "20"}});
    TeamDatabase fromSDIF;
    const ImportReport report
        = importSDIFFile(SDIFFile::parse(resultsFile(swims)), QStringLiteral("a.cl2"), fromSDIF, ImportOptions{});
    EXPECT_EQ(report.resultsAdded, 1);
    ASSERT_EQ(fromSDIF.results.size(), 1);

    // The same swim as an HY3 result line.
    HY3Athlete athlete;
    athlete.number = 1;
    athlete.lastName = QStringLiteral("Lee");
    athlete.firstName = QStringLiteral("Ann");
    athlete.gender = Gender::female;
    HY3RoundResult final;
    final.round = Round::final;
    final.place = 1;
    final.heat = 2;
    final.lane = 4;
    final.points = 20;
    final.swimDate = test::localDay(2019, 5, 10);
    HY3Entry entry;
    entry.eventNumber = 3;
    entry.distance = 50;
    entry.stroke = Stroke::free;
    entry.gender = Gender::female;
    entry.lowAge = 11;
    entry.highAge = 12;
    entry.results = {final};
    athlete.entries = {entry};
    HY3Team team;
    team.code = QStringLiteral("ACAL");
    team.name = QStringLiteral("Avalon Aquatics");
    team.athletes = {athlete};
    HY3File hy3;
    hy3.fileType = QStringLiteral("07");
    hy3.meetName = QStringLiteral("Spring Champs");
    hy3.startDate = test::localDay(2019, 5, 10);
    hy3.endDate = hy3.startDate;
    hy3.teams = {team};
    TeamDatabase fromHY3;
    importHY3File(hy3, QStringLiteral("a.hy3"), fromHY3, ImportOptions{});
    ASSERT_EQ(fromHY3.results.size(), 1);

    const SwimResult& s = fromSDIF.results.front();
    const SwimResult& h = fromHY3.results.front();
    EXPECT_EQ(h.status, ResultStatus::ns);
    EXPECT_EQ(s.status, h.status);
    EXPECT_EQ(s.place, 1);
    EXPECT_EQ(s.place, h.place);
    EXPECT_EQ(s.heat, h.heat);
    EXPECT_EQ(s.lane, h.lane);
    EXPECT_DOUBLE_EQ(s.time, 0);
    EXPECT_EQ(s.round, h.round);

    // Found again, not added or changed, the second time.
    const ImportReport again
        = importSDIFFile(SDIFFile::parse(resultsFile(swims)), QStringLiteral("a.cl2"), fromSDIF, ImportOptions{});
    EXPECT_EQ(again.resultsAdded, 0);
    EXPECT_EQ(again.resultsUpdated, 0);
    EXPECT_EQ(fromSDIF.results.size(), 1);

    // A round with neither time nor place is a round not swum.
    const QString unswum = record("D0", {{3, "1"}, {12, "Lee, Ann"}, {66, "F"}, {67, "F"}, {70, "50"}, {72, "1"},
                                         {75, "3"}, {77, "1112"}, {81, "05102019"}, {98, "   31.00Y"}});
    TeamDatabase prelimOnly;
    importSDIFFile(SDIFFile::parse(resultsFile(unswum)), QStringLiteral("b.cl2"), prelimOnly, ImportOptions{});
    ASSERT_EQ(prelimOnly.results.size(), 1);
    EXPECT_EQ(prelimOnly.results.front().round, Round::prelim);
}

// A championship relay: the final's leg records with their split series,
// then the prelim's records of the same swimmers in another order with
// theirs, marked P. Each round keeps its own splits and gives its own
// lead-off: Roe led off the prelim in 25.50, Doe the final in 25.00.
TEST(SDIFPatterns, PrelimAndFinalLegSetsKeepTheirOwnSplits)
{
    const auto leg = [](const char* name, const char* prelim, const char* final) {
        return record("F0", {{3, "1"}, {16, "ACAL"}, {22, "A"}, {23, name}, {76, "F"}, {77, prelim}, {79, final}});
    };
    const auto series = [](const char* name, const char* first, const char* second, const char* round) {
        return record("G0", {{3, "1"}, {16, name}, {56, "1"}, {57, " 8"}, {59, "  25"}, {63, "C"}, {64, first},
                             {72, second}, {144, round}});
    };
    const QString relay =
        record("E0", {{3, "1"}, {12, "A"}, {15, "ACAL"}, {21, "F"}, {22, " 200"}, {26, "1"}, {27, "17"},
                      {31, "UNOV"}, {38, "05102019"}, {55, " 1:41.00Y"}, {73, " 1:40.00Y"}})
        + leg("Doe, Jane", "0", "1") + series("Doe, Jane", "   12.00", "   25.00", "F")
        + leg("Roe, Jill", "0", "2") + series("Roe, Jill", "   37.50", "   50.00", "F")
        + leg("Poe, Ann", "0", "3") + series("Poe, Ann", " 1:02.50", " 1:15.00", "F")
        + leg("Moe, Kim", "0", "4") + series("Moe, Kim", " 1:27.50", " 1:40.00", "F")
        + leg("Roe, Jill", "1", "0") + series("Roe, Jill", "   12.50", "   25.50", "P")
        + leg("Doe, Jane", "2", "0") + series("Doe, Jane", "   38.00", "   51.00", "P")
        + leg("Poe, Ann", "3", "0") + series("Poe, Ann", " 1:03.00", " 1:16.00", "P")
        + leg("Moe, Kim", "4", "0") + series("Moe, Kim", " 1:28.00", " 1:41.00", "P");
    TeamDatabase db;
    const ImportReport report = importSDIFFile(SDIFFile::parse(resultsFile(relay)), QStringLiteral("x.cl2"), db,
                                               ImportOptions{});
    EXPECT_EQ(report.relaysAdded, 2);
    const auto swim = [&](Round round) {
        return std::find_if(db.results.cbegin(), db.results.cend(),
                            [&](const SwimResult& r) { return r.isRelay && r.round == round; });
    };
    ASSERT_NE(swim(Round::final), db.results.cend());
    ASSERT_NE(swim(Round::prelim), db.results.cend());
    EXPECT_EQ(swim(Round::final)->splits, (std::vector<double>{12, 25, 37.5, 50, 62.5, 75, 87.5, 100}));
    EXPECT_EQ(swim(Round::prelim)->splits, (std::vector<double>{12.5, 25.5, 38, 51, 63, 76, 88, 101}));
    const std::vector<SwimResult> made = leadOffs(db);
    ASSERT_EQ(made.size(), 2u);
    for (const SwimResult& leadOff : made) {
        const auto athlete = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                          [&](const Athlete& a) { return a.id == leadOff.athleteID; });
        ASSERT_NE(athlete, db.athletes.cend());
        EXPECT_EQ(athlete->lastName, leadOff.round == Round::final ? QStringLiteral("Doe") : QStringLiteral("Roe"));
        EXPECT_DOUBLE_EQ(leadOff.time, leadOff.round == Round::final ? 25.0 : 25.5);
    }
}

// Split records without a time (a dual meet's program writes one for each
// leg of every relay, and for swims not swum) make no splits: neither zeros
// with the relay's time as the last, nor a no-swim's 30 zeros.
TEST(SDIFPatterns, SplitRecordsWithoutTimesMakeNoSplits)
{
    const QString name = QStringLiteral("Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2");
    TeamDatabase dual;
    (void)importSDIFFile(SDIFFile::parse(decodeTextFile(test::readFixture(QStringLiteral("sdif/") + name))), name,
                         dual, ImportOptions{});
    const qint64 relays = std::count_if(dual.results.cbegin(), dual.results.cend(),
                                        [](const SwimResult& r) { return r.isRelay; });
    EXPECT_GT(relays, 0);
    for (const SwimResult& r : dual.results)
        EXPECT_TRUE(r.splits.empty()) << r.eventNumber << " " << r.relayLetter.toStdString();

    const QString noSwim =
        record("E0", {{3, "1"}, {12, "A"}, {15, "ACAL"}, {21, "F"}, {22, " 200"}, {26, "1"}, {27, "17"},
                      {31, "UNOV"}, {38, "05102019"}, {73, "      NS "}})
        + record("F0", {{3, "1"}, {16, "ACAL"}, {22, "A"}, {23, "Doe, Jane"}, {76, "F"}, {79, "1"}})
        + record("G0", {{3, "1"}, {16, "Doe, Jane"}, {56, "1"}, {57, "30"}, {59, "  25"}, {63, "C"}, {144, "F"}});
    TeamDatabase db;
    (void)importSDIFFile(SDIFFile::parse(resultsFile(noSwim)), QStringLiteral("x.cl2"), db, ImportOptions{});
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results.front().status, ResultStatus::ns);
    EXPECT_TRUE(db.results.front().splits.empty());
}

} // namespace
} // namespace sdif_patterns_test
} // namespace qvl
