#include "formats/sibling/zk_meet.h"
#include "store/zip_writer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace qvl {
namespace zk_meet_reader_test {
namespace {

std::optional<ZKMeet> decodeText(const char* json)
{
    return ZKMeet::decode(QByteArray(json));
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

TEST(ZKMeetDecode, EmptyObjectDecodesWithEveryFieldAbsent)
{
    const std::optional<ZKMeet> meet = decodeText("{}");
    ASSERT_TRUE(meet);
    EXPECT_EQ(*meet, ZKMeet{});
    EXPECT_FALSE(meet->events);

    const std::optional<ZKMeet> empty = decodeText(R"({"events":[]})");
    ASSERT_TRUE(empty && empty->events);
    EXPECT_TRUE(empty->events->empty());
}

// Types are strict everywhere in the tree: one wrong value fails the whole
// document; unknown keys and null are fine.
TEST(ZKMeetDecode, TypeRulesDecideTheWholeDocument)
{
    struct Case {
        const char* json;
        bool decodes;
    };
    const Case cases[] = {
        {R"({"numLanes":8})", true},
        {R"({"numLanes":"8"})", false},
        {R"({"numLanes":8.5})", false},
        {R"({"numLanes":null})", true},
        {R"({"numLanes":99999999999999999999})", false},
        {R"({"name":7})", false},
        {R"({"events":{}})", false},
        {R"({"events":[1]})", false},
        {R"({"events":[{"seedingDirection":"STF","eventNumber":3}]})", true},
        {R"({"teams":[{"athletes":[{"entries":[{"isExhibition":true}]}]}]})", true},
        {R"({"teams":[{"athletes":[{"entries":[{"isExhibition":1}]}]}]})", false},
        {R"({"teams":[{"athletes":[{"entries":[{"eventIndex":"2"}]}]}]})", false},
        {R"({"teams":[{"athletes":[{"entries":[{"eventIndex":99,"assignedLane":-3}]}]}]})", true},
        {R"({"events":[{"results":[{"splits":[1,"2"]}]}]})", false},
        {R"({"sessions":[{"eventIndices":[0,1.5]}]})", false},
        {R"({"events":[{"diveSheets":[{"dataBlob":"not base64!"}]}]})", true},
        {R"({"seedTime":1e400})", false},
        {"[]", false},
        {"", false},
        {"not json", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeText(c.json).has_value(), c.decodes) << c.json;
}

TEST(ZKMeetDecode, NumbersAndIntegersKeepTheirValues)
{
    const std::optional<ZKMeet> meet = decodeText(
        R"({"altitude":9007199254740993,"teams":[{"athletes":[{"entries":[{"seedTime":65},{"seedTime":65.25}]}]}]})");
    ASSERT_TRUE(meet);
    EXPECT_EQ(meet->altitude, 9007199254740993LL);
    const auto& entries = *(*(*meet->teams)[0].athletes)[0].entries;
    EXPECT_EQ(entries[0].seedTime, 65.0);
    EXPECT_EQ(entries[1].seedTime, 65.25);
}

// A date never fails a document; one that nothing reads stays absent rather
// than becoming "now".
TEST(ZKMeetDecode, DatesReadNumbersIsoTextsAndLenientDays)
{
    struct Case {
        const char* value;
        std::optional<QDateTime> expected;
    };
    const Case cases[] = {
        {"0", utc(2001, 1, 1)},
        {"-86400", utc(2000, 12, 31)},
        {"86400.5", utc(2001, 1, 2, 0, 0, 0, 500)},
        {"10000000000", utc(2001, 1, 1).addSecs(10000000000LL)},
        {R"("2025-03-01T10:00:00Z")", utc(2025, 3, 1, 10)},
        {R"("2025-03-01T10:00:00.250+02:00")", utc(2025, 3, 1, 8, 0, 0, 250)},
        {R"("2025-03-01")", QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime)},
        {R"("2025-03-01T10:00:00")", std::nullopt},
        {R"("someday")", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
        {"1e300", std::nullopt},
        {"-1e13", std::nullopt},
    };
    for (const Case& c : cases) {
        const QByteArray json = QByteArray(R"({"startDate":)") + c.value + "}";
        const std::optional<ZKMeet> meet = ZKMeet::decode(json);
        ASSERT_TRUE(meet) << c.value;
        EXPECT_EQ(meet->startDate.has_value(), c.expected.has_value()) << c.value;
        if (meet->startDate && c.expected) {
            EXPECT_EQ(meet->startDate->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.value;
        }
    }
}

TEST(ZKMeetRead, TakesTheFirstDocumentMemberOfAnArchive)
{
    const QByteArray good = R"({"name":"Good"})";
    const QByteArray other = R"({"name":"Other"})";
    struct Case {
        std::vector<std::pair<QString, QByteArray>> members;
        std::optional<QString> name;
    };
    ZipWriter inner;
    inner.add(QStringLiteral("meet.zkx"), good);
    const Case cases[] = {
        {{{"readme.txt", "hello"}, {"MEET.JSON", good}}, QStringLiteral("Good")},
        {{{"a.bak", good}, {"b.zkx", other}}, QStringLiteral("Good")},
        {{{"a.zkx", other}, {"b.bak", good}}, QStringLiteral("Other")},
        {{{"readme.txt", "hello"}}, std::nullopt},
        {{{"nested.zkx", inner.archiveData()}}, std::nullopt},
    };
    for (const Case& c : cases) {
        ZipWriter zip;
        for (const auto& [name, data] : c.members)
            zip.add(name, data);
        const std::optional<ZKMeet> meet = ZKMeet::read(zip.archiveData());
        ASSERT_EQ(meet.has_value(), c.name.has_value()) << c.members.front().first.toStdString();
        if (meet) {
            EXPECT_EQ(meet->name, c.name);
        }
    }
    EXPECT_EQ(ZKMeet::read(good)->name, QStringLiteral("Good"));
    EXPECT_FALSE(ZKMeet::read(QByteArray()));
}

QString blob(const QJsonArray& dives)
{
    QJsonObject data;
    data.insert(QStringLiteral("dives"), dives);
    return QString::fromLatin1(QJsonDocument(data).toJson(QJsonDocument::Compact).toBase64());
}

QJsonObject dive(std::optional<int> round, const QString& code, std::optional<bool> voluntary = std::nullopt)
{
    QJsonObject d;
    if (round)
        d.insert(QStringLiteral("round"), *round);
    d.insert(QStringLiteral("code"), code);
    if (voluntary)
        d.insert(QStringLiteral("voluntary"), *voluntary);
    return d;
}

ZKDiveSheet sheet(const QString& blobText, const QString& last = {}, const QString& first = {},
                  const QString& team = {})
{
    ZKDiveSheet s;
    s.dataBlob = blobText;
    if (!last.isEmpty())
        s.athleteLastName = last;
    if (!first.isEmpty())
        s.athleteFirstName = first;
    if (!team.isEmpty())
        s.athleteTeamAbbr = team;
    return s;
}

TEST(ZKMeetDiveLists, OrderedTrimmedMarkedAndKeyed)
{
    ZKEvent plain;
    ZKEvent diving;
    const QString good = blob({dive(2, QStringLiteral("203b"), true), dive(1, QStringLiteral("101a")),
                               dive(1, QStringLiteral("  "))});
    diving.diveSheets = std::vector<ZKDiveSheet>{
        sheet(good, QStringLiteral("Ab"), QStringLiteral("Cd"), QStringLiteral("ef")),
        sheet(blob({dive(std::nullopt, QStringLiteral("301C")), dive(std::nullopt, QStringLiteral("105B"))})),
        sheet(QStringLiteral("not base64")),
        // Line breaks a lenient decoder would skip: refused.
        sheet(good.left(4) + QStringLiteral("\n\n\n\n") + good.mid(4)),
        sheet(QString::fromLatin1(QByteArray("[1,2]").toBase64())),
        sheet(blob({dive(1, QStringLiteral("\t"))}), QStringLiteral("Empty")),
    };
    ZKEvent again;
    again.diveSheets = std::vector<ZKDiveSheet>{
        sheet(blob({dive(1, QStringLiteral("401C"))}), QStringLiteral("AB"), QStringLiteral("cd"),
              QStringLiteral("EF")),
        sheet(blob({dive(1, QStringLiteral("5132D"))}), QStringLiteral("ab"), QStringLiteral("CD"),
              QStringLiteral("Ef")),
    };
    ZKMeet meet;
    meet.events = std::vector<ZKEvent>{plain, diving, again};
    const std::map<QString, QStringList> lists = meet.diveCodesBySheet();
    const std::map<QString, QStringList> expected{
        {QStringLiteral("1|ab|cd|EF"), {QStringLiteral("101A"), QStringLiteral("203BV")}},
        {QStringLiteral("1|||"), {QStringLiteral("301C"), QStringLiteral("105B")}},
        {QStringLiteral("2|ab|cd|EF"), {QStringLiteral("5132D")}},
    };
    EXPECT_EQ(lists, expected);
    EXPECT_EQ(ZKMeet::diveSheetKey(0, std::nullopt, std::nullopt, std::nullopt), QStringLiteral("0|||"));
    EXPECT_EQ(ZKMeet::diveSheetKey(3, QStringLiteral(" Ab"), QStringLiteral("Cd"), QStringLiteral("ef")),
              QStringLiteral("3| ab|cd|EF"));
}

TEST(ZKMeetRound, ResultRoundFromTextAndEventType)
{
    struct Case {
        std::optional<QString> round;
        std::optional<QString> eventType;
        Round expected;
    };
    const Case cases[] = {
        {QStringLiteral("Timed Final"), std::nullopt, Round::final},
        {QStringLiteral("Prelim"), std::nullopt, Round::prelim},
        {QStringLiteral("Semi"), std::nullopt, Round::semi},
        {QStringLiteral("Swim-off"), std::nullopt, Round::swimOff},
        {QStringLiteral("SwimOff"), std::nullopt, Round::swimOff},
        {QStringLiteral("Time Trial"), std::nullopt, Round::timeTrial},
        {QStringLiteral("Final"), std::nullopt, Round::final},
        {QStringLiteral(""), std::nullopt, Round::final},
        {QStringLiteral(" \t"), std::nullopt, Round::final},
        {std::nullopt, std::nullopt, Round::final},
        {QStringLiteral("Prelim"), QStringLiteral("SwimOff"), Round::swimOff},
        {QStringLiteral("Prelim"), QStringLiteral("swimoff"), Round::prelim},
        {QStringLiteral("Final"), QStringLiteral("TimeTrial"), Round::timeTrial},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZKMeet::round(c.round, c.eventType), c.expected)
            << c.round.value_or(QStringLiteral("<none>")).toStdString() << " / "
            << c.eventType.value_or(QStringLiteral("<none>")).toStdString();
}

} // namespace
} // namespace zk_meet_reader_test
} // namespace qvl
