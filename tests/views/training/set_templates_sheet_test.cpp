// The set templates sheet and its editor as widgets: the placeholder and
// the buttons' states, the editor following the selection and writing at
// once, and pictures in both appearances.

#include "views/training/templates/set_templates_sheet.h"

#include "common/gui_test_support.h"
#include "store/database_store.h"
#include "ui/appearance.h"
#include "ui/empty_state.h"
#include "ui/symbol_icon.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace set_templates_sheet_test {
namespace {

class SetTemplatesSheetTest : public ::testing::Test {
protected:
    DatabaseStore store;
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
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

    sheet.model().addBlankTemplate();
    sheet.refresh();
    ASSERT_NE(sheet.editor(), nullptr);
    EXPECT_EQ(sheet.list()->count(), 1);
    EXPECT_TRUE(sheet.duplicateButton()->isEnabled());
    EXPECT_EQ(sheet.editor()->nameField()->text(), QStringLiteral("New set"));
    EXPECT_EQ(sheet.editor()->asWrittenLabel()->text(), QStringLiteral("As written: 400 yd"));
    EXPECT_EQ(sheet.editor()->previewLabel()->text(), QStringLiteral("4x100 on 1:30"));

    sheet.editor()->nameField()->setText(QStringLiteral("Threshold 100s"));
    Q_EMIT sheet.editor()->nameField()->textEdited(QStringLiteral("Threshold 100s"));
    EXPECT_EQ(store.db().setTemplates[0].name, QStringLiteral("Threshold 100s"));
    sheet.editor()->model().addLine();
    test::settle(30);
    EXPECT_TRUE(sheet.list()->item(0)->text().startsWith(QStringLiteral("Threshold 100s\n500 yd")));
    EXPECT_EQ(sheet.editor()->previewLabel()->text(), QStringLiteral("4x100 on 1:30\n100"));

    // Two selected: the placeholder counts them.
    sheet.model().duplicateTemplates(sheet.model().selection());
    sheet.model().setSelection({store.db().setTemplates[0].id, store.db().setTemplates[1].id});
    sheet.refresh();
    EXPECT_EQ(sheet.editor(), nullptr);
    ASSERT_NE(sheet.placeholder(), nullptr);
}

TEST_F(SetTemplatesSheetTest, PicturesInBothAppearances)
{
    installKitSymbols();
    for (const bool dark : {false, true}) {
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        SetTemplatesSheet sheet(store, 1.0);
        sheet.setPalette(scheme);
        sheet.show();
        sheet.model().addBlankTemplate();
        sheet.refresh();
        test::waitUntil([&] { return test::pictureProblems(sheet, &scheme).isEmpty(); }, 3000);
        test::checkScreenshot(sheet, QStringLiteral("practice/templates-") + (dark ? "dark" : "light"), &scheme);
        store.undo();
    }
}

} // namespace
} // namespace set_templates_sheet_test
} // namespace qvl
