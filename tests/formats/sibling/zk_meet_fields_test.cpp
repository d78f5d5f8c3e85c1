// The field tables of the meet document's records: every member is read from
// a JSON tree and from the text alike, written back under its own key, and
// refused in a value of another type; a record with every member set comes
// back whole.

#include "formats/sibling/zk_json_reader.h"
#include "formats/sibling/zk_meet_fields.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <string>

namespace qvl {
namespace {

using namespace zk_meet;

// Gives one valid value per field type, in the form the writer itself produces, since the test
// compares the written object with the input. That is why the date is a number of seconds and not
// a text.
QJsonValue sampleOf(FieldType type)
{
    switch (type) {
    case FieldType::text: return QStringLiteral("Ab");
    case FieldType::integer: return 7;
    case FieldType::number: return 12.25;
    case FieldType::boolean: return true;
    case FieldType::date: return 86400.5;
    case FieldType::integers: return QJsonArray{3, -1};
    case FieldType::numbers: return QJsonArray{1.5, 2.25};
    // One empty record is enough: it makes the list present, and with its own members absent it is
    // written back as an empty object.
    case FieldType::records: return QJsonArray{QJsonObject()};
    }
    return {};
}

// A value no member of that type takes; dates take every value.
std::optional<QJsonValue> wrongFor(FieldType type)
{
    switch (type) {
    case FieldType::text: return 8;
    // A whole number would be accepted, so the fraction is what makes this wrong; the same goes
    // for the 1.5 in the list of integers below.
    case FieldType::integer: return 8.5;
    case FieldType::number: return QStringLiteral("8");
    // A number doesn't stand in for a boolean here, unlike in the lenient readers of the store
    // file.
    case FieldType::boolean: return 1;
    case FieldType::date: return std::nullopt;
    case FieldType::integers: return QJsonArray{1.5};
    case FieldType::numbers: return QJsonArray{QStringLiteral("a")};
    case FieldType::records: return QJsonArray{1};
    }
    return std::nullopt;
}

// Runs the text reader alone, with no fallback to the tree. An Unsure exception reaches the
// caller, so a test can tell that the text reader gave up on a value.
template <typename Record>
Record fromText(const QByteArray& text)
{
    ZKMeet::requireWithinBudget(text);
    // The reader works on pointers into the text, so the text has to outlive it.
    QuickReader reader(text.constData(), text.constData() + text.size());
    return recordFromText<Record>(reader);
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

template <typename Record>
void eachFieldBothWays(const char* record)
{
    // The loop follows the field table itself, so a new row is covered without a change here,
    // provided its type has a sample above.
    for (const Field<Record>& f : fields<Record>()) {
        // The key is built with its explicit length and so needn't end in a NUL.
        const QString key = QString::fromLatin1(f.key.data(), qsizetype(f.key.size()));
        SCOPED_TRACE(std::string(record) + "." + key.toStdString());
        const QJsonObject in{{key, sampleOf(f.type)}};
        // recordFromTree takes an object rather than text, so the text is made here just to run
        // the budget check ahead of it, as fromText does for its own reader.
        ZKMeet::requireWithinBudget(compact(in));
        const Record tree = recordFromTree<Record>(in);
        EXPECT_FALSE(tree == Record{}) << "not read from a tree";
        // Equality with the whole input also catches a row that writes its value under a second
        // key, since that would add a member.
        EXPECT_EQ(recordToJson(tree), in) << "not written back as read";
        EXPECT_TRUE(fromText<Record>(compact(in)) == tree) << "read otherwise from the text";
        // Null is no value: the member stays absent.
        EXPECT_TRUE(recordFromTree<Record>(QJsonObject{{key, QJsonValue::Null}}) == Record{});
        EXPECT_TRUE(fromText<Record>(compact(QJsonObject{{key, QJsonValue::Null}})) == Record{});
        // Dates are skipped, as they have no wrong value to try.
        if (const std::optional<QJsonValue> wrong = wrongFor(f.type)) {
            const QJsonObject bad{{key, *wrong}};
            // The two readers refuse in different ways: the tree reader's WrongType is a verdict
            // on the value.
            EXPECT_THROW(recordFromTree<Record>(bad), WrongType);
            // The text reader leaves what it is not sure of to the tree.
            EXPECT_THROW(fromText<Record>(compact(bad)), Unsure);
        }
    }
}

TEST(ZKMeetFields, EachFieldIsReadBothWaysAndWrittenUnderItsKey)
{
    // The record types are listed by hand; one that isn't named here has its table left untried by
    // this test.
    eachFieldBothWays<ZKMeet>("ZKMeet");
    eachFieldBothWays<ZKSession>("ZKSession");
    eachFieldBothWays<ZKEvent>("ZKEvent");
    eachFieldBothWays<ZKResult>("ZKResult");
    eachFieldBothWays<ZKEntry>("ZKEntry");
    eachFieldBothWays<ZKTeam>("ZKTeam");
    eachFieldBothWays<ZKAthlete>("ZKAthlete");
    eachFieldBothWays<ZKDiveSheet>("ZKDiveSheet");
    eachFieldBothWays<ZKDiveSheetData>("ZKDiveSheetData");
    eachFieldBothWays<ZKDiveSheetData::Dive>("ZKDiveSheetData::Dive");
}

// Every member of every record set: a member a table lacks would not come
// back, whichever direction lacks it.
ZKMeet everyMember()
{
    // The dates below are offsets from this one UTC moment, which keeps them apart within a
    // record. For the session, 3600 and -1800 seconds make 10:30 and 09:00, so swapped date
    // members would not compare equal.
    const QDateTime day(QDate(2025, 3, 7), QTime(9, 30), QTimeZone::utc());
    // These braces fill members by position, so the values follow the order of declaration in the
    // struct. A member added at the end would silently keep its default, and the round trip would
    // no longer cover it until a value is added here.
    ZKEntry entry{4, 61.5, QStringLiteral("SCY"), 60.25, true, false, QStringLiteral("none"), 2, 5, 3,
                  QStringLiteral("B"), QStringLiteral("ABC"), QStringLiteral("Final"), true};
    ZKResult result{QStringLiteral("Prelim"), 3, 6, 59.87, 59.9, 2, 16.0, QStringLiteral("DQ"), QStringLiteral("4D"),
                    0.68, std::vector<double>{28.1, 59.87}, QStringLiteral("Adams"), QStringLiteral("Ann"),
                    QStringLiteral("ABC"), QStringLiteral("A"), QStringLiteral("XYZ")};
    ZKDiveSheet sheet{QStringLiteral("Ann"), QStringLiteral("Adams"), QStringLiteral("ABC"), 1, QStringLiteral("e30=")};
    ZKEvent event;
    event.orderNumber = 1;
    event.eventNumber = 12;
    event.name = QStringLiteral("Girls 100 Breast");
    event.gender = QStringLiteral("F");
    event.category = QStringLiteral("individual");
    event.ageGroup = QStringLiteral("11-12");
    event.distance = 100;
    event.stroke = QStringLiteral("C");
    event.divingBoard = QStringLiteral("1M");
    event.numDives = 6;
    event.roundFormat = QStringLiteral("PF");
    event.minAge = 11;
    event.maxAge = 12;
    event.eventType = QStringLiteral("Standard");
    event.stableID = QStringLiteral("e12");
    event.swimOffParentKey = QStringLiteral("e11");
    // Records are built from the innermost outward, and the same entry is used under the event and
    // under the athlete, so both paths to an entry are exercised.
    event.results = std::vector<ZKResult>{result};
    event.relaySeedEntries = std::vector<ZKEntry>{entry};
    event.diveSheets = std::vector<ZKDiveSheet>{sheet};
    ZKAthlete athlete{QStringLiteral("Ann"), QStringLiteral("Adams"), QStringLiteral("Annie"), QStringLiteral("F"),
                      day.addYears(-12), 12, QStringLiteral("SO"), QStringLiteral("123ABC"), QStringLiteral("USA"),
                      std::vector<ZKEntry>{entry}};
    ZKTeam team{QStringLiteral("ABC"), QStringLiteral("Alpha Beta"), QStringLiteral("AB"), QStringLiteral("NE"),
                QStringLiteral("Hal Head"), QStringLiteral("1 Pool Rd"), QStringLiteral("Salem"), QStringLiteral("MA"),
                QStringLiteral("01970"), QStringLiteral("hal@abc.example"), QStringLiteral("555-0100"),
                std::vector<ZKAthlete>{athlete}};
    ZKSession session{QStringLiteral("Friday"), 1, day, day.addSecs(3600), day.addSecs(-1800), QStringLiteral("Prelim"),
                      3, 2, 4, std::vector<qint64>{0, 1}};
    ZKMeet meet;
    meet.name = QStringLiteral("Spring Dual");
    meet.facility = QStringLiteral("Natatorium");
    meet.address = QStringLiteral("1 Pool Rd");
    meet.city = QStringLiteral("Salem");
    meet.state = QStringLiteral("MA");
    meet.zip = QStringLiteral("01970");
    meet.startDate = day;
    meet.endDate = day.addDays(1);
    meet.ageUpDate = day.addDays(-1);
    meet.entryDeadline = day.addDays(-7);
    meet.hostLSC = QStringLiteral("NE");
    meet.hostTeam = QStringLiteral("ABC");
    meet.sanction = QStringLiteral("NE-25-01");
    meet.meetType = QStringLiteral("dual");
    meet.course = QStringLiteral("SCY");
    meet.meetClass = QStringLiteral("AgeGroup");
    meet.numLanes = 8;
    meet.altitude = 120;
    meet.events = std::vector<ZKEvent>{event};
    meet.sessions = std::vector<ZKSession>{session};
    meet.teams = std::vector<ZKTeam>{team};
    return meet;
}

TEST(ZKMeetFields, ARecordWithEveryMemberComesBackWhole)
{
    const ZKMeet meet = everyMember();
    // ZKMeet::decode isn't used here because it can hand over to the tree reader, which would hide
    // a member the text reader doesn't manage.
    const QByteArray text = compact(recordToJson(meet));
    // Read by the text reader alone, and by the tree reader.
    EXPECT_TRUE(fromText<ZKMeet>(text) == meet);
    const std::optional<ZKMeet> tree = ZKMeet::decodeWithTree(text);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(*tree == meet);

    // Dive sheet data travels inside a sheet as encoded text, not as a nested object, so the round
    // trip of the meet never reaches its table and it needs one of its own.
    ZKDiveSheetData data;
    data.dives = std::vector<ZKDiveSheetData::Dive>{{2, QStringLiteral("203B"), true}};
    EXPECT_EQ(ZKDiveSheetData::decode(compact(recordToJson(data))), data);
}

} // namespace
} // namespace qvl
