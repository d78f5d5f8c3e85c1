// The parallel reader and writer of the database document against the
// one-thread ones: the same bytes written, the same records and drop counts
// read, the same messages for documents that cannot be read.

#include "store/document/document_coding.h"

#include "bench/synthetic_database.h"
#include "common/test_support.h"
#include "store/database_store.h"
#include "store/store_files_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

// What a read gave, in a form that compares whole: the document the
// one-thread writer makes of it and the drop counts, or the failure's text.
struct Outcome {
    QByteArray written;
    std::map<QString, qint64> dropped;
    QStringList unknown;
    QString failure;

    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const std::function<TeamDatabase()>& read)
{
    Outcome outcome;
    try {
        const TeamDatabase db = read();
        outcome.written = encodeDocumentSequentially(db);
        outcome.dropped = db.droppedOnDecode;
        outcome.unknown = db.unknownOnDecode;
    } catch (const Error& e) {
        outcome.failure = QString::fromUtf8(e.what());
    }
    return outcome;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << "failure \"" << o.failure.toStdString() << "\", dropped {";
    for (const auto& [key, count] : o.dropped)
        out << key.toStdString() << ": " << count << ", ";
    return out << "}, unknown {" << o.unknown.join(QStringLiteral(", ")).toStdString() << "}, " << o.written.size()
               << " bytes";
}

// The parallel reader took the document (no fallback) and read what the
// one-thread reader reads.
void expectParallelReadsAsSequential(const QByteArray& bytes)
{
    const Outcome sequential = outcomeOf([&] { return decodeDocumentSequentially(bytes); });
    ASSERT_TRUE(sequential.failure.isEmpty()) << sequential;
    std::optional<TeamDatabase> parallel;
    ASSERT_NO_THROW(parallel = decodeDocumentInParallel(bytes));
    ASSERT_TRUE(parallel.has_value());
    EXPECT_EQ(outcomeOf([&] { return *parallel; }), sequential);
}

TeamDatabase generated()
{
    // Enough records that every large list is split into many chunks.
    return bench::syntheticDatabase({.athletes = 60, .meets = 12, .results = 600, .seed = 7});
}

TEST(DocumentCoding, TheParallelWriterWritesTheOneThreadWritersBytes)
{
    const TeamDatabase everyRecord = decodeDocumentSequentially(test::readFixture(QStringLiteral("document/every_record.json")));
    const TeamDatabase large = generated();
    TeamDatabase empty;
    // Large lists with one record each, and the other lists empty.
    TeamDatabase single;
    single.athletes.append(everyRecord.athletes.at(0));
    single.results.append(everyRecord.results.at(0));
    single.databaseID = QUuid::createUuid();

    for (const TeamDatabase* db : std::initializer_list<const TeamDatabase*>{&everyRecord, &large, &empty, &single}) {
        const std::optional<QByteArray> parallel = encodeDocumentInParallel(*db);
        ASSERT_TRUE(parallel.has_value());
        EXPECT_EQ(*parallel, encodeDocumentSequentially(*db));
        EXPECT_EQ(qvl::encodeDatabase(*db), *parallel);
        // The parts a save writes, in their order, are the same bytes.
        const std::optional<FileBytes> parts = encodeDocumentInParts(*db);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->joined(), *parallel);
        EXPECT_EQ(qvl::encodeDatabaseInParts(*db).joined(), *parallel);
    }
}

TEST(DocumentCoding, ARecordThatCannotBeWrittenFailsAsOnOneThread)
{
    TeamDatabase db = generated();
    // Two bad records: the message names the first one the one-thread writer
    // meets, whichever thread finds a failure first.
    db.results[0].time = std::numeric_limits<double>::quiet_NaN();
    db.entries[db.entries.size() - 1].customTime = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(encodeDocumentInParallel(db).has_value());
    EXPECT_FALSE(encodeDocumentInParts(db).has_value());
    QString sequential;
    QString store;
    try {
        encodeDocumentSequentially(db);
    } catch (const JsonWriteError& e) {
        sequential = QString::fromUtf8(e.what());
    }
    try {
        qvl::encodeDatabase(db);
    } catch (const JsonWriteError& e) {
        store = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(sequential.contains(QStringLiteral("MeetEntry"))) << sequential.toStdString();
    EXPECT_EQ(store, sequential);
}

TEST(DocumentCoding, TheParallelReaderReadsWhatTheOneThreadReaderReads)
{
    const QByteArray fixture = test::readFixture(QStringLiteral("document/every_record.json"));
    const QByteArray compact = encodeDocumentSequentially(generated());
    // The same document laid out with spaces and line breaks everywhere
    // between values.
    const QByteArray indented = QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented);
    for (const QByteArray* bytes : {&fixture, &compact, &indented}) {
        SCOPED_TRACE(bytes->left(40).toStdString());
        expectParallelReadsAsSequential(*bytes);
    }
}

// Documents put together from real records, with the damage a case needs.
class DocumentCodingCases : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QJsonObject root = QJsonDocument::fromJson(test::readFixture(QStringLiteral("document/every_record.json"))).object();
        const auto element = [&](const char* key, int i) {
            return QJsonDocument(root.value(QLatin1String(key)).toArray().at(i).toObject()).toJson(QJsonDocument::Compact);
        };
        result = element("results", 0);
        otherResult = element("results", 1);
        athlete = element("athletes", 0);
        entry = element("entries", 0);
    }

    // A readable document around the lists given (each "key":[...]).
    static QByteArray document(const QByteArray& lists)
    {
        return "{\"name\":\"Club\",\"createdAt\":\"2024-01-01T00:00:00Z\",\"updatedAt\":\"2024-01-01T00:00:00Z\","
            + lists + ",\"teams\":[]}";
    }

    QByteArray result;
    QByteArray otherResult;
    QByteArray athlete;
    QByteArray entry;
};

TEST_F(DocumentCodingCases, EveryDocumentReadsAsOnOneThread)
{
    QByteArray deep(300, '[');
    deep += QByteArray(300, ']');
    QByteArray deeper(100000, '[');
    deeper += QByteArray(100000, ']');
    QByteArray withoutTime = result;
    withoutTime.replace("\"time\":", "\"notTheTime\":");
    ASSERT_NE(withoutTime, result);
    QByteArray repeatedInside = result;
    repeatedInside.replace("{\"ageAtMeet\":", "{\"heat\":1,\"ageAtMeet\":");
    ASSERT_NE(repeatedInside, result);
    QByteArray repeatedEscaped = result;
    repeatedEscaped.replace("{\"ageAtMeet\":", "{\"h\\u0065at\":1,\"ageAtMeet\":");
    ASSERT_NE(repeatedEscaped, result);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool parallel; // whether the parallel reader takes it rather than the one-thread reader
    };
    const std::vector<Case> cases{
        // Read in parallel.
        {"large lists of several records", document("\"results\":[" + result + "," + otherResult + "],\"athletes\":[" + athlete + "],\"entries\":[" + entry + "]"), true},
        {"empty large lists", document("\"results\":[],\"athletes\":[ ]"), true},
        {"a record that cannot be read among readable ones",
         document("\"results\":[" + result + "," + withoutTime + "," + otherResult + "]"), true},
        {"a name twice inside a record of a large list",
         document("\"results\":[" + result + "," + repeatedInside + "],\"athletes\":[" + athlete + "]"), true},
        {"a name twice inside a record, once written with an escape",
         document("\"results\":[" + repeatedEscaped + "," + otherResult + "]"), true},
        {"a name twice deep inside a record",
         document("\"results\":[" + otherResult + ",{\"x\":[{\"a\":1,\"a\":2}]}," + result + "]"), true},
        {"a name twice in a record inside lists inside a record",
         document("\"results\":[" + result + ",{\"x\":[[{\"b\":{\"a\":1,\"a\":2}}]]}]"), true},
        {"colons and escaped quotes inside texts beside a name twice",
         document("\"results\":[{\"x\":\"a\\\":b:\",\"y\":\"::\",\"y\":1}," + result + "]"), true},
        {"colons and escaped quotes inside texts of a readable record",
         document("\"results\":[" + otherResult + ",{\"x\":\"a\\\":{b:\",\"y\":[\":\",{\"z\":\"\\\\\"}]}]"), true},
        {"a name twice in a small member", document("\"results\":[" + result + "],\"preferences\":{\"a\":1,\"a\":2}"), true},
        {"a large list that is not a list", document("\"results\":{\"a\":1},\"athletes\":[" + athlete + "]"), true},
        {"a large list that is null", document("\"results\":null"), true},
        {"an object without a database key", "{\"resultz\":[" + result + "]}", true},
        {"an empty object", "{}", true},
        // Left to the one-thread reader.
        {"invalid JSON inside a record", document("\"results\":[" + result + ",{\"time\":}]"), false},
        {"a missing comma between records", document("\"results\":[" + result + " " + otherResult + "]"), false},
        {"a trailing comma in a large list", document("\"results\":[" + result + ",]"), false},
        {"invalid JSON after the large lists", document("\"results\":[" + result + "],\"x\":tru"), false},
        {"garbage after the root", document("\"results\":[" + result + "]") + "x", false},
        {"a cut document", document("\"results\":[" + result + "]").chopped(30), false},
        {"a root that is a list", "[" + result + "]", false},
        {"a root that is text", "\"results\"", false},
        {"nothing", "", false},
        {"a large list given twice",
         document("\"results\":[" + result + "," + otherResult + "],\"results\":[" + otherResult + "]"), false},
        {"an element that is not an object", document("\"results\":[" + result + ",5,\"x\"]"), false},
        {"a root name written with an escape", document("\"res\\u0075lts\":[" + result + "]"), false},
        {"a byte order mark", "\xEF\xBB\xBF" + document("\"results\":[" + result + "]"), false},
        {"deep nesting inside a record", document("\"results\":[{\"x\":" + deep + "}]"), false},
        {"nesting too deep for the parser", document("\"results\":[{\"x\":" + deeper + "}]"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These documents have no preferences, whose age-up date then reads
        // as the moment of reading: the store's read, taken between two
        // one-thread reads, must match one of them even across a second's turn.
        const Outcome sequential = outcomeOf([&] { return decodeDocumentSequentially(c.bytes); });
        const Outcome store = outcomeOf([&] { return qvl::decodeDatabase(c.bytes); });
        if (store != sequential) {
            EXPECT_EQ(store, outcomeOf([&] { return decodeDocumentSequentially(c.bytes); }));
        }
        bool parallel = false;
        try {
            parallel = decodeDocumentInParallel(c.bytes).has_value();
        } catch (const Error&) {
            parallel = true; // refused on its own, with the message compared above
        }
        EXPECT_EQ(parallel, c.parallel);
    }
}

// Each reader names every place of a document that holds what this version
// cannot keep, at any depth, as it reads: both readers alike, whether a
// record is read from its bytes or through Qt's document.
TEST(DocumentCoding, WhatThisVersionCannotKeepIsNamedWhereverItSits)
{
    const QJsonObject fixture =
        QJsonDocument::fromJson(test::readFixture(QStringLiteral("document/every_record.json"))).object();
    const QString newKey = QStringLiteral("comingSoon");
    const QJsonValue text(QStringLiteral("from a newer version"));
    struct Case {
        const char* name;
        QStringList path;
        QString key;
        QJsonValue value;
        QStringList places; // empty: nothing the version cannot keep
    };
    const std::vector<Case> cases{
        {"the root", {}, newKey, text, {QStringLiteral("comingSoon")}},
        {"an athlete", {"athletes", "1"}, newKey, text, {QStringLiteral("athletes.comingSoon")}},
        {"an athlete's registration", {"athletes", "0", "registration"}, newKey, text,
         {QStringLiteral("athletes.registration.comingSoon")}},
        {"an athlete's goal", {"athletes", "0", "goals", "1"}, newKey, QJsonValue(3), {QStringLiteral("athletes.goals.comingSoon")}},
        {"a meet event's qualifying", {"meets", "0", "events", "2", "qualifying"}, newKey, QJsonArray{1, 2},
         {QStringLiteral("meets.events.qualifying.comingSoon")}},
        {"a record category row of a meet's setup", {"meets", "0", "ambrelSetup", "recordCategories", "0", "rows", "1"},
         newKey, text, {QStringLiteral("meets.ambrelSetup.recordCategories.rows.comingSoon")}},
        {"a record of a map's value", {"seasonPlans", "0", "setup", "constraints", "phaseBounds", "Taper"}, newKey, text,
         {QStringLiteral("seasonPlans.setup.constraints.phaseBounds.comingSoon")}},
        {"a segment of a planned day's practice", {"seasonPlans", "0", "weeks", "0", "days", "0", "practice", "segments", "0"},
         newKey, QJsonObject{{"a", 1}}, {QStringLiteral("seasonPlans.weeks.days.practice.segments.comingSoon")}},
        {"the preferences' automatic backups", {"preferences", "autoBackup"}, newKey, true,
         {QStringLiteral("preferences.autoBackup.comingSoon")}},
        {"a lane of the facility setup", {"facilitySetup", "laneAssignments", "3"}, newKey, text,
         {QStringLiteral("facilitySetup.laneAssignments.comingSoon")}},
        {"an attendance session's record", {"attendanceSessions", "0", "records", "1"}, newKey, text,
         {QStringLiteral("attendanceSessions.records.comingSoon")}},
        // A name spelled with an escape is still the name, known or not.
        {"a name written with an escape, unknown", {"athletes", "0", "medical"}, QStringLiteral("new\u004bey"), text,
         {QStringLiteral("athletes.medical.new\u004bey")}},
        // Values this version cannot read in a member it knows; the record
        // holding one is left out, and the place still named.
        {"a meet event's kind", {"meets", "0", "events", "1"}, QStringLiteral("kind"), QStringLiteral("Z"),
         {QStringLiteral("meets.events.kind")}},
        {"a swim's course", {"results", "2"}, QStringLiteral("course"), QStringLiteral("X"), {QStringLiteral("results.course")}},
        {"an age-up rule read with a fallback", {"meets", "0", "ageSettings"}, QStringLiteral("ageUpRule"),
         QStringLiteral("byBirthMonth"), {QStringLiteral("meets.ageSettings.ageUpRule")}},
        {"a power-point table this version does not list", {"preferences"}, QStringLiteral("powerPointsTable"),
         QStringLiteral("WorldAquatics"), {QStringLiteral("preferences.powerPointsTable")}},
        // Nothing a write could lose.
        {"an unknown member holding null", {"meets", "0", "sessions", "1"}, newKey, QJsonValue(QJsonValue::Null), {}},
        {"an unknown member holding an empty text", {"standards", "0", "rows", "0"}, newKey, QStringLiteral(""), {}},
        {"an unknown member holding an empty list", {"pastSwims", "0", "splits", "0"}, newKey, QJsonArray(), {}},
        {"an unknown member holding an empty object", {"recordSets", "0", "rows", "2"}, newKey, QJsonObject(), {}},
        {"a registration flag of a name of its own: the flags are data", {"athletes", "1", "registration", "flags"},
         QStringLiteral("newFlag"), true, {}},
        {"a known optional member given as null", {"athletes", "0"}, QStringLiteral("team2ID"),
         QJsonValue(QJsonValue::Null), {}},
        {"the empty power-point table name", {"preferences"}, QStringLiteral("powerPointsTable"), QStringLiteral(""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = QJsonDocument(test::withMember(fixture, c.path, c.key, c.value).toObject()).toJson(QJsonDocument::Compact);
        // Qt writes the backslash of the name doubled; the case means it as an escape.
        bytes.replace("\\u004b", "\u004b");
        QStringList expected = c.places;
        for (QString& place : expected)
            place.replace(QStringLiteral("\u004b"), QStringLiteral("K"));
        const Outcome sequential = outcomeOf([&] { return decodeDocumentSequentially(bytes); });
        ASSERT_TRUE(sequential.failure.isEmpty()) << sequential;
        EXPECT_EQ(sequential.unknown, expected);
        std::optional<TeamDatabase> parallel;
        ASSERT_NO_THROW(parallel = decodeDocumentInParallel(bytes));
        ASSERT_TRUE(parallel.has_value());
        EXPECT_EQ(outcomeOf([&] { return *parallel; }), sequential);
    }

    // Places are named once each, however many records hold them. A record
    // that fails as damaged (left out and counted, its original copied
    // aside by the store) names none of its members: those after the
    // failure were never asked for.
    QJsonObject many = test::withMember(fixture, {"results", "0"}, newKey, text).toObject();
    many = test::withMember(many, {"results", "1"}, newKey, text).toObject();
    many = test::withMember(many, {"meets", "0", "events", "0"}, newKey, text).toObject();
    many = test::withMember(many, {"meets", "0", "events", "3"}, newKey, text).toObject();
    many = test::withMember(many, {"results", "2"}, QStringLiteral("failingSoon"), text).toObject();
    many = test::withMember(many, {"results", "2"}, QStringLiteral("time"), QStringLiteral("fast")).toObject();
    const QByteArray bytes = QJsonDocument(many).toJson(QJsonDocument::Compact);
    const TeamDatabase db = decodeDocumentSequentially(bytes);
    EXPECT_EQ(db.unknownOnDecode, (QStringList{QStringLiteral("meets.events.comingSoon"), QStringLiteral("results.comingSoon")}));
    EXPECT_EQ(db.droppedOnDecode, (std::map<QString, qint64>{{QStringLiteral("results"), 1}}));
    expectParallelReadsAsSequential(bytes);
}

TEST_F(DocumentCodingCases, DropsAreCountedUnderTheirList)
{
    QByteArray withoutTime = result;
    withoutTime.replace("\"time\":", "\"notTheTime\":");
    QByteArray repeatedInside = athlete;
    repeatedInside.replace("{\"age\":", "{\"firstName\":\"X\",\"age\":");
    ASSERT_NE(repeatedInside, athlete);
    const TeamDatabase db = qvl::decodeDatabase(
        document("\"results\":[" + withoutTime + "," + result + "," + withoutTime + "],\"athletes\":[" + repeatedInside
                 + "," + athlete + "],\"entries\":[" + entry + "]"));
    EXPECT_EQ(db.droppedOnDecode,
              (std::map<QString, qint64>{{QStringLiteral("results"), 2}, {QStringLiteral("athletes"), 1}}));
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(encodeDocumentSequentially(db).count("\"results\":[{"), 1);
    EXPECT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(db.entries.size(), 1);
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

// The reader that gives each chunk's memory back as it goes reads what the
// one-thread reader reads, and says by emptying the bytes whether it gave
// any back (the caller then reads the file again where it needs them).
TEST(DocumentCoding, TheReaderThatGivesBackTheBytesReadsTheSameRecords)
{
    const QByteArray large = encodeDocumentSequentially(bench::syntheticDatabase(bench::sizesForMegabytes(2)));
    ASSERT_GT(large.size(), 1 << 20);
    const Outcome sequential = outcomeOf([&] { return decodeDocumentSequentially(large); });
    ASSERT_TRUE(sequential.failure.isEmpty()) << sequential;

    QByteArray bytes = large;
    bytes.detach(); // memory of its own, as a file just read has
    std::optional<TeamDatabase> read;
    ASSERT_NO_THROW(read = decodeDocumentInParallelReleasing(bytes));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(outcomeOf([&] { return *read; }), sequential);
    EXPECT_TRUE(bytes.isEmpty()) << "a document of this size gives its memory back";

    // A small document is not worth a second read: its bytes stay.
    QByteArray small = test::readFixture(QStringLiteral("document/every_record.json"));
    ASSERT_LT(small.size(), 64 * 1024);
    small.detach();
    const QByteArray kept = small;
    ASSERT_TRUE(decodeDocumentInParallelReleasing(small).has_value());
    EXPECT_EQ(small, kept);
}

} // namespace
} // namespace qvl
