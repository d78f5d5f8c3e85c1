// The texts of a row, the column catalog and titles, and the column state
// kept under "athletes.columns".

#include "athletes_fixture.h"

#include "model/database_index.h"
#include "views/roster/athletes_column_state.h"
#include "views/roster/athletes_row.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::athlete;
using test::AthletesFixture;

// The index lives only for the length of this call, so the row must carry its texts and numbers
// itself; the tests read the row after the index is gone. With no database given, the row is built
// against an empty one, which is enough for fields that come from the athlete alone.
AthleteRow rowOf(const Athlete& a, const TeamDatabase& db = {})
{
    const DatabaseIndex index(db);
    return AthleteRow(a, index);
}

TEST(AthleteRowTest, BaseFields)
{
    const Team shk = test::team("SHK", "Sharks");
    const Team ray = test::team("RAY", "Rays");
    TeamDatabase db;
    db.teams = {shk, ray};
    Athlete a = athlete("Lee", "Ann", Gender::mixed, test::at(2012, 3, 4), shk.id, "R1");
    a.middleName = QStringLiteral("Beth");
    a.team2ID = ray.id;
    a.age = 0;
    a.schoolYear = QStringLiteral("JR");
    a.isInactive = true;
    db.athletes = {a};
    // The swims are counted from the database and not from the athlete, so they have to be added
    // before rowOf builds its index. The row itself is built from the local copy, whose ID links
    // it to those three swims.
    test::giveActivity(db, a, 3, 0);
    const AthleteRow row = rowOf(a, db);
    EXPECT_EQ(row.id, a.id);
    // The middle name is cut to its first letter, Beth to B, and follows the first name.
    EXPECT_EQ(row.name, "Lee, Ann B");
    EXPECT_EQ(row.gender, "X");
    EXPECT_EQ(row.text(QStringLiteral("age")), "") << "an age of 0 is not known";
    EXPECT_EQ(row.birth, "3/4/2012");
    EXPECT_EQ(row.team, "SHK");
    EXPECT_EQ(row.year, "JR");
    EXPECT_EQ(row.reg, "R1");
    EXPECT_EQ(row.status, "Inactive");
    EXPECT_EQ(row.swims, 3);

    // The first team ID is random and names no team in the database, while the second one is real.
    // The empty text expected below shows that the row does not fall back on the second team.
    Athlete lost = athlete("Lost", "Team", Gender::female, std::nullopt, QUuid::createUuid());
    lost.team2ID = shk.id;
    EXPECT_EQ(rowOf(lost, db).team, "");
    EXPECT_EQ(rowOf(lost, db).birth, "");
}

TEST(AthleteRowTest, ComposedTexts)
{
    // The setter changes one aspect of a plain athlete, and the pointer to member picks the column
    // to compare, so that one table can cover columns of different kinds.
    struct Case {
        const char* label;
        std::function<void(Athlete&)> set;
        QString AthleteRow::*field;
        QString expected;
    };
    // The cases fix which source wins. The cell phone comes before the day phone, and the day
    // phone before the evening phone. A graduation year set to 0 still beats the high-school year
    // and gives an empty text, so 0 differs from a year not set at all. Custom columns count from
    // 0: with x, y and z given, c2 reads z and c3 lies past the end and stays empty.
    const Case cases[] = {
        {"group and subgroup", [](Athlete& a) { a.groupCode = "A"; a.subgroupCode = "1"; }, &AthleteRow::group, "A/1"},
        {"group alone", [](Athlete& a) { a.groupCode = "A"; }, &AthleteRow::group, "A"},
        {"subgroup alone", [](Athlete& a) { a.subgroupCode = "1"; }, &AthleteRow::group, "1"},
        {"cell phone first", [](Athlete& a) { a.primary.cell = "c"; a.primary.dayPhone = "d"; }, &AthleteRow::contactPhone, "c"},
        {"day phone", [](Athlete& a) { a.primary.dayPhone = "d"; a.primary.evePhone = "e"; }, &AthleteRow::contactPhone, "d"},
        {"evening phone", [](Athlete& a) { a.primary.evePhone = "e"; }, &AthleteRow::contactPhone, "e"},
        {"no phone", [](Athlete&) {}, &AthleteRow::contactPhone, ""},
        {"graduation set to 0", [](Athlete& a) { a.yearOfGraduation = 0; a.hsGradYear = 2027; }, &AthleteRow::gradYear, ""},
        {"high-school year alone", [](Athlete& a) { a.hsGradYear = 2027; }, &AthleteRow::gradYear, "2027"},
        {"graduation year", [](Athlete& a) { a.yearOfGraduation = 2030; a.hsGradYear = 2027; }, &AthleteRow::gradYear, "2030"},
        {"allergies and condition", [](Athlete& a) { a.medical.allergies = "nuts"; a.medical.condition = "asthma"; }, &AthleteRow::allergies, "nuts; asthma"},
        {"condition alone", [](Athlete& a) { a.medical.condition = "asthma"; }, &AthleteRow::allergies, "asthma"},
        {"emergency", [](Athlete& a) { a.medical.emergencyContact = "Mom"; a.medical.emergencyPhone = "555"; }, &AthleteRow::emergency, "Mom 555"},
        {"no registration", [](Athlete&) {}, &AthleteRow::regStatus, ""},
        {"no-reg status", [](Athlete& a) { a.registration.status = RegistrationStatus::noReg; }, &AthleteRow::regStatus, "X - No Reg"},
        {"dive certified", [](Athlete& a) { a.isDiveCertified = true; }, &AthleteRow::diveCert, "\u2713"},
        {"joined", [](Athlete& a) { a.joinedDate = test::at(2020, 12, 1); }, &AthleteRow::joined, "12/1/2020"},
        {"third custom value", [](Athlete& a) { a.customValues = {"x", "y", "z"}; }, &AthleteRow::c2, "z"},
        {"custom beyond the values", [](Athlete& a) { a.customValues = {"x", "y", "z"}; }, &AthleteRow::c3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new athlete for each case keeps the values set by one case out of the next.
        Athlete a = athlete("Doe", "Jo");
        c.set(a);
        EXPECT_EQ(rowOf(a).*c.field, c.expected);
    }
}

TEST(AthleteColumnsTest, CatalogAndCustomTitles)
{
    // Names are trimmed, and a blank one gives way to a number counted from 1. Index 2 holds only
    // spaces and becomes Custom 3; index 4 lies past the four names and becomes Custom 5.
    const QStringList names{"  Cap  ", "", "   ", "Shirt"};
    EXPECT_EQ(customColumnTitle(0, names), "Cap");
    EXPECT_EQ(customColumnTitle(1, names), "Custom 2");
    EXPECT_EQ(customColumnTitle(2, names), "Custom 3");
    EXPECT_EQ(customColumnTitle(3, names), "Shirt");
    EXPECT_EQ(customColumnTitle(4, names), "Custom 5");

    const QList<AthleteColumnChoice> catalog = athleteColumnCatalog(names);
    // The custom columns close the catalog: c0 stands at 30 and the eighth at 37, which makes 38.
    // Inserting a column before them shifts the positions checked below.
    ASSERT_EQ(catalog.size(), 38);
    QStringList defaults;
    for (const AthleteColumnChoice& choice : catalog) {
        if (choice.shownByDefault)
            defaults.append(choice.title);
    }
    // These are the long titles of the picker. The table's headers are shorter, such as G for
    // Gender.
    EXPECT_EQ(defaults, (QStringList{"Gender", "Age", "Birth date", "Team", "Group", "School year",
                                     "Registration ID", "Swims", "Status"}));
    EXPECT_EQ(catalog[30].key, "c0");
    EXPECT_EQ(catalog[30].title, "Cap");
    EXPECT_EQ(catalog[37].title, "Custom 8");

    const QList<AthleteColumn> columns = athleteColumns(1.25, names);
    // One more than the catalog, because the list for the table starts with the name column. That
    // column does not appear among the default choices above either.
    ASSERT_EQ(columns.size(), 39);
    EXPECT_EQ(columns[0].header, "Athlete");
    EXPECT_DOUBLE_EQ(columns[0].minWidth, 150);
    EXPECT_DOUBLE_EQ(columns[0].idealWidth, 275);
    EXPECT_DOUBLE_EQ(columns[1].minWidth, 22); // fixed
    EXPECT_DOUBLE_EQ(columns[1].idealWidth, 35);
}

TEST(AthleteColumnsTest, SortKeys)
{
    // The order goes by character value, not by number or alphabet: the digit 1 comes before 9, so
    // "10" precedes "9", and a capital Z precedes a small d. The last pair needs whole code
    // points. In UTF-16, U+1F600 starts with the unit D83D, which is below FF21, so comparing unit
    // by unit would reverse the two.
    EXPECT_LT(compareCodePoints("10", "9"), 0);
    EXPECT_LT(compareCodePoints("Zorn", "de Vries"), 0);
    EXPECT_LT(compareCodePoints("", "Inactive"), 0);
    EXPECT_EQ(compareCodePoints("same", "same"), 0);
    // A character beyond the basic plane sorts after every one inside it.
    EXPECT_LT(compareCodePoints(QStringLiteral("\uFF21"), QString::fromUcs4(U"\U0001F600")), 0);

    // Ages sort as numbers, so 9 comes before 10, where a comparison of their texts would put 10
    // first. An unknown age of 0 has an empty text but still sorts as 0, at the low end.
    QList<AthleteRow> rows(3);
    rows[0].age = 9;
    rows[1].age = 10;
    rows[2].age = 0;
    sortAthleteRows(rows, {{QStringLiteral("age"), true}});
    EXPECT_EQ(rows[0].age, 0);
    EXPECT_EQ(rows[1].age, 9);
    EXPECT_EQ(rows[2].age, 10);
    sortAthleteRows(rows, {{QStringLiteral("age"), false}});
    EXPECT_EQ(rows[0].age, 10);
}

TEST(AthleteColumnStateTest, ReadingKeepsKnownKeysAndSaneValues)
{
    // Each entry tests another way of being dropped: retired is not among the known keys, age has
    // a wrong type or a negative number in its three values, and the width of city is far out of
    // range. An entry left without a usable value vanishes as a whole, so team alone remains.
    const QByteArray json = R"({"team":{"shown":false,"width":75,"position":3},
                                 "retired":{"shown":true},
                                 "age":{"shown":"yes","width":-4,"position":"x"},
                                 "city":{"width":1e300}})";
    const AthleteColumnState state = AthleteColumnState::fromJson(json, {"name", "age", "team", "city"});
    EXPECT_EQ(state.entries().keys(), QStringList{"team"});
    EXPECT_FALSE(state.isShown("team", true));
    // Nothing is stored for age, so the answer is the default passed in.
    EXPECT_TRUE(state.isShown("age", true));
    EXPECT_EQ(state.width("team"), 75.0);
    EXPECT_FALSE(state.width("city"));
    // Valid JSON that is not an object and text that is not JSON at all both give an empty state.
    EXPECT_TRUE(AthleteColumnState::fromJson("[1,2]", {"team"}).isEmpty());
    EXPECT_TRUE(AthleteColumnState::fromJson("garbage", {"team"}).isEmpty());

    const AthleteColumnState back = AthleteColumnState::fromJson(state.toJson(), {"team"});
    EXPECT_EQ(back.entries(), state.entries());
}

TEST(AthleteColumnStateTest, OrderTakesStoredPlaces)
{
    AthleteColumnState state;
    // With nothing stored, the default order passes through unchanged.
    EXPECT_EQ(state.ordered({"a", "b", "c", "d"}), (QStringList{"a", "b", "c", "d"}));
    state.setOrder({"c", "a"});
    // c at 0, a at 1, b and d keep their default places 1 and 3.
    EXPECT_EQ(state.ordered({"a", "b", "c", "d"}), (QStringList{"c", "a", "b", "d"}));
}

TEST_F(AthletesFixture, FreshTableShowsTheDefaultColumnsAndDefaultsComeBack)
{
    QStringList shown;
    // The headers are gathered in the order of the column list while visibility comes from the
    // model, so this checks which columns are shown and not how the user has arranged them.
    for (const AthleteColumn& column : athleteColumns(1, {})) {
        if (model->isColumnShown(column.key))
            shown.append(column.header);
    }
    EXPECT_EQ(shown, (QStringList{"Athlete", "G", "Age", "Birth", "Team", "Group", "Yr", "Reg ID", "Swims", "Status"}));

    // One column shown by default is hidden and two hidden ones are shown, so the reset further
    // down has to work in both directions.
    model->setColumnShown(QStringLiteral("team"), false);
    model->setColumnShown(QStringLiteral("city"), true);
    model->setColumnShown(QStringLiteral("c2"), true);
    model->setColumnShown(kAthleteNameColumn, false); // never hidden
    model->setColumnWidth(QStringLiteral("age"), 55);
    model->setColumnOrder({QStringLiteral("age"), kAthleteNameColumn});
    // Kept from the first model, so that the comparison at the end covers both the reload and the
    // reset.
    const QStringList order = model->orderedColumnKeys();

    // A new page reads the same state back.
    makeModel();
    EXPECT_FALSE(model->isColumnShown(QStringLiteral("team")));
    EXPECT_TRUE(model->isColumnShown(QStringLiteral("city")));
    EXPECT_TRUE(model->isColumnShown(kAthleteNameColumn));
    EXPECT_EQ(model->columnState().width(QStringLiteral("age")), 55.0);

    // The reset touches visibility alone: the width of 55 and the stored order, with age in front,
    // survive it.
    model->showDefaultColumns();
    EXPECT_TRUE(model->isColumnShown(QStringLiteral("team")));
    EXPECT_FALSE(model->isColumnShown(QStringLiteral("city")));
    EXPECT_FALSE(model->isColumnShown(QStringLiteral("c2")));
    EXPECT_EQ(model->columnState().width(QStringLiteral("age")), 55.0);
    EXPECT_EQ(model->orderedColumnKeys(), order);
    EXPECT_EQ(order.first(), "age");
}

} // namespace
} // namespace qvl
