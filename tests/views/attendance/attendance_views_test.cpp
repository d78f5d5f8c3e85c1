// The Attendance page's widgets over a real store: the hub's empty state,
// disabled segment and codes button, the team switch keeping its pane; the
// calendar's clicks, add buttons and undo; the day editor's rows edited in
// place (typing keeps the focus and the cursor), its picker, context menu
// and Delete key; and pictures in both schemes at the smallest window and at
// zoom 1.5 (written under $QVL_SHOTS_DIR/attendance/ when that is set).

#include "attendance_fixture.h"
#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"

#include "ui/appearance.h"
#include "ui/empty_state.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/attendance/attendance_calendar_pane.h"
#include "views/attendance/attendance_code_editor.h"
#include "views/attendance/attendance_codes_sheet.h"
#include "views/attendance/attendance_day_editor.h"
#include "views/attendance/attendance_hub_view.h"
#include "views/attendance/attendance_month_grid.h"
#include "views/attendance/attendance_report_opener.h"
#include "views/attendance/attendance_statistics_pane.h"
#include "reports/output/html_report.h"
#include "app/scripted_presenter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {

namespace attendance_views_test {
namespace {

// Runs the real widgets over the fixture's store, sends them clicks and keys, and checks both what
// they show and what the store then holds. A store change reaches the widgets through the event
// loop, so tests run events for a while after an action before they look. The palette and the
// report opener outlast a single widget: a test that changes one must put it back, and the opener
// has to be set before a pane or sheet is built. AttendanceShots, below, reuses these helpers to
// take pictures of the same widgets.
class AttendanceViewsTest : public test::AttendanceFixture {
protected:
    // The palette belongs to the application, so a dark one left by a test would carry over into
    // the next.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    std::unique_ptr<AttendanceCalendarPane> makePane(double zoom = 1.0)
    {
        // The pane gets the fixture's clock, so the month and day it opens on do not depend on the
        // real date. The callback captures the fixture, which must outlive the pane.
        auto pane = std::make_unique<AttendanceCalendarPane>(store, aquatics.id, nullptr, [this] { return now; });
        // The zoom is set and announced before the pane is shown, so its first layout already uses
        // it.
        if (zoom != 1.0) {
            ZoomEnvironment::setZoom(pane.get(), zoom);
            ZoomEnvironment::notifyChanged(pane.get());
        }
        pane->resize(1000, 640);
        pane->show();
        test::processFor(50);
        return pane;
    }

    static QStringList actionTexts(const QMenu& menu)
    {
        QStringList texts;
        // Separators have no text worth comparing; skipping them keeps the last entry a real
        // command.
        for (const QAction* action : menu.actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }
};

TEST_F(AttendanceViewsTest, HubWithoutTeamsShowsTheEmptyStateAndOpensTheCodesSheet)
{
    db.teams.clear();
    load();
    AttendanceHubView hub(store, nav, *dataWindow);
    hub.resize(900, 600);
    hub.show();
    test::processFor(50);
    EXPECT_NE(qobject_cast<EmptyState*>(hub.content()), nullptr);
    // One entry and not none: the model supplies a "No teams" item.
    EXPECT_EQ(hub.teamPicker()->count(), 1);
    EXPECT_EQ(hub.teamPicker()->currentText(), QStringLiteral("No teams"));
    EXPECT_TRUE(hub.tabSegment(AttendanceHubTab::calendar)->isChecked());

    // The codes sheet opens over the page and leaves it as it was.
    hub.codesButton()->click();
    test::processFor(50);
    ASSERT_NE(hub.codesSheet(), nullptr);
    EXPECT_TRUE(hub.codesSheet()->isVisible());
    // Closes the sheet as its own button would; events then run before the check that the hub has
    // let go of it.
    hub.codesSheet()->accept();
    test::processFor(50);
    EXPECT_EQ(hub.codesSheet(), nullptr);
    EXPECT_NE(qobject_cast<EmptyState*>(hub.content()), nullptr);
    EXPECT_EQ(hub.model().tab(), AttendanceHubTab::calendar);
}

TEST_F(AttendanceViewsTest, HubSwitchesTeamsInTheSamePane)
{
    load();
    AttendanceHubView hub(store, nav, *dataWindow);
    hub.resize(1200, 700);
    hub.show();
    test::processFor(50);
    // Kept to compare addresses after the switch, which shows that the pane was reused and not
    // built again.
    AttendanceCalendarPane* pane = hub.calendarPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->model().teamID(), aquatics.id);
    EXPECT_EQ(hub.teamPicker()->currentText(), QStringLiteral("A \u2014 Aquatics"));

    hub.teamPicker()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user,
    // so the signal is raised by hand to reach the hub's handler.
    Q_EMIT hub.teamPicker()->activated(1);
    test::processFor(50);
    EXPECT_EQ(hub.calendarPane(), pane);
    EXPECT_EQ(pane->model().teamID(), bears.id);
    EXPECT_FALSE(nav.teamID()) << "the page writes nothing to the navigation state";

    // Statistics replaces the calendar; a team change keeps that pane.
    hub.tabSegment(AttendanceHubTab::statistics)->click();
    test::processFor(50);
    AttendanceStatisticsPane* statistics = hub.statisticsPane();
    ASSERT_NE(statistics, nullptr);
    // The new pane takes over the team picked on the calendar, so the choice lives in the hub and
    // not in a pane.
    EXPECT_EQ(statistics->model().teamID(), bears.id);
    hub.teamPicker()->setCurrentIndex(0);
    Q_EMIT hub.teamPicker()->activated(0);
    test::processFor(50);
    EXPECT_EQ(hub.statisticsPane(), statistics);
    EXPECT_EQ(statistics->model().teamID(), aquatics.id);
    hub.tabSegment(AttendanceHubTab::calendar)->click();
    test::processFor(50);
    ASSERT_NE(hub.calendarPane(), nullptr);
    EXPECT_NE(hub.calendarPane(), pane) << "a new calendar, on the current month";
}

TEST_F(AttendanceViewsTest, StatisticsTableSelectionDetailExportsAndReports)
{
    std::vector<QString> opened;
    // The opener outlives this call and its lambda holds a reference to opened, so it has to be
    // cleared before the function ends. It records titles and opens no window.
    setAttendanceReportOpener([&](const HTMLReport& report, const TeamDatabase&) { opened.push_back(report.title); });
    // Two AM sessions in which Smith is present for half and Adams in full. Smithson has no mark
    // at all.
    for (int d : {3, 4})
        db.attendanceSessions.append(session(test::attendanceDay(2025, 3, d), AttendanceSession::am,
                                             {{smith.id, QStringLiteral("P1/2")}, {adams.id, QStringLiteral("P")}}));
    load();
    test::ScriptedPresenter presenter;
    presenter.saveAnswer = dir.filePath(QStringLiteral("stats.csv"));
    // The store hands its dialogs to this local presenter, which answers the save panel with a
    // path at once. It is detached again at the end, before it goes out of scope.
    ownedStore.setPresenter(&presenter);
    {
        // The pane lives in a block of its own, so it is destroyed while the opener and the
        // presenter are still in place.
        AttendanceStatisticsPane pane(store, *dataWindow, aquatics.id, nullptr, [this] { return now; });
        pane.resize(1100, 600);
        pane.show();
        test::processFor(50);
        EXPECT_EQ(pane.model().start(), QDateTime(QDate(2025, 3, 3), QTime(0, 0))) << "from the team's sessions";
        ASSERT_EQ(pane.table()->model()->rowCount(), 3);
        EXPECT_NE(pane.detail()->findChild<EmptyState*>(), nullptr);
        // Half of two sessions plus two full ones is 3 of 4, or 75%. Smithson has a row but adds
        // no membership, so she does not lower the figure.
        EXPECT_EQ(pane.captionLabel()->text(), QStringLiteral("2 sessions held · 3 athletes · attendance 75% · 0 absences · 0 tardies"));

        // Found by its text, so the check does not depend on how the table is sorted.
        int smithRow = -1;
        for (int r = 0; r < pane.table()->model()->rowCount(); ++r)
            if (pane.table()->model()->index(r, 0).data().toString() == QStringLiteral("Smith, Sam"))
                smithRow = r;
        ASSERT_GE(smithRow, 0);
        pane.table()->selectRow(smithRow);
        test::processFor(50);
        EXPECT_EQ(pane.model().selection(), QSet<QUuid>{smith.id});
        // The detail area shows an empty state until a row is selected; the named widget appears
        // only then.
        QWidget* detail = pane.detail()->findChild<QWidget*>(QStringLiteral("athleteDetail"));
        ASSERT_NE(detail, nullptr);
        QStringList texts;
        for (QLabel* label : detail->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Practice Membership 2 · Practice Attended 1 (50%)")));

        pane.exportButton(QStringLiteral("exportCSV"))->click();
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Attendance exported"));
        // Clicked twice on purpose: each click must open a report of its own, so the title is
        // expected twice.
        pane.exportButton(QStringLiteral("summaryReport"))->click();
        pane.exportButton(QStringLiteral("summaryReport"))->click();
        pane.exportButton(QStringLiteral("athleteReport"))->click();
        pane.exportButton(QStringLiteral("detailReport"))->click();
        EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("Attendance Summary"),
                                                QStringLiteral("Attendance Summary"),
                                                QStringLiteral("Attendance Report"),
                                                QStringLiteral("Attendance Detail")}));
    }
    // Cleared before the next pane is built, because whether the report buttons exist depends on
    // an opener being set.
    setAttendanceReportOpener({});
    AttendanceStatisticsPane bare(store, *dataWindow, aquatics.id);
    EXPECT_EQ(bare.exportButton(QStringLiteral("summaryReport")), nullptr) << "nothing to print to";
    ownedStore.setPresenter(nullptr);
}

TEST_F(AttendanceViewsTest, CalendarClicksAddButtonsAndUndo)
{
    load();
    auto pane = makePane();
    EXPECT_EQ(pane->daySummary()->text(), QStringLiteral("No attendance taken"));
    EXPECT_NE(pane->sessionArea()->findChild<EmptyState*>(), nullptr);
    ASSERT_NE(pane->addButton(AttendanceSession::am), nullptr);
    ASSERT_NE(pane->addButton(AttendanceSession::pm), nullptr);
    EXPECT_FALSE(pane->noteLabel()->isVisible());

    // A click on the 10th selects it.
    const std::vector<AttendanceDayCell>& cells = pane->grid()->cells();
    int tenth = -1;
    for (int i = 0; i < int(cells.size()); ++i)
        if (cells[size_t(i)].date && cells[size_t(i)].date->date() == QDate(2025, 3, 10))
            tenth = i;
    ASSERT_GE(tenth, 0);
    // The click goes through the grid's own hit test at the middle of the cell, not through the
    // model.
    QTest::mouseClick(pane->grid(), Qt::LeftButton, {}, pane->grid()->cellRect(tenth).center());
    test::processFor(20);
    EXPECT_EQ(pane->model().selectedDate().date(), QDate(2025, 3, 10));

    pane->addButton(AttendanceSession::pm)->click();
    test::processFor(50);
    // A day holds one session for each slot, so the button for PM disappears once that session
    // exists, and its segment and editor take over.
    EXPECT_EQ(pane->addButton(AttendanceSession::pm), nullptr);
    ASSERT_NE(pane->dayEditor(), nullptr);
    EXPECT_TRUE(pane->dayEditor()->showsSession());
    ASSERT_EQ(pane->sessionSegments().size(), 1);
    EXPECT_TRUE(pane->sessionSegments().first()->isChecked());

    // The undo is made on the store and not through the pane, so this also shows that the pane
    // follows changes it did not make.
    store.undo();
    test::processFor(50);
    EXPECT_NE(pane->addButton(AttendanceSession::pm), nullptr);
    EXPECT_EQ(pane->dayEditor(), nullptr);
    EXPECT_TRUE(pane->sessionSegments().isEmpty());

    pane->allPresentButton()->click();
    test::processFor(50);
    EXPECT_TRUE(pane->noteLabel()->isVisible());
    EXPECT_EQ(pane->noteLabel()->text(), QStringLiteral("All athletes marked present."));
}

TEST_F(AttendanceViewsTest, DayEditorRowsAreEditedInPlace)
{
    AttendanceSessionEntry s = session(test::attendanceDay(2025, 3, 3), AttendanceSession::am,
                                       {{smith.id, QStringLiteral("P")}});
    db.attendanceSessions = {s};
    AttendanceCode ampersand;
    ampersand.code = QStringLiteral("R&R");
    ampersand.label = QStringLiteral("Rest & Recovery");
    ampersand.points = 1;
    // The factory list is written out first, so the extra code is added to the usual twelve and
    // does not stand alone.
    db.attendanceCodes = QList<AttendanceCode>(AttendanceCode::factoryDefaults().begin(),
                                               AttendanceCode::factoryDefaults().end());
    db.attendanceCodes.append(ampersand);
    load();
    AttendanceDayEditor editor(store, s.id);
    editor.resize(900, 500);
    // Focus and key events need an active window, so showing the editor is not enough for the
    // typing below.
    ASSERT_TRUE(test::showAndActivate(&editor));
    test::processFor(50);
    // One row for each active athlete of the team, marked or not, in name order.
    ASSERT_EQ(editor.rowCount(), 3); // Adams, Smith, Smithson
    EXPECT_EQ(editor.badge(1)->text(), QStringLiteral("P"));
    EXPECT_EQ(editor.badge(0)->text(), QStringLiteral("\u2014"));
    // Only marked athletes count in the totals: 1 of 1, although three rows are shown.
    EXPECT_EQ(editor.totalsLabel()->text(), QStringLiteral("1 of 1 present \u00B7 1 point"));
    EXPECT_FALSE(editor.workoutTotalButton()->isVisible());

    // Typing a note: four writes, one undo step, the same field keeps the
    // focus and the cursor.
    QLineEdit* note = editor.noteField(1);
    // Asserted because a hidden field cannot take the focus, and every check on typing would then
    // fail for the wrong reason.
    ASSERT_TRUE(note->isVisible());
    note->setFocus();
    // Two counters that must move differently: the revision grows with each of the four keys,
    // while the undo stack grows by one, as edits to the same note join into one step.
    const quint64 before = store.revision();
    const qsizetype steps = store.undoStack().size();
    QTest::keyClicks(note, QStringLiteral("sick"));
    test::processFor(50);
    EXPECT_EQ(store.revision(), before + 4);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Attendance"));
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    // The same pointer means the row was updated in place. A row rebuilt after each write would
    // lose the focus and the cursor after the first letter.
    EXPECT_EQ(editor.noteField(1), note);
    EXPECT_TRUE(note->hasFocus());
    EXPECT_EQ(note->cursorPosition(), 4);
    EXPECT_EQ(editor.model().note(smith.id), QStringLiteral("sick"));

    // Tab goes from the note to the yards and on out of them: typing after
    // the second Tab does not run on into the yards.
    QTest::keyClick(note, Qt::Key_Tab);
    // Held as a plain QWidget, since only its focus and key input matter here.
    QWidget* yards = editor.yardsField(1);
    ASSERT_TRUE(yards->hasFocus());
    // Unlike the note, the yards are read from the model only after Tab has left the field, which
    // is when they are written.
    QTest::keyClicks(yards, QStringLiteral("3000"));
    QTest::keyClick(yards, Qt::Key_Tab);
    test::processFor(50);
    EXPECT_FALSE(yards->hasFocus()) << "Tab leaves the yards";
    EXPECT_EQ(editor.model().yardage(smith.id), std::optional<qint64>(3000)) << "leaving wrote them";

    // The picker of an unmarked row creates the mark.
    QComboBox* picker = editor.codePicker(0);
    EXPECT_EQ(picker->currentText(), QStringLiteral("\u2014 Not marked"));
    // Found by the code stored as item data, not by the visible text. The first entry stands for
    // "not marked", so a real code has an index above 0.
    const int ae = picker->findData(QStringLiteral("AE"));
    ASSERT_GT(ae, 0);
    picker->setCurrentIndex(ae);
    // As with the team picker, activated() has to be raised by hand after the index is set.
    Q_EMIT picker->activated(ae);
    test::processFor(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Attendance"));
    EXPECT_EQ(editor.badge(0)->text(), QStringLiteral("AE"));
    // Note fields belong to marked rows, so the field appears together with the mark.
    EXPECT_TRUE(editor.noteField(0)->isVisible());

    // The context menu doubles "&" and checks the row's own code.
    std::unique_ptr<QMenu> menu(editor.makeContextMenu(1, &editor));
    // Qt reads a single "&" in a menu text as the mark of a shortcut letter, so "R&R" has to be
    // passed as "R&&R" to be shown as written.
    const QStringList items = actionTexts(*menu);
    EXPECT_TRUE(items.contains(QStringLiteral("\u2713 P \u2014 Present")));
    EXPECT_TRUE(items.contains(QStringLiteral("R&&R \u2014 Rest && Recovery")));
    EXPECT_EQ(items.last(), QStringLiteral("Clear Mark"));

    // Delete clears the chosen row's mark.
    editor.table()->setFocus();
    // Delete acts on the table's current row, so both the focus and the current index have to be
    // set first.
    editor.table()->setCurrentIndex(editor.table()->model()->index(1, 0));
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    test::processFor(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Mark"));
    EXPECT_EQ(editor.badge(1)->text(), QStringLiteral("\u2014"));
    // Clearing the mark hides the note field again, the reverse of what choosing a code did for
    // row 0.
    EXPECT_FALSE(editor.noteField(1)->isVisible());

    // The session deleted: "Session not found".
    editor.setConfirm([](const AttendanceDeleteQuestion&) { return true; });
    editor.deleteButton()->click();
    test::processFor(50);
    EXPECT_FALSE(editor.showsSession());
}

TEST_F(AttendanceViewsTest, CodesSheetListsBarsAndEditorKeys)
{
    load();
    AttendanceCodesSheet sheet(store);
    // Keeps the code editor from holding up the test: the click on Add returns, and the editor is
    // then driven from here.
    sheet.setModalEditors(false);
    sheet.setConfirm([](const QString&, const QString&, const QString&) { return true; });
    sheet.show();
    test::processFor(50);
    QAbstractItemModel* items = sheet.list()->model();
    // Section titles are rows of the same list, so the first code sits at row 1 and not at 0.
    ASSERT_EQ(items->rowCount(), 13) << "a section row and the twelve factory codes";
    EXPECT_EQ(items->index(0, 0).data().toString(), QStringLiteral("Active Codes"));
    EXPECT_EQ(items->index(1, 0).data().toString(), QStringLiteral("P"));
    EXPECT_EQ(items->index(1, 3).data().toString(), QStringLiteral("1 pt"));
    // Nothing is selected yet, so the buttons that act on a code are disabled.
    EXPECT_FALSE(sheet.barButton(QStringLiteral("editCode"))->isEnabled());
    EXPECT_FALSE(sheet.barButton(QStringLiteral("deleteCodes"))->isEnabled());
    EXPECT_TRUE(sheet.markAllPresentToggle()->isChecked());
    EXPECT_TRUE(sheet.sessionSegment(AttendanceSession::am)->isChecked());

    // Selecting rows in the list drives the bar; hiding moves the code.
    sheet.list()->selectionModel()->select(items->index(2, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(sheet.barButton(QStringLiteral("hideCode"))->isEnabled());
    sheet.barButton(QStringLiteral("hideCode"))->click();
    test::processFor(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Hide Attendance Code"));
    // Row 0 is a title and rows 1 to 11 are the eleven codes still active, so the second title
    // lands on row 12 and AE, hidden from row 2, on row 13.
    EXPECT_EQ(items->index(12, 0).data().toString(), QStringLiteral("Hidden Codes"));
    EXPECT_EQ(items->index(13, 0).data().toString(), QStringLiteral("AE"));
    // The selection is kept by code and not by row number; by row, the code that moved up into row
    // 2 would now be selected.
    EXPECT_TRUE(sheet.list()->selectionModel()->isRowSelected(13, QModelIndex())) << "selection follows the code";
    EXPECT_EQ(sheet.barButton(QStringLiteral("hideCode"))->text(), QStringLiteral("Unhide"));

    // The Add Code editor: Return does nothing while Save is disabled.
    sheet.barButton(QStringLiteral("addCode"))->click();
    test::processFor(50);
    AttendanceCodeEditor* editor = sheet.openEditor();
    ASSERT_NE(editor, nullptr);
    // A code not yet saved can be neither hidden nor deleted, so those two buttons are not made at
    // all.
    EXPECT_EQ(editor->hideButton(), nullptr);
    EXPECT_EQ(editor->deleteButton(), nullptr);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_EQ(editor->pointsCaption()->text(), QStringLiteral("Shown as 1 pt"));
    // The token is still empty and Save is disabled; Return must not get round that by closing the
    // editor.
    QTest::keyClick(editor->tokenField(), Qt::Key_Return);
    test::processFor(20);
    EXPECT_TRUE(editor->isVisible());
    // Duplicates are found without regard to case, and hidden codes count too: "ae" clashes with
    // the AE hidden above.
    QTest::keyClicks(editor->tokenField(), QStringLiteral("ae"));
    EXPECT_TRUE(editor->duplicateCaption()->isVisible());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Emptied first, as the keys would otherwise be added to "ae".
    editor->tokenField()->clear();
    QTest::keyClicks(editor->tokenField(), QStringLiteral("R&R"));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    QTest::keyClick(editor->tokenField(), Qt::Key_Return);
    test::processFor(50);
    // With Save enabled the same key stores the code and closes the editor.
    EXPECT_EQ(sheet.openEditor(), nullptr);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Attendance Code"));
    EXPECT_EQ(store.db().attendanceCodes.last().code, QStringLiteral("R&R"));

    // Print Codes opens the code list in a window of its own.
    EXPECT_EQ(sheet.barButton(QStringLiteral("printCodes")), nullptr) << "no report window to open";

    // Preferences write explicit values.
    sheet.sessionSegment(AttendanceSession::pm)->click();
    // The toggle started out checked, so one click has to store an explicit false.
    sheet.markAllPresentToggle()->click();
    EXPECT_EQ(store.db().preferences.attendanceDefaultSession, AttendanceSession::pm);
    EXPECT_EQ(store.db().preferences.attendanceMarkAllPresent, false);
}

TEST_F(AttendanceViewsTest, PrintCodesOpensOneReportAndTheSheetStays)
{
    load();
    std::vector<QString> subtitles;
    // Set before the sheet is built, or it would have no Print Codes button. The lambda refers to
    // a local list, hence the reset at the end.
    setAttendanceReportOpener([&](const HTMLReport& report, const TeamDatabase&) { subtitles.push_back(report.subtitle); });
    AttendanceCodesSheet sheet(store);
    sheet.show();
    ASSERT_NE(sheet.barButton(QStringLiteral("printCodes")), nullptr);
    sheet.barButton(QStringLiteral("printCodes"))->click();
    // The fixture's database brings no codes of its own, and the subtitle tells the reader so. A
    // list of exactly one entry shows that one click opened one report.
    EXPECT_EQ(subtitles, std::vector<QString>{QStringLiteral("Factory defaults")});
    EXPECT_TRUE(sheet.isVisible());
    setAttendanceReportOpener({});
}

class AttendanceShots : public AttendanceViewsTest {
protected:
    // A month with sessions and a 30-athlete day.
    void fillMonth()
    {
        // 27 added to the fixture's three active athletes of Aquatics make the 30 rows of the day.
        for (int i = 0; i < 27; ++i) {
            Athlete a = test::attendanceAthlete("Swimmer", "", aquatics.id);
            // Padded to two digits, so that sorting by text keeps "Swimmer 02" ahead of "Swimmer
            // 10".
            a.lastName = QStringLiteral("Swimmer %1").arg(i + 1, 2, 10, QLatin1Char('0'));
            a.firstName = QStringLiteral("Pat");
            a.groupCode = i % 2 ? QStringLiteral("SR") : QStringLiteral("A12");
            // Every third athlete is male: 9 men and 18 women, spread over both groups.
            a.gender = i % 3 ? Gender::female : Gender::male;
            db.athletes.append(a);
        }
        for (Team& t : db.teams)
            if (t.id == aquatics.id) {
                t.seasonStart = test::attendanceDay(2025, 2, 24);
                t.seasonEnd = test::attendanceDay(2025, 5, 30);
            }
        Workout sprint;
        sprint.date = test::attendanceDay(2025, 3, 4);
        sprint.title = QStringLiteral("Sprint");
        db.workouts = {sprint};
        // Together with the PM session below, the 5th holds two sessions, so the grid shows days
        // with none, one and two.
        for (int d : {3, 5, 6, 10, 12})
            db.attendanceSessions.append(session(test::attendanceDay(2025, 3, d), AttendanceSession::am));
        db.attendanceSessions.append(session(test::attendanceDay(2025, 3, 5), AttendanceSession::pm));
        AttendanceSessionEntry today = session(now, AttendanceSession::am);
        // Linked by id to the workout above, so the day editor has a workout to show.
        today.workoutID = sprint.id;
        today.title = QStringLiteral("Taper week");
        int i = 0;
        const char* tokens[] = {"P", "P", "AE", "TP", "P1/2", "P", "X", "P"};
        for (const Athlete& a : db.athletes)
            if (a.teamID == aquatics.id && !a.isInactive) {
                AttendanceMark mark;
                mark.athleteID = a.id;
                // The index wraps after eight tokens, so the pattern repeats down the rows. The
                // increment happens here, so the tests below see i one ahead: i == 3 is the third
                // athlete, marked AE, and each fourth one gets yards, seven of the thirty.
                mark.codeToken = QString::fromLatin1(tokens[i++ % 8]);
                if (i == 3)
                    mark.note = QStringLiteral("dentist");
                if (i % 4 == 0)
                    mark.yardage = 4000;
                today.records.push_back(mark);
            }
        db.attendanceSessions.append(today);
    }

    void shootPane(const QPalette& palette, const QString& name, double zoom)
    {
        // Set on the application before the pane is made, so that child widgets are created under
        // the right colours; the pane then gets the same palette itself.
        QApplication::setPalette(palette);
        auto pane = makePane(zoom);
        pane->setPalette(palette);
        // Larger than the size makePane() uses, so the layout has to settle again before the
        // picture.
        pane->resize(1100, 700);
        test::settle(200);
        test::checkScreenshot(*pane, QStringLiteral("attendance/") + name, &palette);
    }

    void shootHub(const QPalette& palette, const QString& name)
    {
        QApplication::setPalette(palette);
        AttendanceHubView hub(store, nav, *dataWindow);
        hub.setPalette(palette);
        hub.resize(1000, 600);
        // In a helper, a failed ASSERT leaves only the helper; the calling test goes on to its
        // next picture.
        ASSERT_TRUE(test::showAndActivate(&hub));
        test::settle(200);
        test::checkScreenshot(hub, QStringLiteral("attendance/") + name, &palette);
    }
};

TEST_F(AttendanceShots, MonthWithSessionsAndAThirtyRowDay)
{
    fillMonth();
    load();
    for (const auto& [palette, scheme] : {std::pair{lightPalette(), QStringLiteral("light")},
                                          std::pair{darkPalette(), QStringLiteral("dark")}})
        shootPane(palette, QStringLiteral("day-") + scheme, 1.0);
    shootPane(lightPalette(), QStringLiteral("day-zoom150"), 1.5);
}

TEST_F(AttendanceShots, CodesSheetWithHiddenCodesAndTheRenameEditor)
{
    load();
    for (const auto& [palette, scheme] : {std::pair{lightPalette(), QStringLiteral("light")},
                                          std::pair{darkPalette(), QStringLiteral("dark")}}) {
        QApplication::setPalette(palette);
        QWidget host;
        host.resize(900, 800);
        host.show();
        // Two passes cover both settings: light at the normal zoom, dark at 1.5. The zoom is set
        // on the host, and the sheet, as its child, takes it from there.
        if (scheme == QStringLiteral("dark")) {
            ZoomEnvironment::setZoom(&host, 1.5);
            ZoomEnvironment::notifyChanged(&host);
        }
        AttendanceCodesSheet sheet(store, &host);
        sheet.setModalEditors(false);
        sheet.setPalette(palette);
        {
            AttendanceCodesSheetModel& model = sheet.model();
            for (const AttendanceCode& code : model.codes())
                if (code.code == QStringLiteral("AE") || code.code == QStringLiteral("MED"))
                    if (!code.isHidden)
                        model.toggleHidden(code);
        }
        sheet.show();
        test::settle(200);
        test::checkScreenshot(sheet, QStringLiteral("attendance/codes-sheet-") + scheme, &palette);
        AttendanceCode a = sheet.model().codes().first();
        sheet.model().edit(a);
        sheet.selectCodes({a.id});
        // Opens the editor from the keyboard, for the code selected just above.
        QTest::keyClick(sheet.list(), Qt::Key_Return);
        test::processFor(50);
        AttendanceCodeEditor* editor = sheet.openEditor();
        ASSERT_NE(editor, nullptr);
        editor->setPalette(palette);
        // One more letter changes the token of an existing code, which is what makes the rename
        // caption appear.
        QTest::keyClicks(editor->tokenField(), QStringLiteral("R"));
        test::settle(200);
        EXPECT_TRUE(editor->renameCaption()->isVisible());
        test::checkScreenshot(*editor, QStringLiteral("attendance/code-editor-") + scheme, &palette);
        // Dismissed without saving, so the next pass starts from the same unchanged code.
        editor->reject();
        test::processFor(20);
    }
}

TEST_F(AttendanceShots, StatisticsWithOneAndWithTwoAthletesSelected)
{
    fillMonth();
    load();
    // Does nothing, but has to be set before the panes are built so that the report buttons are in
    // the pictures.
    setAttendanceReportOpener([](const HTMLReport&, const TeamDatabase&) {});
    const struct {
        QPalette palette;
        QString name;
        double zoom;
    } shots[] = {{lightPalette(), QStringLiteral("light"), 1.0},
                 {darkPalette(), QStringLiteral("dark"), 1.0},
                 {lightPalette(), QStringLiteral("zoom150"), 1.5}};
    for (const auto& shot : shots) {
        QApplication::setPalette(shot.palette);
        QWidget host;
        // Set before the pane is created, so the pane finds its zoom while it is being built and
        // needs no notification.
        ZoomEnvironment::setZoom(&host, shot.zoom);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        // Owned by the host, which deletes it at the end of each pass.
        auto* pane = new AttendanceStatisticsPane(store, *dataWindow, aquatics.id, &host, [this] { return now; });
        layout->addWidget(pane);
        host.setPalette(shot.palette);
        host.resize(1100, 700);
        ASSERT_TRUE(test::showAndActivate(&host));
        // Set after the pane is shown, because appearing takes the season's dates, from 24
        // February to 30 May, and would replace them.
        pane->model().setStart(test::attendanceDay(2025, 3, 1));
        pane->model().setEnd(test::attendanceDay(2025, 3, 31));
        pane->model().setSelection({adams.id});
        // The selection is changed on the model and not in the table, so the pane is told to
        // redraw before the picture is taken.
        pane->refreshNow();
        test::settle(200);
        test::checkScreenshot(host, QStringLiteral("attendance/statistics-one-") + shot.name, &shot.palette);
        // The second picture differs only in the selection: two athletes bring the count in place
        // of one athlete's details.
        pane->model().setSelection({adams.id, smith.id});
        pane->refreshNow();
        test::settle(100);
        test::checkScreenshot(host, QStringLiteral("attendance/statistics-two-") + shot.name, &shot.palette);
    }
    setAttendanceReportOpener({});
}

TEST_F(AttendanceShots, EmptyDayAndHubWithoutTeams)
{
    load();
    // fillMonth() is left out, so the day has no session and the pane shows its empty state.
    shootPane(lightPalette(), QStringLiteral("empty-day-light"), 1.0);
    shootPane(darkPalette(), QStringLiteral("empty-day-dark"), 1.0);
    // Only now, since the two pictures above need Aquatics to exist. Each hub below is new and so
    // finds no team when it appears.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.teams.clear(); }));
    shootHub(lightPalette(), QStringLiteral("hub-no-teams-light"));
    shootHub(darkPalette(), QStringLiteral("hub-no-teams-dark"));
}

} // namespace
} // namespace attendance_views_test

} // namespace qvl
