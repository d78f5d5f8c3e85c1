/*
 * Follows a meet file from raw bytes to the values taken from it. Bytes go through ZKMeet::read,
 * which also opens archives, to ZKMeet::decode, which walks the text directly and leaves doubtful
 * input to the tree reader. Much of the testing compares these two ways on odd and damaged input,
 * with the tree reader as the reference. The rest covers dates, the choice of an archive member,
 * the check that a file is a meet document at all, and the dive lists and rounds derived from a
 * decoded meet. Failure has two forms, an empty optional and a thrown Error, and the tests keep
 * them apart.
 */
#include "formats/sibling/zk_meet.h"
#include "platform/error.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/backups/zip_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace qvl {
namespace zk_meet_reader_test {
namespace {

// The text ends at its first NUL, so a case with a NUL inside has to build its byte array with a
// length instead.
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

    // An empty list is present, not absent: a caller can tell a meet that lists no events from one
    // that doesn't mention them.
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
    // Types are checked but ranges are not: event index 99 and lane -3 decode. A dive sheet's blob
    // is taken as any text here, because it is opened only when the dive lists are asked for.
    // Numbers that don't fit fail the document: the twenty-digit lane count is beyond 64 bits, and
    // 1e400 is beyond a double.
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
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold. Read by way of a
    // double it would end in 992, so this shows that integers keep all their digits.
    EXPECT_EQ(meet->altitude, 9007199254740993LL);
    const auto& entries = *(*(*meet->teams)[0].athletes)[0].entries;
    // A whole number is fine where a decimal is expected; the reverse, 8.5 for an integer, fails
    // the document above.
    EXPECT_EQ(entries[0].seedTime, 65.0);
    EXPECT_EQ(entries[1].seedTime, 65.25);
}

// `decode` walks the bytes itself and hands what it is unsure of to the
// tree reader; on every one of these both must give the same, error or not.
std::optional<ZKMeet> decodedOrError(const QByteArray& json, bool tree, bool& threw)
{
    // Both a thrown Error and a plain refusal return an empty optional, so the flag is what tells
    // them apart. It is reset on each call because the caller passes it in by reference.
    threw = false;
    try {
        return tree ? ZKMeet::decodeWithTree(json) : ZKMeet::decode(json);
    } catch (const Error&) {
        threw = true;
        return std::nullopt;
    }
}

// Requires the same outcome in three steps: thrown or not, decoded or not, and equal content. The
// message shows at most the first 200 bytes, which keeps a failure on a long document readable.
void expectSameAsTree(const QByteArray& json)
{
    bool directThrew = false;
    bool treeThrew = false;
    const std::optional<ZKMeet> direct = decodedOrError(json, false, directThrew);
    const std::optional<ZKMeet> tree = decodedOrError(json, true, treeThrew);
    EXPECT_EQ(directThrew, treeThrew) << json.left(200).constData();
    EXPECT_EQ(direct.has_value(), tree.has_value()) << json.left(200).constData();
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole meets.
    EXPECT_TRUE(direct == tree) << json.left(200).constData();
}

TEST(ZKMeetDecode, DirectWalkReadsWhatTheTreeReaderReads)
{
    // No expected result is listed, as whatever the tree reader does is right. A case that both
    // refuse therefore passes too; what counts is that neither is stricter than the other. The
    // cases sit where a direct walk could easily differ: lone halves of surrogate pairs, malformed
    // UTF-8, integers around 2^53 and 2^63, decimals that are whole numbers, repeated or escaped
    // keys, and stray text after the document.
    const char* const cases[] = {
        // Texts: escapes, raw UTF-8, broken UTF-8, control characters.
        R"({"name":"a\"b\\c\/d\b\f\n\r\t"})",
        R"({"name":"caf\u00e9 \u0000 \u20AC"})",
        R"({"name":"\ud83d\ude00"})",
        R"({"name":"\ud800"})",
        R"({"name":"\uDC00x"})",
        R"({"name":"\u12"})",
        R"({"name":"\x"})",
        "{\"name\":\"M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80\"}",
        "{\"name\":\"\xc3\"}",
        "{\"name\":\"\xc0\xaf\"}",
        "{\"name\":\"\xed\xa0\x80\"}",
        "{\"name\":\"\xf4\x90\x80\x80\"}",
        "{\"name\":\"\xef\xbf\xbe\"}",
        "{\"name\":\"a\x01 b\"}",
        "{\"name\":\"open",
        // Numbers, as integers and as decimals.
        R"({"numLanes":8.0})",
        R"({"numLanes":1e1})",
        R"({"numLanes":-0})",
        R"({"numLanes":-0.0})",
        R"({"numLanes":0.0})",
        R"({"numLanes":1.})",
        R"({"numLanes":01})",
        R"({"numLanes":-})",
        R"({"numLanes":+1})",
        R"({"numLanes":2e+3})",
        R"({"numLanes":9007199254740993})",
        R"({"numLanes":123456789012345678})",
        R"({"numLanes":1234567890123456789})",
        R"({"numLanes":9223372036854775807})",
        R"({"numLanes":9223372036854775808})",
        R"({"numLanes":-9223372036854775808})",
        R"({"numLanes":18014398509481985.0})",
        R"({"altitude":9007199254740992.0})",
        R"({"teams":[{"athletes":[{"entries":[{"seedTime":4.9e-324,"convertedTime":1.0e-400}]}]}]})",
        R"({"teams":[{"athletes":[{"entries":[{"seedTime":59.999999999999999999,"convertedTime":-12.5E-1}]}]}]})",
        R"({"events":[{"results":[{"splits":[30.1,61,1e2,null]}]}]})",
        R"({"events":[{"results":[{"splits":[30.1,61,1e2]}],"relaySeedEntries":[{"relayLeg":2}]}]})",
        R"({"sessions":[{"eventIndices":[0,1,2.0,3e0]}]})",
        // Keys: repeated, escaped, unknown and nested, other scripts.
        R"({"name":"a","name":"b"})",
        R"({"name":"a","other":1,"other":{"x":[1,2,{"y":null}]}})",
        R"({"n\u0061me":"x"})",
        "{\"n\xc3\xa4me\":\"x\",\"name\":\"y\"}",
        "{\"\xc3\":1}",
        R"({"":1,"name":"y"})",
        // Dates of every kind.
        R"({"startDate":"2025-03-01","endDate":0,"ageUpDate":true,"entryDeadline":{"a":1}})",
        R"({"startDate":"2025-03-01T10:00:00.250+02:00","endDate":86400.5,"ageUpDate":[1],"entryDeadline":null})",
        R"({"sessions":[{"date":1e300,"startTime":-1e13,"warmupTime":"someday"}]})",
        R"({"teams":[{"athletes":[{"birthDate":"03/04/2010"},{"birthDate":-0.0}]}]})",
        // Booleans, nulls, wrong types.
        R"({"teams":[{"athletes":[{"entries":[{"isExhibition":true,"isAlternate":false,"isBonus":null}]}]}]})",
        R"({"teams":[{"athletes":[{"entries":[{"isExhibition":tru}]}]}]})",
        R"({"teams":[null]})",
        R"({"teams":[{"athletes":null}]})",
        R"({"events":[{"results":[{"splits":[1,"2"]}]}],"teams":7})",
        R"({"events":[{"diveSheets":[{"order":1,"dataBlob":"eyJkaXZlcyI6W119"}]}]})",
        // The document as a whole.
        "\xef\xbb\xbf{}",
        " \t\r\n{ \"name\" : \"x\" , \"numLanes\" : 6 } \n",
        "{} x",
        "{}\0",
        "{},",
        "[]",
        "{\"name\":\"x\",}",
        "{\"name\" \"x\"}",
        "{\"events\":[{},]}",
        "",
        "{\"other\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]"
        "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
    };
    for (const char* json : cases)
        expectSameAsTree(QByteArray(json));
    // A NUL inside the text, where a C string would stop.
    expectSameAsTree(QByteArray("{\"name\":\"a\0b\"}", 14));
    // Deep nesting inside a value no field reads.
    expectSameAsTree("{\"other\":" + QByteArray(3000, '[') + QByteArray(3000, ']') + "}");
}

// A real document, cut short at every length and with bits flipped all
// through it: most variants fail, many still read, all read the same both ways.
TEST(ZKMeetDecode, DirectWalkAgreesOnDamagedDocuments)
{
    QFile file(QStringLiteral(QVL_FIXTURES_DIR "/../fuzz/zkx/dual_meet.zkx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray seed = file.readAll();
    // The undamaged document has to decode first; if it didn't, agreement on its damaged forms
    // would show little.
    ASSERT_TRUE(ZKMeet::decode(seed));
    // The prefixes run from empty to one byte short of the whole, so a cut falls inside each key,
    // number and string.
    for (qsizetype n = 0; n < seed.size(); ++n)
        expectSameAsTree(seed.left(n));
    for (qsizetype i = 0; i < seed.size(); ++i) {
        // Each bit does a different kind of damage. Bit 0 turns a character into its neighbour,
        // such as "0" into "1", which often still reads. Bit 5 switches the case of a letter, so a
        // key becomes unknown. Bit 7 takes an ASCII byte out of ASCII and usually breaks the
        // UTF-8.
        for (int bit : {0, 5, 7}) {
            QByteArray flipped = seed;
            flipped[i] = char(flipped[i] ^ (1 << bit));
            expectSameAsTree(flipped);
        }
    }
}

// A date never fails a document; one that nothing reads stays absent rather
// than becoming "now".
TEST(ZKMeetDecode, DatesReadNumbersIsoTextsAndLenientDays)
{
    struct Case {
        const char* value;
        std::optional<QDateTime> expected;
    };
    // Numbers count seconds from the start of 2001, so 86400.5 is half a second into 2 January. A
    // bare day means noon local time, but a day with a time and no offset stays absent. The same
    // holds for other types and for numbers too far out, such as -1e13.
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
        // The value is put in as raw JSON, which is why the text cases carry their own quotes.
        const QByteArray json = QByteArray(R"({"startDate":)") + c.value + "}";
        const std::optional<ZKMeet> meet = ZKMeet::decode(json);
        // The document has to decode even when its date is unreadable; only the member may be
        // missing.
        ASSERT_TRUE(meet) << c.value;
        EXPECT_EQ(meet->startDate.has_value(), c.expected.has_value()) << c.value;
        // The check before this one doesn't stop the test, so both sides are tested again before
        // they are dereferenced.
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
    // An archive inside an archive: its member has a fitting name, but the content is zip data
    // rather than JSON, and the reader doesn't open it a second time.
    ZipWriter inner;
    inner.add(QStringLiteral("meet.zkx"), good);
    // The order of the members decides, not how well a name fits: "a.bak" ahead of "b.zkx" is
    // taken, and with the order turned round the .zkx wins. The name "MEET.JSON" shows that
    // capitals don't matter. A .txt member is passed over, and an archive with nothing else gives
    // no meet.
    const Case cases[] = {
        {{{"readme.txt", "hello"}, {"MEET.JSON", good}}, QStringLiteral("Good")},
        {{{"a.bak", good}, {"b.zkx", other}}, QStringLiteral("Good")},
        {{{"a.zkx", other}, {"b.bak", good}}, QStringLiteral("Other")},
        {{{"readme.txt", "hello"}}, std::nullopt},
        {{{"nested.zkx", inner.archiveData()}}, std::nullopt},
    };
    for (const Case& c : cases) {
        ZipWriter zip;
        // Members are added in the order of the table, because the result depends on which one
        // comes first.
        for (const auto& [name, data] : c.members)
            zip.add(name, data);
        const std::optional<ZKMeet> meet = ZKMeet::read(zip.archiveData());
        ASSERT_EQ(meet.has_value(), c.name.has_value()) << c.members.front().first.toStdString();
        if (meet) {
            EXPECT_EQ(meet->name, c.name);
        }
    }
    // Bytes that aren't an archive are read as the document itself, and empty input gives no meet
    // rather than an Error.
    EXPECT_EQ(ZKMeet::read(good)->name, QStringLiteral("Good"));
    EXPECT_FALSE(ZKMeet::read(QByteArray()));
}

TEST(ZKMeetDocument, TakenOnlyWithTheMembersOfAMeetDocument)
{
    // The refusal's title, empty when the document is taken.
    const auto refusal = [](const QByteArray& bytes) -> std::pair<QString, QString> {
        // Returns title and detail as a pair, both empty when nothing is thrown, so an accepted
        // document and a refused one go through the same comparisons below.
        try {
            (void)ZKMeet::readMeetDocument(bytes, QStringLiteral("file.zkx"));
        } catch (const Error& e) {
            return {e.title(), e.detail()};
        }
        return {};
    };
    // A backup in archive form, so that recognising one is tested on zipped bytes as well as on
    // the bare manifest among the cases.
    ZipWriter backup;
    backup.add(QStringLiteral("manifest.json"), QByteArray(R"({"app":"Quorvel","createdBy":"Quorvel","entries":["T/teams.json"]})"));
    backup.add(QStringLiteral("T/teams.json"), QByteArray(R"({"items":[]})"));
    // There are two sorts of refusal. A document without a "name" or "events" member, or one
    // recognised as another kind of file, is told it isn't a meet, and the detail names what is
    // missing or what it is. One whose members are there but don't decode, such as "events" given
    // as text, gets the reader's own refusal. A team database is named as such even though it
    // lacks "events" too.
    const struct {
        QByteArray bytes;
        const char* title; // "" when taken
        const char* detailHolds;
    } cases[] = {
        {R"({"name":"Dual","events":[]})", "", ""},
        // Blanks first, and braces and quotes inside strings.
        {" \n{\"note\":\"a } \\\" {\",\"name\":\"Dual\",\"events\":[{\"x\":[1,{}]}]}", "", ""},
        {"{}", "Not a Zephane meet", "it has no \"name\" and \"events\""},
        {R"({"name":"Dual","course":"SCY"})", "Not a Zephane meet", "it has no \"events\""},
        {R"({"events":[]})", "Not a Zephane meet", "it has no \"name\""},
        {R"({"athletes":[],"databaseID":"X","name":"Club","schemaVersion":3,"teams":[]})", "Not a Zephane meet",
         "team database"},
        // Our own saved database that was never given an ID, and a new one
        // as the store writes it: a team database, not a meet without events.
        {R"({"athletes":[],"meets":[],"name":"Club","schemaVersion":3,"teams":[]})", "Not a Zephane meet",
         "team database"},
        {qvl::encodeDatabase(TeamDatabase{}), "Not a Zephane meet", "team database"},
        {R"({"app":"Quorvel","createdBy":"Quorvel","entries":[]})", "Not a Zephane meet", "Harnel backup"},
        {backup.archiveData(), "Not a Zephane meet", "Harnel backup"},
        // Not JSON of a meet at all: the reader's own refusal.
        {R"({"name":"Dual","events":"none"})", "Couldn't read the meet file", "didn't decode as a Zephane meet"},
        {"[1,2]", "Couldn't read the meet file", "didn't decode"},
        {"", "Couldn't read the meet file", "didn't decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.left(80).toStdString());
        const auto [title, detail] = refusal(c.bytes);
        EXPECT_EQ(title, QString::fromLatin1(c.title));
        // Only a part of the detail has to match, and the empty text of the accepted cases is
        // contained in any detail.
        EXPECT_TRUE(detail.contains(QString::fromLatin1(c.detailHolds))) << detail.toStdString();
        if (title.isEmpty()) {
            // For a document it takes, the check changes nothing: the result equals that of a
            // plain read.
            EXPECT_EQ(ZKMeet::readMeetDocument(c.bytes, QStringLiteral("file.zkx")), ZKMeet::read(c.bytes));
        }
    }
}

// Packs dives the way a sheet carries them: an object with a "dives" list, as compact JSON, in
// base64.
QString blob(const QJsonArray& dives)
{
    QJsonObject data;
    data.insert(QStringLiteral("dives"), dives);
    return QString::fromLatin1(QJsonDocument(data).toJson(QJsonDocument::Compact).toBase64());
}

// An absent round or voluntary flag leaves its key out altogether instead of writing null, so the
// lists below can hold dives without a round.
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

// An empty argument leaves the member absent, not set to an empty text. Sheets made with a blob
// alone thus have no diver, and their key is the event index with three empty parts.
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
    // Given out of order and in lower case on purpose. Sorted by round this becomes 101A, then
    // 203BV: codes are put in capitals, a voluntary dive gets a "V", and the dive with a blank
    // code is dropped.
    const QString good = blob({dive(2, QStringLiteral("203b"), true), dive(1, QStringLiteral("101a")),
                               dive(1, QStringLiteral("  "))});
    // The second sheet has no rounds, so its dives keep the order they were given in. The three
    // unreadable sheets after it have no diver either and would share its key "1|||"; its list has
    // to survive them. The last sheet holds just a blank code and must not leave an empty list
    // under its name.
    diving.diveSheets = std::vector<ZKDiveSheet>{
        sheet(good, QStringLiteral("Ab"), QStringLiteral("Cd"), QStringLiteral("ef")),
        sheet(blob({dive(std::nullopt, QStringLiteral("301C")), dive(std::nullopt, QStringLiteral("105B"))})),
        sheet(QStringLiteral("not base64")),
        // Line breaks a lenient decoder would skip: refused.
        sheet(good.left(4) + QStringLiteral("\n\n\n\n") + good.mid(4)),
        sheet(QString::fromLatin1(QByteArray("[1,2]").toBase64())),
        sheet(blob({dive(1, QStringLiteral("\t"))}), QStringLiteral("Empty")),
    };
    // Both sheets belong to the same diver once upper and lower case are evened out, so they meet
    // under one key. The later one replaces the earlier, and 5132D is what remains.
    ZKEvent again;
    again.diveSheets = std::vector<ZKDiveSheet>{
        sheet(blob({dive(1, QStringLiteral("401C"))}), QStringLiteral("AB"), QStringLiteral("cd"),
              QStringLiteral("EF")),
        sheet(blob({dive(1, QStringLiteral("5132D"))}), QStringLiteral("ab"), QStringLiteral("CD"),
              QStringLiteral("Ef")),
    };
    ZKMeet meet;
    // The number in a key is the event's position counted from 0 over all events, with or without
    // sheets. The plain event takes 0, so the diving events are 1 and 2.
    meet.events = std::vector<ZKEvent>{plain, diving, again};
    const std::map<QString, QStringList> lists = meet.diveCodesBySheet();
    const std::map<QString, QStringList> expected{
        {QStringLiteral("1|ab|cd|EF"), {QStringLiteral("101A"), QStringLiteral("203BV")}},
        {QStringLiteral("1|||"), {QStringLiteral("301C"), QStringLiteral("105B")}},
        {QStringLiteral("2|ab|cd|EF"), {QStringLiteral("5132D")}},
    };
    EXPECT_EQ(lists, expected);
    // Absent names leave their parts empty, but the separators stay, so a key has the same shape
    // with or without a diver.
    EXPECT_EQ(ZKMeet::diveSheetKey(0, std::nullopt, std::nullopt, std::nullopt), QStringLiteral("0|||"));
    // Names are lowered and the team is put in capitals, but nothing is trimmed: the leading blank
    // in " Ab" stays part of the key.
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
    // The event type comes before the round's text: "SwimOff" makes a swim-off of a "Prelim". It
    // has to match exactly, so "swimoff" is ignored and the text decides. In the text, "Swim-off"
    // and "SwimOff" are the same, a timed final counts as a final, and an absent or blank round is
    // a final too.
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
