// The record reader that works straight from a record's bytes against Qt's
// parser and the records' own QJsonValue readers: whatever it takes it must
// read to the same values and the same records, or fail with the same
// message; whatever it declines, Qt's parser reads instead.

#include "model/json_tree.h"

#include "common/test_support.h"
#include "model/athlete.h"
#include "model/attendance.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/practice_calendar_entry.h"
#include "model/swim_result.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace qvl {
namespace json_tree_test {
namespace {

// Bit for bit: QJsonValue's == takes 0.0 and -0.0 for the same number.
bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The tree's value against Qt's, compared through the tree's own accessors
// (never through toQJsonValue, which asks Qt again).
void expectSameValue(const JsonTreeValue& tree, const QJsonValue& qt, const std::string& path)
{
    ASSERT_EQ(tree.type(), qt.type()) << path;
    switch (qt.type()) {
    case QJsonValue::Bool:
        EXPECT_EQ(tree.toBool(), qt.toBool()) << path;
        break;
    case QJsonValue::Double: {
        EXPECT_TRUE(sameNumber(tree.toDouble(), qt.toDouble())) << path << ": " << tree.toDouble() << " " << qt.toDouble();
        qint64 integer = 0;
        if (tree.isInteger(&integer))
            EXPECT_EQ(integer, qt.toInteger()) << path;
        break;
    }
    case QJsonValue::String:
        EXPECT_EQ(tree.toString(), qt.toString()) << path;
        if (const auto plain = tree.plainText())
            EXPECT_EQ(QString::fromUtf8(plain->data(), qsizetype(plain->size())), qt.toString()) << path;
        break;
    case QJsonValue::Array: {
        const QJsonArray array = qt.toArray();
        ASSERT_EQ(tree.size(), array.size()) << path;
        qsizetype i = 0;
        for (const JsonTreeValue element : tree.elements()) {
            expectSameValue(element, array.at(i), path + "[" + std::to_string(i) + "]");
            ++i;
        }
        EXPECT_EQ(i, array.size()) << path;
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = qt.toObject();
        ASSERT_EQ(tree.size(), object.size()) << path;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QByteArray key = it.key().toUtf8();
            expectSameValue(tree.member(std::string_view(key.constData(), size_t(key.size()))), it.value(),
                            path + "." + key.toStdString());
        }
        EXPECT_TRUE(tree.member("no such member").isUndefined()) << path;
        break;
    }
    default:
        break;
    }
}

enum class Taken { yes, no };

// Parses `bytes` with both; a tree is never made of what Qt refuses, and
// one that is made holds Qt's values. Returns whether the tree was made.
bool expectTreeAgreesWithQt(JsonTree& tree, const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument qt = QJsonDocument::fromJson(bytes, &error);
    const bool taken = tree.parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!taken)
        return false;
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    EXPECT_TRUE(qt.isObject());
    if (!tree.hasRepeatedName())
        expectSameValue(tree.root(), qt.object(), "root");
    // Qt's own value of the same bytes, as handed to a reader without a
    // tree read of its own.
    EXPECT_EQ(tree.root().toQJsonValue(), QJsonValue(qt.object()));
    return true;
}

// A record read both ways: what it reads to as written JSON, or its message.
template <typename T>
std::string readOutcome(const std::function<T()>& read)
{
    try {
        return QJsonDocument(JsonCoder<T>::write(read()).toObject()).toJson(QJsonDocument::Compact).toStdString();
    } catch (const JsonReadError& e) {
        return std::string("failed: ") + e.what();
    }
}

template <typename T>
void expectRecordReadsAsFromQt(const QByteArray& bytes)
{
    const QJsonDocument qt = QJsonDocument::fromJson(bytes);
    ASSERT_TRUE(qt.isObject()) << bytes.toStdString();
    JsonTree tree;
    ASSERT_TRUE(expectTreeAgreesWithQt(tree, bytes)) << bytes.toStdString();
    ASSERT_FALSE(tree.hasRepeatedName());
    EXPECT_EQ(readOutcome<T>([&] { return JsonCoder<T>::read(tree.root()); }),
              readOutcome<T>([&] { return JsonCoder<T>::read(QJsonValue(qt.object())); }))
        << bytes.toStdString();
}

// Every document of the checked-in fixtures: the store's files and the
// document reader's seeds.
std::vector<QString> documentFiles()
{
    std::vector<QString> files{test::fixturePath(QStringLiteral("document/every_record.json"))};
    for (const QString& folder : {test::fixturePath(QStringLiteral("store")), test::fixturePath(QStringLiteral("../fuzz/document"))}) {
        const QDir dir(folder);
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.rurozu"), QStringLiteral("*.json")}, QDir::Files))
            files.push_back(file.absoluteFilePath());
    }
    return files;
}

template <typename T>
void expectListReadsAsFromQt(const QJsonObject& root, const char* key, int* records)
{
    for (const QJsonValue& element : root.value(QLatin1String(key)).toArray()) {
        if (!element.isObject())
            continue;
        for (const auto format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
            expectRecordReadsAsFromQt<T>(QJsonDocument(element.toObject()).toJson(format));
            ++*records;
        }
    }
}

TEST(JsonTree, EveryRecordOfTheFixturesReadsAsThroughQtsDocument)
{
    int records = 0;
    for (const QString& path : documentFiles()) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject())
            continue;
        const QJsonObject root = document.object();
        expectListReadsAsFromQt<Athlete>(root, "athletes", &records);
        expectListReadsAsFromQt<Meet>(root, "meets", &records);
        expectListReadsAsFromQt<MeetEntry>(root, "entries", &records);
        expectListReadsAsFromQt<SwimResult>(root, "results", &records);
        expectListReadsAsFromQt<AttendanceSessionEntry>(root, "attendanceSessions", &records);
        expectListReadsAsFromQt<PracticeCalendarEntry>(root, "practiceEntries", &records);
    }
    EXPECT_GT(records, 40); // the fixtures were found and hold records of every list
}

TEST(JsonTree, OddTextsAreReadAsQtReadsThemOrLeftToIt)
{
    struct Case {
        const char* name;
        QByteArray value; // put into {"v": ...}
        Taken taken;
    };
    const std::vector<Case> cases{
        {"plain text", "\"plain\"", Taken::yes},
        {"empty text", "\"\"", Taken::yes},
        {"two-byte UTF-8", "\"caf\xC3\xA9\"", Taken::yes},
        {"four-byte UTF-8", "\"\xF0\x9F\x8F\x8A swim\"", Taken::yes},
        {"the short escapes", R"("a\"b\\c\/d\be\ff\ng\rh\ti")", Taken::yes},
        {"a \\u escape", R"("caf\u00e9 \u00C9 \u20AC")", Taken::yes},
        {"an escape beside UTF-8", "\"\\n\xC3\xA9\\u0041\xF0\x9F\x8F\x8A\"", Taken::yes},
        {"a surrogate pair escaped", R"("\ud83c\udfca")", Taken::no},
        {"a lone high surrogate escaped", R"("\ud800x")", Taken::no},
        {"a lone low surrogate escaped", R"("\udc00")", Taken::no},
        {"an escaped NUL", R"("a\u0000b")", Taken::no},
        {"a short \\u escape", R"("\u00e")", Taken::no},
        {"an unknown escape", R"("\x41")", Taken::no},
        {"a control character", "\"a\x01z\"", Taken::no},
        {"a raw line break", "\"a\nz\"", Taken::no},
        {"UTF-8 cut short", "\"a\xC3\"", Taken::no},
        {"an overlong form", "\"\xC0\xAF\"", Taken::no},
        {"a surrogate in UTF-8", "\"\xED\xA0\x80\"", Taken::no},
        {"past U+10FFFF", "\"\xF4\x90\x80\x80\"", Taken::no},
        {"a noncharacter", "\"\xEF\xBF\xBE\"", Taken::no},
        {"a byte order mark inside", "\"\xEF\xBB\xBFx\"", Taken::no},
        {"a stray continuation byte", "\"\x80\"", Taken::no},
        {"an unterminated text", "\"abc", Taken::no},
    };
    JsonTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool taken = expectTreeAgreesWithQt(tree, "{\"v\":" + c.value + "}");
        EXPECT_EQ(taken, c.taken == Taken::yes);
    }
}

TEST(JsonTree, OddNumbersAndShapesAreReadAsQtReadsThemOrLeftToIt)
{
    struct Case {
        const char* bytes;
        Taken taken;
    };
    const std::vector<Case> cases{
        // Numbers.
        {R"({"v":0})", Taken::yes},
        {R"({"v":-1})", Taken::yes},
        {R"({"v":123456789012345678})", Taken::yes},   // 18 digits: an integer
        {R"({"v":-123456789012345678})", Taken::yes},
        {R"({"v":9007199254740993})", Taken::yes},     // no double holds it
        {R"({"v":1234567890123456789})", Taken::no},   // 19 digits: may not fit
        {R"({"v":-0})", Taken::no},
        {R"({"v":-0.0})", Taken::no},
        {R"({"v":0.0})", Taken::no},
        {R"({"v":0e5})", Taken::no},
        {R"({"v":1.5})", Taken::yes},
        {R"({"v":1.0})", Taken::yes},
        {R"({"v":0.1})", Taken::yes},
        {R"({"v":1e2})", Taken::yes},
        {R"({"v":1E+2})", Taken::yes},
        {R"({"v":-2.5e-3})", Taken::yes},
        {R"({"v":1.7976931348623157e308})", Taken::yes},
        {R"({"v":2.2250738585072014e-308})", Taken::yes}, // the smallest normal number
        {R"({"v":4.9e-324})", Taken::no},                 // below the normal numbers
        {R"({"v":1e400})", Taken::no},
        {R"({"v":-1e400})", Taken::no},
        {R"({"v":1e-400})", Taken::no},
        {R"({"v":01})", Taken::no},
        {R"({"v":1.})", Taken::no},
        {R"({"v":.5})", Taken::no},
        {R"({"v":+1})", Taken::no},
        {R"({"v":1e})", Taken::no},
        {R"({"v":-})", Taken::no},
        {R"({"v":0x10})", Taken::no},
        {R"({"v":NaN})", Taken::no},
        {R"({"v":Infinity})", Taken::no},
        // Literals.
        {R"({"a":true,"b":false,"c":null})", Taken::yes},
        {R"({"v":tru})", Taken::no},
        {R"({"v":True})", Taken::no},
        {R"({"v":nul})", Taken::no},
        // Lists and objects, spaces between every token.
        {R"({})", Taken::yes},
        {R"({"v":[]})", Taken::yes},
        {R"({"v":[1,[2,[3,{"w":[{}]}]],"x"]})", Taken::yes},
        {"\r\n\t { \"b\" : [ 1 , 2 ] ,\n\"a\"\t:\r{ } } \n", Taken::yes},
        {R"({"zeta":1,"alpha":2,"mid":{"b":1,"a":2}})", Taken::yes}, // not in name order
        {"{\"v\":\f1}", Taken::no},                                   // not a JSON space
        {R"({"v":[1,]})", Taken::no},
        {R"({"v":[1 2]})", Taken::no},
        {R"({"v":1,})", Taken::no},
        {R"({"v" 1})", Taken::no},
        {R"({"v":})", Taken::no},
        {R"({v:1})", Taken::no},
        {R"({"v":1}})", Taken::no},
        {R"({"v":1} x)", Taken::no},
        {R"({"v":[1})", Taken::no},
        {R"([1,2])", Taken::no}, // not an object
        {R"("v")", Taken::no},
        {"", Taken::no},
        // Names.
        {R"({"":1})", Taken::yes},
        {"{\"caf\xC3\xA9\":1}", Taken::yes},
        {R"({"\u0061":1})", Taken::no}, // an escaped name could spell another
    };
    JsonTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const bool taken = expectTreeAgreesWithQt(tree, QByteArray(c.bytes));
        EXPECT_EQ(taken, c.taken == Taken::yes);
        if (taken)
            EXPECT_FALSE(tree.hasRepeatedName());
    }

    // Far deeper than any record: declined before the stack is at risk.
    QByteArray deep = "{\"v\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    EXPECT_FALSE(tree.parse(std::string_view(deep.constData(), size_t(deep.size()))));
    deep = "{\"v\":" + QByteArray(150, '[') + QByteArray(150, ']') + "}";
    EXPECT_TRUE(expectTreeAgreesWithQt(tree, deep));
}

TEST(JsonTree, ANameGivenTwiceAnywhereIsReported)
{
    struct Case {
        const char* bytes;
        bool repeated;
    };
    const std::vector<Case> cases{
        {R"({"a":1,"a":2})", true},
        {R"({"b":0,"a":1,"c":2,"a":[]})", true},
        {R"({"x":[{"a":1},{"a":2}]})", false}, // one name in two objects
        {R"({"x":[[{"b":{"a":1,"a":2}}]]})", true},
        {R"({"x":{"a":1},"y":{"a":{"a":1}}})", false},
        {R"({"a":"a","b":"a:b,\"a\":1"})", false}, // names inside texts
        {R"({"ab":1,"a":2,"abc":3})", false},
    };
    JsonTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_TRUE(tree.parse(c.bytes));
        EXPECT_EQ(tree.hasRepeatedName(), c.repeated);
    }
}

// A record's reader asks for its members by literal names, and the tree
// tries first where the last object of as many members had each name, or
// where it would have stood when missing. Objects read one after another
// with the same tree must each be answered as their own members say: other
// members in the same places, names alike in their first eight bytes, names
// missing beside look-alikes, and a name whose text changes at one address.
TEST(JsonTree, MembersAskedForByNameOneRecordAfterAnotherAreEachRecordsOwn)
{
    // The names asked for, at fixed addresses, as a reader's literals are.
    static const char* const names[] = {"a", "b", "c", "id", "idx", "abcdefgh", "abcdefghi", "abcdefghz",
                                        "eventNumber", "eventNumbers", "z", ""};
    // One object after another, read with the same tree.
    const std::vector<const char*> objects{
        R"({"a":1,"b":2,"c":3})",
        R"({"a":1,"c":3,"d":4})",             // as many members, "b" gone, "c" moved
        R"({"a":1,"b":2,"c":3})",
        R"({"b":2,"c":3,"z":4})",             // "a" gone from the front
        R"({"id":1,"x":2})",
        R"({"idx":1,"x":2})",                  // a longer name where a short one stood
        R"({"id":1,"x":2})",
        R"({"abcdefgh":1,"q":2})",
        R"({"abcdefghi":1,"q":2})",            // the same first eight bytes
        R"({"abcdefgh":1,"q":2})",
        R"({"abcdefgha":1,"abcdefghzz":2})",   // missing between names of its first eight bytes
        R"({"abcdefghz":1,"abcdefghzz":2})",
        R"({"abcdefgha":1,"abcdefghzz":2})",
        R"({"eventNumber":1,"eventNumbers":[2]})",
        R"({"eventNumbers":1,"eventNumberz":[2]})",
        R"({"":0,"a":1})",                     // the empty name
        R"({"b":0,"a":1})",
        R"({})",
        R"({"a":{"a":1,"b":2},"b":{"c":3,"a":4}})", // one literal in objects of one size
    };
    JsonTree tree;
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* bytes : objects) {
            SCOPED_TRACE(bytes);
            ASSERT_TRUE(tree.parse(bytes));
            const QJsonObject qt = QJsonDocument::fromJson(QByteArray(bytes)).object();
            const auto check = [](JsonTreeValue object, const QJsonObject& expected, const char* name) {
                SCOPED_TRACE(name);
                qsizetype position = -2;
                const JsonTreeValue found = object.member(name, &position);
                qsizetype plainPosition = -2;
                const JsonTreeValue plain = object.member(std::string_view(name), &plainPosition);
                EXPECT_EQ(position, plainPosition);
                const auto it = expected.constFind(QLatin1StringView(name));
                if (it == expected.constEnd()) {
                    EXPECT_TRUE(found.isUndefined());
                    EXPECT_EQ(position, -1);
                    return;
                }
                EXPECT_EQ(position, it - expected.constBegin());
                EXPECT_EQ(found.toQJsonValue(), it.value());
            };
            for (const char* name : names)
                check(tree.root(), qt, name);
            // Nested objects of the same size ask for the same literals.
            for (const char* outer : {"a", "b"}) {
                const JsonTreeValue inner = tree.root().member(std::string_view(outer));
                if (inner.isObject()) {
                    for (const char* name : names)
                        check(inner, qt.value(QLatin1StringView(outer)).toObject(), name);
                }
            }
        }
    }

    // A name that is not a literal: other text at the same address.
    char name[16] = "abcdefghi";
    ASSERT_TRUE(tree.parse(R"({"abcdefgh":1,"abcdefghi":2})"));
    qsizetype position = -2;
    EXPECT_EQ(tree.root().member(static_cast<const char*>(name), &position).toQJsonValue(), QJsonValue(2));
    std::strcpy(name, "abcdefgh");
    EXPECT_EQ(tree.root().member(static_cast<const char*>(name), &position).toQJsonValue(), QJsonValue(1));
    EXPECT_EQ(position, 0);
    std::strcpy(name, "ab");
    EXPECT_TRUE(tree.root().member(static_cast<const char*>(name), &position).isUndefined());
    EXPECT_EQ(position, -1);
    std::strcpy(name, "abcdefghi");
    EXPECT_EQ(tree.root().member(static_cast<const char*>(name), &position).toQJsonValue(), QJsonValue(2));
    EXPECT_EQ(position, 1);
}

TEST(JsonTree, ARecordCutShortAnywhereIsLeftToQt)
{
    const QJsonObject root = QJsonDocument::fromJson(test::readFixture(QStringLiteral("document/every_record.json"))).object();
    const QByteArray record = QJsonDocument(root.value(QLatin1String("results")).toArray().at(0).toObject()).toJson(QJsonDocument::Compact);
    JsonTree tree;
    for (qsizetype length = 0; length < record.size(); ++length) {
        // A copy of its own, so that the sanitizer sees any read past the cut.
        const QByteArray cut(record.constData(), length);
        EXPECT_FALSE(tree.parse(std::string_view(cut.constData(), size_t(cut.size())))) << length;
    }
    EXPECT_TRUE(expectTreeAgreesWithQt(tree, record));
}

TEST(JsonTree, ValuesOfEveryFormReadIntoARecordAsFromQt)
{
    const QJsonObject root = QJsonDocument::fromJson(test::readFixture(QStringLiteral("document/every_record.json"))).object();
    const QJsonObject result = root.value(QLatin1String("results")).toArray().at(0).toObject();
    const QJsonObject entry = root.value(QLatin1String("entries")).toArray().at(0).toObject();
    // The record's bytes with one member given the value's bytes as they are.
    const auto with = [](QJsonObject object, const char* key, const char* value) {
        object.remove(QLatin1String(key));
        QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
        return bytes.insert(1, QByteArray("\"") + key + "\":" + value + ",");
    };
    struct Case {
        const char* key;
        const char* value;
    };
    const std::vector<Case> resultCases{
        // Integers.
        {"eventNumber", "7"}, {"eventNumber", "7.0"}, {"eventNumber", "7e1"}, {"eventNumber", "7.5"},
        {"eventNumber", "-123456789012345678"}, {"eventNumber", "9.2233720368547758e18"},
        {"eventNumber", "-9.2233720368547758e18"}, {"eventNumber", "1e300"}, {"eventNumber", "\"7\""},
        {"eventNumber", "true"}, {"eventNumber", "null"}, {"eventNumber", "[]"},
        // Numbers.
        {"time", "61"}, {"time", "61.25"}, {"time", "1e-5"}, {"time", "\"61.25\""}, {"time", "false"},
        {"splits", "[1,2.5,3e1]"}, {"splits", "[1,\"x\"]"}, {"splits", "{}"}, {"splits", "[]"},
        // Texts.
        {"dqCode", "\"2F\""}, {"dqCode", R"("\u0032F\n")"}, {"dqCode", "\"\xC3\xA9\""}, {"dqCode", "5"},
        {"relayLegNames", R"(["a","b\tc",""])"}, {"relayLegNames", R"(["a",1])"}, {"relayLegNames", "\"a\""},
        // IDs.
        {"id", "\"0e387450-ce51-457c-b8bb-1076458df921\""}, {"id", R"("\u0030E387450-CE51-457C-B8BB-1076458DF921")"},
        {"id", "\"{0E387450-CE51-457C-B8BB-1076458DF921}\""}, {"id", "\"0E387450-CE51-457C-B8BB-1076458DF92\""},
        {"id", "\"0E387450-CE51-457C-B8BB-1076458DF92G\""}, {"id", "\"0E387450XCE51-457C-B8BB-1076458DF921\""},
        {"id", "\"0E387450-CE51-457C-B8BB-1076458DF92\xC3\xA9\""}, {"id", "12"}, {"athleteID", "null"},
        {"athleteID", "\"\""}, {"relayLegs", R"([null,"0E387450-CE51-457C-B8BB-1076458DF921",null])"},
        {"relayLegs", "[1]"}, {"relayLegs", "[\"x\"]"},
        // Dates.
        {"swimDate", "\"2024-03-09T17:05:00Z\""}, {"swimDate", R"("2024-03-09T17:05:00Z\n")"},
        {"swimDate", "\"2024-03-09T17:05:00.123+02:00\""}, {"swimDate", "\"2024-02-30T17:05:00Z\""},
        {"swimDate", "\"2024-03-09\""}, {"swimDate", "\"2024-03-09T17:05:00Z and a long tail past the short texts read in place\""},
        {"swimDate", "0"},
        // Enumerations.
        {"gender", "\"F\""}, {"gender", "\"M\""}, {"gender", R"("\u0046")"}, {"gender", "\"f\""},
        {"gender", "\"F \""}, {"gender", "\"\""}, {"gender", "1"}, {"stroke", "\"Z\""},
        // Booleans.
        {"isRelay", "true"}, {"isRelay", "0"}, {"isRelay", "\"true\""},
        // Nested records.
        {"diveSheet", "[]"}, {"diveSheet", "[{}]"}, {"diveSheet", "{}"},
    };
    for (const Case& c : resultCases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        expectRecordReadsAsFromQt<SwimResult>(with(result, c.key, c.value));
    }
    // A required key missing, an optional one missing.
    for (const char* key : {"id", "time", "gender", "swimDate", "relayLegs"}) {
        SCOPED_TRACE(key);
        QJsonObject without = result;
        without.remove(QLatin1String(key));
        expectRecordReadsAsFromQt<SwimResult>(QJsonDocument(without).toJson(QJsonDocument::Compact));
    }
    const std::vector<Case> entryCases{
        {"createdAt", "\"2015-10-14T12:00:00Z\""}, {"customTime", "null"}, {"customTime", "73"},
        {"customCourse", "\"L\""}, {"customCourse", "\"Q\""}, {"diveList", R"(["101A","\u0032"])"},
        {"heat", "2.5"}, {"notes", "null"},
    };
    for (const Case& c : entryCases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        expectRecordReadsAsFromQt<MeetEntry>(with(entry, c.key, c.value));
    }
}

} // namespace
} // namespace json_tree_test
} // namespace qvl
