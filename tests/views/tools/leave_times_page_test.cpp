/*
 * Checks the leave time generator first through its model and then through its page. Sets and
 * rests are added one after another; the start text moves on with them, and the lines are worked
 * out from the sets, after any loaded practice. Saved practices live in the user defaults, which
 * outlast a test, so the fixture clears them first. The questions the model would put to a person
 * are answered from fields of the fixture. The page tests build their own view with its own model
 * and leave the fixture's model alone.
 */
#include "views/tools/leave_times/leave_time_generator_model.h"
#include "views/tools/leave_times/leave_time_generator_view.h"

#include "common/qstring_printer.h"
#include "tools_fixture.h"
#include "ui/widget_test_support.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace qvl {
namespace leave_times_page_test {
namespace {

// Stands in for the person at the page: title answers the title prompt, answer the confirmation,
// and asked keeps the wording of the questions in order.
class LeaveTimesPage : public test::ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // Practices stored by an earlier test would otherwise turn up in the title lists and the
        // counts.
        UserDefaults::standard().remove(QString::fromLatin1(savedLeaveTimePracticesKey));
        // The callbacks read title and answer when they are called, so a test sets them just
        // before the save or delete they are meant for.
        page.setTitlePrompt([this] { return title; });
        page.setConfirm([this](const QString& message, const QString& info, const QString& confirm) {
            asked << message + " | " + info + " | " + confirm;
            return answer;
        });
    }

    // 4 × 100 on the given interval from the typed start.
    void addSet(const QString& interval, const QString& start = {}, qint64 repeats = 4)
    {
        // The fields are filled before the set is added, as a person would do it. The default
        // start is an empty text, which overwrites the start that the previous set left behind.
        page.editStartText(start);
        page.editIntervalText(interval);
        page.setRepeats(repeats);
        page.addSet();
    }

    LeaveTimeGeneratorModel page;
    // No value means that the prompt was cancelled, which is different from a blank title.
    std::optional<QString> title;
    bool answer = true;
    QStringList asked;
};

TEST_F(LeaveTimesPage, TypedDigitsAreRewritten)
{
    EXPECT_EQ(page.editStartText("500"), "5:00");
    // Digits are grouped in pairs from the right: 130 is 1:30, 45 has no minutes, and 13000
    // reaches into hours.
    const struct {
        const char* typed;
        const char* shown;
    } intervals[] = {{"130", "1:30"}, {"45", ":45"}, {"13000", "1:30:00"}};
    for (const auto& c : intervals)
        EXPECT_EQ(page.editIntervalText(c.typed), c.shown) << c.typed;
    EXPECT_EQ(page.editEvenIntervalText("140"), "1:40");
    // Typing in the even field must not touch the other interval, which still holds the last text
    // typed there.
    EXPECT_EQ(page.intervalText(), "1:30:00");
}

TEST_F(LeaveTimesPage, AddingMovesTheStartAndRefusesAMissingInterval)
{
    addSet("");
    // A refused set leaves its reason in the message, adds nothing and does not move the start.
    // The next successful one clears the message.
    EXPECT_EQ(page.message(), "Enter a send-off interval first.");
    EXPECT_TRUE(page.sets().empty());
    EXPECT_EQ(page.startText(), "");

    addSet("1:30");
    ASSERT_EQ(page.sets().size(), 1u);
    EXPECT_EQ(page.message(), "");
    // Four repeats at 1:30 take 360 seconds, so the next set starts at 06:00, while this one began
    // at 0.
    EXPECT_EQ(page.startText(), "06:00");
    EXPECT_EQ(page.sets()[0].startOffsetSeconds, 0);
    EXPECT_EQ(page.allLines().size(), 4);

    // Odd/even: an empty odd interval is accepted beside an even one.
    page.setUseOddEven(true);
    page.editIntervalText("");
    page.editEvenIntervalText("1:40");
    page.setRepeats(2);
    page.addSet();
    ASSERT_EQ(page.sets().size(), 2u);
    // The empty odd interval is kept as 0, and 1:40 as 100. The set starts at 360, where the first
    // one ended.
    EXPECT_EQ(page.sets()[1].intervalSeconds, 0);
    EXPECT_EQ(page.sets()[1].evenIntervalSeconds, 100);
    EXPECT_EQ(page.sets()[1].startOffsetSeconds, 360);

    // Remove Last returns the start to where the removed set began.
    page.removeLastSet();
    EXPECT_EQ(page.startText(), "06:00");
    page.removeLastSet();
    // Removing the only set left gives 00:00, the time it began, and not the empty text from
    // before it was added.
    EXPECT_EQ(page.startText(), "00:00");
    EXPECT_FALSE(page.canRemoveLast());
}

TEST_F(LeaveTimesPage, ClearKeepsDistanceAndDisplayOptions)
{
    // The options are moved away from the values expected after the reset where they should reset,
    // so a clear that forgets one is noticed.
    page.setDistance(200);
    page.setRoundToFive(true);
    page.setShowHeaders(true);
    page.setUseOddEven(true);
    page.setChangeSeconds(5);
    page.setAscending(false);
    page.setSetLabel("Kick");
    addSet("1:30", "12:15", 3);
    page.clearSets();
    EXPECT_TRUE(page.sets().empty());
    EXPECT_EQ(page.startText(), "");
    EXPECT_EQ(page.intervalText(), "");
    EXPECT_EQ(page.setLabel(), "");
    EXPECT_EQ(page.repeats(), 1);
    EXPECT_EQ(page.changeSeconds(), 0);
    EXPECT_TRUE(page.isAscending());
    EXPECT_FALSE(page.useOddEven());
    EXPECT_EQ(page.distance(), 200);
    EXPECT_TRUE(page.roundToFive());
    EXPECT_TRUE(page.showHeaders());
}

TEST_F(LeaveTimesPage, DisplayOptionsRewriteEveryLine)
{
    // Neither a start of two seconds nor an interval of 1:33 falls on a multiple of five, so
    // rounding has to show. No set is added after the options change: the existing lines
    // themselves must be rewritten.
    addSet("1:33", "0:02", 2);
    addSet("1:07", {}, 2);
    const QStringList plain = page.allLines();
    page.setRoundToFive(true);
    const QStringList rounded = page.allLines();
    EXPECT_EQ(plain.size(), rounded.size());
    EXPECT_NE(plain.first(), rounded.first());
    EXPECT_NE(plain.last(), rounded.last());
    page.setShowHeaders(true);
    // Headers add one line per set, hence two more for two sets.
    EXPECT_EQ(page.allLines().size(), plain.size() + 2);
}

TEST_F(LeaveTimesPage, RestsMoveTheStartAndWrapAtTheHour)
{
    addSet("1:30", "12:15", 1);
    // 12:15 is 735 seconds and the rest of 2:30 is 150, which makes 885, or 14:45.
    page.editStartText("1215");
    page.setRest(0, 2, 30);
    page.addRest();
    ASSERT_EQ(page.sets().size(), 2u);
    EXPECT_EQ(page.sets()[1].kind, LeaveTimeSetKind::rest);
    EXPECT_EQ(page.sets()[1].restSeconds, 150);
    EXPECT_EQ(page.sets()[1].startOffsetSeconds, 735);
    EXPECT_EQ(page.startText(), "14:45");

    // An hour more gives 4485 seconds, which wraps by 3600 back to 885, so the start text does not
    // change.
    page.setRest(1, 0, 0);
    page.addRest();
    EXPECT_EQ(page.startText(), "14:45");
    page.setRest(0, 0, 0); // a rest of nothing is added like any other
    page.addRest();
    EXPECT_EQ(page.sets().size(), 4u);

    // Out-of-range parts are clamped one by one and not carried over: 75 minutes become 59, not an
    // hour and a quarter.
    page.setRest(30, 75, -4);
    EXPECT_EQ(page.restHours(), 23);
    EXPECT_EQ(page.restMinutes(), 59);
    EXPECT_EQ(page.restSeconds(), 0);
}

TEST_F(LeaveTimesPage, SavedPracticesSaveLoadAndDelete)
{
    EXPECT_FALSE(page.canSave());
    addSet("1:30", {}, 3);
    title = QStringLiteral("  Tuesday \n");
    page.savePractice();
    // The message repeats the title as typed, while the practice is stored under the trimmed one.
    EXPECT_EQ(page.message(), QStringLiteral("Saved \"  Tuesday \n\"."));
    EXPECT_EQ(loadSavedLeaveTimePractices().at("Tuesday"), page.allLines());

    // Same title: replaced without asking. Blank or cancelled: nothing.
    addSet("1:00", {}, 1);
    const QStringList tuesday = page.allLines();
    title = QStringLiteral("Tuesday");
    page.savePractice();
    EXPECT_EQ(loadSavedLeaveTimePractices().at("Tuesday"), tuesday);
    for (const std::optional<QString>& t : {std::optional<QString>(" \n"), std::optional<QString>()}) {
        title = t;
        page.savePractice();
        EXPECT_EQ(loadSavedLeaveTimePractices().size(), 1u);
    }
    EXPECT_TRUE(asked.isEmpty());

    // Titles differ by case, so A and a are two practices, and capitals sort ahead of small
    // letters. That puts Tuesday before a.
    for (const char* t : {"b", "A", "a"}) {
        title = QString::fromLatin1(t);
        page.savePractice();
    }
    EXPECT_EQ(page.savedTitles(), QStringList({"A", "Tuesday", "a", "b"}));

    addSet("2:00", {}, 1);
    page.loadSavedPractice("Tuesday");
    // Loading replaces the sets with the stored lines. Sets added afterwards are appended below
    // those lines.
    EXPECT_TRUE(page.sets().empty());
    EXPECT_EQ(page.loadedLines(), tuesday);
    EXPECT_EQ(page.message(), QStringLiteral("Loaded \"Tuesday\"."));
    addSet("1:00", {}, 1);
    EXPECT_GT(page.allLines().size(), tuesday.size());
    EXPECT_EQ(page.allLines().mid(0, tuesday.size()), tuesday);

    // A refused confirmation must leave the practice stored; the same call with a yes removes it.
    answer = false;
    page.deleteSavedPractice("Tuesday");
    EXPECT_EQ(asked.last(), QStringLiteral("Delete \"Tuesday\"? | The saved leave times are removed. | Delete"));
    EXPECT_EQ(loadSavedLeaveTimePractices().count("Tuesday"), 1u);
    answer = true;
    page.deleteSavedPractice("Tuesday");
    EXPECT_EQ(loadSavedLeaveTimePractices().count("Tuesday"), 0u);
    EXPECT_FALSE(page.savedTitles().contains("Tuesday"));
    EXPECT_EQ(page.loadedLines(), tuesday); // still on screen
}

TEST_F(LeaveTimesPage, CopyJoinsTheLines)
{
    page.copyLeaveTimes();
    EXPECT_EQ(page.message(), "Calculate some leave times first.");
    addSet("1:30", {}, 3);
    page.copyLeaveTimes();
    EXPECT_EQ(page.message(), "The leave times are on the clipboard.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page.allLines().join('\n'));
    // Three lines are joined by two line breaks, with none after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 2);
}

// The page: Return adds the set, the saved-practice menus list titles in
// code-point order with "&" kept as text, and each interval menu writes only
// its own field.
TEST_F(LeaveTimesPage, PageReturnMenusAndFields)
{
    SavedLeaveTimePractices saved;
    for (const char* t : {"b", "A", "a", "R&B"})
        saved[QString::fromLatin1(t)] = {"1"};
    // The practices are stored before the view is built, so its menus can find them.
    storeSavedLeaveTimePractices(saved);

    LeaveTimeGeneratorView view(1.0);
    // Typed keys go to the focused widget of the active window, so nothing below works unless the
    // view is active.
    ASSERT_TRUE(test::showAndActivate(&view));
    LeaveTimeGeneratorModel& model = view.model();
    view.intervalField()->setFocus();
    test::typeText("130");
    EXPECT_EQ(view.intervalField()->text(), "1:30");
    // The rewrite puts a colon into the text, and the cursor has to end up behind all four
    // characters so that the next digit lands at the end.
    EXPECT_EQ(view.intervalField()->cursorPosition(), 4);
    QShortcut* enter = view.calculateShortcut();
    EXPECT_EQ(enter->key(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(enter->context(), Qt::WidgetWithChildrenShortcut);
    ASSERT_TRUE(enter->isEnabled());
    // The signal is sent directly instead of pressing the key; the key and its context are checked
    // above for that reason.
    Q_EMIT enter->activated();
    EXPECT_EQ(model.sets().size(), 1u);
    // The rest sheet answers Return itself.
    view.openRestSheet();
    // While the sheet is open the page's shortcut is off, so Return cannot add a set behind it.
    // Rejecting the sheet turns it on again.
    EXPECT_FALSE(enter->isEnabled());
    QDialog* sheet = view.findChild<QDialog*>(QStringLiteral("restSheet"));
    ASSERT_TRUE(sheet);
    sheet->reject();
    EXPECT_TRUE(enter->isEnabled());
    EXPECT_TRUE(view.removeLastButton()->isEnabled());

    QMenu* menu = view.loadButton()->menu();
    QStringList titles;
    QStringList deleteTitles;
    // Plain entries load a practice, and the entry with a submenu holds the same titles for
    // deleting; separators are skipped.
    for (QAction* action : menu->actions()) {
        if (action->menu())
            for (QAction* inner : action->menu()->actions())
                deleteTitles << inner->text();
        else if (!action->isSeparator())
            titles << action->text();
    }
    // In a QAction's text a single & marks a mnemonic, so R&B has to be written with two to show
    // as one.
    EXPECT_EQ(titles, QStringList({"A", "R&&B", "a", "b"}));
    EXPECT_EQ(deleteTitles, titles);

    // Each interval menu writes only the field beside it.
    model.setUseOddEven(true);
    QList<QMenu*> intervalMenus;
    for (QToolButton* button : view.findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Common send-off intervals"))
            intervalMenus << button->menu();
    // Both buttons have the same tool tip, so the menus are told apart by position: the second one
    // belongs to the even field. The counts are asserted before indexing.
    ASSERT_EQ(intervalMenus.size(), 2);
    ASSERT_EQ(intervalMenus[1]->actions().size(), 29);
    for (QAction* action : intervalMenus[1]->actions())
        if (action->text() == QStringLiteral("1:05"))
            action->trigger();
    EXPECT_EQ(view.evenIntervalField()->text(), "1:05");
    EXPECT_EQ(view.intervalField()->text(), "1:30");
}

TEST_F(LeaveTimesPage, EmptySavedMenu)
{
    LeaveTimeGeneratorView view(1.0);
    ASSERT_TRUE(test::showAndActivate(&view));
    const QList<QAction*> actions = view.loadButton()->menu()->actions();
    // With nothing stored the menu still has one entry, disabled, so it does not open empty.
    // Saving is off as well, since there are no lines yet.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "No saved practices");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_FALSE(view.saveButton()->isEnabled());
}

} // namespace
} // namespace leave_times_page_test
} // namespace qvl
