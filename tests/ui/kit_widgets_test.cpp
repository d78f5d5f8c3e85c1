/*
 * Drives the kit's dialogs, input fields and split panes as a user would, with synthetic clicks,
 * key presses and focus moves, and checks both what the widgets show and what they report. The
 * alert functions block in a modal window, so each of those calls is preceded by arming a timer
 * that answers the window from inside its own event loop. The field and split tests change focus
 * or send events, then let the event loop run for a few milliseconds before they check. Column
 * widths go to a settings file in a temporary directory, so no test sees widths stored by another.
 */
#include "widget_test_support.h"

#include "platform/user_defaults.h"
#include "ui/alerts.h"
#include "ui/click_selects_all.h"
#include "ui/column_widths.h"
#include "ui/field_problem.h"
#include "ui/optional_date_picker.h"
#include "ui/resizable_split.h"
#include "ui/search_field.h"
#include "ui/select_all_fields.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Answers the next modal window once it is up.
void answerModalLater(std::function<void(QWidget*)> answer)
{
    // Owned by the application rather than by the caller, because this function returns before the
    // modal window exists. It has to be called before the blocking call: the ticks are delivered
    // by the event loop that the modal window runs.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the answer runs, so one call answers one window and a later tick
            // cannot act on the next. The timer is freed with deleteLater because its own signal,
            // and the lambda holding the answer, are still running.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

QPushButton* buttonTitled(QWidget* window, const QString& title)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // text() returns a copy, so dropping the mnemonic marker here leaves the button as it is:
        // "&Delete" matches the title "Delete".
        if (button->text().remove(QLatin1Char('&')) == title)
            return button;
    }
    return nullptr;
}

// Three ways out of the same question: the confirm button gives true, while Cancel and the Escape
// key both give false.
TEST(Alerts, ConfirmAnswersTrueOnlyForTheConfirmButton)
{
    answerModalLater([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Delete 3 swims?"));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        // The confirm button is also the default, so Return confirms even though the box carries
        // the warning icon.
        EXPECT_EQ(box->defaultButton(), buttonTitled(box, QStringLiteral("Delete")));
        buttonTitled(box, QStringLiteral("Delete"))->click();
    });
    EXPECT_TRUE(runConfirmAlert(QStringLiteral("Delete 3 swims?"), QStringLiteral("Detail"), QStringLiteral("Delete")));

    answerModalLater([](QWidget* modal) { buttonTitled(modal, QStringLiteral("Cancel"))->click(); });
    EXPECT_FALSE(runConfirmAlert(QStringLiteral("Delete?"), QString(), QStringLiteral("Delete")));

    answerModalLater([](QWidget* modal) {
        // Sent straight to the dialog, so the result does not depend on which child holds the
        // keyboard focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(modal, &escape);
    });
    EXPECT_FALSE(runConfirmAlert(QStringLiteral("Delete?"), QString(), QStringLiteral("Delete")));
}

TEST(Alerts, NamesInTheQuestionsAreShownAsWritten)
{
    // Qt's automatic text format would take this name for markup, hide the tags and show "Spring"
    // in bold. As plain text the tags stay readable.
    const QString name = QStringLiteral("<b>Spring</b> Open");
    answerModalLater([&name](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // The box's textFormat covers the main text. The detail sits in a separate label, found
        // here by the object name Qt gives it, and needs its own check.
        auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(informative);
        EXPECT_EQ(informative->textFormat(), Qt::PlainText);
        EXPECT_EQ(informative->text(), name);
        buttonTitled(box, QStringLiteral("Cancel"))->click();
    });
    EXPECT_FALSE(runConfirmAlert(QStringLiteral("Delete <i>1</i> meet?"), name, QStringLiteral("Delete")));

    answerModalLater([&name](QWidget* modal) {
        // Counting the matches keeps the loop from passing when no label carries the texts. Both
        // the title and the detail must be found, which makes 2.
        int plain = 0;
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            if (label->text() == name || label->text() == QStringLiteral("Rename <i>it</i>")) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
                ++plain;
            }
        }
        EXPECT_EQ(plain, 2);
        buttonTitled(modal, QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(runTextPromptAlert(QStringLiteral("Rename <i>it</i>"), name, QStringLiteral("x")), std::nullopt);
}

// The result is an optional: OK gives the field's text, even when that is empty, and Cancel gives
// no value. Callers can therefore tell an emptied name from a dropped question.
TEST(Alerts, TextPromptGivesTheTextUnchangedOrNoneOnCancel)
{
    answerModalLater([](QWidget* modal) {
        auto* field = modal->findChild<QLineEdit*>(QStringLiteral("promptField"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), QStringLiteral(" Practice 1 "));
        buttonTitled(modal, QStringLiteral("OK"))->click();
    });
    // The spaces at both ends must come back, so the prompt itself does no trimming.
    EXPECT_EQ(runTextPromptAlert(QStringLiteral("Name"), QString(), QStringLiteral(" Practice 1 ")),
              QStringLiteral(" Practice 1 "));

    answerModalLater([](QWidget* modal) {
        modal->findChild<QLineEdit*>(QStringLiteral("promptField"))->clear();
        buttonTitled(modal, QStringLiteral("OK"))->click();
    });
    const auto emptied = runTextPromptAlert(QStringLiteral("Name"), QStringLiteral("Info"), QStringLiteral("x"));
    ASSERT_TRUE(emptied.has_value());
    EXPECT_EQ(*emptied, QString());

    answerModalLater([](QWidget* modal) { buttonTitled(modal, QStringLiteral("Cancel"))->click(); });
    EXPECT_EQ(runTextPromptAlert(QStringLiteral("Name"), QString(), QStringLiteral("x")), std::nullopt);
}

TEST(KitWidgets, SearchFieldClearButtonFollowsTheText)
{
    SearchField search(QStringLiteral("Search"));
    // isVisible is true only when the parents are shown too, so without this the later checks for
    // a visible button could not pass.
    search.show();
    auto* clear = search.findChild<QToolButton*>();
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isVisible());
    search.lineEdit()->setText(QStringLiteral("s"));
    EXPECT_TRUE(clear->isVisible());
    // The click empties the text, and the emptied text in turn hides the button again.
    clear->click();
    EXPECT_EQ(search.text(), QString());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(search.lineEdit()->placeholderText(), QStringLiteral("Search"));
}

TEST(KitWidgets, OptionalDatePickerStartsFromNowEachTimeItIsSwitchedOn)
{
    OptionalDatePicker picker(QStringLiteral("Joined"));
    picker.show();
    picker.setDate(QDateTime(QDate(2020, 5, 5), QTime(9, 30)));
    EXPECT_TRUE(picker.checkBox()->isChecked());
    EXPECT_TRUE(picker.picker()->isVisible());
    // Only the day is picked here. The time of the date set before is carried over, so 2020-05-05
    // 09:30 becomes 2021-06-07 09:30.
    picker.picker()->setDate(QDate(2021, 6, 7));
    EXPECT_EQ(picker.date(), QDateTime(QDate(2021, 6, 7), QTime(9, 30)));
    picker.checkBox()->click();
    EXPECT_EQ(picker.date(), std::nullopt);
    EXPECT_FALSE(picker.picker()->isVisible());
    // Taken before the box is switched on again, so a picker that brought back the 2021 date would
    // fail the comparison below.
    const QDateTime before = QDateTime::currentDateTime();
    picker.checkBox()->click();
    ASSERT_TRUE(picker.date().has_value());
    // The second of slack lets a date cut to whole seconds pass, though it can lie just before the
    // moment noted above.
    EXPECT_GE(*picker.date(), before.addSecs(-1));
}

// A date typed over the one shown replaces it whole, wherever the click put
// the cursor, and a day-only picker stores the day (at noon, as every date
// read from a file), not the time of day of the edit.
TEST(KitWidgets, ADateTypedOverAnotherReplacesItWhole)
{
    const struct {
        const char* name;
        int cursor; // where the click left the cursor: -1 the end
        // True commits the typed text with Return, false by moving the focus to the other field.
        bool byReturn;
    } cases[] = {{"at the start", 0, false}, {"in the middle", 3, false}, {"at the end, then Return", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* picker = new OptionalDatePicker(QStringLiteral("Birth date"), &window);
        picker->setDayOnly(true);
        auto* other = new QLineEdit(&window);
        layout->addWidget(picker);
        layout->addWidget(other);
        picker->setDate(QDateTime(QDate(2012, 6, 15), QTime(12, 0)));
        ASSERT_TRUE(test::showAndActivate(&window));
        // Keeps each reported value in order. Only the last one is compared, so the number of
        // reports along the way is left open.
        std::vector<std::optional<QDateTime>> edits;
        QObject::connect(picker, &OptionalDatePicker::dateEdited, picker,
                         [&](const std::optional<QDateTime>& d) { edits.push_back(d); });
        QDateEdit* edit = picker->picker();
        const QString shown = edit->text();
        // As a click into it.
        edit->setFocus(Qt::MouseFocusReason);
        // Whatever taking the focus sets off has to be over before the cursor is placed, or it
        // could move the cursor or change the selection afterwards.
        test::processFor(5);
        ASSERT_TRUE(edit->hasFocus());
        QLineEdit* line = edit->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // -1 stands for the text's length, which depends on the display format and is known only
        // here.
        line->setCursorPosition(c.cursor < 0 ? int(line->text().size()) : c.cursor);
        // The same date form as shown, another day.
        QString typed = QDate(2011, 3, 5).toString(edit->displayFormat());
        // The text is typed without selecting or clearing anything first. Were it merely inserted
        // at the cursor, the old digits would remain and the date would not read as 2011-03-05.
        test::typeText(typed);
        if (c.byReturn)
            test::press(Qt::Key_Return);
        else
            other->setFocus(Qt::TabFocusReason);
        test::processFor(5);
        ASSERT_TRUE(picker->date().has_value()) << shown.toStdString();
        EXPECT_EQ(picker->date()->date(), QDate(2011, 3, 5)) << "typed " << typed.toStdString() << " over " << shown.toStdString();
        // Noon must survive the edit; the current time here would mean that the time of typing was
        // stored.
        EXPECT_EQ(picker->date()->time(), QTime(12, 0));
        ASSERT_FALSE(edits.empty());
        EXPECT_EQ(edits.back(), picker->date());
    }
}

// Text typed over a date that is no date keeps the date and says why.
TEST(KitWidgets, TextThatIsNoDateKeepsTheDateAndIsTold)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* picker = new OptionalDatePicker(QStringLiteral("Birth date"), &window);
    picker->setDayOnly(true);
    auto* other = new QLineEdit(&window);
    layout->addWidget(picker);
    layout->addWidget(other);
    const QDateTime birth(QDate(2012, 6, 15), QTime(12, 0));
    picker->setDate(birth);
    ASSERT_TRUE(test::showAndActivate(&window));
    int edits = 0;
    QObject::connect(picker, &OptionalDatePicker::dateEdited, picker, [&] { ++edits; });
    picker->picker()->setFocus(Qt::MouseFocusReason);
    test::processFor(5);
    // The letter in the year makes this unreadable as a date, although the text begins like one.
    test::typeText(QStringLiteral("3/5/20x1"));
    other->setFocus(Qt::TabFocusReason);
    test::processFor(5);
    EXPECT_EQ(picker->date(), birth);
    // A refused text is not an edit, so listeners must hear nothing.
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(picker->picker()->date(), QDate(2012, 6, 15)) << "the kept date is shown again";
    // The problem has to quote the refused text, because the field itself has gone back to showing
    // the old date.
    EXPECT_TRUE(fieldProblem(picker->picker()).contains(QStringLiteral("3/5/20x1")))
        << fieldProblem(picker->picker()).toStdString();
}

TEST(KitWidgets, NumberFieldsKeepTheirValueOnUnreadableTextAndSelectAllOnFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* whole = new SelectAllIntField(QStringLiteral("Laps"), &window);
    auto* optional = new SelectAllOptionalIntField(QStringLiteral("Lane"), &window);
    auto* decimal = new SelectAllDoubleField(QStringLiteral("Factor"), 1, &window);
    layout->addWidget(whole);
    layout->addWidget(optional);
    layout->addWidget(decimal);
    ASSERT_TRUE(test::showAndActivate(&window));

    whole->setValue(125);
    // The first field may already have the focus from the window's activation, and focusing it
    // again would then send no focus event. The detour through another field makes sure that it
    // gets one.
    decimal->setFocus(Qt::TabFocusReason);
    whole->setFocus(Qt::TabFocusReason);
    test::processFor(5);
    EXPECT_EQ(whole->selectedText(), QStringLiteral("125"));
    // With the whole number selected, a typed character would replace it. On leaving the field,
    // both the value and the shown text must be 125 again.
    test::typeText(QStringLiteral("x"));
    optional->setFocus(Qt::TabFocusReason);
    test::processFor(5);
    EXPECT_EQ(whole->value(), 125);
    EXPECT_EQ(whole->text(), QStringLiteral("125"));

    // This field still has the focus from the step above. Leaving it empty means no value, unlike
    // the whole number field, which falls back to its last one.
    optional->setValue(4);
    optional->clear();
    decimal->setFocus(Qt::TabFocusReason);
    test::processFor(5);
    EXPECT_EQ(optional->value(), std::nullopt);

    // The field made with 1 shows one decimal even for a whole value, so 3 reads "3.0".
    decimal->setValue(3);
    EXPECT_EQ(decimal->text(), QStringLiteral("3.0"));
}

TEST(KitWidgets, ClickSelectsAllAfterTheClickUnlessTheClickSelected)
{
    // Installed twice on purpose: the second call must be harmless and leave the behaviour in
    // place.
    ClickSelectsAll::install();
    ClickSelectsAll::install();
    EXPECT_TRUE(ClickSelectsAll::isInstalled());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* number = new QLineEdit(QStringLiteral("125"), &window);
    auto* readOnly = new QLineEdit(QStringLiteral("fixed"), &window);
    readOnly->setReadOnly(true);
    auto* search = new SearchField(QStringLiteral("Search"), &window);
    search->setText(QStringLiteral("abc"));
    layout->addWidget(number);
    layout->addWidget(readOnly);
    layout->addWidget(search);
    ASSERT_TRUE(test::showAndActivate(&window));

    // Plays the parts of a click that matter here: focus gained by mouse, no selection left, then
    // the button released. The focus is dropped first so that each call brings a fresh focus
    // event.
    auto click = [](QLineEdit* field, bool dragSelects) {
        field->clearFocus();
        field->setFocus(Qt::MouseFocusReason);
        field->deselect();
        // A drag has already selected text by the time the button comes up, so the selection is
        // made before the release is sent. It must then be left alone: "1" stays selected out of
        // "125".
        if (dragSelects)
            field->setSelection(0, 1);
        const QPointF p(2, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, p, field->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(field, &release);
        // Selecting everything is allowed to happen after the release has been handled, so the
        // event loop runs before the caller looks.
        test::processFor(5);
    };
    click(number, false);
    EXPECT_EQ(number->selectedText(), QStringLiteral("125"));
    number->clearFocus();
    click(number, true);
    EXPECT_EQ(number->selectedText(), QStringLiteral("1")) << "a partial selection stays";
    // Read-only fields and search fields are left out. Both hold text, so an unwanted selection
    // would show.
    click(readOnly, false);
    EXPECT_FALSE(readOnly->hasSelectedText());
    click(search->lineEdit(), false);
    EXPECT_FALSE(search->lineEdit()->hasSelectedText());
}

TEST(KitWidgets, ResizableSplitStoresDraggedWidthsAndResetsOnDoubleClick)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    ColumnWidths widths(defaults);
    const SplitGeometry geometry{QStringLiteral("entries.events"), 330, std::nullopt, 200, 520, 560};
    ResizableSplit split(geometry, new QLabel(QStringLiteral("events")), new QLabel(QStringLiteral("entries")), nullptr,
                         &widths);
    split.resize(1000, 300);
    split.show();
    // The split is laid out through the event loop; the first width is read only after that.
    test::processFor(5);
    EXPECT_DOUBLE_EQ(split.shownLeadingWidth(), 330);
    EXPECT_EQ(split.divider()->geometry().left(), 330);

    QWidget* divider = split.divider();
    const QPointF pressed = divider->mapToGlobal(QPointF(3, 10));
    // The divider moves under the pointer during the drag, so positions are measured from the
    // fixed global press point and turned into local ones anew for each event. Fixed local
    // positions would drift along with the divider.
    auto mouse = [&](QEvent::Type type, double dx, Qt::MouseButtons buttons) {
        const QPointF global = pressed + QPointF(dx, 0);
        QMouseEvent e(type, divider->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(divider, &e);
    };
    // The offsets count from the press and do not add up: the moves to 50 and 80 end at 330 + 80 =
    // 410, not 460.
    mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    mouse(QEvent::MouseMove, 50, Qt::LeftButton);
    mouse(QEvent::MouseMove, 80, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 80, Qt::NoButton);
    // The dragged width is checked both in the shared store, under the geometry's key, and in the
    // divider's place on screen.
    EXPECT_DOUBLE_EQ(widths.width(geometry.key, 0), 410);
    EXPECT_EQ(split.divider()->geometry().left(), 410);

    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(3, 10), divider->mapToGlobal(QPointF(3, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(divider, &twice);
    // Double-clicking drops the dragged 410 and goes back to the geometry's own 330.
    EXPECT_DOUBLE_EQ(split.shownLeadingWidth(), 330);

    ColumnLockButton lock(QStringLiteral("entries"), nullptr, &widths);
    EXPECT_EQ(lock.button()->text(), QStringLiteral("Columns"));
    // The lock is changed in the shared widths, not through the button, and the button made for
    // the same name must follow at once.
    widths.setLocked(true, QStringLiteral("entries"));
    EXPECT_EQ(lock.button()->text(), QStringLiteral("Columns Locked"));
}

// A trailing pane that keeps its content's width takes it from the leading
// pane, also when its content grows later, but never below the leading
// pane's own minimum.
TEST(KitWidgets, ResizableSplitGivesTheTrailingPaneTheWidthItsContentNeeds)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    ColumnWidths widths(defaults);
    SplitGeometry geometry{QStringLiteral("athletes.table"), 600, std::nullopt, 200, 900, 300};
    geometry.trailingKeepsContentWidth = true;
    auto* trailing = new QWidget;
    auto* column = new QVBoxLayout(trailing);
    // Without margins the trailing pane needs exactly its content's minimum width, which the sums
    // below rely on.
    column->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(trailing);
    content->setMinimumWidth(450);
    column->addWidget(content);
    ResizableSplit split(geometry, new QLabel(QStringLiteral("table")), trailing, nullptr, &widths);
    split.resize(1000, 300);
    split.show();
    test::processFor(5);
    // The geometry asks for 600, but the content needs 450 of the 1000, so the leading pane gets
    // what is left after the divider.
    EXPECT_DOUBLE_EQ(split.shownLeadingWidth(), 1000 - 450 - SplitGeometry::dividerWidth);
    EXPECT_GE(trailing->width(), 450);

    // Qt passes on a changed minimum width through posted layout events, so the split can react
    // only once the event loop has run.
    content->setMinimumWidth(700);
    test::processFor(5);
    EXPECT_DOUBLE_EQ(split.shownLeadingWidth(), 1000 - 700 - SplitGeometry::dividerWidth);
    EXPECT_GE(trailing->width(), 700);

    // 900 would leave the leading pane less than 100, which is under its minimum of 200, so the
    // minimum wins.
    content->setMinimumWidth(900);
    test::processFor(5);
    EXPECT_DOUBLE_EQ(split.shownLeadingWidth(), 200);

    // Without the setting the content's width counts for nothing.
    SplitGeometry plain = geometry;
    plain.trailingKeepsContentWidth = false;
    auto* wide = new QWidget;
    wide->setMinimumWidth(700);
    // It shares the key and the stored widths with the split above, so a squeezed width saved by
    // that one would show up here instead of 600.
    ResizableSplit other(plain, new QLabel(QStringLiteral("table")), wide, nullptr, &widths);
    other.resize(1000, 300);
    other.show();
    test::processFor(5);
    EXPECT_DOUBLE_EQ(other.shownLeadingWidth(), 600);
}

} // namespace
} // namespace qvl
