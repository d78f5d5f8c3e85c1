// Pictures of the roster merge sheets with a small roster, in the light and
// the dark appearance, checked for what a person would see at once (nothing
// cut off, no text that does not fit, surfaces in the scheme's colours);
// written to QVL_SHOTS_DIR when it names a folder.

#include "roster_fixture.h"
#include "common/gui_test_support.h"

#include "ui/appearance.h"
#include "ui/zoom_environment.h"
#include "views/roster/athlete_merge_pane.h"
#include "views/roster/athlete_merge_sheet.h"
#include "views/roster/duplicate_athletes_pane.h"
#include "views/roster/duplicate_athletes_sheet.h"
#include "views/roster/team_merge_sheet.h"

#include <QApplication>
#include <QPushButton>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::at;
using test::athlete;

// The name becomes the ending of the picture's file name. The palette is used twice: the
// application is set to it, and the screenshot check compares against it.
struct Scheme {
    const char* name;
    QPalette palette;
};

std::vector<Scheme> schemes()
{
    return {{"light", lightPalette()}, {"dark", darkPalette()}};
}

// Each test walks through both schemes with one store, so every pass has to undo what it changed
// before the next begins.
class RosterShots : public ::testing::Test {
protected:
    Team shk = test::team("SHK", "Sharks Swim Club");
    Team ray = test::team("RAY", "Riverside Rays");
    test::RosterStore store;

    // A fixed style makes the colours come from the palette under test and not from the desktop's
    // own look.
    void SetUp() override { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    // The dark scheme comes last in the loops, so without this its palette would stay on for later
    // tests in the process.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    // Can be called repeatedly on one sheet as it moves through its steps. The zoom is set on each
    // call, so a picture taken after a zoomed one is back at 1.0 without further care.
    void shoot(QDialog& sheet, const QString& name, const QPalette& palette, double zoom = 1.0)
    {
        ZoomEnvironment::setZoom(&sheet, zoom);
        ZoomEnvironment::notifyChanged(&sheet);
        sheet.show();
        test::settle(150);
        test::checkScreenshot(sheet, QStringLiteral("mergeviews/") + name, &palette);
    }
};

TEST_F(RosterShots, AthleteSheetWithThreeRecordsAndAWarning)
{
    // The three records disagree in as many places as possible: day and month swapped in the birth
    // dates, one Reg ID written with and without a hyphen, and a third record with another gender
    // and neither birth date nor team.
    Athlete a = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "123456");
    a.middleName = QStringLiteral("Marie");
    Athlete b = athlete("Lee", "Annie", Gender::female, at(2012, 4, 3), ray.id, "123-456");
    b.preferredName = QStringLiteral("Nan");
    b.isInactive = true;
    Athlete c = athlete("Lee", "Ann", Gender::male, std::nullopt, std::nullopt, "");
    c.groupCode = QStringLiteral("SR");
    c.subgroupCode = QStringLiteral("A");
    TeamDatabase db;
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    db.teams = {shk, ray};
    db.athletes = {a, b, c};
    test::giveActivity(db, a, 4, 2);
    test::giveActivity(db, b, 1, 0);
    store.load(db);
    for (const Scheme& scheme : schemes()) {
        // Set before the sheet is built, so that colours read during construction already belong
        // to this scheme.
        QApplication::setPalette(scheme.palette);
        AthleteMergeSheet sheet(store, test::idsOf({&a, &b, &c}), [](const QUuid&) {});
        shoot(sheet, QStringLiteral("athlete_merge_sheet_") + QLatin1String(scheme.name), scheme.palette);
        shoot(sheet, QStringLiteral("athlete_merge_sheet_zoomed_") + QLatin1String(scheme.name), scheme.palette, 1.25);
        sheet.pane()->merge();
        shoot(sheet, QStringLiteral("athlete_merge_summary_") + QLatin1String(scheme.name), scheme.palette);
        // Brings the merged records back. Otherwise the dark pass would open with ids that no
        // longer have a record and show a different sheet.
        store.undo();
    }
}

TEST_F(RosterShots, TeamSheetChooseAndSummarySteps)
{
    // The teams are filled in before db.teams is set because the list takes copies. SHK and RAY
    // have values in different fields, so each has blanks that the other can fill.
    shk.lsc = QStringLiteral("NE");
    shk.city = QStringLiteral("Boston");
    shk.state = QStringLiteral("MA");
    shk.email = QStringLiteral("coach@sharks.example");
    ray.shortName = QStringLiteral("Rays");
    ray.seasonStart = at(2025, 9, 1);
    ray.seasonEnd = at(2026, 6, 1);
    TeamDatabase db;
    db.teams = {shk, ray};
    // Ann is on both teams with the same birth date, so the merged team has a duplicate pair and
    // the third picture has a group to show. Ben has no counterpart.
    const Athlete a = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id);
    const Athlete b = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), ray.id);
    const Athlete c = athlete("Okafor", "Ben", Gender::male, std::nullopt, shk.id);
    db.athletes = {a, b, c};
    test::giveActivity(db, a, 3, 2);
    test::giveActivity(db, b, 2, 1);
    Coach coach;
    coach.teamID = shk.id;
    db.coaches = {coach};
    store.load(db);
    for (const Scheme& scheme : schemes()) {
        QApplication::setPalette(scheme.palette);
        TeamMergeSheet sheet(store, {shk.id, ray.id}, [](const QUuid&) {});
        shoot(sheet, QStringLiteral("team_merge_choose_") + QLatin1String(scheme.name), scheme.palette);
        sheet.pane()->merge();
        shoot(sheet, QStringLiteral("team_merge_summary_") + QLatin1String(scheme.name), scheme.palette);
        // Works only from the summary step and only when the merge found a group, so it has to
        // follow merge().
        sheet.pane()->showDuplicates();
        shoot(sheet, QStringLiteral("team_merge_duplicates_") + QLatin1String(scheme.name), scheme.palette);
        // One undo is enough: the duplicates step was only opened, and the team merge is the
        // single change made in this pass.
        store.undo();
    }
}

TEST_F(RosterShots, DuplicatesSheetWithTwoGroupsAndASummaryCard)
{
    TeamDatabase db;
    db.teams = {shk, ray};
    const Athlete a1 = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "123456");
    const Athlete a2 = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), std::nullopt);
    db.athletes = {a1, a2};
    test::giveActivity(db, a1, 3, 1);
    test::giveActivity(db, a2, 1, 1);
    store.load(db);
    for (const Scheme& scheme : schemes()) {
        QApplication::setPalette(scheme.palette);
        // The confirmation is answered by this function, so mergeAll() goes through without anyone
        // having to press a button.
        DuplicateAthletesSheet sheet(store, std::nullopt, [](const QUuid&) {}, nullptr, nullptr,
                                     [](const QString&, const QString&, const QString&) { return true; });
        sheet.show();
        test::settle(50);
        // Merges the two Lees, the only group so far. This leaves the summary card that must still
        // be there after the new search.
        sheet.pane()->mergeAll();
        // New records arrive (an import, say) and the list is searched again.
        EXPECT_TRUE(store.mutate(QStringLiteral("Import"), [&](TeamDatabase& d) {
            // The five records form the two groups expected below: two Parks with the same birth
            // date, and three Nguyens whose first names are forms of William. One Nguyen has a
            // team id that matches no team in the store.
            d.athletes.append(athlete("Park", "Joe", Gender::male, at(2011, 1, 2), ray.id, "R-77"));
            d.athletes.append(athlete("Park", "Joseph", Gender::male, at(2011, 1, 2)));
            d.athletes.append(athlete("Nguyen", "Bill", Gender::male, std::nullopt, shk.id));
            d.athletes.append(athlete("Nguyen", "William", Gender::male, std::nullopt, QUuid::createUuid()));
            d.athletes.append(athlete("Nguyen", "Will", Gender::male, at(2010, 5, 6), shk.id));
        }));
        sheet.pane()->model().reload();
        test::settle(50);
        ASSERT_EQ(sheet.pane()->cards().size(), 2);
        ASSERT_NE(sheet.pane()->summaryView(), nullptr);
        shoot(sheet, QStringLiteral("duplicates_sheet_") + QLatin1String(scheme.name), scheme.palette);
        // Two steps back, newest first: the import, then the merge of the Lees. The next pass
        // needs both Lees unmerged and none of the new records.
        store.undo();
        store.undo();
    }
}

} // namespace
} // namespace qvl
