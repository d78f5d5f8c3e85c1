// The entries spreadsheet field catalogue and the column record's JSON.

#include "reports/entries_export/entries_csv_field.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace qvl;

namespace entries_csv_field_test {
namespace {

// Pins the names of the spreadsheet fields and the JSON form of a column. A literal table is
// compared row by row with the field list, checking each field's texts, its group and the lookup
// back from its raw name. The column tests then feed the decoder damaged or partial objects, and
// finally check that an encoded column reads back equal. The parts depend on each other, since a
// column stores its field by the raw name that the table fixes.
struct CatalogueRow {
    // The key written into a column's JSON. Renaming one would turn stored columns of that field
    // into blank ones, because the decoder maps unknown names to blank.
    const char* raw;
    const char* label;
    // Not unique: "Event", "Gender" and "Distance" each serve more than one field, so a header
    // cannot be used to find its field.
    const char* header;
    // The group's lower-case raw value, not the title checked further down.
    const char* group;
};

// The catalogue as the editor and stored templates know it, in order.
const CatalogueRow catalogue[] = {
    {"eventNumber", "Event Number", "Event #", "event"},
    {"eventName", "Event (e.g. 100 Freestyle)", "Event", "event"},
    {"eventFullName", "Event with Gender & Age (e.g. Girls 9-10 50 Freestyle)", "Event", "event"},
    {"eventGender", "Event Gender", "Gender", "event"},
    {"eventAgeGroup", "Event Age Group", "Age Group", "event"},
    {"distance", "Distance (relay: total)", "Distance", "event"},
    {"legDistance", "Distance (relay: per swimmer)", "Distance", "event"},
    {"relayCount", "Swimmers per Entry (1 or 4)", "Relay Count", "event"},
    {"stroke", "Stroke", "Stroke", "event"},
    {"round", "Round", "Round", "event"},
    {"course", "Course", "Course", "event"},
    {"session", "Session", "Session", "event"},
    {"lastName", "Last Name", "Last Name", "athlete"},
    {"firstName", "First Name", "First Name", "athlete"},
    {"middleName", "Middle Name", "Middle Name", "athlete"},
    {"fullName", "Full Name", "Name", "athlete"},
    {"nameKana", "Name (Kana / Other Script)", "Name (Kana)", "athlete"},
    {"athleteGender", "Athlete Gender", "Gender", "athlete"},
    {"birthDate", "Date of Birth", "Date of Birth", "athlete"},
    {"birthYear", "Year of Birth", "Year of Birth", "athlete"},
    {"age", "Age (on the meet's age-up date)", "Age", "athlete"},
    {"classYear", "Class Year", "Class", "athlete"},
    {"registrationID", "Registration ID (federation, else USA Swimming)", "Registration ID", "athlete"},
    {"usaSwimmingID", "USA Swimming ID", "USA Swimming ID", "athlete"},
    {"teamName", "Team Name", "Team", "team"},
    {"teamCode", "Team Code", "Team Code", "team"},
    {"nation", "Nation Code", "Nation", "team"},
    {"entryTime", "Entry Time", "Entry Time", "entry"},
    {"entryTimeSeconds", "Entry Time in Seconds", "Entry Time (s)", "entry"},
    {"noTimeFlag", "No Time (Y/N)", "No Time", "entry"},
    {"bonus", "Bonus (Y/N)", "Bonus", "entry"},
    {"exhibition", "Exhibition (Y/N)", "Exhibition", "entry"},
    {"heat", "Heat", "Heat", "entry"},
    {"lane", "Lane", "Lane", "entry"},
    {"notes", "Notes", "Notes", "entry"},
    {"relayLetter", "Relay Letter (A, B \xE2\x80\xA6)", "Relay", "relay"},
    {"relayNumber", "Relay Number (1, 2 \xE2\x80\xA6)", "Relay #", "relay"},
    {"relayTeamName", "Relay Team Name (e.g. Sharks A)", "Relay Team", "relay"},
    {"legLastName", "Relay Swimmer Last Name", "Swimmer Last Name", "relay"},
    {"legFirstName", "Relay Swimmer First Name", "Swimmer First Name", "relay"},
    {"legFullName", "Relay Swimmer Full Name", "Swimmer", "relay"},
    {"legGender", "Relay Swimmer Gender", "Swimmer Gender", "relay"},
    {"legBirthDate", "Relay Swimmer Date of Birth", "Swimmer DOB", "relay"},
    {"legBirthYear", "Relay Swimmer Year of Birth", "Swimmer YOB", "relay"},
    {"legRegistrationID", "Relay Swimmer Registration ID", "Swimmer ID", "relay"},
    {"fixedText", "Fixed Text", "Note", "other"},
    {"blank", "Empty Column", "", "other"},
};

TEST(EntriesCSVField, CatalogueIsTheFortySevenRowsInOrder)
{
    const auto& all = allEntriesCSVFields();
    // Must stop the test on a mismatch, because the loop runs to the size of the field list and
    // would read past the end of a shorter table.
    ASSERT_EQ(std::size(catalogue), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& row = catalogue[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(rawValue(all[i]), QString::fromLatin1(row.raw));
        // Read as UTF-8 because two of the relay labels contain an ellipsis written as three
        // bytes.
        EXPECT_EQ(label(all[i]), QString::fromUtf8(row.label));
        EXPECT_EQ(defaultHeader(all[i]), QString::fromUtf8(row.header));
        EXPECT_EQ(rawValue(group(all[i])), QString::fromLatin1(row.group));
        // The lookup must lead back to the same field, which also rules out two fields sharing one
        // raw name.
        EXPECT_EQ(entriesCSVFieldFromRaw(QString::fromLatin1(row.raw)), all[i]);
    }
    QStringList groups;
    // Group titles are joined into one string so that a single comparison covers both their
    // wording and their order.
    for (const auto g : allEntriesCSVFieldGroups())
        groups << title(g);
    EXPECT_EQ(groups.join(QLatin1Char(',')), QStringLiteral("Event,Athlete,Team,Entry,Relay,Other"));
    // Raw values are case-sensitive.
    EXPECT_FALSE(entriesCSVFieldFromRaw(QStringLiteral("EventNumber")));
    EXPECT_FALSE(entriesCSVFieldFromRaw(QString()));
}

// The literal must be well-formed JSON: for text it cannot parse Qt gives an empty object, which
// would decode just like "{}" and hide the mistake.
std::optional<EntriesCSVColumn> decode(const char* json)
{
    return EntriesCSVColumn::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

TEST(EntriesCSVColumn, LenientDecoderKeepsWhatItCanRead)
{
    const QUuid known = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"));
    // Every key is judged alone, so one bad value falls back to its default and leaves the others
    // as read. An unknown field keeps its header, leg and text. A leg given as a string, as 2.5 or
    // as 1e300 becomes 1, but -2 is a whole number and is kept, as the decoder sets no range.
    struct Case {
        const char* json;
        // True where the JSON holds a readable id. Either letter case counts, so the lower-case
        // spelling must equal the known one too.
        bool keepsID;
        EntriesCSVField field;
        const char* header;
        qint64 leg;
        const char* text;
    } cases[] = {
        {"{}", false, EntriesCSVField::blank, "", 1, ""},
        {R"({"id":"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9","field":"swimmerAge","header":"Age","leg":3,"text":"t"})",
         true, EntriesCSVField::blank, "Age", 3, "t"},
        {R"({"field":"EventNumber"})", false, EntriesCSVField::blank, "", 1, ""},
        {R"({"field":"eventNumber"})", false, EntriesCSVField::eventNumber, "", 1, ""},
        {R"({"id":"abc","field":"legGender","leg":"2"})", false, EntriesCSVField::legGender, "", 1, ""},
        {R"({"id":null,"field":null,"header":7,"leg":2.5,"text":false})", false, EntriesCSVField::blank, "", 1, ""},
        {R"({"leg":1e300})", false, EntriesCSVField::blank, "", 1, ""},
        {R"({"id":"0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9","leg":-2})", true, EntriesCSVField::blank, "", -2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto column = decode(c.json);
        ASSERT_TRUE(column);
        // A replacement id is random and cannot be compared with a fixed value, so the test only
        // asks that it is not null.
        if (c.keepsID)
            EXPECT_EQ(column->id, known);
        else
            EXPECT_FALSE(column->id.isNull());
        EXPECT_EQ(column->field, c.field);
        EXPECT_EQ(column->header, QString::fromLatin1(c.header));
        EXPECT_EQ(column->leg, c.leg);
        EXPECT_EQ(column->text, QString::fromLatin1(c.text));
    }
    // A fresh id each time, and only an object is a column.
    EXPECT_NE(decode("{}")->id, decode("{}")->id);
    // A wrong value inside an object is tolerated, but a value that is no object at all gives no
    // column instead of one made of defaults.
    EXPECT_FALSE(EntriesCSVColumn::fromJson(QJsonValue(3)));
    EXPECT_FALSE(EntriesCSVColumn::fromJson(QJsonValue(QStringLiteral("eventNumber"))));
}

TEST(EntriesCSVColumn, EncodesAllKeysAndReadsBackEqual)
{
    EntriesCSVColumn column;
    column.field = EntriesCSVField::legBirthDate;
    column.header = QStringLiteral("BIRTHDATE4");
    column.leg = 4;
    column.text = QStringLiteral("x");
    const QJsonObject json = column.toJson();
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order in which they were written.
    EXPECT_EQ(json.keys(), (QStringList{"field", "header", "id", "leg", "text"}));
    // QUuid prints lower case by default, so the stored form depends on an explicit change to
    // upper case.
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), column.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(json.value(QStringLiteral("field")).toString(), QStringLiteral("legBirthDate"));
    // The leg has to be a JSON number: the decoder does not accept a string, and a stored "4"
    // would come back as leg 1.
    EXPECT_TRUE(json.value(QStringLiteral("leg")).isDouble());
    EXPECT_EQ(EntriesCSVColumn::fromJson(json), column);

    EntriesCSVColumn other = column;
    // Only the id differs now, so the two checks below show that it takes part in both equality
    // and the hash. Two columns with the same settings remain distinct.
    other.id = QUuid::createUuid();
    EXPECT_NE(other, column);
    EXPECT_NE(qHash(other), qHash(column));
}

} // namespace
} // namespace entries_csv_field_test
