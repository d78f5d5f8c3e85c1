/*
 * Drives DialogPresenter through real message boxes. The asking and warning calls block until
 * their box is closed, so a test queues a timer first, and its callback finds the active modal box
 * from inside the box's own event loop, inspects it and ends it. Presented alerts return at once
 * instead; they are found as children of their window, and their answers arrive through a
 * callback. The last test leaves boxes aside and follows the keyboard focus of text fields around
 * commits and history steps.
 */
#include "app/dialog_presenter.h"
#include "common/gui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Answers the next message box once it is up: presses the button with the
// given text, or Escape when the text is empty.
void answerNextBox(const QString& button)
{
    // The timer can fire only once an event loop runs, which is the one the blocking call starts.
    // So this has to be called before the question is asked, not after.
    QTimer::singleShot(0, [button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer may fire before the box is active; it then queues itself again until there is
        // one.
        if (!box) {
            answerNextBox(button);
            return;
        }
        // Ends the box without pressing a button. ask() is expected to turn that into the index of
        // the last one.
        if (button.isEmpty()) {
            box->reject();
            return;
        }
        // The text is compared as the button stores it, with an ampersand doubled: "Keep & Wait"
        // has to be requested as "Keep && Wait". With no match nothing is pressed, the box stays
        // up and the blocked call doesn't return.
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button)
                b->click();
        }
    });
}

TEST(DialogPresenter, AskReturnsTheChosenButtonAndEscapeIsTheLast)
{
    QWidget window;
    window.show();
    DialogPresenter presenter(&window);
    const QStringList buttons{QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};

    // The result is the position in the list, so "Don't Save" gives 1, "Save" 0 and Escape 2, the
    // place of "Cancel".
    answerNextBox(QStringLiteral("Don't Save"));
    EXPECT_EQ(presenter.ask(QStringLiteral("Save changes to this database?"), QString(), buttons), 1);
    answerNextBox(QStringLiteral("Save"));
    EXPECT_EQ(presenter.ask(QStringLiteral("Save changes to this database?"), QString(), buttons), 0);
    answerNextBox(QString());
    EXPECT_EQ(presenter.ask(QStringLiteral("Save changes to this database?"), QString(), buttons), 2);
}

// Presses a key in the next message box once it is up, after noting its
// default and escape buttons.
void pressInNextBox(Qt::Key key, QString* defaultText, QString* escapeText)
{
    // The pointers are copied into the callback, so the strings must live until it has run. The
    // caller's locals do, because the question blocks for that long.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            pressInNextBox(key, defaultText, escapeText);
            return;
        }
        *defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        *escapeText = box->escapeButton() ? box->escapeButton()->text() : QString();
        // Sent last: the key closes the box, and the two buttons have to be read before that.
        QTest::keyClick(box, key);
    });
}

TEST(DialogPresenter, RolesChooseTheReturnAndEscapeButtons)
{
    QWidget window;
    window.show();
    DialogPresenter presenter(&window);
    // The trailing true marks the default button, separately from the role. Here the cancel button
    // carries both, so index 2 is expected for either key.
    const QList<AlertButton> buttons{{QStringLiteral("Remove Everywhere"), AlertButtonRole::destructive},
                                     {QStringLiteral("Keep & Wait"), AlertButtonRole::normal},
                                     {QStringLiteral("Put Them Back Here"), AlertButtonRole::cancel, true}};
    struct Case {
        Qt::Key key;
        int chosen;
    };
    // Return presses the default, Escape the cancel button; here both are
    // the last one, which is not the first as in the plain questions.
    for (const Case& c : {Case{Qt::Key_Return, 2}, Case{Qt::Key_Escape, 2}}) {
        // Fresh strings for each key, so the texts compared below were noted from this box and not
        // from the one before.
        QString defaultText, escapeText;
        pressInNextBox(c.key, &defaultText, &escapeText);
        EXPECT_EQ(presenter.askWithRoles(QStringLiteral("Remove 3 swims Everywhere?"), QString(), buttons), c.chosen);
        EXPECT_EQ(defaultText, QStringLiteral("Put Them Back Here"));
        EXPECT_EQ(escapeText, QStringLiteral("Put Them Back Here"));
    }

    // A normal button as the default; the destructive one is never pressed
    // by Return.
    const QList<AlertButton> confirming{{QStringLiteral("Turn On"), AlertButtonRole::normal, true},
                                        {QStringLiteral("Cancel"), AlertButtonRole::cancel}};
    QString defaultText, escapeText;
    // The default is now the first button while the cancel role is on the second, so Return gives
    // 0 and the escape button is still "Cancel".
    pressInNextBox(Qt::Key_Return, &defaultText, &escapeText);
    EXPECT_EQ(presenter.askWithRoles(QStringLiteral("Turn On iCloud Sync?"), QString(), confirming), 0);
    EXPECT_EQ(escapeText, QStringLiteral("Cancel"));
    answerNextBox(QStringLiteral("Keep && Wait"));
    EXPECT_EQ(presenter.askWithRoles(QStringLiteral("Remove 3 swims Everywhere?"), QString(), buttons), 1);
}

TEST(DialogPresenter, APresentedAlertIsWindowModalAnswersOnceAndClosesWithoutAnAnswer)
{
    QWidget window;
    window.show();
    DialogPresenter presenter(&window);
    const QList<AlertButton> buttons{{QStringLiteral("Remove Everywhere"), AlertButtonRole::destructive},
                                     {QStringLiteral("Put Them Back Here"), AlertButtonRole::cancel, true}};
    // Collects every call of the callback, so a second answer to the same alert would show as an
    // extra entry.
    QList<int> answers;
    AlertCloser close = presenter.presentAlert(QStringLiteral("Remove 1 team Everywhere?"), QStringLiteral("why"),
                                               buttons, [&answers](int chosen) { answers.append(chosen); });
    // Returned at once, with the box up over the window.
    EXPECT_TRUE(answers.isEmpty());
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Remove 1 team Everywhere?"));
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == QStringLiteral("Remove Everywhere"))
            b->click();
    }
    // The answer is there as soon as the click returns, with no event loop in between.
    EXPECT_EQ(answers, QList<int>{0});
    // Closing an alert that has been answered must not answer again: the list is still {0} below.
    close();
    // The box may outlive its answer for a moment, so its removal is waited for. Otherwise the
    // next search could find the old box.
    ASSERT_TRUE(test::waitUntil([&window] { return window.findChild<QMessageBox*>() == nullptr; }));
    EXPECT_EQ(answers, QList<int>{0});

    // Escape answers the cancel button.
    (void)presenter.presentAlert(QStringLiteral("Remove 1 team Everywhere?"), QString(), buttons,
                                 [&answers](int chosen) { answers.append(chosen); });
    // The closer was discarded above, and the alert is expected to stay up without it.
    ASSERT_TRUE(test::waitUntil([&window] { return window.findChild<QMessageBox*>() != nullptr; }));
    QTest::keyClick(window.findChild<QMessageBox*>(), Qt::Key_Escape);
    // The added 1 is the position of "Put Them Back Here", the cancel button.
    EXPECT_EQ(answers, (QList<int>{0, 1}));
    ASSERT_TRUE(test::waitUntil([&window] { return window.findChild<QMessageBox*>() == nullptr; }));

    // Over another window when it belongs there.
    QWidget other;
    other.show();
    // A plain child, not a window itself. The alert must turn up under the window that holds it
    // and not under the presenter's own.
    auto* inside = new QWidget(&other);
    AlertCloser closeOver = presenter.presentAlert(QStringLiteral("Turn Off iCloud Sync?"), QString(), buttons,
                                                   [](int) {}, inside);
    EXPECT_NE(other.findChild<QMessageBox*>(), nullptr);
    EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
    closeOver();
    ASSERT_TRUE(test::waitUntil([&other] { return other.findChild<QMessageBox*>() == nullptr; }));

    // Closed by its caller: gone, and no answer.
    AlertCloser closeThird = presenter.presentAlert(QStringLiteral("Turn Off iCloud Sync?"), QString(), buttons,
                                                    [&answers](int chosen) { answers.append(chosen); });
    ASSERT_NE(window.findChild<QMessageBox*>(), nullptr);
    closeThird();
    // A second call must be harmless, since a caller may not know whether the alert is already
    // gone.
    closeThird();
    ASSERT_TRUE(test::waitUntil([&window] { return window.findChild<QMessageBox*>() == nullptr; }));
    EXPECT_EQ(answers, (QList<int>{0, 1}));
}

TEST(DialogPresenter, TechnicalDetailsAreTheAlertsDetails)
{
    QWidget window;
    window.show();
    DialogPresenter presenter(&window);
    QString text, informative, details;
    // Capturing by reference works because showDetailedWarning() returns only after the box has
    // closed, so the three strings are filled before they are compared.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        details = box->detailedText();
        // Without this the box would stay up and the call would not return.
        box->accept();
    });
    presenter.showDetailedWarning(QStringLiteral("Could not open \u201cRiverside.rurozu\u201d"),
                                  QStringLiteral("The file is damaged or is not a Quorvel database."),
                                  QStringLiteral("The file is not valid JSON (unterminated object at byte 120)."));
    EXPECT_EQ(text, QStringLiteral("Could not open \u201cRiverside.rurozu\u201d"));
    EXPECT_EQ(informative, QStringLiteral("The file is damaged or is not a Quorvel database."));
    EXPECT_EQ(details, QStringLiteral("The file is not valid JSON (unterminated object at byte 120)."));
}

TEST(DialogPresenter, AlertTextsAreShownAsWrittenNotAsMarkup)
{
    QWidget window;
    window.show();
    DialogPresenter presenter(&window);
    const QString name = QStringLiteral("Could not open \u201c<b>Relay</b> & <i>Co</i>.rurozu\u201d");
    const QString detail = QStringLiteral("<a href=\"x\">damaged</a>\nsecond line");
    QStringList shownFormats;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // A message box has other labels too, so the two are picked by their exact text. A text
        // that was altered on the way would be missing from the list, which must hold two entries.
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == name || label->text() == detail)
                shownFormats.append(label->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QStringLiteral("other"));
        }
        box->accept();
    });
    // Qt's labels guess the format by default and would take these tags for rich text, so the
    // plain format has to be set for both title and detail.
    presenter.showWarning(name, detail);
    EXPECT_EQ(shownFormats, (QStringList{QStringLiteral("plain"), QStringLiteral("plain")}));
}

TEST(DialogPresenter, ButtonTextsShowTheirAmpersands)
{
    QWidget window;
    window.show();
    DialogPresenter presenter(&window);
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            shown.append(b->text());
        // The answer doesn't matter here; this only lets ask() return.
        box->reject();
    });
    presenter.ask(QStringLiteral("Save changes before quitting?"), QString(),
                  {QStringLiteral("Save & Quit"), QStringLiteral("Quit Without Saving"), QStringLiteral("Cancel")});
    // A single "&" would mark a mnemonic and vanish from the button.
    EXPECT_TRUE(shown.contains(QStringLiteral("Save && Quit"))) << shown.join(QLatin1Char('|')).toStdString();
}

// The focused field hands in what was typed by being left, and has the
// focus back; around a step of the history it is left without the focus
// (a field being edited keeps its text against a refresh) until the end.
// Its own undo never runs, and a read-only field or a button is left alone.
TEST(DialogPresenter, TheFocusedFieldHandsInItsTypingAndKeepsTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* locked = new QLineEdit(QStringLiteral("fixed"), &window);
    locked->setReadOnly(true);
    layout->addWidget(field);
    layout->addWidget(locked);
    window.show();
    window.activateWindow();
    // A widget has the focus only while its window is active, and a test platform may not activate
    // one by itself. The assertion below stops the test if that failed, since the focus checks
    // would then mean nothing.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_EQ(QApplication::activeWindow(), &window);
    int finished = 0;
    // A line edit emits this when it loses the focus, so the count shows how often the typing was
    // handed in.
    QObject::connect(field, &QLineEdit::editingFinished, field, [&finished] { ++finished; });

    DialogPresenter presenter(&window);
    EXPECT_EQ(DialogPresenter::focusedTextField(), field);
    field->insert(QStringLiteral("Sharks"));
    presenter.commitTextEditing();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(field->text(), QStringLiteral("Sharks")) << "the typing is not undone";
    EXPECT_TRUE(field->hasFocus());

    // Goes in at the cursor, which is still behind "Sharks", and gives "Sharks B" at the end.
    field->insert(QStringLiteral(" B"));
    presenter.beginHistoryStep();
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(field->hasFocus()) << "the step's refresh may show its value";
    // Gives the focus back to the field that beginHistoryStep() took it from, so the two calls
    // belong in a pair around the step.
    presenter.endHistoryStep();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("Sharks B"));

    // A read-only field holds no typing to hand in, so it doesn't count as a focused text field,
    // and neither half of the history step moves the focus.
    locked->setFocus();
    EXPECT_EQ(DialogPresenter::focusedTextField(), nullptr);
    presenter.beginHistoryStep();
    EXPECT_TRUE(locked->hasFocus());
    presenter.endHistoryStep();
    EXPECT_TRUE(locked->hasFocus());
}

} // namespace
} // namespace qvl
