// The HY3 and the CL2 of one published meet, imported one after the other in
// either order: one meet, one athlete per swimmer, the second file's swims
// found as the first's. The real pair is patched where the files of a results
// archive differ from it: a meet name longer than the CL2's 30 columns (cut
// there, whole in the HY3's 45) and a swimmer with a middle initial before a
// short registration number.

#include "io/hy3_import.h"
#include "io/sdif_import.h"

#include "common/test_support.h"
#include "store/document/text_decoding.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qvl {
namespace published_meet_pair_test {
namespace {

const QString kHY3 = QStringLiteral("hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3");
const QString kCL2 = QStringLiteral("sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2");
// 45 characters: the HY3's whole meet-name field.
const QString kLongName = QStringLiteral("PG vs Souderton 06.25.26 Summer League Finals");

QStringList lines(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// `value` written over 1-based columns from `column` on.
void put(QString& line, int column, const QString& value)
{
    if (line.size() < column - 1 + value.size())
        line = line.leftJustified(column - 1 + value.size(), QLatin1Char(' '));
    line.replace(column - 1, value.size(), value);
}

struct Pair {
    HY3File hy3;
    SDIFFile cl2;
    qint64 hy3Athletes = 0;
};

// The pair as a results archive publishes it: Darius Greenfield has middle
// initial L and number 131025787, which the HY3 writes left-justified after
// the initial and the CL2 in its number field.
Pair patchedPair()
{
    Pair pair;
    QStringList hy3 = lines(decodeTextFile(test::readFixture(kHY3)));
    for (QString& line : hy3) {
        if (line.startsWith(QLatin1String("B1")))
            put(line, 3, kLongName);
        if (line.startsWith(QLatin1String("D1"))) {
            pair.hy3Athletes += 1;
            if (line.mid(8, 20).trimmed() == QLatin1String("Greenfield"))
                put(line, 69, QStringLiteral("L131025787"));
        }
    }
    QStringList cl2 = lines(decodeTextFile(test::readFixture(kCL2)));
    for (QString& line : cl2) {
        if (line.startsWith(QLatin1String("B1")))
            put(line, 12, kLongName.left(30));
        if (line.startsWith(QLatin1String("D0")) && line.mid(11, 28).trimmed() == QLatin1String("Greenfield, Darius"))
            put(line, 40, QStringLiteral("131025787   "));
    }
    pair.hy3 = HY3File::parse(hy3.join(QStringLiteral("\r\n")));
    pair.cl2 = SDIFFile::parse(cl2.join(QStringLiteral("\r\n")));
    return pair;
}

qint64 swimsOf(const TeamDatabase& db, bool relay)
{
    return std::count_if(db.results.cbegin(), db.results.cend(), [&](const SwimResult& r) {
        return r.isRelay == relay && r.legType != LegType::leadOff;
    });
}

} // namespace
} // namespace published_meet_pair_test

TEST(PublishedMeetPair, TheMiddleInitialStandsBeforeTheNumber)
{
    const published_meet_pair_test::Pair pair = published_meet_pair_test::patchedPair();
    ASSERT_FALSE(pair.hy3.teams.empty());
    const auto& athletes = pair.hy3.teams.front().athletes;
    const auto darius = std::find_if(athletes.cbegin(), athletes.cend(),
                                     [](const HY3Athlete& a) { return a.lastName == QLatin1String("Greenfield"); });
    ASSERT_NE(darius, athletes.cend());
    EXPECT_EQ(darius->registrationID, QLatin1String("131025787"));
    EXPECT_EQ(darius->middleInitial, QLatin1String("L"));
    EXPECT_EQ(pair.hy3.meetName, published_meet_pair_test::kLongName);
    EXPECT_EQ(pair.cl2.meetName, published_meet_pair_test::kLongName.left(30).trimmed());
}

TEST(PublishedMeetPair, EitherOrderMakesOneMeetWithOneAthleteEach)
{
    using namespace published_meet_pair_test;
    const Pair pair = patchedPair();
    TeamDatabase hy3Only;
    (void)importHY3File(pair.hy3, QStringLiteral("a.hy3"), hy3Only, ImportOptions{});
    TeamDatabase cl2Only;
    (void)importSDIFFile(pair.cl2, QStringLiteral("a.cl2"), cl2Only, ImportOptions{});
    ASSERT_EQ(qint64(hy3Only.athletes.size()), pair.hy3Athletes);

    for (const bool hy3First : {true, false}) {
        SCOPED_TRACE(hy3First ? "HY3, then CL2" : "CL2, then HY3");
        TeamDatabase db;
        ImportReport second;
        if (hy3First) {
            (void)importHY3File(pair.hy3, QStringLiteral("a.hy3"), db, ImportOptions{});
            second = importSDIFFile(pair.cl2, QStringLiteral("a.cl2"), db, ImportOptions{});
        } else {
            (void)importSDIFFile(pair.cl2, QStringLiteral("a.cl2"), db, ImportOptions{});
            second = importHY3File(pair.hy3, QStringLiteral("a.hy3"), db, ImportOptions{});
        }
        EXPECT_EQ(db.meets.size(), 1);
        EXPECT_EQ(second.meetsAdded, 0);
        EXPECT_EQ(second.athletesAdded, 0) << second.summaryText().toStdString();
        EXPECT_EQ(qint64(db.athletes.size()), pair.hy3Athletes);
        // Every swim of the second file is one the first brought.
        const TeamDatabase& first = hy3First ? hy3Only : cl2Only;
        EXPECT_EQ(swimsOf(db, false), swimsOf(first, false));
        EXPECT_EQ(swimsOf(db, true), swimsOf(first, true));
        const auto darius = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                         [](const Athlete& a) { return a.lastName == QLatin1String("Greenfield"); });
        ASSERT_NE(darius, db.athletes.cend());
        EXPECT_EQ(darius->registrationID, QLatin1String("131025787"));
    }
}

// A meet of a like name on the same days is another meet unless it holds
// the file's team, and a meet of another course or other days is never the
// file's.
TEST(PublishedMeetPair, ANameThatStartsTheOtherIsTheSameMeetOnlyWithDaysCourseAndTeam)
{
    using namespace published_meet_pair_test;
    const Pair pair = patchedPair();
    struct Case {
        const char* name;
        std::function<void(TeamDatabase&)> change; // applied after the CL2's import
        bool sameMeet;
    };
    const Case cases[] = {
        {"as the CL2 left it", [](TeamDatabase&) {}, true},
        {"another course", [](TeamDatabase& db) { db.meets[0].courseMode.raw = QStringLiteral("L"); }, false},
        {"another end day", [](TeamDatabase& db) { db.meets[0].endDate = db.meets[0].endDate.addDays(1); }, false},
        {"another start day", [](TeamDatabase& db) { db.meets[0].startDate = db.meets[0].startDate.addDays(-1); }, false},
        {"none of the file's team", [](TeamDatabase& db) { db.teams[0].code = QStringLiteral("OTHR"); }, false},
        {"a name that is not the start", [](TeamDatabase& db) { db.meets[0].name = QStringLiteral("PG vs Souderton 06.25.26 Winter"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db;
        (void)importSDIFFile(pair.cl2, QStringLiteral("a.cl2"), db, ImportOptions{});
        ASSERT_EQ(db.meets.size(), 1);
        ASSERT_FALSE(db.teams.isEmpty());
        c.change(db);
        const ImportReport report = importHY3File(pair.hy3, QStringLiteral("a.hy3"), db, ImportOptions{});
        EXPECT_EQ(report.meetsAdded, c.sameMeet ? 0 : 1);
    }
}

} // namespace qvl
