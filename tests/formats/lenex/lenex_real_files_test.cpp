// LENEX files written by other programs, read completely, and every cut-short
// or damaged copy of them read without harm.

#include "lenex_test_support.h"

#include <QRandomGenerator>

#include <algorithm>

namespace qvl {
namespace {

using namespace test;

qint64 countStatus(const LenexMeet& meet, ResultStatus status)
{
    return std::count_if(meet.results.cbegin(), meet.results.cend(),
                         [&](const LenexResult& r) { return r.status == status; });
}

TEST(LenexRealFiles, Sem2004Latin1Results)
{
    const LenexMeet meet = readOrFail(readFixture(kSem2004));
    EXPECT_EQ(meet.name, QStringLiteral("Internationale Testmeisterschaften"));
    EXPECT_EQ(meet.city, QStringLiteral("Berlin"));
    EXPECT_EQ(meet.course, Course::lcm);
    // 22 result lines: 9 swims, each listed once per ranking it is in, and
    // one relay.
    ASSERT_EQ(meet.results.size(), 10u);
    for (size_t i = 0; i + 1 < meet.results.size(); ++i)
        EXPECT_FALSE(meet.results[i].isRelay) << i;
    const LenexResult& relay = meet.results.back();
    EXPECT_TRUE(relay.isRelay);
    EXPECT_EQ(relay.relayName, QStringLiteral("1. Team"));
    EXPECT_EQ(relay.relayNumber, 1);
    EXPECT_EQ(lenexRelayLetter(relay.relayName, relay.relayNumber), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(relay.time, 190.77);
    EXPECT_EQ(relay.relayLegs.size(), 4u);
    const auto max = std::find_if(meet.results.cbegin(), meet.results.cend(), [](const LenexResult& r) {
        return r.lastName == QStringLiteral("Muster") && r.firstName == QStringLiteral("Max");
    });
    ASSERT_NE(max, meet.results.cend());
    EXPECT_DOUBLE_EQ(max->time, 181.20);
    EXPECT_EQ(countStatus(meet, ResultStatus::dq), 1);
    EXPECT_EQ(countStatus(meet, ResultStatus::ns), 1);
    EXPECT_EQ(countStatus(meet, ResultStatus::scratch), 1);
    // The open ranking's place: Max Muster's 200 free is 2nd of Masters I
    // and 42nd of all.
    EXPECT_EQ(max->place, 42);
    // ISO-8859-1 umlauts come through as the letters they are.
    const bool umlauts = std::any_of(meet.results.cbegin(), meet.results.cend(), [](const LenexResult& r) {
        const QString all = r.lastName + r.firstName + r.teamName;
        return all.contains(u'\u00e4') || all.contains(u'\u00f6') || all.contains(u'\u00fc') || all.contains(u'\u00df');
    });
    EXPECT_TRUE(umlauts);
    for (const LenexResult& r : meet.results)
        EXPECT_FALSE((r.lastName + r.teamName).contains(QChar::ReplacementCharacter));
}

TEST(LenexRealFiles, LenexJavaArchiveResults)
{
    const LenexMeet meet = readOrFail(readFixture(kLenexJava));
    EXPECT_EQ(meet.course, Course::scm);
    EXPECT_EQ(meet.city, QStringLiteral("Nottwil"));
    ASSERT_EQ(meet.results.size(), 537u);
    const auto firstRelay = std::find_if(meet.results.cbegin(), meet.results.cend(),
                                         [](const LenexResult& r) { return r.isRelay; });
    EXPECT_EQ(meet.results.cend() - firstRelay, 11);
    EXPECT_TRUE(std::all_of(firstRelay, meet.results.cend(), [](const LenexResult& r) { return r.isRelay; }));
    // Places come from the RANKING elements: the file's results carry none.
    const qint64 placed = std::count_if(meet.results.cbegin(), meet.results.cend(),
                                        [](const LenexResult& r) { return r.place > 0; });
    EXPECT_GT(placed, 400);
    qint64 splits = 0;
    for (const LenexResult& r : meet.results) {
        EXPECT_EQ(r.splits.size(), r.splitDistances.size());
        splits += qint64(r.splits.size());
    }
    EXPECT_EQ(splits, 1015);
    EXPECT_FALSE(meet.events.empty());
    EXPECT_TRUE(std::is_sorted(meet.events.cbegin(), meet.events.cend(),
                               [](const MeetEvent& a, const MeetEvent& b) { return a.number < b.number; }));
}

TEST(LenexRealFiles, MeetProgramHasNoResults)
{
    const LenexMeet meet = readOrFail(readFixture(kMeetLxf));
    EXPECT_TRUE(meet.results.empty());
}

void checkReadsSafely(const QByteArray& bytes)
{
    if (const std::optional<LenexMeet> meet = LenexMeet::read(bytes)) {
        for (const LenexResult& r : meet->results) {
            ASSERT_TRUE(std::isfinite(r.time) && std::isfinite(r.points));
            ASSERT_LE(r.relayLegs.size(), 4u);
            ASSERT_EQ(r.splits.size(), r.splitDistances.size());
        }
    }
}

// Seeded bit flips of the files as stored: nothing may crash or hand on a
// value that is not finite.
TEST(LenexRealFiles, DamagedCopiesReadSafely)
{
    QRandomGenerator random(57);
    for (const QString& name : {kSem2004, kLenexJava, kMeetLxf}) {
        const QByteArray file = readFixture(name);
        for (int flip = 0; flip < 334; ++flip) {
            QByteArray damaged = file;
            const qsizetype at = qsizetype(random.bounded(quint32(damaged.size())));
            damaged[at] = char(damaged[at] ^ char(1 << random.bounded(8)));
            checkReadsSafely(damaged);
        }
    }
}

TEST(LenexRealFiles, CutShortCopiesReadSafely)
{
    for (const QString& name : {kSem2004, kLenexJava, kMeetLxf}) {
        const QByteArray file = readFixture(name);
        for (const qsizetype n : cutLengths(file))
            checkReadsSafely(file.left(n));
    }
}

} // namespace
} // namespace qvl
