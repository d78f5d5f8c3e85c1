// The sheets as the user works them, offscreen at zoom 1.25: their sizes,
// Escape and Return, the clicks on the grid, and what reaches the caller.

#include "roster_fixture.h"
#include "common/gui_test_support.h"

#include "ui/zoom_environment.h"
#include "ui/zoom_metrics.h"
#include "views/roster/athlete_merge_pane.h"
#include "views/roster/athlete_merge_sheet.h"
#include "views/roster/duplicate_athletes_pane.h"
#include "views/roster/duplicate_athletes_sheet.h"
#include "views/roster/merge_grid_cells.h"
#include "views/roster/team_merge_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

using test::at;
using test::athlete;

// Different from 1 so that a size left unscaled shows up in the size checks.
constexpr double kZoom = 1.25;

// Takes the unzoomed size and leaves the scaling to zoomedSheetSize, which also gets the free area
// of the primary screen, so the result can depend on where the tests run. Fractions go up to whole
// pixels: 772.5 becomes 773.
QSize expectedSize(double width, double height)
{
    const QSizeF size = zoomedSheetSize({width, height}, kZoom,
                                        QSizeF(QGuiApplication::primaryScreen()->availableGeometry().size()));
    return {int(std::ceil(size.width())), int(std::ceil(size.height())), };
}

// The zoom is set and announced before the sheet is shown, so it first appears at kZoom. The sheet
// is then made the active window because key() aims at the focus widget, and the application has
// one only while a window is active.
void showZoomed(QDialog& sheet)
{
    ZoomEnvironment::setZoom(&sheet, kZoom);
    ZoomEnvironment::notifyChanged(&sheet);
    sheet.show();
    sheet.activateWindow();
    QApplication::setActiveWindow(&sheet);
    test::settle(100);
}

// Sends the key where the keyboard would: to the focus widget, or to the sheet itself when nothing
// has focus. A press that the widget ignores travels up its parents to the dialog. The target is
// chosen once, so press and release reach the same widget even if the press moves the focus.
void key(QDialog& sheet, int which)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &sheet;
    QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, which, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    test::settle(50);
}

// The roster is built so that the defaults can be foretold. The two Lees agree in name, gender and
// birth date and are the only duplicates; leeA has the swims, the entry and the Reg ID, so it is
// the busier one. RAY has two athletes and SHK one, so a team merge keeps RAY unless told
// otherwise.
class RosterSheetsTest : public ::testing::Test {
protected:
    Team shk = test::team("SHK", "Sharks");
    Team ray = test::team("RAY", "Rays");
    Athlete leeA = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "123456");
    Athlete leeB = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), ray.id);
    Athlete ben = athlete("Okafor", "Ben", Gender::male, std::nullopt, ray.id);
    test::RosterStore store;
    // The ids the sheets report, in order of arrival. Empty means that the callback has not run
    // yet.
    QList<QUuid> merged;

    void SetUp() override
    {
        TeamDatabase db;
        db.teams = {shk, ray};
        db.athletes = {leeA, leeB, ben};
        test::giveActivity(db, leeA, 2, 1);
        store.load(db);
    }
    // The callback holds this fixture by pointer, which is fine for sheets that live inside a test
    // body, since the fixture outlives them.
    std::function<void(const QUuid&)> recorder()
    {
        return [this](const QUuid& id) { merged.append(id); };
    }
};

TEST_F(RosterSheetsTest, AthleteSheetEscapeCancelsWithoutCallingBack)
{
    AthleteMergeSheet sheet(store, test::idsOf({&leeA, &leeB}), recorder());
    showZoomed(sheet);
    EXPECT_EQ(sheet.content()->parentWidget()->size(), expectedSize(880, 600));
    key(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(merged.isEmpty());
    // Loading the roster adds no undo step, so a single entry here would have to come from the
    // sheet.
    EXPECT_EQ(store.undoStack().size(), 0);
}

TEST_F(RosterSheetsTest, AthleteSheetReturnMergesThenReturnIsDone)
{
    // leeB is listed first on purpose: column 0 is leeB and column 1 is leeA. The preselected
    // column 1 thus shows that activity decides and not the order of the ids.
    AthleteMergeSheet sheet(store, test::idsOf({&leeB, &leeA}), recorder());
    showZoomed(sheet);
    AthleteMergePane* pane = sheet.pane();
    ASSERT_NE(pane->columnHeader(1), nullptr);
    EXPECT_TRUE(pane->columnHeader(1)->isSelectedColumn()) << "the busier record is kept";

    // A click on the other header keeps that record; a click on a cell
    // chooses its value.
    pane->columnHeader(0)->click();
    test::settle(20);
    EXPECT_EQ(pane->model().survivorID(), leeB.id);
    EXPECT_TRUE(pane->columnHeader(0)->isSelectedColumn());
    MergeChoiceCell* regOfA = pane->choiceCell(AthleteMergeField::registrationID, 1);
    ASSERT_NE(regOfA, nullptr);
    EXPECT_TRUE(regOfA->isSelectedValue()) << "the kept record's blank Reg ID takes the other's";
    MergeChoiceCell* regOfB = pane->choiceCell(AthleteMergeField::registrationID, 0);
    // A blank value still has a cell, drawn as a dash, and it can be chosen over a filled one.
    EXPECT_EQ(regOfB->shownText(), QStringLiteral("\u2014"));
    regOfB->click();
    test::settle(20);
    EXPECT_TRUE(pane->choiceCell(AthleteMergeField::registrationID, 0)->isSelectedValue());
    // The preview follows the choices just made: RAY is leeB's team, and no Reg ID appears because
    // the blank was picked over 123456. The date is written month first, so March 4 reads 3/4.
    EXPECT_EQ(pane->previewLabel()->text(), QStringLiteral("Lee, Ann \u00B7 Women \u00B7 3/4/2012 \u00B7 RAY"));

    // The first Return merges, taking the store from three athletes to two, but the sheet stays
    // open on its summary. The caller hears nothing until Done.
    key(sheet, Qt::Key_Return);
    ASSERT_TRUE(pane->isShowingSummary());
    EXPECT_EQ(store.db().athletes.size(), 2);
    EXPECT_TRUE(merged.isEmpty());
    ASSERT_NE(pane->doneButton(), nullptr);
    EXPECT_TRUE(pane->doneButton()->isDefault());

    // Done is now the default button, so the same key ends the sheet and reports the kept record.
    key(sheet, Qt::Key_Return);
    EXPECT_EQ(merged, QList<QUuid>{leeB.id});
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(RosterSheetsTest, AthleteSheetWithOneRecordLeftHasNothingToMerge)
{
    // These two are never put into the store. Ids without a record are dropped, so of the three
    // ids passed in only leeA counts, and the heading says 1.
    const Athlete goneA = athlete("Gone", "A");
    const Athlete goneB = athlete("Gone", "B");
    AthleteMergeSheet sheet(store, test::idsOf({&goneA, &leeA, &goneB}), recorder());
    showZoomed(sheet);
    AthleteMergePane* pane = sheet.pane();
    EXPECT_EQ(pane->headingLabel()->text(), QStringLiteral("Merge 1 athlete"));
    EXPECT_NE(pane->findChild<QWidget*>(QStringLiteral("nothingToMerge")), nullptr);
    EXPECT_FALSE(pane->mergeButton()->isEnabled());
    // With the merge button disabled, Return must neither merge nor close the sheet.
    key(sheet, Qt::Key_Return);
    EXPECT_FALSE(pane->isShowingSummary());
    EXPECT_TRUE(sheet.isVisible());

    // A record deleted while the sheet is open leaves the grid at once.
    AthleteMergeSheet open(store, test::idsOf({&leeA, &leeB, &ben}), recorder());
    showZoomed(open);
    EXPECT_NE(open.pane()->columnHeader(2), nullptr);
    // Ben is the last athlete in the store and also the third column, so removing the last record
    // must take away column 2 and bring the heading down to 2.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Athlete"), [](TeamDatabase& db) { db.athletes.removeLast(); }));
    test::settle(50);
    EXPECT_EQ(open.pane()->columnHeader(2), nullptr);
    EXPECT_EQ(open.pane()->headingLabel()->text(), QStringLiteral("Merge 2 athletes"));
}

TEST_F(RosterSheetsTest, TeamSheetMergesThenOpensTheDuplicatesOfTheKeptTeam)
{
    // Counts how often the sheet asks for confirmation. Walking through the merge and closing the
    // duplicates without merging them must not ask at all, hence the zero at the end.
    int confirmations = 0;
    TeamMergeSheet sheet(store, {shk.id, ray.id}, recorder(), nullptr, nullptr,
                         [&](const QString&, const QString&, const QString&) {
                             ++confirmations;
                             return true;
                         });
    showZoomed(sheet);
    EXPECT_EQ(sheet.content()->parentWidget()->size(), expectedSize(900, 620));
    TeamMergeSheetPane* pane = sheet.pane();
    EXPECT_TRUE(pane->columnHeader(1)->isSelectedColumn()) << "RAY has more athletes";
    // The first index is the kind of count and the second the column. Kind 0 is athletes: RAY in
    // column 1 has leeB and Ben. Kind 2 is swims: SHK in column 0 has leeA's two.
    EXPECT_EQ(pane->countLabels(0).at(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(pane->countLabels(2).at(0)->text(), QStringLiteral("2"));

    key(sheet, Qt::Key_Return);
    ASSERT_EQ(pane->model().phase(), TeamMergeSheetModel::Phase::summary);
    ASSERT_NE(pane->duplicatesLabel(), nullptr);
    // Merging the teams puts both Lees on RAY, which makes the one group reported here. With a
    // group to offer, the default button is the one leading to the duplicates, not Done.
    EXPECT_EQ(pane->duplicatesLabel()->text(),
              QStringLiteral("1 group of possible duplicate athletes on the merged team."));
    ASSERT_NE(pane->mergeDuplicatesButton(), nullptr);
    EXPECT_TRUE(pane->mergeDuplicatesButton()->isDefault());
    EXPECT_FALSE(pane->doneButton()->isDefault());

    key(sheet, Qt::Key_Return);
    ASSERT_EQ(pane->model().phase(), TeamMergeSheetModel::Phase::duplicates);
    DuplicateAthletesPane* duplicates = pane->duplicatesPane();
    ASSERT_NE(duplicates, nullptr);
    EXPECT_EQ(duplicates->titleLabel()->text(), QStringLiteral("Duplicate athletes \u2014 RAY"));
    EXPECT_EQ(duplicates->cards().size(), 1);
    // The team merge is already in the store, but the callback waits until the duplicates step is
    // closed as well.
    EXPECT_TRUE(merged.isEmpty());

    duplicates->closeButton()->click();
    test::settle(20);
    EXPECT_EQ(merged, QList<QUuid>{ray.id});
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(confirmations, 0);
}

TEST_F(RosterSheetsTest, TeamSheetWithTheSwitchOffEndsWithDoneAndCancelChangesNothing)
{
    {
        // The cancelled sheet lives in its own block, so it is gone before the second one opens on
        // the same, still unmerged store.
        TeamMergeSheet sheet(store, {shk.id, ray.id}, recorder());
        showZoomed(sheet);
        key(sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(store.undoStack().size(), 0);
    }
    TeamMergeSheet sheet(store, {shk.id, ray.id}, recorder());
    showZoomed(sheet);
    TeamMergeSheetPane* pane = sheet.pane();
    pane->lookForDuplicatesBox()->setChecked(false);
    // Choosing another team to keep rebuilds the grid. Column 0 is SHK, which replaces the default
    // RAY.
    pane->columnHeader(0)->click();
    test::settle(20);
    EXPECT_EQ(pane->model().survivorID(), shk.id);
    EXPECT_FALSE(pane->lookForDuplicatesBox()->isChecked()) << "the switch survives a rebuild";
    pane->mergeButton()->click();
    EXPECT_EQ(pane->duplicatesLabel(), nullptr);
    EXPECT_EQ(pane->mergeDuplicatesButton(), nullptr);
    EXPECT_TRUE(pane->doneButton()->isDefault());
    // The kept team is gone (the merge undone) before "Done": no callback.
    store.undo();
    // The undo has to come first: it brings both teams back with SHK in front, so removing the
    // first team removes exactly the one the sheet still means to report.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Team"), [](TeamDatabase& db) { db.teams.removeFirst(); }));
    key(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(merged.isEmpty());
}

TEST_F(RosterSheetsTest, DuplicatesSheetHidesMergesOneGroupAndCloses)
{
    // No team is given, so the search is not held to one team and finds the Lees although they are
    // on SHK and RAY.
    DuplicateAthletesSheet sheet(store, std::nullopt, recorder(), nullptr, nullptr,
                                 [](const QString&, const QString&, const QString&) { return true; });
    showZoomed(sheet);
    EXPECT_EQ(sheet.content()->parentWidget()->size(), expectedSize(900, 620));
    DuplicateAthletesPane* pane = sheet.pane();
    ASSERT_EQ(pane->cards().size(), 1);
    EXPECT_EQ(pane->footerLabel()->text(), QStringLiteral("1 group"));

    pane->cards().first()->findChild<QPushButton*>(QStringLiteral("mergeGroup"))->click();
    test::settle(20);
    ASSERT_NE(pane->groupMergePane(), nullptr);
    // Escape in the group's merge goes back to the list, not out of the sheet.
    key(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_EQ(pane->groupMergePane(), nullptr);
    // Going back without merging leaves the group in the list, ready to be opened again.
    ASSERT_EQ(pane->cards().size(), 1);

    pane->cards().first()->findChild<QPushButton*>(QStringLiteral("mergeGroup"))->click();
    test::settle(20);
    // The first Return merges the group and the second is Done, which returns to the list instead
    // of closing the sheet. leeA is kept as the busier record.
    key(sheet, Qt::Key_Return);
    key(sheet, Qt::Key_Return);
    EXPECT_EQ(merged, QList<QUuid>{leeA.id});
    EXPECT_EQ(pane->groupMergePane(), nullptr);
    EXPECT_NE(pane->emptyState(), nullptr);
    EXPECT_FALSE(pane->mergeAllButton()->isEnabled());
    EXPECT_EQ(pane->footerLabel()->text(), QStringLiteral("0 groups"));

    // With no group's merge open, Escape belongs to the sheet again and closes it.
    key(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
}

} // namespace
} // namespace qvl
