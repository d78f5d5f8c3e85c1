// The set templates sheet and its editor as widgets: the placeholder and
// the buttons' states, the editor following the selection and writing at
// once, and pictures in both appearances.

#include "views/training/templates/set_templates_sheet.h"

#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"
#include "store/database_store.h"
#include "ui/appearance.h"
#include "ui/empty_state.h"
#include "ui/symbol_icon.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace set_templates_sheet_test {
namespace {

// Drives the templates sheet as a real widget on a real store: clicks, keys and menu actions go
// in, and list rows, editor fields, placeholder and stored templates are compared. The right side
// shows either an editor for a single selected template or a placeholder, so tests check which of
// the two is null. Changes made directly on the sheet's model are followed by refresh(), while
// edits made in the editor or by the user are given a moment of event processing. Locale, colour
// scheme and palette are shared by the whole application and are reset after each test.
class SetTemplatesSheetTest : public ::testing::Test {
protected:
    DatabaseStore store;
    // The questions the sheet asked, answered with `answer`.
    QStringList asked;
    bool answer = true;

    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Templates named Alpha, Beta and Gamma, in that order in the list.
    void addThree()
    {
        ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
            // Stored out of order on purpose. The list sorts by name, so rows 0, 1 and 2 are
            // Alpha, Beta and Gamma, while names() reports the stored order.
            for (const char* name : {"Gamma", "Alpha", "Beta"}) {
                SetTemplateRecord record;
                record.name = QString::fromLatin1(name);
                db.setTemplates.append(record);
            }
        }));
    }
    void scriptQuestions(SetTemplatesSheet& sheet)
    {
        // Has to be set before a delete is triggered, so that the question is answered here. The
        // button text is ignored, so each question adds two texts.
        sheet.model().setConfirm([this](const QString& message, const QString& detail, const QString&) {
            asked << message << detail;
            return answer;
        });
    }
    static QStringList names(const DatabaseStore& store)
    {
        QStringList out;
        for (const SetTemplateRecord& record : store.db().setTemplates)
            out << record.name;
        return out;
    }
    static QString placeholderTitle(SetTemplatesSheet& sheet)
    {
        // With an editor showing there is no placeholder; the empty result then fails a contains()
        // check instead of crashing on null.
        if (!sheet.placeholder())
            return QString();
        QStringList texts;
        for (QLabel* label : sheet.placeholder()->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(QLatin1Char('|'));
    }
    // Opens the list's context menu at the row, runs `inMenu` on it while it
    // is open, then closes it unless `inMenu` did.
    static void contextMenuAt(SetTemplatesSheet& sheet, int row, const std::function<void(QMenu&)>& inMenu)
    {
        bool opened = false;
        // Started before the menu is requested, because the code below waits inside the signal
        // until the menu closes. The lambda refers to local variables, so it has to run before
        // this function returns, which the check of `opened` at the end confirms.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            opened = menu != nullptr;
            if (menu)
                inMenu(*menu);
            // Looked up again, since `inMenu` may already have closed the menu by triggering an
            // action. A menu left open would keep the request below from returning.
            if (QWidget* still = QApplication::activePopupWidget())
                still->close();
        });
        // The rectangle is in viewport coordinates, and its centre falls on the row whose menu is
        // wanted.
        const QPoint at = sheet.list()->visualItemRect(sheet.list()->item(row)).center();
        Q_EMIT sheet.list()->customContextMenuRequested(at);
        EXPECT_TRUE(opened);
    }
    static QStringList enabledActions(const QMenu& menu)
    {
        QStringList out;
        for (QAction* action : menu.actions()) {
            // Separators are actions too and would add empty texts to the list.
            if (!action->isSeparator() && action->isEnabled())
                out << action->text();
        }
        return out;
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        // The picture test ends in the dark scheme, which would otherwise carry over into later
        // tests.
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
    }
};

TEST_F(SetTemplatesSheetTest, EditorFollowsTheSelectionAndWritesAtOnce)
{
    SetTemplatesSheet sheet(store, 1.0);
    sheet.show();
    ASSERT_NE(sheet.placeholder(), nullptr);
    EXPECT_EQ(sheet.editor(), nullptr);
    EXPECT_FALSE(sheet.duplicateButton()->isEnabled());
    EXPECT_FALSE(sheet.deleteButton()->isEnabled());

    // Goes past the sheet's buttons, so refresh() is called to bring the widgets in line with the
    // model.
    sheet.model().addBlankTemplate();
    sheet.refresh();
    ASSERT_NE(sheet.editor(), nullptr);
    EXPECT_EQ(sheet.list()->count(), 1);
    EXPECT_TRUE(sheet.duplicateButton()->isEnabled());
    EXPECT_EQ(sheet.editor()->nameField()->text(), QStringLiteral("New set"));
    EXPECT_EQ(sheet.editor()->asWrittenLabel()->text(), QStringLiteral("As written: 400 yd"));
    EXPECT_EQ(sheet.editor()->previewLabel()->text(), QStringLiteral("4x100 on 1:30"));

    sheet.editor()->nameField()->setText(QStringLiteral("Threshold 100s"));
    // setText() does not emit textEdited, which Qt reserves for edits by the user, so the signal
    // is sent by hand.
    Q_EMIT sheet.editor()->nameField()->textEdited(QStringLiteral("Threshold 100s"));
    EXPECT_EQ(store.db().setTemplates[0].name, QStringLiteral("Threshold 100s"));
    sheet.editor()->model().addLine();
    // No refresh() here: the row and the preview have to follow the editor's change by themselves.
    // The added line is 1 x 100, which takes the total from 400 to 500 and shows in the preview as
    // a plain "100".
    test::settle(30);
    EXPECT_TRUE(sheet.list()->item(0)->text().startsWith(QStringLiteral("Threshold 100s\n500 yd")));
    EXPECT_EQ(sheet.editor()->previewLabel()->text(), QStringLiteral("4x100 on 1:30\n100"));

    // Two selected: the placeholder counts them.
    sheet.model().duplicateTemplates(sheet.model().selection());
    sheet.model().setSelection({store.db().setTemplates[0].id, store.db().setTemplates[1].id});
    sheet.refresh();
    // The editor works on one template, so with two selected it has to go.
    EXPECT_EQ(sheet.editor(), nullptr);
    ASSERT_NE(sheet.placeholder(), nullptr);
}

// Right-click on one of two selected rows acts on both: Edit is off, no row
// actions, and "Delete…" asks once about the two. On an unselected row the
// menu is that row's alone.
TEST_F(SetTemplatesSheetTest, TheContextMenuOnTwoSelectedRowsActsOnBoth)
{
    addThree();
    SetTemplatesSheet sheet(store, 1.0);
    scriptQuestions(sheet);
    ASSERT_TRUE(test::showAndActivate(&sheet));
    ASSERT_EQ(sheet.list()->count(), 3);
    sheet.list()->item(0)->setSelected(true);
    sheet.list()->item(1)->setSelected(true);
    EXPECT_EQ(sheet.model().selection().size(), 2);

    QStringList onUnselected;
    // Done before the delete below, while all three rows exist. Opening this menu must also leave
    // the selection alone, since the next one relies on rows 0 and 1 still being selected.
    contextMenuAt(sheet, 2, [&](QMenu& menu) { onUnselected = enabledActions(menu); });
    EXPECT_TRUE(onUnselected.contains(QStringLiteral("Edit"))) << onUnselected.join(", ").toStdString();
    EXPECT_GT(onUnselected.size(), 3); // the kit's row actions follow

    QStringList onTwo;
    contextMenuAt(sheet, 1, [&](QMenu& menu) {
        // Read before Delete is triggered, as the delete changes what is selected and enabled.
        onTwo = enabledActions(menu);
        for (QAction* action : menu.actions()) {
            if (action->text() == QStringLiteral("Delete…")) {
                menu.setActiveAction(action);
                // Return triggers the active action as a user would, which closes the menu, so the
                // loop ends here.
                QTest::keyClick(&menu, Qt::Key_Return);
                break;
            }
        }
    });
    EXPECT_EQ(onTwo, (QStringList{"Duplicate", "Delete…"}));
    EXPECT_EQ(asked, (QStringList{"Delete set templates?", "2 set templates will no longer be offered by the generator."}));
    test::settle(30);
    // Gamma was not selected and survives, although its own menu had been opened.
    EXPECT_EQ(names(store), QStringList{"Gamma"});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Set Templates"));
    EXPECT_EQ(sheet.list()->count(), 1);
    EXPECT_TRUE(placeholderTitle(sheet).contains(QStringLiteral("No template selected")));
}

// The Delete key asks about the selection only: with nothing selected it
// asks nothing; deleting the template being edited brings back "No template
// selected".
TEST_F(SetTemplatesSheetTest, TheDeleteKeyAsksAboutTheSelectionOnly)
{
    addThree();
    SetTemplatesSheet sheet(store, 1.0);
    scriptQuestions(sheet);
    ASSERT_TRUE(test::showAndActivate(&sheet));
    sheet.list()->setFocus();
    // Compared after both keys: with nothing selected, neither may ask a question or leave an undo
    // step.
    const qsizetype steps = store.undoStack().size();
    QTest::keyClick(sheet.list(), Qt::Key_Delete);
    QTest::keyClick(sheet.list(), Qt::Key_Backspace);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(names(store).size(), 3);
    EXPECT_EQ(store.undoStack().size(), steps);

    sheet.list()->setCurrentRow(0); // Alpha
    // The editor is expected only after events have run, not as soon as the row changes.
    test::settle(30);
    ASSERT_NE(sheet.editor(), nullptr);
    EXPECT_EQ(sheet.editor()->nameField()->text(), QStringLiteral("Alpha"));
    // Selecting the row has just brought up an editor with its own text fields, so focus is put
    // back on the list before the key is sent.
    sheet.list()->setFocus();
    QTest::keyClick(sheet.list(), Qt::Key_Delete);
    EXPECT_EQ(asked, (QStringList{"Delete set template?", "\"Alpha\" will no longer be offered by the generator."}));
    test::settle(30);
    // The stored order of the remaining two is unchanged, although the list shows them sorted.
    EXPECT_EQ(names(store), (QStringList{"Gamma", "Beta"}));
    EXPECT_EQ(sheet.editor(), nullptr);
    EXPECT_TRUE(placeholderTitle(sheet).contains(QStringLiteral("No template selected")));
    EXPECT_FALSE(sheet.deleteButton()->isEnabled());
}

TEST_F(SetTemplatesSheetTest, PicturesInBothAppearances)
{
    installKitSymbols();
    for (const bool dark : {false, true}) {
        // Applied before the sheet is built, so its widgets are created under the scheme being
        // pictured.
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        SetTemplatesSheet sheet(store, 1.0);
        sheet.setPalette(scheme);
        sheet.show();
        sheet.model().addBlankTemplate();
        sheet.refresh();
        // Waits until the picture has no problems or the limit is reached. The result is not
        // checked here; the comparison below decides.
        test::waitUntil([&] { return test::pictureProblems(sheet, &scheme).isEmpty(); }, 3000);
        test::checkScreenshot(sheet, QStringLiteral("practice/templates-") + (dark ? "dark" : "light"), &scheme);
        // Both passes share one store. Without this undo the dark picture would show two templates
        // and the light one only one.
        store.undo();
    }
}

} // namespace
} // namespace set_templates_sheet_test
} // namespace qvl
