/*
 * Checks how a report filter set is stored as JSON and read back, and how its values are put to
 * use. The coding tests send sets through JSON and feed in damaged input to see what is kept, what
 * falls back to a default and what throws. The others cover the split style chosen for a report,
 * the athlete orders, and the number ranges typed as text. Small helpers build the athletes, sets
 * and decoded values that the tests compare.
 */
#include "reports/settings/report_filter_set.h"

#include "model/database_index.h"
#include "model/team.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qvl;

namespace report_filter_set_test {
namespace {

// Text that is not valid JSON gives an empty object here and so decodes like "{}". A literal has
// to be well formed for a test to say anything about its keys.
ReportFilterSet decode(const char* json)
{
    return ReportFilterSet::fromJson(QJsonDocument::fromJson(json).object());
}

// Both ends are included, and a low above the high gives an empty set. The high end has to be
// below the largest qint64, because the counter steps one past it.
std::set<qint64> range(qint64 low, qint64 high)
{
    std::set<qint64> out;
    for (qint64 i = low; i <= high; ++i)
        out.insert(i);
    return out;
}

Athlete athlete(const char* last, const char* first, qint64 age = 10, Gender gender = Gender::male,
                const char* group = "", std::optional<QUuid> team = std::nullopt)
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.age = age;
    a.gender = gender;
    a.groupCode = QString::fromUtf8(group);
    a.teamID = team;
    return a;
}

// Letter case is kept, so "Al smith" and "Zed Smith" show which spelling of the last name came
// first.
QStringList names(const QList<Athlete>& list)
{
    QStringList out;
    for (const Athlete& a : list)
        out << a.firstName + QLatin1Char(' ') + a.lastName;
    return out;
}

} // namespace

TEST(ReportFilterSetTest, DefaultsRoundTripAndLeaveAbsentFieldsOut)
{
    const ReportFilterSet defaults;
    const QJsonObject json = defaults.toJson().toObject();
    // An unset optional is left out as a key, not written as null.
    for (const char* key : {"gender", "standardID", "recordSetID", "designatorIndex", "opponentID", "scoringFormat"})
        EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
    // The count pins the set of keys written for a default value, so a field added to the JSON has
    // to be accounted for here.
    EXPECT_EQ(json.size(), 32);
    EXPECT_EQ(ReportFilterSet::fromJson(json), defaults);
}

TEST(ReportFilterSetTest, FullValueRoundTrips)
{
    // A field missing from the writer or the reader comes back as its default, and the final
    // comparison catches that only if the value set here differs from the default. A new field
    // needs such a value too.
    ReportFilterSet f;
    f.teamIDs = {QUuid::createUuid(), QUuid::createUuid()};
    f.gender = Gender::female;
    f.group = QStringLiteral("Gold");
    f.lowAge = 11;
    f.highAge = 12;
    f.athleteSort = ReportAthleteSort::team;
    f.eventNumbers = QStringLiteral("1-4, 9");
    f.sessions = {2, 5};
    f.rounds = {Round::final, Round::prelim};
    f.strokes = {Stroke::fly};
    f.distances = {50, 100};
    f.relayMode = ReportRelayMode::relay;
    f.resultCourses = {Course::lcm};
    f.includeDQ = false;
    f.includeSplits = true;
    f.heatParity = ReportHeatParity::even;
    f.placesPerEvent = 3;
    f.course = Course::scm;
    f.standardID = QUuid::createUuid();
    f.designatorIndex = 2;
    f.eventKey = EventKey{Stroke::im, 400, false};
    f.topN = 25;
    f.pointsTable = PowerPointsTable::nisca;
    f.opponentID = QUuid::createUuid();
    f.splitDistance = 1650;
    f.page.columns = 3;
    f.columns[QStringLiteral("zp.roster")] = {{QStringLiteral("Email"), false}, {QStringLiteral("Cell"), true}};
    f.splitStyles[QStringLiteral("zp.psychSheet")] = ReportSplitStyle::both;
    // The value goes through JSON text and not just the object in memory, as it would when stored.
    const QByteArray text = QJsonDocument(f.toJson().toObject()).toJson();
    EXPECT_EQ(ReportFilterSet::fromJson(QJsonDocument::fromJson(text).object()), f);
}

TEST(ReportFilterSetTest, DecodingKeepsDefaultsForWhatCannotBeRead)
{
    EXPECT_EQ(decode("{}"), ReportFilterSet());
    ReportFilterSet onlyTop;
    onlyTop.topN = 25;
    EXPECT_EQ(decode("{\"topN\":25}"), onlyTop);

    // Lists and maps differ in how much one bad element costs. The null in sessions loses the 1
    // beside it, and the "no" in columns loses the whole map, Email included. In splitStyles only
    // the entry with the unknown style goes. A readable number is taken as it is, even a high age
    // of -5.
    const ReportFilterSet odd = decode(
        "{\"rounds\":[\"F\",\"Q\"],\"highAge\":-5,\"sessions\":[1,null],\"gender\":\"W\",\"teamIDs\":[\"nope\"],"
        "\"page\":7,\"strokes\":[\"B\"],\"splitStyles\":{\"zp.psychSheet\":\"both\",\"zp.relayLegs\":\"lap\"},"
        "\"columns\":{\"zp.roster\":{\"Email\":false,\"Cell\":\"no\"}}}");
    EXPECT_TRUE(odd.rounds.empty());
    EXPECT_EQ(odd.highAge, -5);
    EXPECT_TRUE(odd.sessions.empty());
    EXPECT_FALSE(odd.gender);
    EXPECT_TRUE(odd.teamIDs.empty());
    EXPECT_EQ(odd.page, ReportPageOptions());
    EXPECT_EQ(odd.strokes, std::set<Stroke>{Stroke::back});
    EXPECT_EQ(odd.splitStyles, (std::map<QString, ReportSplitStyle>{{"zp.psychSheet", ReportSplitStyle::both}}));
    EXPECT_TRUE(odd.columns.empty());

    // Unlike the age above, the column count is not taken as given: 9 reads back as 3.
    const ReportFilterSet page = decode("{\"page\":{\"columns\":9}}");
    EXPECT_EQ(page.page.columns, 3);
    // Bad fields fall back to defaults, but a value that is not an object at all throws.
    EXPECT_THROW(ReportFilterSet::fromJson(QJsonValue(QStringLiteral("x"))), JsonReadError);
}

TEST(ReportFilterSetTest, SplitStyleFallsBackPerReport)
{
    // With nothing stored, the style depends on the report id: both for one, cumulative for the
    // other. A stored style then wins over that default.
    ReportFilterSet f;
    EXPECT_EQ(f.splitStyle(QStringLiteral("zp.resultsScored")), ReportSplitStyle::both);
    EXPECT_EQ(f.splitStyle(QStringLiteral("zp.seasonResults")), ReportSplitStyle::cumulative);
    f.splitStyles[QStringLiteral("zp.resultsScored")] = ReportSplitStyle::cumulative;
    EXPECT_EQ(f.splitStyle(QStringLiteral("zp.resultsScored")), ReportSplitStyle::cumulative);
}

TEST(ReportFilterSetTest, AthleteOrdersKeepTheBaseOrderAmongEqualKeys)
{
    DatabaseIndex index;
    Team lions;
    lions.id = QUuid::createUuid();
    lions.code = QStringLiteral("LIO");
    Team bears;
    bears.id = QUuid::createUuid();
    bears.code = QStringLiteral("BEA");
    index.teams.insert(lions.id, lions);
    index.teams.insert(bears.id, bears);
    // Names, ages and groups repeat on purpose, so that each tie shows the base order of last
    // name, then first name, both without regard to case. The last athlete's team id is random and
    // so not in the index.
    const QList<Athlete> athletes{
        athlete("Smith", "Zed", 12, Gender::male, "B", lions.id),
        athlete("Smithson", "Amy", 10, Gender::female, "A", bears.id),
        athlete("smith", "Al", 12, Gender::mixed, "A", std::nullopt),
        athlete("Jones", "Kim", 11, Gender::female, "a", QUuid::createUuid()),
    };
    // Ties are not reversed along with the key: at age 12 Al comes before Zed in both age orders.
    // Group codes do respect case, which puts "a" after "B". Genders run female, male, mixed.
    const struct {
        ReportAthleteSort sort;
        QStringList order;
    } cases[] = {
        // A last name that begins a longer one sorts first: Smith before
        // Smithson.
        {ReportAthleteSort::lastName, {"Kim Jones", "Al smith", "Zed Smith", "Amy Smithson"}},
        {ReportAthleteSort::firstName, {"Al smith", "Amy Smithson", "Kim Jones", "Zed Smith"}},
        {ReportAthleteSort::ageYoungest, {"Amy Smithson", "Kim Jones", "Al smith", "Zed Smith"}},
        {ReportAthleteSort::ageOldest, {"Al smith", "Zed Smith", "Kim Jones", "Amy Smithson"}},
        // No team, or a team the index does not know, comes first.
        {ReportAthleteSort::team, {"Kim Jones", "Al smith", "Amy Smithson", "Zed Smith"}},
        {ReportAthleteSort::group, {"Al smith", "Amy Smithson", "Zed Smith", "Kim Jones"}},
        {ReportAthleteSort::gender, {"Kim Jones", "Amy Smithson", "Zed Smith", "Al smith"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.sort).toStdString());
        EXPECT_EQ(names(sortReportAthletes(athletes, c.sort, index)), c.order);
    }
    EXPECT_TRUE(athleteLastFirstAscending(athletes[0], athletes[1]));
    EXPECT_FALSE(athleteLastFirstAscending(athletes[1], athletes[0]));
}

TEST(ReportFilterSetTest, NumberRangesAreReadLeniently)
{
    std::set<qint64> mixed = range(1, 12);
    mixed.insert(15);
    for (qint64 i = 20; i <= 24; ++i)
        mixed.insert(i);
    // Separators split the text first, then dashes split each piece, with empty parts ignored. So
    // "-5" is 5 and "3--7" is a range, but "1 - 5" is two single numbers and a lone dash. A piece
    // with three numbers, too wide a span or a number beyond 64 bits is dropped alone, which is
    // why the 3 after the twenty nines survives. The pair at the top of the qint64 range needs a
    // loop that does not step past its end.
    const struct {
        const char* text;
        std::set<qint64> numbers;
    } cases[] = {
        {"1-12, 15, 20-24", mixed},
        {"12-1", range(1, 12)},
        {"-5", {5}},
        {"3--7", range(3, 7)},
        {"1-2-3", {}},
        {"1-3000", {}},
        {"1-2001", range(1, 2001)},
        {"7;9 11", {7, 9, 11}},
        {"1 - 5", {1, 5}},
        {"letters", {}},
        {"+4, \t8\t", {4, 8}},
        {"99999999999999999999, 3", {3}},
        {"9223372036854775806-9223372036854775807", {9223372036854775806LL, 9223372036854775807LL}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNumberRanges(QString::fromUtf8(c.text)), c.numbers);
    }
}

TEST(ReportFilterSetTest, NumberRangesAreWrittenAsRuns)
{
    // Two neighbours already make a run, as 7-8 and 4-5 show.
    EXPECT_EQ(formatNumberRanges({1, 2, 3, 5, 7, 8}), "1-3, 5, 7-8");
    EXPECT_EQ(formatNumberRanges({4, 5}), "4-5");
    EXPECT_EQ(formatNumberRanges({}), "");
    // Looking for the number after the largest qint64 would overflow, so the run has to end
    // without computing it.
    EXPECT_EQ(formatNumberRanges({9223372036854775806LL, 9223372036854775807LL}),
              "9223372036854775806-9223372036854775807");
    EXPECT_EQ(parseNumberRanges(formatNumberRanges({1, 2, 3, 5, 7, 8})), (std::set<qint64>{1, 2, 3, 5, 7, 8}));
}
} // namespace report_filter_set_test
