// One athlete's best-times grid without widgets: the fixed event list, the
// data window's limits, lead-off legs, swims of deleted meets, standards tags
// and the meet line.

#include "athlete_editor_fixture.h"

#include "model/team_database.h"
#include "views/roster/athlete_best_times_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::at;

// Runs the best-times model over the fixture's store and data window. A test fills db with meets
// and swims and then calls load(), which brings them into the store. The model works out its rows
// at each call, so a window, preference or standard changed after it was built shows in the next
// rows().
class AthleteBestTimesModelTest : public test::AthleteEditorFixture {
protected:
    // Each call builds a new model, so a test that sets showAll or a standard has to keep one in a
    // variable; the setting would be lost with the temporary.
    AthleteBestTimesModel model() { return AthleteBestTimesModel(store, *dataWindow, swimmer.id); }

    static QStringList names(const std::vector<AthleteBestRow>& rows)
    {
        QStringList out;
        for (const AthleteBestRow& row : rows)
            out << row.name;
        return out;
    }
};

TEST_F(AthleteBestTimesModelTest, EventListIsTheTwentyOneIndividualEventsInOrder)
{
    QStringList shown;
    for (const EventKey& key : AthleteBestTimesModel::events()) {
        EXPECT_FALSE(key.isRelay);
        shown << key.shortName();
    }
    // Ordered by stroke, then by distance. Freestyle has both the metre distances (400, 800, 1500)
    // and the yard ones (500, 1000, 1650), whatever the course of the swims.
    EXPECT_EQ(shown, (QStringList{"50 Free", "100 Free", "200 Free", "400 Free", "500 Free", "800 Free", "1000 Free",
                                  "1500 Free", "1650 Free", "50 Back", "100 Back", "200 Back", "50 Breast",
                                  "100 Breast", "200 Breast", "50 Fly", "100 Fly", "200 Fly", "100 IM", "200 IM",
                                  "400 IM"}));
}

TEST_F(AthleteBestTimesModelTest, WindowLinesAndDetailTexts)
{
    load();
    AthleteBestTimesModel m = model();
    EXPECT_FALSE(m.showsWindowLine());
    EXPECT_FALSE(m.options().since.has_value());
    // The model already exists here, so it must pick up the new window by itself.
    setWindow(DataWindowKind::pastYear);
    EXPECT_TRUE(m.showsWindowLine());
    EXPECT_EQ(m.windowDetail(), QStringLiteral("· bests within the window"));
    // Showing all lifts both limits, though the window itself still stands on the past year.
    m.setShowAll(true);
    EXPECT_EQ(m.windowDetail(), QStringLiteral("· lifetime bests"));
    EXPECT_FALSE(m.options().since.has_value());
    EXPECT_FALSE(m.options().until.has_value());
    // Exhibition swims count as bests, while relay legs other than the lead-off do not.
    EXPECT_TRUE(m.options().includeExhibition);
    EXPECT_FALSE(m.options().includeNonLeadOff);
}

TEST_F(AthleteBestTimesModelTest, SeasonWindowEndExcludesLaterMeetButPastYearBoundsOnlyTheStart)
{
    // The clock stands on 10 March 2026; with the season starting 1 September
    // the season window is 1 Sep 2025 to 31 Aug 2026.
    now = at(2026, 3, 10);
    const Meet inSeason = addMeet("In season", at(2025, 12, 5));
    const Meet later = addMeet("Later", at(2026, 10, 1));
    const Meet old = addMeet("Old", at(2023, 1, 5));
    // The times are chosen so that each wider window lets in a faster swim; the best time alone
    // then tells which meets were counted.
    addSwim(&inSeason, Stroke::free, 50, Course::scy, 30.0);
    addSwim(&later, Stroke::free, 50, Course::scy, 29.0);
    addSwim(&old, Stroke::free, 50, Course::scy, 28.0);
    load();
    AthleteBestTimesModel m = model();

    // The season ends on 31 August 2026, so the October meet with 29.0 is out and 30.00 remains.
    setWindow(DataWindowKind::season);
    std::vector<AthleteBestRow> rows = m.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[0]->time, QStringLiteral("30.00"));

    // Only a start limit applies now: the October meet counts although it lies after the clock's
    // date, and the one of January 2023 is still too old.
    setWindow(DataWindowKind::pastYear);
    rows = m.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[0]->time, QStringLiteral("29.00"));

    m.setShowAll(true);
    EXPECT_EQ(m.rows()[0].cells[0]->time, QStringLiteral("28.00"));
}

TEST_F(AthleteBestTimesModelTest, CellsCarryMeetLineLegMarkAndOnlyTheirCourse)
{
    const Meet meet = addMeet("Thirty Character Meet Name Xyz", at(2025, 2, 7));
    // Guards the test's own data: the meet line is expected to cut this name, which needs a name
    // of known length.
    ASSERT_EQ(meet.name.size(), 30);
    addSwim(&meet, Stroke::back, 100, Course::scm, 70.0);
    addSwim(nullptr, Stroke::fly, 50, Course::lcm, 33.5); // meet deleted
    // addSwim hands back the swim it stored, so the leg type is set on the entry in db and must be
    // set before load().
    addSwim(&meet, Stroke::free, 50, Course::scy, 25.0).legType = LegType::leadOff;
    // Faster than the lead-off leg, yet not a best: the 50 Free row must still show 25.00.
    addSwim(&meet, Stroke::free, 50, Course::scy, 24.0).legType = LegType::nonLeadOff;
    // Marked as a relay swim, so no 200 IM row may appear.
    addSwim(&meet, Stroke::im, 200, Course::scy, 150.0).isRelay = true;
    load();
    AthleteBestTimesModel m = model();

    std::vector<AthleteBestRow> rows = m.rows();
    ASSERT_EQ(names(rows), (QStringList{"50 Free", "100 Back", "50 Fly"}));
    const AthleteBestCell& leadOff = *rows[0].cells[0];
    EXPECT_EQ(leadOff.time, QStringLiteral("25.00"));
    EXPECT_EQ(leadOff.legMark, QStringLiteral("L"));
    // Cells stand in the order scy, scm, lcm, and a course without a swim has no value. Check
    // has_value() before reading one.
    EXPECT_FALSE(rows[0].cells[1].has_value());
    // The long name ends after "Meet", with the date behind it; the swim without a meet further
    // down keeps just a blank.
    EXPECT_EQ(rows[1].cells[1]->meetLine, QStringLiteral("Thirty Character Meet  2/7/2025"));
    EXPECT_FALSE(rows[1].cells[0].has_value());
    EXPECT_FALSE(rows[1].cells[2].has_value());
    EXPECT_EQ(rows[2].cells[2]->meetLine, QStringLiteral(" "));

    // Lead-off legs count only while the preference says so.
    TeamDatabase changed = store.db();
    changed.preferences.useRelayLeadOffSplits = false;
    store.load(changed);
    // The lead-off leg was the only swim that counted for 50 Free, so without it the whole row
    // goes.
    EXPECT_EQ(names(m.rows()), (QStringList{"100 Back", "50 Fly"}));
}

TEST_F(AthleteBestTimesModelTest, TagIsTheFirstAchievedDesignatorByStoredAge)
{
    // The stored age is 12; by the birth date she would be 8 and in the
    // row whose cuts the time misses.
    db.athletes[0].birthDate = at(2017, 6, 1);
    TimeStandardSet set;
    set.name = QStringLiteral("Age group");
    // The place in this list is the column number used for the cuts: B is 0 and A is 1.
    set.designators = {{QUuid::createUuid(), QStringLiteral("B"), {}}, {QUuid::createUuid(), QStringLiteral("A"), {}}};
    StandardRow young;
    young.gender = Gender::female;
    young.stroke = Stroke::free;
    young.distance = 50;
    young.lowAge = 0;
    young.highAge = 10;
    // The cuts for ages 0 to 10 are 25.0 and 24.0. The swim of 28.5 misses both, so a row picked
    // by birth date would give no tag.
    young.setFaster(25.0, Course::scy, 0);
    young.setFaster(24.0, Course::scy, 1);
    StandardRow older = young;
    // The row starts as a copy of the younger one and needs an ID of its own to be a separate row.
    older.id = QUuid::createUuid();
    older.lowAge = 11;
    older.highAge = 12;
    // Replaces all copied cuts, one inner list per course with scy first. Since 28.5 beats both
    // 31.0 and 29.0, the order of the designators has to decide.
    older.faster = {{31.0, 29.0}, {}, {}};
    set.rows = {young, older};
    db.standards = {set};
    const Meet meet = addMeet("Meet", at(2025, 2, 7));
    addSwim(&meet, Stroke::free, 50, Course::scy, 28.5);
    load();
    AthleteBestTimesModel m = model();

    EXPECT_EQ(m.rows()[0].cells[0]->tag, QString()); // no set chosen
    const std::vector<AthleteStandardChoice> choices = m.standardChoices();
    // The entry "None" comes first, so the one set of this test is choices[1].
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].text, QStringLiteral("None"));
    m.setStandardID(choices[1].id);
    // Both cuts of the age-12 row are met: the first designator wins.
    EXPECT_EQ(m.rows()[0].cells[0]->tag, QStringLiteral("B"));

    TeamDatabase changed = store.db();
    // The model still holds the ID of the deleted set; the tag must become empty and the row must
    // stay.
    changed.standards.clear();
    store.load(changed);
    EXPECT_EQ(m.rows()[0].cells[0]->tag, QString());
}

TEST_F(AthleteBestTimesModelTest, NoAthleteNoRowsAndNoSwimsNoRows)
{
    load();
    EXPECT_TRUE(model().athleteExists());
    EXPECT_TRUE(model().rows().empty());
    // A fresh ID matches no athlete in the store; the model can still be built and simply has no
    // rows.
    AthleteBestTimesModel ghost(store, *dataWindow, QUuid::createUuid());
    EXPECT_FALSE(ghost.athleteExists());
    EXPECT_TRUE(ghost.rows().empty());
}

} // namespace
} // namespace qvl
