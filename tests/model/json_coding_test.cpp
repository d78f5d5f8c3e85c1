/*
 * Checks the JSON coding layer that the records are built on: strict reads and writes of scalars,
 * IDs, dates, bytes, enumerations, lists and maps, and the object reader and writer. Most tests
 * run tables of texts, each with the value expected or a mark that it must be refused. Sample and
 * Inner are small types made for these tests; Sample gets its stored texts from an EnumTraits
 * specialization, Inner from its own fromJson and toJson. Values are read from parsed JSON, while
 * the ID, date and integer key parsers are also called directly on text or bytes.
 */
#include "model/json_coding.h"

#include <QJsonDocument>

#include <vector>

#include <gtest/gtest.h>

namespace qvl {
namespace {

QJsonValue parse(const char* json)
{
    // Wrap so that scalars parse too.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    // Malformed text fails the test here but does not stop it; the value returned is then
    // undefined.
    EXPECT_TRUE(doc.isArray()) << json;
    return doc.array().at(0);
}

enum class Sample { one, two };

// A minimal record with one required and one optional key, enough to see which key an error names
// and how lists of records behave.
struct Inner {
    QString name;
    std::optional<double> weight;
    bool operator==(const Inner&) const = default;

    static Inner fromJson(const QJsonValue& v)
    {
        JsonObjectReader r(v, "Inner");
        // Braced initializers are evaluated from left to right, so a bad name is reported before a
        // bad weight.
        return Inner{r.required<QString>("name"), r.optional<double>("weight")};
    }
    QJsonValue toJson() const
    {
        JsonObjectWriter w("Inner");
        w.write("name", name);
        w.writeOptional("weight", weight);
        return w;
    }
};

} // namespace

// A specialization has to stand in the namespace of its template, not in the unnamed one, which is
// why that is closed above and opened again below. It must also come before the first use of
// Sample in a read or write.
template <>
struct EnumTraits<Sample> {
    static constexpr const char* typeName = "Sample";
    // The stored text of the first case is the digit 1, unlike its enumerator's name, so the tests
    // can tell text "1" from the number 1. The order of this array gives caseIndex its result.
    static constexpr std::array<EnumCase<Sample>, 2> cases{{{Sample::one, "1"}, {Sample::two, "two"}}};
};

namespace {

TEST(JsonCoding, ScalarReadsAcceptOnlyTheirOwnForm)
{
    // One column per type read. Exactly the marked reads must succeed, so a row also shows that no
    // other form is converted.
    struct Case {
        const char* json;
        bool asBool, asInt, asDouble, asText, asUuid, asDate;
    };
    // Whole numbers read as both integer and double, but 1.5 only as double. Well-formed IDs and
    // dates are also plain text; a braced ID, a date without a time and February 30 are nothing
    // more than text.
    const Case cases[] = {
        {"true", true, false, false, false, false, false},
        {"1", false, true, true, false, false, false},
        {"1.5", false, false, true, false, false, false},
        {"-9007199254740993", false, true, true, false, false, false},
        {"\"x\"", false, false, false, true, false, false},
        {"null", false, false, false, false, false, false},
        {"\"0f8fad5b-d9cb-469f-a165-70867728950e\"", false, false, false, true, true, false},
        {"\"{0f8fad5b-d9cb-469f-a165-70867728950e}\"", false, false, false, true, false, false},
        {"\"2024-03-09T17:05:00Z\"", false, false, false, true, false, true},
        {"\"2024-03-09T17:05:00.250+01:00\"", false, false, false, true, false, true},
        {"\"2024-03-09\"", false, false, false, true, false, false},
        {"\"2024-02-30T10:00:00Z\"", false, false, false, true, false, false},
        {"[]", false, false, false, false, false, false},
    };
    // Only JsonReadError counts as a refusal. Another exception passes through and fails the test.
    auto reads = [](auto fn) {
        try {
            fn();
            return true;
        } catch (const JsonReadError&) {
            return false;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonValue v = parse(c.json);
        EXPECT_EQ(reads([&] { readJson<bool>(v); }), c.asBool);
        EXPECT_EQ(reads([&] { readJson<qint64>(v); }), c.asInt);
        EXPECT_EQ(reads([&] { readJson<double>(v); }), c.asDouble);
        EXPECT_EQ(reads([&] { readJson<QString>(v); }), c.asText);
        EXPECT_EQ(reads([&] { readJson<QUuid>(v); }), c.asUuid);
        EXPECT_EQ(reads([&] { readJson<QDateTime>(v); }), c.asDate);
    }
}

TEST(JsonCoding, LargeIntegersKeepTheirExactValue)
{
    // 2^53 + 1, the first positive whole number a double can't hold. A read that went through
    // double would give 9007199254740992.
    EXPECT_EQ(readJson<qint64>(parse("9007199254740993")), 9007199254740993LL);
    // 2^32 would become 0 if it were cut to 32 bits; the read has to notice the range and throw.
    EXPECT_THROW(readJson<int>(parse("4294967296")), JsonReadError);
}

TEST(JsonCoding, StoredFormsOfUuidsDatesAndBytes)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Written in upper case without braces, whatever case the ID was read from. The reads below
    // take lower and mixed case.
    EXPECT_EQ(writeJson(id).toString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(readJson<QUuid>(parse("\"0f8fad5b-d9cb-469f-a165-70867728950e\"")), id);
    EXPECT_EQ(readJson<QUuid>(parse("\"0F8fad5B-d9CB-469f-A165-70867728950e\"")), id);
    // Each text breaks the form in one way: something before or after it, braces, no dashes, a
    // wrong length, a moved or replaced dash, a letter past F, or a digit or letter from outside
    // ASCII that merely looks right.
    for (const char* refused : {"\"0F8FAD5B-D9CB-469F-A165-70867728950E\\n\"",
                                "\" 0F8FAD5B-D9CB-469F-A165-70867728950E\"",
                                "\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\"",
                                "\"0F8FAD5BD9CB469FA16570867728950E\"",
                                "\"0F8FAD5B-D9CB-469F-A165-70867728950\"",
                                "\"0F8FAD5B-D9CB-469F-A165-70867728950E0\"",
                                "\"0F8FAD5BD-9CB-469F-A165-70867728950E\"",
                                "\"0F8FAD5B-D9CB-469F-A165-70867728950G\"",
                                "\"0F8FAD5B-D9CB-469F-A165-70867728950\uFF25\"",
                                "\"0F8FAD5B-D9CB-469F-A165-7086772895\u0660E\"",
                                "\"0F8FAD5B+D9CB-469F-A165-70867728950E\""}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(readJson<QUuid>(parse(refused)), JsonReadError);
    }

    const QDateTime withFraction = QDateTime::fromMSecsSinceEpoch(1710003900250, Qt::UTC);
    // The 250 milliseconds are dropped, so writing a date and reading it back loses its fraction.
    EXPECT_EQ(writeJson(withFraction).toString(), QStringLiteral("2024-03-09T17:05:00Z"));
    // 18:05 at an offset of +01:00 is 17:05 UTC, the same instant as above without the fraction.
    EXPECT_EQ(readJson<QDateTime>(parse("\"2024-03-09T18:05:00+01:00\"")),
              QDateTime::fromSecsSinceEpoch(1710003900, Qt::UTC));

    // The first and last instants the stored form holds go round; an offset
    // that moves the instant past either end is refused on reading.
    const struct {
        const char* json;
        const char* written; // empty: refused
    } dates[] = {
        {"\"0001-01-01T00:00:00Z\"", "0001-01-01T00:00:00Z"},
        {"\"0001-01-01T00:30:00+00:30\"", "0001-01-01T00:00:00Z"},
        {"\"0001-01-01T00:30:00+01:00\"", ""},
        {"\"9999-12-31T23:59:59Z\"", "9999-12-31T23:59:59Z"},
        {"\"9999-12-31T23:00:00-00:59\"", "9999-12-31T23:59:00Z"},
        {"\"9999-12-31T23:30:00-01:00\"", ""},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.json);
        const QString written = QString::fromLatin1(d.written);
        if (written.isEmpty()) {
            EXPECT_THROW(readJson<QDateTime>(parse(d.json)), JsonReadError);
            continue;
        }
        const QDateTime date = readJson<QDateTime>(parse(d.json));
        EXPECT_EQ(writeJson(date).toString(), written);
        EXPECT_EQ(readJson<QDateTime>(QJsonValue(written)), date);
    }

    // Bytes are stored as padded Base64. The padding is required on reading, and a character
    // outside the alphabet is refused, not skipped.
    EXPECT_EQ(writeJson(QByteArray("ab")).toString(), QStringLiteral("YWI="));
    EXPECT_EQ(readJson<QByteArray>(parse("\"YWI=\"")), QByteArray("ab"));
    EXPECT_THROW(readJson<QByteArray>(parse("\"YWI\"")), JsonReadError);
    EXPECT_THROW(readJson<QByteArray>(parse("\"Y*I=\"")), JsonReadError);
}

// The text form is written by hand; it must give the library's upper-case
// form for every ID, each byte in each place (a wrong digit or a field
// written in the wrong order shows in one of these).
TEST(JsonCoding, UuidTextIsTheUpperCaseFormOfEveryID)
{
    // Takes ints because a braced list of char would reject values such as 0xff as narrowing where
    // char is signed. The 16 bytes are in the order in which the text shows them.
    const auto fromBytes = [](std::initializer_list<int> bytes) {
        QByteArray raw;
        for (const int b : bytes)
            raw.append(char(b));
        return QUuid::fromRfc4122(raw);
    };
    // Fixed patterns first: all zeros, all ones, and bytes that differ from their neighbours, so
    // that swapped digits or fields show.
    std::vector<QUuid> ids = {
        QUuid(),
        fromBytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}),
        fromBytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}),
        fromBytes({0xf0, 0x0f, 0xa5, 0x5a, 0x00, 0xff, 0x10, 0x01, 0x80, 0x08, 0x7f, 0xf7, 0x9c, 0xc9, 0x3e, 0xe3}),
        fromBytes({0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}),
    };
    // Random IDs add variety, but their version and variant bits are fixed; the patterns above put
    // other digits in those places.
    for (int i = 0; i < 200; ++i)
        ids.push_back(QUuid::createUuid());
    for (const QUuid& id : ids) {
        const QString expected = id.toString(QUuid::WithoutBraces).toUpper();
        SCOPED_TRACE(expected.toStdString());
        const QString written = uuidText(id);
        EXPECT_EQ(written, expected);
        // The parsers return an optional, so a refused text compares unequal to the ID and fails
        // here without being dereferenced.
        EXPECT_EQ(parseUuidText(written), id);
        // The record reader's form, from a document's bytes, in either case.
        for (const QByteArray& bytes : {written.toLatin1(), written.toLatin1().toLower()})
            EXPECT_EQ(parseUuidBytes(std::string_view(bytes.constData(), size_t(bytes.size()))), id);
    }
    EXPECT_EQ(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

// What is not an ID exactly is refused alike from text and from bytes.
TEST(JsonCoding, IDsOtherThanExactlyWrittenAreRefusedFromTextAndBytes)
{
    // Most entries keep the full 36 bytes, so a length check alone would not refuse them. The
    // accented letter takes two bytes: it makes 36 bytes but only 35 characters of text. The NUL
    // entry states its length because the plain constructor would stop at the NUL.
    const std::vector<QByteArray> refused = {
        "",
        "0F8FAD5B-D9CB-469F-A165-70867728950",    // a digit short
        "0F8FAD5B-D9CB-469F-A165-70867728950E0",  // a digit more
        "{0F8FAD5B-D9CB-469F-A165-70867728950E}", // braces
        "0F8FAD5BD-9CB-469F-A165-70867728950E",   // a dash out of place
        "0F8FAD5B-D9CB-469F-A165_70867728950E",
        "0F8FAD5B-D9CB-469F-A165-70867728950G",   // not a hex digit
        "0F8FAD5B-D9CB-469F-A165-7086772895 E",
        "0F8FAD5B-D9CB-469F-A165-7086772895\xC3\xA9", // a letter past ASCII in the last place's two bytes
        QByteArray("0F8FAD5B-D9CB-469F-A165-70867728950\0", 36), // a NUL
    };
    for (const QByteArray& bytes : refused) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_EQ(parseUuidBytes(std::string_view(bytes.constData(), size_t(bytes.size()))), std::nullopt);
        EXPECT_EQ(parseUuidText(QString::fromUtf8(bytes)), std::nullopt);
    }
    // The counterpart to the refusals: the unaltered ID is taken, in lower case too, and equals
    // what Qt reads from the braced form.
    const QByteArray good = "0f8fad5b-d9cb-469f-a165-70867728950e";
    EXPECT_EQ(parseUuidBytes(std::string_view(good.constData(), size_t(good.size()))),
              QUuid::fromString(QLatin1StringView("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
}

TEST(JsonCoding, EnumerationsReadOnlyTheirExactRawValues)
{
    // The stored text is matched exactly, so another case, a bare number and null are all refused.
    EXPECT_EQ(readJson<Sample>(parse("\"1\"")), Sample::one);
    EXPECT_EQ(readJson<Sample>(parse("\"two\"")), Sample::two);
    EXPECT_THROW(readJson<Sample>(parse("\"Two\"")), JsonReadError);
    EXPECT_THROW(readJson<Sample>(parse("1")), JsonReadError);
    EXPECT_THROW(readJson<Sample>(parse("null")), JsonReadError);
    EXPECT_EQ(writeJson(Sample::two).toString(), QStringLiteral("two"));
    // The index is the position in the traits' array, counted from 0.
    EXPECT_EQ(caseIndex(Sample::two), 1);
}

TEST(JsonCoding, RecordsReadStrictlyAndNameTheFailingKey)
{
    // Unknown keys are ignored, and null for an optional key reads as absent. For a required key,
    // null fails just as a missing key does, as the end of this test shows.
    EXPECT_EQ(Inner::fromJson(parse("{\"name\":\"a\",\"extra\":1}")), (Inner{QStringLiteral("a"), std::nullopt}));
    EXPECT_EQ(Inner::fromJson(parse("{\"name\":\"a\",\"weight\":null}")), (Inner{QStringLiteral("a"), std::nullopt}));
    try {
        // The first element is good and the second has text for its weight. One bad element fails
        // the whole list, and the error names the record and key but not the place in the list.
        readJson<std::vector<Inner>>(parse("[{\"name\":\"a\"},{\"name\":\"b\",\"weight\":\"x\"}]"));
        FAIL() << "a bad element fails the list";
    } catch (const JsonReadError& e) {
        EXPECT_EQ(e.where(), QStringLiteral("Inner.weight"));
    }
    EXPECT_THROW(Inner::fromJson(parse("{}")), JsonReadError);
    EXPECT_THROW(Inner::fromJson(parse("{\"name\":null}")), JsonReadError);
    EXPECT_THROW(Inner::fromJson(parse("[]")), JsonReadError);
}

TEST(JsonCoding, WritersLeaveOutAbsentOptionalsAndRefuseNonFiniteNumbers)
{
    const QJsonObject plain = Inner{QStringLiteral("a"), std::nullopt}.toJson().toObject();
    // An absent optional leaves no key at all, not even one with null.
    EXPECT_EQ(plain.keys(), QStringList{QStringLiteral("name")});

    try {
        // The error has to come through the list writer with the same record and key name that a
        // failed read gives.
        writeJson(std::vector<Inner>{{QStringLiteral("a"), std::numeric_limits<double>::quiet_NaN()}});
        FAIL() << "a NaN must not be written";
    } catch (const JsonWriteError& e) {
        EXPECT_EQ(e.where(), QStringLiteral("Inner.weight"));
    }
}

TEST(JsonCoding, MapsFromIntegersUseDecimalKeys)
{
    // JSON object keys are text, so 3 is stored under "3" and -1 under "-1". Reading parses them
    // back and refuses a key that is no integer.
    const std::map<qint64, QString> map{{3, QStringLiteral("c")}, {-1, QStringLiteral("m")}};
    const QJsonValue written = writeJson(map);
    EXPECT_EQ(written.toObject().value(QStringLiteral("3")).toString(), QStringLiteral("c"));
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((readJson<std::map<qint64, QString>>(written)), map);
    EXPECT_THROW((readJson<std::map<qint64, QString>>(parse("{\"x\":\"a\"}"))), JsonReadError);
}

TEST(JsonCoding, LenientReadsTakeTheFallbackForWrongForms)
{
    // One key of each kind: a wrong form, a null and a right value; a fourth name that isn't there
    // is asked for below.
    JsonObjectReader r(parse("{\"a\":\"x\",\"b\":null,\"c\":4}"), "Lenient");
    EXPECT_EQ(r.lenient<qint64>("a", 7), 7);
    EXPECT_EQ(r.lenient<qint64>("b", 7), 7);
    EXPECT_EQ(r.lenient<qint64>("c", 7), 4);
    EXPECT_EQ(r.lenient<qint64>("missing", 7), 7);
    // valueOr is stricter than lenient: for the same key and fallback, a value of the wrong form
    // throws instead of giving 7.
    EXPECT_THROW(r.valueOr<qint64>("a", 7), JsonReadError);
    // A fallback that owns memory survives a failed read.
    EXPECT_EQ(r.lenient<QString>("c", QStringLiteral("usa-swimming")), QStringLiteral("usa-swimming"));
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

// The forms of dates and integer keys a document may hold, each taken or
// refused. A single line break at the very end has always been taken (files
// written by hand or by other tools end a text with one), anything else
// around the value is refused.
TEST(JsonCoding, DateAndIntegerKeyFormsTakenAndRefused)
{
    // Wide text, so that digits from outside ASCII can be tested. Any negative number marks a
    // refusal, so dates before 1970 can't be listed as taken. A fraction may have one to nine
    // digits: .2 means 200 milliseconds, nine digits keep the first three, and ten are refused.
    // The offset may omit its colon but not a digit. 17:05 at -14:00 is 14 hours later in UTC,
    // 50400000 milliseconds more.
    const struct {
        const char16_t* text;
        qint64 msecsSinceEpoch; // -1: refused
    } dates[] = {
        {u"2024-03-09T17:05:00Z", 1710003900000},
        {u"2024-03-09T17:05:00Z\n", 1710003900000},
        {u"2024-03-09T17:05:00.250Z", 1710003900250},
        {u"2024-03-09T17:05:00.2Z", 1710003900200},
        {u"2024-03-09T17:05:00.123456789Z", 1710003900123},
        {u"2024-03-09T18:05:00+01:00", 1710003900000},
        {u"2024-03-09T18:05:00+0100", 1710003900000},
        {u"2024-03-09T16:05:00-01:00\n", 1710003900000},
        {u"2024-03-09T17:05:00.5+00:00", 1710003900500},
        {u"2024-03-09T17:05:00Z\n\n", -1},
        {u"2024-03-09T17:05:00Z\r\n", -1},
        {u"2024-03-09T17:05:00Z ", -1},
        {u"\n2024-03-09T17:05:00Z", -1},
        {u" 2024-03-09T17:05:00Z", -1},
        {u"2024-03-09T17:05:00", -1},
        {u"2024-03-09 17:05:00Z", -1},
        {u"2024-03-09t17:05:00Z", -1},
        {u"2024-03-09T17:05:00z", -1},
        {u"2024-3-09T17:05:00Z", -1},
        {u"02024-03-09T17:05:00Z", -1},
        {u"2024-03-09T17:05Z", -1},
        {u"2024-03-09T17:05:00.Z", -1},
        {u"2024-03-09T17:05:00.1234567890Z", -1},
        {u"2024-03-09T17:05:00+1:00", -1},
        {u"2024-03-09T17:05:00+01:0", -1},
        {u"2024-03-09T17:05:00+01::00", -1},
        {u"2024-03-09T17:05:00+24:00", -1},
        // Offsets past any zone's fourteen hours have always been read as
        // none at all.
        {u"2024-03-09T17:05:00+15:00", 1710003900000},
        {u"2024-03-09T17:05:00-14:00", 1710054300000},
        {u"2024-03-09T17:05:00+01:60", -1},
        {u"2024-03-09T17:05:00+01:00Z", -1},
        {u"2024-02-30T17:05:00Z", -1},
        {u"2024-13-09T17:05:00Z", -1},
        {u"0000-03-09T17:05:00Z", -1},
        {u"2024-03-09T24:00:00Z", -1},
        {u"2024-03-09T17:60:00Z", -1},
        {u"2024-03-09T17:05:60Z", -1},
        {u"2024-03-09T17:05:0\u0661Z", -1},  // an Arabic-Indic digit
        {u"\uFF12024-03-09T17:05:00Z", -1}, // a full-width digit
        {u"", -1},
    };
    for (const auto& d : dates) {
        const QString text = QString::fromUtf16(d.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<QDateTime> read = parseIsoDate(text);
        if (d.msecsSinceEpoch < 0) {
            // The message is evaluated only when the expectation fails, that is, when there is a
            // date to print.
            EXPECT_FALSE(read.has_value()) << read->toString(Qt::ISODateWithMs).toStdString();
            continue;
        }
        // Fatal, because the next lines dereference the result. A failure here also ends the test,
        // leaving the later rows unchecked.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->toMSecsSinceEpoch(), d.msecsSinceEpoch);
        // Offsets are resolved on reading: the result is in UTC and no longer tells which offset
        // the text had.
        EXPECT_EQ(read->timeSpec(), Qt::UTC);
    }

    // Every qint64 is a possible key, so a refusal needs an empty optional instead of a special
    // number. Leading zeros and -0 are taken, so "007" and "7" mean the same key. At most 19
    // digits are allowed, not counting the sign: 1 padded to 19 digits reads, padded to 20 it is
    // refused. 9223372036854775808 has 19 digits but is one past the maximum, while the same
    // digits with a minus are exactly the minimum.
    const struct {
        const char16_t* text;
        std::optional<qint64> key; // none: refused
    } keys[] = {
        {u"0", 0},
        {u"42", 42},
        {u"-7", -7},
        {u"007", 7},
        {u"-0", 0},
        {u"42\n", 42},
        {u"9223372036854775807", 9223372036854775807LL},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {u"9223372036854775808", std::nullopt},
        {u"12345678901234567890", std::nullopt},
        {u"0000000000000000001", 1},
        {u"00000000000000000001", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"+1", std::nullopt},
        {u" 1", std::nullopt},
        {u"1 ", std::nullopt},
        {u"\n1", std::nullopt},
        {u"1\n\n", std::nullopt},
        {u"1\r\n", std::nullopt},
        {u"1.0", std::nullopt},
        {u"1e3", std::nullopt},
        {u"0x1F", std::nullopt},
        {u"\u0661", std::nullopt},
        {u"--1", std::nullopt},
    };
    for (const auto& k : keys) {
        const QString text = QString::fromUtf16(k.text);
        SCOPED_TRACE(text.toStdString());
        // Unlike parseIsoDate, which returns an empty optional, this parser reports a refusal by
        // throwing.
        if (!k.key) {
            EXPECT_THROW(parseJsonIntegerKey(text), JsonReadError);
            continue;
        }
        EXPECT_EQ(parseJsonIntegerKey(text), *k.key);
    }
}

} // namespace
} // namespace qvl
