/*
 * Drives the real export sheets and the template editor through their widgets and checks that each
 * control reaches its model and the settings, and that model changes come back to the screen.
 * Signals that Qt sends only for user input are emitted by hand after the value is set. The
 * fixture's scripted presenter supplies the file name for a save, so no file panel is needed. The
 * rules behind the values are left to the model tests.
 */
#include "export_fixture.h"

#include "views/entries/export/entries_csv_export_sheet.h"
#include "views/entries/export/entries_csv_template_editor.h"
#include "views/entries/export/japan_entry_sheet_export.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace qvl {
namespace entries_export_sheets_test {

using EntriesExportSheets = test::ExportSheetTest;

TEST_F(EntriesExportSheets, ExportSheetBindsItsModel)
{
    // This makes three entries: two for ABC and one for Park of RAYS. The sheet is limited to ABC,
    // so the summary must say 2.
    enter(2);
    EntriesCSVExportSheet sheet(store, *defaults, f.meet.id, f.abc.id, 1.0);
    sheet.show();
    EXPECT_FALSE(sheet.notFound()->isVisible());
    EXPECT_EQ(sheet.exportButton()->text(), QStringLiteral("Export CSV\u2026"));
    EXPECT_TRUE(sheet.exportButton()->isDefault());
    EXPECT_TRUE(sheet.summaryLabel()->text().startsWith(QStringLiteral("2 entry rows.")));
    EXPECT_FALSE(sheet.nationRow()->isVisible());

    // Choosing Splash by the picker shows the nation row; typed text is
    // kept as typed and stored upper-cased.
    const int splash = sheet.templatePicker()->findData(QStringLiteral("builtin.splash"));
    ASSERT_GE(splash, 0);
    sheet.templatePicker()->setCurrentIndex(splash);
    // setCurrentIndex() does not send activated(), which stands for a choice by the user, so the
    // test sends it itself.
    Q_EMIT sheet.templatePicker()->activated(splash);
    EXPECT_TRUE(sheet.nationRow()->isVisible());
    sheet.nationField()->setText(QStringLiteral("tha"));
    // In the same way setText() does not send textEdited(). The field keeps \"tha\", while the
    // settings and the preview get \"THA\".
    Q_EMIT sheet.nationField()->textEdited(QStringLiteral("tha"));
    EXPECT_EQ(sheet.nationField()->text(), QStringLiteral("tha"));
    EXPECT_EQ(defaults->stringValue(EntriesCSVExportSheetModel::nationKey), QStringLiteral("THA"));
    EXPECT_TRUE(sheet.preview()->toPlainText().contains(QStringLiteral("THA")));

    // A save closes the sheet.
    presenter.saveAnswer = path(QStringLiteral("out.csv"));
    sheet.exportButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(EntriesExportSheets, TemplatesMadeInTheEditorAreListedWhenItCloses)
{
    enter(1);
    EntriesCSVExportSheet sheet(store, *defaults, f.meet.id, std::nullopt, 1.0);
    sheet.show();
    // With no user template there is no group title in the picker either, so the search gives -1.
    EXPECT_EQ(sheet.templatePicker()->findText(QStringLiteral("My templates")), -1);
    auto* editor = qobject_cast<EntriesCSVTemplateEditor*>(sheet.openTemplateEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().selectedID(), QStringLiteral("builtin.general"));
    editor->newButton()->click();
    editor->accept();
    // Lets events still pending from the editor's closing run before the picker is read.
    QApplication::processEvents();
    EXPECT_GE(sheet.templatePicker()->findText(QStringLiteral("My templates")), 0);
    EXPECT_GE(sheet.templatePicker()->findText(QStringLiteral("New Template")), 0);
    EXPECT_EQ(sheet.model().selectedTemplate().id, QStringLiteral("builtin.general")) << "the choice stays";
}

TEST_F(EntriesExportSheets, MissingMeetShowsOnlyClose)
{
    // A fresh id matches no meet in the store, so both sheets have nothing to export.
    EntriesCSVExportSheet sheet(store, *defaults, QUuid::createUuid(), std::nullopt, 1.0);
    sheet.show();
    EXPECT_TRUE(sheet.notFound()->isVisible());
    EXPECT_FALSE(sheet.exportButton()->isVisible());
    JapanEntrySheetExport japan(store, *defaults, QUuid::createUuid(), std::nullopt, 1.0);
    japan.show();
    EXPECT_TRUE(japan.notFound()->isVisible());
    EXPECT_FALSE(japan.saveButton()->isVisible());
}

TEST_F(EntriesExportSheets, EditorDisablesBuiltInsAndEditsOwnTemplates)
{
    EntriesCSVTemplateEditor editor(*defaults, 1.0);
    // Shown before the checks, because a child widget counts as visible only while its window is
    // shown.
    editor.show();
    EXPECT_TRUE(editor.banner()->isVisible());
    EXPECT_FALSE(editor.form()->isEnabled());
    EXPECT_FALSE(editor.deleteButton()->isEnabled());
    EXPECT_FALSE(editor.upButton()->isEnabled());

    // A new template is the user's own and becomes the draft, which turns every state checked
    // above round, except for the column buttons: they also need a selected column.
    editor.newButton()->click();
    EXPECT_FALSE(editor.banner()->isVisible());
    EXPECT_TRUE(editor.form()->isEnabled());
    EXPECT_TRUE(editor.deleteButton()->isEnabled());
    EXPECT_EQ(editor.columnList()->count(), 4);
    // Typing a name renames the list row at once.
    editor.nameField()->setText(QStringLiteral("Club"));
    Q_EMIT editor.nameField()->textEdited(QStringLiteral("Club"));
    EXPECT_EQ(editor.model().draft().name, QStringLiteral("Club"));
    EXPECT_FALSE(editor.templateList()->findItems(QStringLiteral("Club"), Qt::MatchExactly).isEmpty());
    // The separator picker stores the extension rule.
    QComboBox* separator = editor.picker(QStringLiteral("Separator"));
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->itemText(2), QStringLiteral("Tab"));
    separator->setCurrentIndex(2);
    Q_EMIT separator->activated(2);
    EXPECT_EQ(editor.model().draft().fileExtension, QStringLiteral("txt"));
    // A column selected in the list enables the column buttons.
    editor.columnList()->setCurrentRow(1);
    EXPECT_TRUE(editor.upButton()->isEnabled());
    // Removing the column also clears the selection, so the move button goes back to disabled
    // though three columns are left.
    editor.removeColumnButton()->click();
    EXPECT_EQ(editor.columnList()->count(), 3);
    EXPECT_FALSE(editor.upButton()->isEnabled());
}

TEST_F(EntriesExportSheets, JapanSheetStaysOpenAfterSaving)
{
    enter(1);
    JapanEntrySheetExport japan(store, *defaults, f.meet.id, f.abc.id, 1.0);
    japan.show();
    EXPECT_TRUE(japan.saveButton()->isEnabled());
    EXPECT_TRUE(japan.warning()->isVisible()) << "the fixture's swimmers have no federation number";
    presenter.saveAnswer = path(QStringLiteral("jp.csv"));
    // Unlike the CSV export sheet, this one stays open after a save, so the store's message is
    // what tells the user that it worked. The detail is the file name without its folder.
    japan.saveButton()->click();
    EXPECT_TRUE(japan.isVisible());
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("jp.csv"));
    // The click ticks the box, which is off by default, and the choice is in the settings at once.
    japan.shiftJISBox()->click();
    EXPECT_TRUE(defaults->boolValue(JapanEntrySheetExportModel::shiftJISKey));
}

} // namespace entries_export_sheets_test
} // namespace qvl
