/*
 * Checks the JSON value tree of the sync payloads: strict and bounded reading, sorted writing to
 * stable bytes, canonical equality, typed readers and the conversion of records. The tree is then
 * the reference for the quicker WireJSONWriter, which must give the bytes of WireJSON::write or
 * nothing at all, while wireUuid and wireUuidText are held to the model's own functions. Expected
 * bytes come from literals, a golden fixture or the tree's write. Tests build their own values,
 * but writers share buffers within a thread, so nested, abandoned and concurrent writers are tried
 * as well.
 */
#include "sync/wire/wire_json.h"

#include "model/facility.h"
#include "model/relay_best_time.h"
#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <thread>
#include <variant>
#include <vector>

namespace qvl::wire_json_test {

// Builds an object from literal members. Their order here does not show in the written bytes,
// which are sorted, and a name given twice would keep its last value.
WireJSON obj(std::initializer_list<std::pair<const char16_t*, WireJSON>> members)
{
    WireJSON::Object object;
    for (const auto& [name, value] : members)
        object.insert_or_assign(QString::fromUtf16(name), value);
    return WireJSON(std::move(object));
}

WireJSON text(const char16_t* s)
{
    return WireJSON(QString::fromUtf16(s));
}

// Lets a JsonReadError out, so a test fails on text that does not read. The view ends at the first
// NUL, so input with a NUL inside needs an explicit length instead.
WireJSON readText(const char* json)
{
    return WireJSON::read(QByteArrayView(json));
}

// Gives the reason of a failed read, or "(read)" when the text is accepted, so an unexpected
// success shows as a mismatch in the comparison.
QString readError(const char* json)
{
    try {
        WireJSON::read(QByteArrayView(json));
    } catch (const JsonReadError& e) {
        return e.reason();
    }
    return QStringLiteral("(read)");
}

// For example nested(3, '[', ']') gives "[[[]]]", three levels with the innermost empty.
QByteArray nested(int depth, char open, char close)
{
    return QByteArray(depth, open) + QByteArray(depth, close);
}

} // namespace qvl::wire_json_test

namespace qvl {

using namespace wire_json_test;

TEST(WireJSONRead, ScalarsKeepTheirCasesAndNoneEqualsAnother)
{
    const WireJSON value = readText(R"([1, true, "1", null])");
    ASSERT_NE(value.ifArray(), nullptr);
    const auto& e = *value.ifArray();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind(), WireJSON::Kind::number);
    EXPECT_EQ(e[1].kind(), WireJSON::Kind::boolean);
    EXPECT_EQ(e[2].kind(), WireJSON::Kind::string);
    EXPECT_EQ(e[3].kind(), WireJSON::Kind::null);
    // Compares each pair both ways round: of the 16 comparisons just the four on the diagonal are
    // equal. 1, true and "1" look alike but must not be taken for one another.
    for (size_t i = 0; i < e.size(); ++i) {
        for (size_t j = 0; j < e.size(); ++j)
            EXPECT_EQ(e[i] == e[j], i == j) << i << " " << j;
    }
}

TEST(WireJSONRead, ObjectsArraysAndEscapes)
{
    // The escapes d83c and dfca are the two halves of a surrogate pair and join into the one
    // character U+1F3CA. White space around the value, a final CR LF included, is skipped.
    const WireJSON value = readText(" {\"b\":[{}, []], \"a\" : \"x\\u00e9\\ud83c\\udfca\\n\\/\", \"c\":-0.5e1}\r\n");
    EXPECT_EQ(*value.stringForKey(u"a"), QStringLiteral("x\u00e9\U0001F3CA\n/"));
    EXPECT_EQ(*value.doubleForKey(u"c"), -5.0);
    ASSERT_EQ(value.arrayForKey(u"b").size(), 2u);
    EXPECT_EQ(value.arrayForKey(u"b")[0].kind(), WireJSON::Kind::object);
    EXPECT_EQ(value.arrayForKey(u"b")[1].kind(), WireJSON::Kind::array);
}

TEST(WireJSONRead, AMemberNamedTwiceKeepsItsLastValue)
{
    const WireJSON value = readText(R"({"a":1,"a":"two"})");
    // The size shows that the second member replaced the first instead of standing beside it, even
    // though its value is of another kind.
    EXPECT_EQ(value.ifObject()->size(), 1u);
    EXPECT_EQ(*value.stringForKey(u"a"), QStringLiteral("two"));
}

TEST(WireJSONRead, ANumberBeyondDoubleRangeFailsTheWholeRead)
{
    // The largest double is about 1.8e308. One number past it refuses the whole object, the
    // readable "ok" included, so a caller does not get a payload with a member missing or
    // infinite.
    EXPECT_EQ(readError(R"({"ok": 1, "big": 1e400})"), QStringLiteral("Unsupported JSON value"));
    EXPECT_EQ(readError(R"([-1e400])"), QStringLiteral("Unsupported JSON value"));
    // Below the smallest denormal is zero, not an error.
    EXPECT_EQ(*readText("1e-400").ifNumber(), 0.0);
    // The sign outlives the underflow. signbit is needed to see it, since -0.0 == 0.0 holds either
    // way.
    EXPECT_TRUE(std::signbit(*readText("-1e-400").ifNumber()));
    // Still read as the smallest denormal, not flushed to zero.
    EXPECT_EQ(*readText("4.9e-324").ifNumber(), std::numeric_limits<double>::denorm_min());
}

TEST(WireJSONRead, RefusesWhatIsNotJSON)
{
    // Texts close to JSON that a lenient reader might take: trailing commas, bare names, leading
    // zeros and plus signs, raw control characters, two values in one input, unpaired surrogate
    // escapes and malformed UTF-8.
    const char* cases[] = {
        "", "   ", "{", "[1,]", "{\"a\":1,}", "{a:1}", "01", "1.", ".5", "+1", "1e", "-", "NaN", "Infinity",
        "tru", "nul", "\"abc", "\"a\\x\"", "\"\\u12\"", "\"tab\there\"", "[1] [2]", "{\"a\" 1}", "'a'",
        "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"",
        "\"\xc3\x28\"",         // broken sequence
        "\"\xc0\xaf\"",         // overlong "/"
        "\"\xed\xa0\x80\"",     // an encoded surrogate
        "\"\xf4\x90\x80\x80\"", // beyond U+10FFFF
        "\"\xe2\x82\"",         // cut short
    };
    for (const char* json : cases)
        EXPECT_FALSE(WireJSON::tryRead(QByteArrayView(json)).has_value()) << json;
    // The length is given so that the NUL reaches the reader; as a plain literal the view would
    // end before it and test "[1" instead.
    EXPECT_THROW(WireJSON::read(QByteArray("[1\0]", 4)), JsonReadError);
}

// Arrays and objects are held to the same limit, so both are tried on either side of it: 128
// levels read and 129 do not.
TEST(WireJSONRead, NestingIsBoundedAt128Levels)
{
    EXPECT_TRUE(WireJSON::tryRead(nested(128, '[', ']')).has_value());
    EXPECT_FALSE(WireJSON::tryRead(nested(129, '[', ']')).has_value());
    QByteArray objects;
    for (int i = 0; i < 129; ++i)
        objects += "{\"a\":";
    objects += "1" + QByteArray(129, '}');
    EXPECT_FALSE(WireJSON::tryRead(objects).has_value());
    // Drops the five bytes of the first {"a": and one closing brace, six in all, which leaves the
    // 1 inside 128 objects.
    objects = objects.mid(5, objects.size() - 6); // 128 levels
    EXPECT_TRUE(WireJSON::tryRead(objects).has_value());
    // Far deeper input fails without exhausting the stack.
    EXPECT_FALSE(WireJSON::tryRead(nested(200000, '[', ']')).has_value());
}

// Values are counted as they are read, containers included: the budget is
// what stops a payload of millions of tiny values, before they are held.
TEST(WireJSONRead, ValuesAreBoundedByTheBudget)
{
    struct Row {
        const char* json;
        qint64 budget;
        bool reads;
    };
    // Containers and scalars count one each and member names count nothing: the object with "a"
    // and "b" comes to 4, being itself, the list, the 1 and the empty object. A budget equal to
    // the count still reads; one less does not.
    const Row rows[] = {
        {"[0,0,0]", 4, true},   // the array and its three elements
        {"[0,0,0]", 3, false},
        {"{\"a\":[1],\"b\":{}}", 4, true},
        {"{\"a\":[1],\"b\":{}}", 3, false},
        {"\"text\"", 1, true},
        {"1", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        if (row.reads) {
            EXPECT_TRUE(WireJSON::tryRead(QByteArrayView(row.json), row.budget).has_value());
            continue;
        }
        // The reason is compared as well as the failure, so a row cannot pass because its text was
        // refused for something else.
        try {
            WireJSON::read(QByteArrayView(row.json), row.budget);
            ADD_FAILURE() << "read past its budget";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.reason(), QLatin1String(WireJSON::tooManyValuesReason));
        }
    }

    // The budget follows the compressed size, within a floor and a ceiling.
    EXPECT_EQ(WireJSON::valueBudget(0), 100'000);
    // Neither bound applies here: 10,000 bytes allow 32 values each.
    EXPECT_EQ(WireJSON::valueBudget(10'000), 320'000);
    EXPECT_EQ(WireJSON::valueBudget(qint64(1) << 40), WireJSON::maxValuesPerPayload);
    // Without a budget given, the ceiling holds.
    QByteArray many = "[" + QByteArray("0,").repeated(WireJSON::maxValuesPerPayload) + "0]";
    // The text holds maxValuesPerPayload + 1 zeros and the list itself, two values over the
    // ceiling.
    EXPECT_FALSE(WireJSON::tryRead(many).has_value());
}

// Whole numbers below 9e15 in size are written as integers, so 8999999999999999 keeps all its
// digits while 9e15 turns to "9e+15". Other finite numbers get a text that reads back to the same
// double. Negative zero loses its sign, and NaN and the infinities are written as 0, since JSON
// has no form for them.
TEST(WireJSONWrite, NumbersFollowTheIntegerRule)
{
    struct Case {
        double value;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {3.0, "3"},
        {3.5, "3.5"},
        {-12.0, "-12"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {8999999999999999.0, "8999999999999999"},
        {-8999999999999999.0, "-8999999999999999"},
        {9e15, "9e+15"},
        {1e300, "1e+300"},
        {123456.789, "123456.789"},
        {nan, "0"},
        {inf, "0"},
        {-inf, "0"},
    };
    for (const Case& c : cases) {
        const QByteArray written = WireJSON(c.value).write();
        EXPECT_EQ(written, QByteArray(c.text)) << c.value;
        // A number that is not finite was written as 0 and cannot come back. Negative zero passes
        // although its sign is gone, because it compares equal to 0.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(*WireJSON::read(written).ifNumber(), c.value) << c.text;
        }
    }
}

TEST(WireJSONWrite, MembersAreSortedByCodePointWhateverTheInsertionOrder)
{
    WireJSON::Object members;
    // The order takes no account of case or language: "Alpha" comes before "a", "a" before the
    // longer "alpha", and U+00E9 after "zeta".
    for (const char16_t* name : {u"zeta", u"\U0001F3CA", u"\uFF21", u"Alpha", u"alpha", u"\u00e9", u"a"})
        members.insert_or_assign(QString::fromUtf16(name), WireJSON(1));
    // By code point (the UTF-8 byte order): U+FF21 comes before U+1F3CA,
    // although its UTF-16 unit is larger than the surrogate's.
    EXPECT_EQ(WireJSON(members).write(),
              QByteArray("{\"Alpha\":1,\"a\":1,\"alpha\":1,\"zeta\":1,\"\xc3\xa9\":1,\"\xef\xbc\xa1\":1,"
                         "\"\xf0\x9f\x8f\x8a\":1}"));
}

TEST(WireJSONWrite, TextsAreAlwaysValidUtf8)
{
    // A lone surrogate (only a value built in code can hold one) becomes
    // U+FFFD rather than bytes no reader takes.
    EXPECT_EQ(WireJSON(QString(QChar(0xD800))).write(), QByteArray("\"\xef\xbf\xbd\""));
    // Just the stray half is replaced and the "a" after it is kept. The expected literal is split
    // before that "a", which would otherwise be read as one more digit of the hex escape.
    EXPECT_EQ(WireJSON(QString(QChar(0xDC00)) + QStringLiteral("a")).write(), QByteArray("\"\xef\xbf\xbd" "a\""));
    // Takes the characters on either side of each change in UTF-8 length: U+007F is one byte,
    // U+0080 and U+07FF are two, U+0800 and U+FFFF three, U+10FFFF four. All of them are written
    // as they are, without an escape.
    EXPECT_EQ(text(u"\u007f\u0080\u07ff\u0800\uffff\U0010FFFF").write(),
              QByteArray("\"\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\""));
    EXPECT_EQ(WireJSON(QString(QChar(0x1F)) + QChar(0)).write(), QByteArray("\"\\u001f\\u0000\""));
}

TEST(WireJSONWrite, GoldenPayloadIsWrittenByteForByte)
{
    WireJSON::Array legs;
    legs.push_back(obj({{u"split", WireJSON(30.25)}, {u"id", text(u"B")}, {u"athleteID", WireJSON()}}));
    legs.push_back(obj({{u"id", text(u"A")}, {u"split", WireJSON(29.0)}}));
    // Members are given out of order, with nulls, empty containers, a relay list of objects with
    // differing members and numbers at the edges of the integer rule, so one comparison covers the
    // writer's rules together.
    const WireJSON payload = obj({
        {u"time", WireJSON(65.4)},
        {u"notes", text(u"Line 1\nTab\there \"quoted\" back\\slash /path \u0001 caf\u00e9 \U0001F3CA")},
        {u"isRelay", WireJSON(true)},
        {u"relayLegs", WireJSON(legs)},
        {u"eventID", WireJSON()},
        {u"big", WireJSON(9e15)},
        {u"small", WireJSON(-0.0)},
        {u"isBonus", WireJSON(false)},
        {u"empty", WireJSON(WireJSON::Object{})},
        {u"list", WireJSON(WireJSON::Array{})},
        {u"points", WireJSON(8999999999999999.0)},
        {u"broken", WireJSON(std::numeric_limits<double>::quiet_NaN())},
        {u"id", text(u"0F8E2C1A-1111-4222-8333-944455556666")},
    });
    // Trimming removes white space at the ends of the file, such as a final line break, which the
    // writer does not produce.
    const QByteArray golden = test::readFixture(QStringLiteral("sync/wire/golden_payload.json")).trimmed();
    EXPECT_EQ(payload.write(), golden);
    EXPECT_EQ(payload.write(), payload.write());
    // Read back: equal except the number that was not finite, now 0.
    WireJSON expected = payload;
    // The payload holds a NaN, which equals nothing, so the tree read back could not equal it
    // unchanged. The member "small" needs no such change, as -0.0 equals the 0 it was written as.
    expected.ifObject()->insert_or_assign(QStringLiteral("broken"), WireJSON(0));
    EXPECT_EQ(WireJSON::read(golden), expected);
}

TEST(WireJSONWrite, EveryFixtureReadsWritesAndReadsAgainEqual)
{
    const QDir folder(test::fixturePath(QStringLiteral("sync/wire")));
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // With no files found the loop would pass without having checked anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // A fixture need not be in the writer's own form, so its bytes are not compared with what
        // is written. What must hold is that one pass settles them: writing the tree read from the
        // first output gives that output again.
        const WireJSON first = WireJSON::read(file.readAll());
        const QByteArray written = first.write();
        const WireJSON second = WireJSON::read(written);
        EXPECT_EQ(first, second) << name.toStdString();
        // Equal trees must hash alike, or a hashed container could hold one and not find it by the
        // other.
        EXPECT_EQ(qHash(first), qHash(second)) << name.toStdString();
        EXPECT_EQ(second.write(), written) << name.toStdString();
    }
}

TEST(WireJSONEquality, TextsCompareCanonicallyNumbersAsDoubles)
{
    // One letter in two spellings: a single code point, and "e" followed by a combining acute
    // accent. Their code units differ, yet they count as equal alone and as members of an object,
    // so equality cannot be a plain comparison of the strings.
    const WireJSON composed = text(u"\u00e9");
    const WireJSON decomposed = text(u"e\u0301");
    EXPECT_EQ(composed, decomposed);
    // The hash has to see the canonical form as equality does; hashing the code units would part
    // these two.
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_NE(text(u"e"), decomposed);
    EXPECT_EQ(obj({{u"n", composed}}), obj({{u"n", decomposed}}));
    EXPECT_EQ(qHash(obj({{u"n", composed}})), qHash(obj({{u"n", decomposed}})));

    EXPECT_EQ(WireJSON(0.0), WireJSON(-0.0));
    // The two zeros are equal but differ in their bits, so the hash may not be taken from the raw
    // bits.
    EXPECT_EQ(qHash(WireJSON(0.0)), qHash(WireJSON(-0.0)));
    const WireJSON nan(std::numeric_limits<double>::quiet_NaN());
    // As with plain doubles, NaN differs even from itself, so a tree holding one cannot be checked
    // by equality with its copy.
    EXPECT_NE(nan, nan);
    EXPECT_NE(WireJSON(1), WireJSON(true));
    EXPECT_NE(WireJSON(1), text(u"1"));
    EXPECT_NE(WireJSON(), WireJSON(false));

    const WireJSON ab = WireJSON(WireJSON::Array{WireJSON(1), WireJSON(2)});
    const WireJSON ba = WireJSON(WireJSON::Array{WireJSON(2), WireJSON(1)});
    EXPECT_NE(ab, ba);
    // A null member still counts: the object that has it differs from the one that lacks it.
    EXPECT_NE(obj({{u"a", WireJSON(1)}}), obj({{u"a", WireJSON(1)}, {u"b", WireJSON()}}));
    EXPECT_NE(obj({{u"a", WireJSON(1)}}), obj({{u"b", WireJSON(1)}}));
}

// A text may hold spaces or tabs around an optional sign and ASCII digits, and nothing else:
// fractions, exponents, hex and line breaks give none. Numbers are rounded with halves going away
// from zero, so 2.5 gives 3 and -2.5 gives -3. The ranges differ too: a text may reach both ends
// of qint64, while a number must stay below 1e15 in size.
TEST(WireJSONReaders, IntValue)
{
    struct Case {
        WireJSON value;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {text(u" 42 "), 42},
        {text(u"+7"), 7},
        {text(u"-7"), -7},
        {text(u"\t9\t"), 9},
        {text(u"4.0"), std::nullopt},
        {text(u""), std::nullopt},
        {text(u"  "), std::nullopt},
        {text(u"12.0"), std::nullopt},
        {text(u"1e3"), std::nullopt},
        {text(u"0x10"), std::nullopt},
        {text(u"+-1"), std::nullopt},
        {text(u"5\n"), std::nullopt},
        {text(u"\uFF15"), std::nullopt}, // a full-width digit
        {text(u"9223372036854775807"), std::numeric_limits<qint64>::max()},
        {text(u"-9223372036854775808"), std::numeric_limits<qint64>::min()},
        {text(u"9223372036854775808"), std::nullopt},
        {text(u"99999999999999999999"), std::nullopt},
        {WireJSON(2.5), 3},
        {WireJSON(-2.5), -3},
        {WireJSON(2.4), 2},
        {WireJSON(999999999999999.0), 999999999999999},
        {WireJSON(1e15), std::nullopt},
        {WireJSON(-1e15), std::nullopt},
        {WireJSON(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {WireJSON(std::numeric_limits<double>::infinity()), std::nullopt},
        {WireJSON(true), std::nullopt},
        {WireJSON(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.intValue(), c.expected) << c.value.write().toStdString();
}

// The text follows the forms of strtod, but the whole of it must be used: strtod would stop after
// the 12 of "12,5", and here that gives none. Horizontal spaces are trimmed and line breaks are
// not, not even a leading one, which strtod would skip. Hex counts: 0x1.8p1 is 1.5 times 2, so 3.
// Overflow gives infinity here, whereas an unquoted 1e999 would fail the read.
TEST(WireJSONReaders, DoubleForKeyReadsTextAsTheCLibraryDoes)
{
    struct Case {
        const char16_t* text;
        std::optional<double> expected; // NaN compared by isnan
        bool isNan = false;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {u"1e3", 1000.0},
        {u" 2.5\t", 2.5},
        {u"\u00a07\u3000", 7.0}, // other horizontal spaces are trimmed too
        {u"-.5", -0.5},
        {u"+5.", 5.0},
        {u"0x10", 16.0},
        {u"0x1.8p1", 3.0},
        {u"-0X.8", -0.5},
        {u"INF", inf},
        {u"-Infinity", -inf},
        {u"1e999", inf},
        {u"1e-999", 0.0},
        {u"nan", std::nullopt, true},
        {u"NaN(123)", std::nullopt, true},
        {u"12,5", std::nullopt},
        {u"3.5\n", std::nullopt},
        {u"\n3.5", std::nullopt},
        {u"", std::nullopt},
        {u"1e", std::nullopt},
        {u"0x", std::nullopt},
        {u"0x1p", std::nullopt},
        {u"infinit", std::nullopt},
        {u"nan(", std::nullopt},
        {u"1 2", std::nullopt},
        {u"\uFF11", std::nullopt},
    };
    for (const Case& c : cases) {
        const WireJSON payload = obj({{u"v", text(c.text)}});
        const auto value = payload.doubleForKey(u"v");
        const std::string label = QString::fromUtf16(c.text).toStdString();
        // NaN would fail a comparison even with itself, so these rows leave the expected value
        // unset and test with isnan. The same text must give none from the finite reader, which is
        // the difference between the two.
        if (c.isNan) {
            ASSERT_TRUE(value.has_value()) << label;
            EXPECT_TRUE(std::isnan(*value)) << label;
            EXPECT_FALSE(payload.finiteDoubleForKey(u"v").has_value()) << label;
        } else {
            EXPECT_EQ(value, c.expected) << label;
        }
    }
    // Numbers are taken as they are; other cases give none.
    EXPECT_EQ(obj({{u"v", WireJSON(2.25)}}).doubleForKey(u"v"), 2.25);
    EXPECT_EQ(obj({{u"v", WireJSON(true)}}).doubleForKey(u"v"), std::nullopt);
    EXPECT_EQ(obj({{u"v", WireJSON()}}).doubleForKey(u"v"), std::nullopt);
    EXPECT_EQ(obj({}).doubleForKey(u"v"), std::nullopt);
}

// The finite reader takes the same texts but gives none for NaN and the infinities, whether they
// come from a word, from overflow as in 1e999, or from a number built in code.
TEST(WireJSONReaders, FiniteDoubleKeepsNonFiniteNumbersOutOfRecords)
{
    for (const char16_t* t : {u"nan", u"inf", u"-inf", u"1e999", u"-1e999"})
        EXPECT_FALSE(text(t).finiteDouble().has_value()) << QString::fromUtf16(t).toStdString();
    EXPECT_FALSE(WireJSON(std::numeric_limits<double>::quiet_NaN()).finiteDouble().has_value());
    EXPECT_EQ(text(u"1e3").finiteDouble(), 1000.0);
    EXPECT_EQ(obj({{u"t", text(u" 61.5 ")}}).finiteDoubleForKey(u"t"), 61.5);
}

TEST(WireJSONReaders, BoolStringUuidArrayAndValue)
{
    const WireJSON payload = readText(R"({
        "zero": 0, "negZero": -0.0, "half": 0.5, "yes": true, "no": false, "word": "true", "nothing": null,
        "id": "0f8e2c1a-1111-4222-8333-944455556666", "braced": "{0F8E2C1A-1111-4222-8333-944455556666}",
        "short": "0F8E2C1A-1111-4222-8333-94445555666", "number": 12, "list": [1, "a"]
    })");
    // A number is true unless it is zero, and -0.0 is zero. A text is not read as a bool, even
    // "true", and null, a text and a missing member all give none, which a caller must keep apart
    // from false.
    EXPECT_EQ(payload.boolForKey(u"zero"), false);
    EXPECT_EQ(payload.boolForKey(u"negZero"), false);
    EXPECT_EQ(payload.boolForKey(u"half"), true);
    EXPECT_EQ(payload.boolForKey(u"yes"), true);
    EXPECT_EQ(payload.boolForKey(u"no"), false);
    EXPECT_EQ(payload.boolForKey(u"word"), std::nullopt);
    EXPECT_EQ(payload.boolForKey(u"nothing"), std::nullopt);
    EXPECT_EQ(payload.boolForKey(u"missing"), std::nullopt);
    // NaN is not equal to zero and therefore counts as true.
    EXPECT_EQ(obj({{u"n", WireJSON(std::numeric_limits<double>::quiet_NaN())}}).boolForKey(u"n"), true);

    EXPECT_EQ(payload.uuidForKey(u"id"), QUuid::fromString(u"0F8E2C1A-1111-4222-8333-944455556666"));
    // uuidForKey reads small letters to the same ID as capitals, while idText returns the text as
    // it stands, letter case included. Comparing two such texts is therefore not the same as
    // comparing the IDs.
    EXPECT_EQ(payload.idText(), QStringLiteral("0f8e2c1a-1111-4222-8333-944455556666"));
    // QUuid::fromString accepts braces, but this reader does not.
    EXPECT_EQ(payload.uuidForKey(u"braced"), std::nullopt);
    EXPECT_EQ(payload.uuidForKey(u"short"), std::nullopt);
    EXPECT_EQ(payload.uuidForKey(u"number"), std::nullopt);

    EXPECT_EQ(payload.stringForKey(u"number"), std::nullopt); // numbers are not made text
    EXPECT_EQ(payload.stringForKey(u"word"), QStringLiteral("true"));

    // A list is given back for a list alone. Null, a number, a missing member and a value that is
    // no object all give an empty one, so a caller can loop over the result but cannot tell these
    // cases from an empty list.
    EXPECT_EQ(payload.arrayForKey(u"list").size(), 2u);
    EXPECT_TRUE(payload.arrayForKey(u"nothing").empty());
    EXPECT_TRUE(payload.arrayForKey(u"number").empty());
    EXPECT_TRUE(payload.arrayForKey(u"missing").empty());
    EXPECT_TRUE(WireJSON(WireJSON::Array{}).arrayForKey(u"list").empty());

    // The lookup tells a null member from a missing one: the first gives a pointer to a null
    // value, the second no pointer. The typed readers answer none for both.
    ASSERT_NE(payload.valueForKey(u"nothing"), nullptr);
    EXPECT_TRUE(payload.valueForKey(u"nothing")->isNull());
    EXPECT_EQ(payload.valueForKey(u"missing"), nullptr);
    EXPECT_EQ(text(u"x").valueForKey(u"x"), nullptr);

    EXPECT_EQ(WireJSON::numberArray({1.5, 2}).write(), QByteArray("[1.5,2]"));
    EXPECT_EQ(WireJSON::stringArray({QStringLiteral("a"), QStringLiteral("b/c")}).write(), QByteArray(R"(["a","b\/c"])"));
}

TEST(WireJSONRecords, ARecordBecomesItsOwnJsonAndComesBack)
{
    RelayBestTime relay;
    relay.id = QUuid::fromString(u"0F8E2C1A-1111-4222-8333-944455556666");
    relay.time = 95.25;
    // 17:30:15 at one hour east of UTC is 16:30:15 in UTC, the time expected in the payload.
    // QDateTime compares moments, so a date read back in another zone still equals this one.
    relay.date = QDateTime(QDate(2024, 3, 5), QTime(17, 30, 15), QTimeZone(3600));
    relay.meetName = QStringLiteral("Spring \u00e9");
    // The absent second leg must come back as an entry of its own, so that the legs keep their
    // number and places.
    relay.legIDs = {relay.id, std::nullopt};
    const auto payload = WireJSON::fromRecord(relay);
    ASSERT_TRUE(payload.has_value());
    // Dates in the payload form: UTC, whole seconds, "Z".
    EXPECT_EQ(payload->stringForKey(u"date"), QStringLiteral("2024-03-05T16:30:15Z"));
    EXPECT_EQ(payload->stringForKey(u"id"), QStringLiteral("0F8E2C1A-1111-4222-8333-944455556666"));

    // Goes through the bytes and not straight from the tree, so the writer and the reader are part
    // of the round trip.
    const auto back = decodePayloadRecord<RelayBestTime>(WireJSON::read(payload->write()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, relay);

    relay.time = std::numeric_limits<double>::quiet_NaN(); // the coder refuses it
    // A record with a NaN gives no payload at all, unlike a tree built by hand, which would write
    // the NaN as 0.
    EXPECT_FALSE(WireJSON::fromRecord(relay).has_value());
    EXPECT_FALSE(decodePayloadRecord<Facility>(text(u"not a facility")).has_value());
}

// The quick UUID reader and writer must answer exactly as the model's
// parseUuidText and uuidText do, for texts on and just off the form.
TEST(WireJSONUuids, QuickReaderAndWriterAgreeWithTheModelForms)
{
    const QString canonical = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    // The texts with one wrong character or a moved hyphen are still 36 long, so a check of length
    // alone would let them through. The full-width digit is a digit to Unicode, so a general digit
    // test would accept it too.
    const QStringList texts = {
        canonical,
        canonical.toLower(),
        QStringLiteral("0f1E2d3C-4b5A-6978-8796-a5B4c3D2e1F0"),
        QStringLiteral("00000000-0000-0000-0000-000000000000"),
        QStringLiteral("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"),
        QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"), // braces
        canonical.left(35),                                      // one short
        canonical + QLatin1Char('0'),                            // one long
        canonical + QLatin1Char('\n'),                           // a final line break
        QStringLiteral(" ") + canonical.mid(1),                  // a space for a digit
        QStringLiteral("0F1E2D3C4B5A-6978-8796-A5B4C3D2E1F0-"),  // a hyphen moved
        QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG"),  // not hex
        QString(canonical).replace(0, 1, QChar(0xFF10)),          // a full-width digit
        QString(canonical).replace(8, 1, QChar(0x2010)),          // a Unicode hyphen
        QString(),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The optionals are compared whole, so a text that one function takes and the other
        // refuses fails here as surely as two different IDs.
        EXPECT_EQ(wireUuid(text), parseUuidText(text));
        if (const auto id = wireUuid(text))
            EXPECT_EQ(wireUuidText(*id), uuidText(*id));
    }
    // Random IDs try many digit patterns, with the model's writer as the reference and a read back
    // to the same ID.
    for (int i = 0; i < 50; ++i) {
        const QUuid id = QUuid::createUuid();
        EXPECT_EQ(wireUuidText(id), uuidText(id));
        EXPECT_EQ(wireUuid(wireUuidText(id)), id);
    }
    EXPECT_EQ(wireUuidText(QUuid()), uuidText(QUuid()));
}

} // namespace qvl

namespace qvl::wire_json_test {

// Drives the writer through a tree in the tree's own member order.
void writeThrough(WireJSONWriter& writer, const WireJSON& value)
{
    switch (value.kind()) {
    case WireJSON::Kind::null:
        writer.null();
        return;
    case WireJSON::Kind::boolean:
        writer.boolean(*value.ifBool());
        return;
    case WireJSON::Kind::number:
        writer.number(*value.ifNumber());
        return;
    case WireJSON::Kind::string:
        writer.string(*value.ifString());
        return;
    case WireJSON::Kind::array:
        writer.beginArray();
        for (const WireJSON& element : *value.ifArray())
            writeThrough(writer, element);
        writer.endArray();
        return;
    case WireJSON::Kind::object:
        writer.beginObject();
        // The writer checks the order of names and does not sort them. This works because the tree
        // holds its members in the order it writes them, by code point, so each name arrives after
        // the one before it.
        for (const auto& [name, member] : *value.ifObject()) {
            writer.name(name);
            writeThrough(writer, member);
        }
        writer.endObject();
        return;
    }
}

} // namespace qvl::wire_json_test

namespace qvl {

// The expected bytes are the tree's own, which the WireJSONWrite tests pin to literals, so the
// writer is held to the same rules for escapes, numbers and separators.
TEST(WireJSONWriter, GivesTheTreesBytesForAwkwardValues)
{
    WireJSON::Array legs;
    legs.push_back(obj({{u"split", WireJSON(30.25)}, {u"id", text(u"B")}, {u"athleteID", WireJSON()}}));
    legs.push_back(obj({{u"id", text(u"A")}, {u"split", WireJSON(29.0)}}));
    // Among the names are the empty one, which sorts first, and one with a quote and a slash,
    // since names need the same escapes as texts.
    WireJSON::Object oddNames;
    for (const char16_t* name : {u"zeta", u"\U0001F3CA", u"\uFF21", u"Alpha", u"alpha", u"\u00e9", u"", u"a\"b/c"})
        oddNames.insert_or_assign(QString::fromUtf16(name), WireJSON(1));
    const std::pair<const char*, WireJSON> cases[] = {
        {"escapes and unicode",
         text(u"Line 1\nTab\there \"quoted\" back\\slash /path \u0001\u001f\u007f caf\u00e9 \uFFFF \U0001F3CA")},
        {"lone surrogates", WireJSON(QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00))},
        {"a NUL", WireJSON(QString(QChar(0)))},
        {"empty text", text(u"")},
        {"numbers",
         WireJSON(WireJSON::Array{WireJSON(3.0), WireJSON(-0.0), WireJSON(0.1), WireJSON(9e15),
                                  WireJSON(8999999999999999.0), WireJSON(-1e-300), WireJSON(123456.789)})},
        {"scalars", WireJSON(WireJSON::Array{WireJSON(true), WireJSON(false), WireJSON()})},
        {"empty object", WireJSON(WireJSON::Object{})},
        {"empty list", WireJSON(WireJSON::Array{})},
        {"names by code point", WireJSON(oddNames)},
        {"nested lists",
         WireJSON(WireJSON::Array{WireJSON(WireJSON::Array{}), WireJSON(WireJSON::Array{WireJSON(WireJSON::Array{
                                                                   WireJSON(1), WireJSON(WireJSON::Object{})})}),
                                  WireJSON(legs)})},
        {"a payload",
         obj({{u"time", WireJSON(65.4)},
              {u"relayLegs", WireJSON(legs)},
              {u"eventID", WireJSON()},
              {u"empty", WireJSON(WireJSON::Object{})},
              {u"list", WireJSON(WireJSON::Array{})},
              {u"notes", text(u"caf\u00e9 \"x\"")},
              {u"id", text(u"0F8E2C1A-1111-4222-8333-944455556666")}})},
        {"a number alone", WireJSON(42)},
    };
    for (const auto& [name, value] : cases) {
        // take gives an empty optional when the writer refused something, so this one comparison
        // checks both that it succeeded and what it wrote.
        WireJSONWriter writer;
        writeThrough(writer, value);
        EXPECT_EQ(writer.take(), std::optional<QByteArray>(value.write())) << name;
    }
}

// The writer borrows its thread's buffers: a writer opened inside another,
// one left open, one after a very large value and writers on several threads
// at once each give their own value's bytes.
TEST(WireJSONWriter, WritersSharingAThreadsBuffersKeepTheirOwnBytes)
{
    using wire_json_test::writeThrough;
    const WireJSON inner = obj({{u"b", WireJSON(1)}, {u"c", text(u"inner")}});
    {
        // The outer writer has written a name and still owes its value while the nested one runs
        // from start to finish. The nested bytes may not land in the outer text, and taking them
        // may not clear it or lose its place.
        WireJSONWriter outer;
        outer.beginObject();
        outer.name(QStringLiteral("a"));
        {
            WireJSONWriter nested;
            writeThrough(nested, inner);
            EXPECT_EQ(nested.take(), std::optional<QByteArray>(inner.write())) << "the writer opened inside";
        }
        outer.string(u"x");
        outer.endObject();
        EXPECT_EQ(outer.take(), std::optional<QByteArray>("{\"a\":\"x\"}")) << "the writer around it";
    }
    {
        // Goes out of scope with its list open and nothing taken; the next writer on this thread
        // must begin empty, without the "[" or the text.
        WireJSONWriter open;
        open.beginArray();
        open.string(u"left behind");
    }
    {
        WireJSONWriter next;
        next.null();
        EXPECT_EQ(next.take(), std::optional<QByteArray>("null")) << "after a writer left open";
    }
    // 400,000 characters grow the buffers far beyond the other values here, and the small value
    // after it may carry none of the large one's bytes.
    const WireJSON large(QString(400'000, QLatin1Char('s')));
    {
        WireJSONWriter big;
        writeThrough(big, large);
        EXPECT_EQ(big.take(), std::optional<QByteArray>(large.write()));
    }
    {
        WireJSONWriter next;
        writeThrough(next, inner);
        EXPECT_EQ(next.take(), std::optional<QByteArray>(inner.write())) << "after a very large value";
    }

    // Each thread writes values of its own, the size of each changing.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop goes on changing it while the thread runs.
        // wrong is shared by reference, but each thread counts in its own slot, so no two of them
        // touch the same element.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 500; ++i) {
                // The text is 1 + (i * 7 + t) % 90 long: for thread 0 it runs 1, 8, 15 up to 85,
                // then 2, so longer and shorter values follow each other. Each thread repeats a
                // letter of its own, which would make another thread's bytes visible.
                const WireJSON value = obj({{u"id", WireJSON(QString(1 + (i * 7 + t) % 90, QChar(u'a' + t)))},
                                            {u"n", WireJSON(i)}});
                WireJSONWriter writer;
                writeThrough(writer, value);
                if (writer.take() != std::optional<QByteArray>(value.write()))
                    ++wrong[size_t(t)];
            }
        });
    }
    // The counts may be read only after all the threads have ended, and a std::thread destroyed
    // unjoined would end the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(WireJSONWriter, WritesAnIDAsItsWireText)
{
    // The IDs are made from texts in both letter cases and with braces, but a QUuid keeps only the
    // value, so the bytes must follow wireUuidText whatever the source looked like. The null ID is
    // written like the others.
    const QUuid ids[] = {QUuid(), QUuid::fromString(u"0F8E2C1A-1111-4222-8333-944455556666"),
                         QUuid::fromString(u"{ffffffff-ffff-ffff-ffff-ffffffffffff}"),
                         QUuid::fromString(u"a0b1c2d3-e4f5-0617-2839-4a5b6c7d8e9f"), QUuid::createUuid()};
    WireJSONWriter writer;
    // Putting the IDs in one list also checks that uuid places the commas between values as string
    // does.
    writer.beginArray();
    WireJSON::Array texts;
    for (const QUuid& id : ids) {
        writer.uuid(id);
        texts.push_back(WireJSON(wireUuidText(id)));
    }
    writer.endArray();
    EXPECT_EQ(writer.take(), std::optional<QByteArray>(WireJSON(texts).write()));
}

TEST(WireJSONWriter, FailsWhereItsBytesWouldNotBeTheTrees)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each function makes calls whose bytes would not be JSON or would differ from the tree's. A
    // refusal lasts: the calls after it, such as endArray after the NaN, do not undo it, so a
    // caller need only look at what take returns.
    const std::pair<const char*, std::function<void(WireJSONWriter&)>> cases[] = {
        {"a number that is not finite", [&](WireJSONWriter& w) { w.beginArray(); w.number(nan); w.endArray(); }},
        {"an infinite member",
         [](WireJSONWriter& w) {
             w.beginObject();
             w.name(QStringLiteral("a"));
             w.number(std::numeric_limits<double>::infinity());
             w.endObject();
         }},
        {"names out of order",
         [](WireJSONWriter& w) {
             // The tree would put "a" first whatever the order of insertion. The writer does not
             // reorder, so it must refuse.
             w.beginObject();
             w.name(QStringLiteral("b"));
             w.null();
             w.name(QStringLiteral("a"));
             w.null();
             w.endObject();
         }},
        // U+FF21 sorts before U+1F3CA by code point, not by UTF-16 unit.
        {"names in UTF-16 order",
         [](WireJSONWriter& w) {
             w.beginObject();
             w.name(QString::fromUtf16(u"\U0001F3CA"));
             w.null();
             w.name(QString::fromUtf16(u"\uFF21"));
             w.null();
             w.endObject();
         }},
        {"a name twice",
         [](WireJSONWriter& w) {
             // A tree holds one member for a name, so no tree would give these bytes.
             w.beginObject();
             w.name(QStringLiteral("a"));
             w.null();
             w.name(QStringLiteral("a"));
             w.null();
             w.endObject();
         }},
        {"a member without its value",
         [](WireJSONWriter& w) {
             w.beginObject();
             w.name(QStringLiteral("a"));
             w.endObject();
         }},
        {"a value without a name", [](WireJSONWriter& w) { w.beginObject(); w.boolean(true); w.endObject(); }},
        {"a name in a list", [](WireJSONWriter& w) { w.beginArray(); w.name(QStringLiteral("a")); w.endArray(); }},
        {"a list left open", [](WireJSONWriter& w) { w.beginArray(); }},
        {"a list closed as an object", [](WireJSONWriter& w) { w.beginArray(); w.endObject(); }},
        {"two values at the top", [](WireJSONWriter& w) { w.null(); w.null(); }},
        {"nothing", [](WireJSONWriter&) {}},
        {"the caller's refusal", [](WireJSONWriter& w) { w.null(); w.fail(); }},
    };
    for (const auto& [name, write] : cases) {
        // A new writer for each case, so a refusal can come only from that case's own calls.
        WireJSONWriter writer;
        write(writer);
        EXPECT_FALSE(writer.take()) << name;
    }
}

// Names given as Latin-1 literals write the tree's bytes, escaped where they
// must be, among names given as texts, and the order of every name is
// checked by code point whichever form each came in.
TEST(WireJSONWriter, LatinOneNamesWriteTheTreesBytesAndKeepTheOrderChecked)
{
    {
        WireJSON::Object names;
        for (const char16_t* name : {u"", u"Alpha", u"a\"b/c", u"alpha", u"zeta", u"\u00e9", u"\uFF21", u"\U0001F3CA"})
            names.insert_or_assign(QString::fromUtf16(name), WireJSON(1));
        // Those Latin-1 holds as Latin-1, kept while the writer is open, the
        // others as texts.
        std::list<QByteArray> held;
        // The Latin-1 names are passed as views. held is declared before the writer and so
        // outlives it, and a list leaves its elements in place as it grows, so each view stays
        // good until take.
        WireJSONWriter writer;
        writer.beginObject();
        for (const auto& [name, value] : names) {
            // toLatin1 loses characters that Latin-1 lacks, so turning the bytes back shows which
            // names fit: U+00E9 returns unchanged, while U+FF21 and U+1F3CA do not and are passed
            // as texts.
            const QByteArray latin1 = name.toLatin1();
            if (QString::fromLatin1(latin1) == name)
                writer.name(QLatin1StringView(held.emplace_back(latin1)));
            else
                writer.name(name);
            writer.number(1);
        }
        writer.endObject();
        EXPECT_EQ(writer.take(), std::optional<QByteArray>(WireJSON(names).write()));
    }

    using Names = std::vector<std::variant<QLatin1StringView, QString>>;
    // Each name gets a value, so order or repetition is the sole ground for refusal. The pairs mix
    // the forms in both directions, which a check that compared only names of one form would miss.
    // The byte E9 stands for U+00E9, above "z" at U+007A.
    const std::pair<const char*, Names> refused[] = {
        {"Latin-1 names out of order", {QLatin1StringView("b"), QLatin1StringView("a")}},
        {"a Latin-1 name twice", {QLatin1StringView("a"), QLatin1StringView("a")}},
        {"a Latin-1 name before a shorter one", {QLatin1StringView("ab"), QLatin1StringView("a")}},
        // A byte past ASCII sorts after every ASCII name.
        {"an accented name before a plain one", {QLatin1StringView("\xe9"), QLatin1StringView("z")}},
        {"a text before a Latin-1 name it sorts after", {QStringLiteral("b"), QLatin1StringView("a")}},
        {"a Latin-1 name before a text it sorts after", {QLatin1StringView("b"), QStringLiteral("a")}},
        {"the same name in both forms", {QLatin1StringView("a"), QStringLiteral("a")}},
        {"an accented Latin-1 name before a text", {QLatin1StringView("\xe9"), QStringLiteral("z")}},
    };
    for (const auto& [title, names] : refused) {
        WireJSONWriter writer;
        writer.beginObject();
        for (const auto& name : names) {
            // visit hands over each name in the form it was stored, so the writer gets the Latin-1
            // view or the QString itself, not one turned into the other.
            std::visit([&writer](const auto& n) { writer.name(n); }, name);
            writer.null();
        }
        writer.endObject();
        EXPECT_FALSE(writer.take()) << title;
    }
    {
        // The Latin-1 form must refuse a name outside an object just as the text form does.
        WireJSONWriter writer;
        writer.beginArray();
        writer.name(QLatin1StringView("a"));
        writer.endArray();
        EXPECT_FALSE(writer.take()) << "a Latin-1 name in a list";
    }
}

} // namespace qvl
