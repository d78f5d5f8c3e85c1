/*
 * Tables of small JSON texts and values pin down what the sibling store's readers accept and what
 * they turn into no value. The lenient readers for integers, doubles, booleans and arrays are
 * tried on a single member "v", then the item decoder on whole documents, then the date decoder on
 * bare values. A refusal shows up as std::nullopt, not as an exception, and it stays distinct from
 * an empty list.
 */
#include "formats/sibling/hrn_store_file.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace qvl {
namespace {

// Text that doesn't parse, or whose top level isn't an object, comes out as an empty object, so a
// typo in a case below would look like a missing "v".
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(HRNLenient, Integers)
{
    struct Case {
        const char* json;
        std::optional<qint64> expected;
    };
    // A number with a fraction is cut toward zero (12.9 gives 12, -12.9 gives -12), but just while
    // it is small: 999999999.5 reads and 1000000000.5 doesn't, though the whole number 10000000000
    // does. Texts are stricter: blanks and tabs around the digits are dropped but a newline is
    // not, the sign must touch the digits, and "12.5" is refused where the number 12.9 is taken.
    const Case cases[] = {
        {R"({"v":12})", 12},
        {R"({"v":5.0})", 5},
        {R"({"v":10000000000})", 10000000000LL},
        {R"({"v":12.9})", 12},
        {R"({"v":-12.9})", -12},
        {R"({"v":999999999.5})", 999999999},
        {R"({"v":1000000000.5})", std::nullopt},
        {R"({"v":1e19})", std::nullopt},
        {R"({"v":"007"})", 7},
        {R"({"v":" 42\t"})", 42},
        {R"({"v":"+7"})", 7},
        {R"({"v":"-9223372036854775808"})", std::numeric_limits<qint64>::min()},
        {R"({"v":"9223372036854775808"})", std::nullopt},
        {R"({"v":"+ 1"})", std::nullopt},
        {R"({"v":"12.5"})", std::nullopt},
        {R"({"v":"1e3"})", std::nullopt},
        {R"({"v":"7\n"})", std::nullopt},
        {R"({"v":""})", std::nullopt},
        {R"({"v":true})", std::nullopt},
        {R"({"v":null})", std::nullopt},
        {R"({"v":[1]})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lenientInt(object(c.json), QStringLiteral("v")), c.expected) << c.json;
}

TEST(HRNLenient, DoublesAndBools)
{
    // The texts "nan", "inf" and "1e400", which overflows a double, must give no value, so none of
    // them brings in a number that isn't finite. A decimal comma is refused rather than read as
    // 12.
    const std::pair<const char*, std::optional<double>> doubles[] = {
        {R"({"v":3})", 3.0},          {R"({"v":"3"})", 3.0},        {R"({"v":"3.5e1"})", 35.0},
        {R"({"v":" 12.5 "})", 12.5},  {R"({"v":"12,5"})", std::nullopt}, {R"({"v":""})", std::nullopt},
        {R"({"v":"nan"})", std::nullopt}, {R"({"v":"inf"})", std::nullopt}, {R"({"v":"1e400"})", std::nullopt},
        {R"({"v":true})", std::nullopt},
    };
    for (const auto& [json, expected] : doubles)
        EXPECT_EQ(lenientDouble(object(json), QStringLiteral("v")), expected) << json;

    // A whole number is true unless it is 0, while 1.5 is neither. Texts match in either case but
    // aren't trimmed, so " yes" gives nothing, and "2" is refused as text although the number 2 is
    // true.
    const std::pair<const char*, std::optional<bool>> bools[] = {
        {R"({"v":true})", true},   {R"({"v":2})", true},       {R"({"v":0})", false},
        {R"({"v":1.5})", std::nullopt}, {R"({"v":"Yes"})", true}, {R"({"v":"TRUE"})", true},
        {R"({"v":"no"})", false},  {R"({"v":"0"})", false},    {R"({"v":" yes"})", std::nullopt},
        {R"({"v":"2"})", std::nullopt}, {R"({"v":""})", std::nullopt}, {R"({"v":"True "})", std::nullopt},
    };
    for (const auto& [json, expected] : bools)
        EXPECT_EQ(lenientBool(object(json), QStringLiteral("v")), expected) << json;
}

TEST(HRNLenient, Arrays)
{
    auto numbers = [](const char* json) {
        return lenientArray<qint64>(object(json), QStringLiteral("v"), [](const QJsonValue& v) -> std::optional<qint64> {
            if (!v.isDouble())
                return std::nullopt;
            return qint64(v.toDouble());
        });
    };
    // An element the callback refuses is dropped and its neighbours are kept in order.
    EXPECT_EQ(numbers(R"({"v":[1,"x",3]})"), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(numbers(R"({"v":[]})"), std::vector<qint64>{});
    // Losing all its elements still leaves a present, empty list; std::nullopt is kept for a value
    // that is missing or isn't an array.
    EXPECT_EQ(numbers(R"({"v":["x"]})"), std::vector<qint64>{});
    EXPECT_EQ(numbers(R"({"v":{}})"), std::nullopt);
    EXPECT_EQ(numbers(R"({"v":"1,2"})"), std::nullopt);
    EXPECT_EQ(numbers(R"({})"), std::nullopt);
}

std::optional<std::vector<QString>> names(const char* json)
{
    return HRNStoreFile::decodeItems<QString>(QByteArray(json), [](const QJsonValue& v) -> std::optional<QString> {
        if (!v.isObject())
            return std::nullopt;
        // An object without a "name" gives an empty string here, not a refusal, so the decoder
        // skips just the elements that aren't objects, such as the 42 below.
        return v.toObject().value(QStringLiteral("name")).toString();
    });
}

TEST(HRNStoreFile, EnvelopesAndBareArrays)
{
    EXPECT_EQ(names(R"({"items":[]})"), std::vector<QString>{});
    // Members beside "items" don't decide anything: a version given as text and a number as writer
    // leave the items readable.
    EXPECT_EQ(names(R"({"schemaVersion":"3","writtenBy":5,"items":[{"name":"a"}]})"), std::vector<QString>{"a"});
    EXPECT_EQ(names(R"([{"name":"a"},42,{"name":"b"}])"), (std::vector<QString>{"a", "b"}));
    // Null or missing "items" refuses the document, whereas the empty array above is a valid list
    // of nothing.
    EXPECT_EQ(names(R"({"items":null})"), std::nullopt);
    EXPECT_EQ(names(R"({"schemaVersion":2})"), std::nullopt);
    EXPECT_EQ(names(R"({})"), std::nullopt);
    EXPECT_EQ(names(R"("items")"), std::nullopt);
    EXPECT_EQ(names("not json"), std::nullopt);
}

TEST(HRNStoreFile, Dates)
{
    const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    struct Case {
        QJsonValue value;
        std::optional<QDateTime> expected;
    };
    // The size of a number picks its unit: 1e10 itself still counts seconds from 2001, and one
    // more is taken as milliseconds from 1970, which lands in April 1970. A day without a time
    // means noon local time, and an offset is applied, so 10:00+02:00 equals 08:00 UTC.
    const Case cases[] = {
        {QJsonValue(1e10), ref.addSecs(10000000000LL)},                                   // seconds since 2001
        {QJsonValue(1e10 + 1), QDateTime::fromMSecsSinceEpoch(10000000001LL, QTimeZone::utc())}, // ms since 1970
        {QJsonValue(0), ref},
        {QJsonValue(QStringLiteral("2024-05-01T10:00:00+02:00")), QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc())},
        {QJsonValue(QStringLiteral("2024-05-01T10:00:00.250Z")), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), QTimeZone::utc())},
        {QJsonValue(QStringLiteral("2024-05-01")), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::LocalTime)},
        {QJsonValue(QStringLiteral("soon")), std::nullopt},
        {QJsonValue(true), std::nullopt},
        {QJsonValue(1e300), std::nullopt},
        {QJsonValue(-1e300), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> date = HRNStoreFile::decodeDate(c.value);
        // This must stop the test on a mismatch, because both optionals are dereferenced below.
        // The value is wrapped in an array since a JSON document can't be made from a bare value.
        ASSERT_EQ(date.has_value(), c.expected.has_value()) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
        if (date) {
            EXPECT_EQ(date->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
        }
    }
}

} // namespace
} // namespace qvl
