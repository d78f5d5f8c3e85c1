/*
 * Checks how a whole team database is read from JSON and written back. Reading is lenient below
 * the root: an unusable list, element or single value is left out or replaced by a default and
 * counted under its root key, whereas a root that is not an object throws. Writing is strict and
 * throws on a number that is not finite. The round-trip test joins both directions by reading a
 * fixture that holds many kinds of record, writing it, and reading and writing the result again.
 */
#include "model/team_database.h"

#include "common/test_support.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Returns the root as a plain value, because TeamDatabase::fromJson is also tested with roots that
// are not objects. Text that does not parse is reported as a test failure and gives null.
QJsonValue parseDocument(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue();
}

QByteArray compact(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, so equal objects give equal bytes and the results can be
    // compared directly.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// New settings, whatever moment their `systemAgeUpDate` was stamped with.
bool isNewPreferences(Preferences p)
{
    // The parameter is a copy, so overwriting its time stamp does not touch the database under
    // test. Every other part that operator== compares still has to match a new object.
    const Preferences fresh;
    p.systemAgeUpDate = fresh.systemAgeUpDate;
    return p == fresh;
}

// A readable athlete from the fixture.
QJsonObject minimalAthlete()
{
    const QJsonObject fixture = QJsonDocument::fromJson(test::readFixture(QStringLiteral("model/athletes.json"))).object();
    return fixture.value(QStringLiteral("athletes")).toArray().at(0).toObject();
}

TEST(TeamDatabase, RootIsReadLenientlyAndDropsAreCounted)
{
    const QByteArray athlete = compact(minimalAthlete());
    struct Case {
        const char* name;
        QByteArray json;
        std::map<QString, qint64> dropped;
        qint64 athletes;
    };
    // The map holds the expected count for each root key. In the case with four elements the
    // athlete is kept, while 7, null and the object with only a firstName are dropped, which gives
    // 3. Null is treated differently by level: as a whole list it means an absent list and is not
    // counted, as an element it is. A wrong type in place of a list counts once.
    const Case cases[] = {
        {"empty document", "{}", {}, 0},
        {"null list is not counted", R"({"athletes":null})", {}, 0},
        {"object instead of a list", R"({"athletes":{}})", {{QStringLiteral("athletes"), 1}}, 0},
        {"text instead of a list", R"({"athletes":"x"})", {{QStringLiteral("athletes"), 1}}, 0},
        {"number instead of a list", R"({"athletes":3})", {{QStringLiteral("athletes"), 1}}, 0},
        {"flag instead of a list", R"({"athletes":true})", {{QStringLiteral("athletes"), 1}}, 0},
        {"good, number, null and unreadable elements",
         "{\"athletes\":[" + athlete + ",7,null,{\"firstName\":\"x\"}]}", {{QStringLiteral("athletes"), 3}}, 1},
        {"bad schemaVersion", R"({"schemaVersion":"4"})", {{QStringLiteral("schemaVersion"), 1}}, 0},
        {"bad createdAt", R"({"createdAt":"yesterday"})", {{QStringLiteral("createdAt"), 1}}, 0},
        {"bad databaseID", R"({"databaseID":"not-a-uuid"})", {{QStringLiteral("databaseID"), 1}}, 0},
        {"preferences as an array", R"({"preferences":[]})", {{QStringLiteral("preferences"), 1}}, 0},
        {"unknown and wrongly cased keys are ignored", R"({"Athletes":5,"future":{"a":1}})", {}, 0},
        {"import log entry without exceptions",
         R"({"importLog":[{"id":"0E1F2A3B-4C5D-4E6F-8091-A2B3C4D5E6F7","date":"2025-02-01T10:30:00Z","kind":"k","fileName":"f","summary":"s"}]})",
         {{QStringLiteral("importLog"), 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the documents has a readable createdAt or updatedAt, so reading fills in both,
        // and neither may lie before this moment.
        const QDateTime before = nowWholeSeconds();
        const TeamDatabase db = TeamDatabase::fromJson(parseDocument(c.json));
        EXPECT_EQ(db.droppedOnDecode, c.dropped);
        EXPECT_EQ(db.athletes.size(), c.athletes);
        // These are the values for a document that lacks them, and they differ from those of a
        // newly made database, which has version 4 and another name. Mixing the two up would mark
        // old documents as current.
        EXPECT_EQ(db.schemaVersion, 1);
        EXPECT_EQ(db.name, QStringLiteral("Team Database"));
        EXPECT_GE(db.createdAt, before);
        EXPECT_GE(db.updatedAt, before);
        EXPECT_FALSE(db.databaseID.has_value());
        EXPECT_FALSE(db.facilitySetup.has_value());
        EXPECT_TRUE(isNewPreferences(db.preferences));
    }
}

TEST(TeamDatabase, ARootThatIsNotAnObjectFails)
{
    for (const char* json : {"[]", "[1]", "\"text\"", "3", "null"}) {
        SCOPED_TRACE(json);
        // QJsonDocument takes only an object or an array as its root, so each text is wrapped in
        // an array and taken out again. For example, 3 is parsed as [3].
        EXPECT_THROW(TeamDatabase::fromJson(parseDocument(QByteArray("[") + json + "]").toArray().at(0)), JsonReadError);
    }
}

TEST(TeamDatabase, DroppedItemsSummaryListsKeysInOrder)
{
    TeamDatabase db;
    EXPECT_EQ(db.droppedItemsSummary(), QString());
    // The keys are given out of order on purpose: the map sorts them, so athletes comes first in
    // the text. The key is printed as it is, also for a count of 1.
    db.droppedOnDecode = {{QStringLiteral("meets"), 1}, {QStringLiteral("athletes"), 2}};
    EXPECT_EQ(db.droppedItemsSummary(), QStringLiteral("2 athletes, 1 meets"));
    db.droppedOnDecode = {{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("athletes"), 1}};
    EXPECT_EQ(db.droppedItemsSummary(), QStringLiteral("1 athletes, 1 schemaVersion"));
}

TEST(TeamDatabase, ANewDatabaseWritesEveryListAndNoOptionalRootKeys)
{
    const TeamDatabase fresh;
    const QJsonObject written = fresh.toJson();
    // A new list or single value in the document changes this count, unless it is left out when
    // unset.
    EXPECT_EQ(written.size(), 29); // 24 lists and 5 single values
    for (const char* absent : {"droppedOnDecode", "facilitySetup", "databaseID"})
        EXPECT_FALSE(written.contains(QLatin1String(absent))) << absent;
    // Empty lists are written as empty arrays, not omitted.
    for (const char* list : {"codes", "athletes", "meets", "pastSwims", "setTemplates", "importLog", "attendance"})
        EXPECT_EQ(written.value(QLatin1String(list)), QJsonArray()) << list;

    const TeamDatabase back = TeamDatabase::fromJson(written);
    EXPECT_EQ(back.schemaVersion, 4);
    EXPECT_EQ(back.name, QStringLiteral("New Team Database"));
    // Written dates carry no fraction of a second, so this holds only while a new database is
    // stamped in whole seconds.
    EXPECT_EQ(back.createdAt, fresh.createdAt);
    EXPECT_TRUE(back.droppedOnDecode.empty());
    EXPECT_TRUE(back.preferences == fresh.preferences);
}

TEST(TeamDatabase, ADocumentWithEveryKindOfRecordRoundTrips)
{
    const QByteArray original = test::readFixture(QStringLiteral("document/every_record.json"));
    const TeamDatabase first = TeamDatabase::fromJson(parseDocument(original));
    // Reading does not throw for a bad record, so a drop has to be checked for; the summary names
    // the list concerned.
    EXPECT_TRUE(first.droppedOnDecode.empty()) << first.droppedItemsSummary().toStdString();
    EXPECT_EQ(first.name, QStringLiteral("Riverside Aquatics"));
    EXPECT_TRUE(first.facilitySetup.has_value());
    EXPECT_TRUE(first.databaseID.has_value());
    // Guards against a fixture that lost its records, since empty lists would round-trip without
    // testing anything.
    for (const qsizetype size : {first.athletes.size(), first.meets.size(), first.results.size(), first.entries.size(),
                                 first.seasonPlans.size(), first.setTemplates.size(), first.pastSwims.size(),
                                 first.attendanceSessions.size(), first.relayBestTimes.size(), first.importLog.size()})
        EXPECT_GT(size, 0);

    const QByteArray written = compact(first.toJson());
    // Every record kind wrote back what it read: the written document equals
    // the fixture, read as JSON values.
    EXPECT_EQ(parseDocument(written), parseDocument(original));

    const TeamDatabase second = TeamDatabase::fromJson(parseDocument(written));
    // The second comparison can be by bytes because both sides come from the same writer.
    EXPECT_EQ(compact(second.toJson()), written);
    EXPECT_TRUE(second.preferences == first.preferences);
    EXPECT_TRUE(second.athletes == first.athletes);
    EXPECT_TRUE(second.results == first.results);
    EXPECT_TRUE(second.entries == first.entries);
    EXPECT_TRUE(second.seasonPlans == first.seasonPlans);
    EXPECT_TRUE(second.practiceEntries == first.practiceEntries);

    // Keys come out sorted and dates carry no fraction of a second.
    EXPECT_TRUE(written.startsWith("{\"athletes\":"));
    EXPECT_FALSE(QString::fromUtf8(written).contains(QRegularExpression(QStringLiteral("T\\d\\d:\\d\\d:\\d\\d\\.\\d"))));
}

TEST(TeamDatabase, WritingRefusesNumbersThatAreNotFinite)
{
    TeamDatabase db;
    SwimResult result;
    // JSON has no number for infinity or NaN, so the value could not be read back.
    result.time = std::numeric_limits<double>::infinity();
    db.results.append(result);
    try {
        db.toJson();
        // FAIL returns from the test at once, so the NaN part below does not run if no exception
        // came.
        FAIL() << "an infinite time must not be written";
    } catch (const JsonWriteError& e) {
        EXPECT_EQ(e.where(), QStringLiteral("SwimResult.time"));
    }

    TeamDatabase other;
    other.preferences.lscSeasonalFee = std::numeric_limits<double>::quiet_NaN();
    try {
        other.toJson();
        FAIL() << "a NaN fee must not be written";
    } catch (const JsonWriteError& e) {
        // The place names the record that holds the number, even though writing began at the
        // database.
        EXPECT_EQ(e.where(), QStringLiteral("Preferences.lscSeasonalFee"));
    }
}

TEST(TeamDatabase, StandardAgeBrackets)
{
    // Each bracket starts one year after the previous one ends. With both ends included, whole
    // ages from 0 to 109 fall into exactly one: 12 belongs to the second and 13 to the third.
    const std::vector<std::pair<qint64, qint64>> expected{{0, 10}, {11, 12}, {13, 14}, {15, 109}};
    EXPECT_EQ(standardAgeBrackets(), expected);
}

} // namespace
} // namespace qvl
