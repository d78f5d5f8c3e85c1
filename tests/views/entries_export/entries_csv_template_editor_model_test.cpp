/*
 * Runs the template editor's model without a widget, on the fixture's own settings file, and
 * checks the draft in memory against the templates read back from the settings. The test class
 * builds editors whose confirm callback records its texts and gives a preset answer, so a test can
 * cancel or accept a deletion. Changes are expected in the settings as soon as a call returns, so
 * the tests compare the stored templates with no save step between. The last test needs no model:
 * it pins the picker texts and their order.
 */
#include "export_fixture.h"

#include "reports/entries_export/entries_csv_template_store.h"
#include "views/entries/export/entries_csv_template_editor_model.h"

#include <QFile>

namespace qvl {
namespace entries_csv_template_editor_model_test {

class EntriesCSVTemplateEditorModelTest : public test::ExportSheetTest {
protected:
    // The callback holds `this` and no local, so the model can be returned by value, but it must
    // not outlive the test object.
    EntriesCSVTemplateEditorModel editor()
    {
        EntriesCSVTemplateEditorModel m(*defaults, [this](const QString& message, const QString& info,
                                                          const QString& confirm) {
            asked.append({message, info, confirm});
            return confirmAnswer;
        });
        // Each model has appeared before a test gets it, so no test covers the state before that
        // call.
        m.appear();
        return m;
    }
    // Reads the settings afresh at each call, so an index counts the user templates as they are
    // now: after a deletion the later ones move up by one.
    std::vector<EntriesCSVTemplate> stored() const { return EntriesCSVTemplateStore::userTemplates(*defaults); }
    // The file once every write made so far is in it: settings are written
    // behind the caller.
    QByteArray settingsFile() const
    {
        defaults->flush();
        QFile file(dir.filePath(QStringLiteral("d.ini")));
        // A file that cannot be opened reads as empty, the same as one with no content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList names(const std::vector<const EntriesCSVTemplate*>& list)
    {
        QStringList out;
        for (const EntriesCSVTemplate* t : list)
            out << t->name;
        return out;
    }
    // These are the columns' own header texts, not the labels that columnLabel() makes from field
    // and swimmer.
    static QStringList headers(const EntriesCSVTemplate& t)
    {
        QStringList out;
        for (const EntriesCSVColumn& c : t.columns)
            out << c.header;
        return out;
    }

    // One row per question, in the order message, info, confirm button; its size shows how often
    // the model asked.
    QList<QStringList> asked;
    // The answer to the next question; it stays as set, so a test that cancels has to set it back
    // before it can delete.
    bool confirmAnswer = true;
};

TEST_F(EntriesCSVTemplateEditorModelTest, FirstUseBrowsesBuiltInsWithoutWriting)
{
    // Another value goes in first so that the file has content before the editor opens, and the
    // comparison below is not one between two missing files.
    defaults->setValue(QStringLiteral("unrelated"), 1);
    const QByteArray before = settingsFile();
    EntriesCSVTemplateEditorModel m = editor();
    EXPECT_EQ(names(m.builtInTemplates()).size(), 5);
    EXPECT_TRUE(m.userTemplates().empty());
    EXPECT_EQ(m.selectedID(), QStringLiteral("builtin.general"));
    EXPECT_TRUE(m.draft().isBuiltIn);
    EXPECT_FALSE(m.canDelete());
    // Browsing counts as reading: selecting each built-in in turn must leave the file as it was.
    // The loop ends with the last built-in as the draft.
    for (const EntriesCSVTemplate* t : m.builtInTemplates())
        m.select(t->id);
    // An edit while a built-in is the draft has to be dropped, so neither the templates key nor
    // any byte of the file may change.
    m.edit([](EntriesCSVTemplate& t) { t.name = QStringLiteral("changed"); });
    EXPECT_FALSE(defaults->contains(EntriesCSVTemplateStore::templatesKey));
    EXPECT_EQ(settingsFile(), before);
    EXPECT_EQ(m.builtInTemplates()[0]->name, QStringLiteral("General Entry List"));
}

TEST_F(EntriesCSVTemplateEditorModelTest, DuplicateNewRenameAndDelete)
{
    EntriesCSVTemplateEditorModel m = editor();
    // A copy of a built-in is a user template. It gets a new id and new column ids too, while name
    // (with a suffix) and notes come from the source.
    m.duplicateDraft();
    EXPECT_EQ(m.draft().name, QStringLiteral("General Entry List (copy)"));
    EXPECT_FALSE(m.draft().isBuiltIn);
    EXPECT_EQ(m.selectedID(), m.draft().id);
    EXPECT_NE(m.draft().columns[0].id, EntriesCSVTemplate::general().columns[0].id);
    EXPECT_EQ(m.draft().notes, EntriesCSVTemplate::general().notes);
    // The suffix is added to the name as it stands, so the copy of a copy carries it twice.
    m.duplicateDraft();
    EXPECT_EQ(m.draft().name, QStringLiteral("General Entry List (copy) (copy)"));
    // Names need not be unique; the id tells two templates apart. The store now holds the two
    // copies at 0 and 1 and the new ones at 2 and 3, in the order they were made.
    m.newTemplate();
    m.newTemplate();
    ASSERT_EQ(stored().size(), 4u);
    EXPECT_EQ(stored()[2].name, QStringLiteral("New Template"));
    EXPECT_EQ(stored()[3].name, QStringLiteral("New Template"));
    EXPECT_NE(stored()[2].id, stored()[3].id);
    EXPECT_EQ(headers(stored()[3]),
              (QStringList{QStringLiteral("Event #"), QStringLiteral("Event"), QStringLiteral("Name"),
                           QStringLiteral("Entry Time")}));
    EXPECT_EQ(m.columnsTitle(), QStringLiteral("Columns (4)"));

    // Renaming: the list and the store follow every keystroke.
    for (const char* typed : {"S", "Sw", "Swim"}) {
        m.edit([&](EntriesCSVTemplate& t) { t.name = QString::fromUtf8(typed); });
        // The last template is the draft here, as it was the last one made.
        EXPECT_EQ(m.userTemplates().back()->name, QString::fromUtf8(typed));
        EXPECT_EQ(stored().back().name, QString::fromUtf8(typed));
    }
    EXPECT_EQ(names(m.userTemplates()).size(), 4);

    // Delete: cancelled, then confirmed; the last used one is reset.
    defaults->setValue(EntriesCSVTemplateStore::lastTemplateKey, m.draft().id);
    confirmAnswer = false;
    // On a cancelled question deleteDraft() returns false and the store keeps all four templates.
    EXPECT_FALSE(m.deleteDraft());
    EXPECT_EQ(stored().size(), 4u);
    ASSERT_EQ(asked.size(), 1);
    // The question quotes the draft's present name, \"Swim\", and not the one it was made with.
    EXPECT_EQ(asked[0], (QStringList{QStringLiteral("Delete \"Swim\"?"),
                                     QStringLiteral("This template is removed from this computer."),
                                     QStringLiteral("Delete")}));
    confirmAnswer = true;
    EXPECT_TRUE(m.deleteDraft());
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(defaults->stringValue(EntriesCSVTemplateStore::lastTemplateKey), QStringLiteral("builtin.general"));
    // With its template gone, the selection goes to the general built-in, so there is still a
    // draft to show.
    EXPECT_EQ(m.selectedID(), QStringLiteral("builtin.general"));
    EXPECT_TRUE(m.draft().isBuiltIn);

    // Deleting one that was not last used leaves the key alone.
    defaults->setValue(EntriesCSVTemplateStore::lastTemplateKey, stored()[0].id);
    m.select(stored()[1].id);
    EXPECT_TRUE(m.deleteDraft());
    EXPECT_EQ(defaults->stringValue(EntriesCSVTemplateStore::lastTemplateKey), stored()[0].id);
}

TEST_F(EntriesCSVTemplateEditorModelTest, SelectionFollowsTheLastUsedAndFallsBack)
{
    EntriesCSVTemplateEditorModel first = editor();
    first.newTemplate();
    const QString id = first.draft().id;
    // The test writes the key itself, then opens a second editor, since the point is what a newly
    // opened one selects.
    defaults->setValue(EntriesCSVTemplateStore::lastTemplateKey, id);
    EntriesCSVTemplateEditorModel reopened = editor();
    EXPECT_EQ(reopened.draft().id, id);
    // Selecting nothing is not a state of its own: it lands on the general built-in.
    reopened.select(std::nullopt);
    EXPECT_EQ(reopened.selectedID(), QStringLiteral("builtin.general"));
    // An id that no template has, as after a deletion elsewhere, gives the general built-in and
    // not an empty draft.
    defaults->setValue(EntriesCSVTemplateStore::lastTemplateKey, QStringLiteral("gone"));
    EXPECT_EQ(editor().selectedID(), QStringLiteral("builtin.general"));
}

TEST_F(EntriesCSVTemplateEditorModelTest, Columns)
{
    EntriesCSVTemplateEditorModel m = editor();
    m.newTemplate();
    const auto labels = [&] {
        QStringList out;
        for (const EntriesCSVColumn& c : m.draft().columns)
            out << EntriesCSVTemplateEditorModel::columnLabel(c);
        return out;
    };
    // The label describes what a column holds, the header is its own text: the second column is
    // labelled \"Event (e.g. 100 Freestyle)\" but has the header \"Event\".
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("Event Number"), QStringLiteral("Event (e.g. 100 Freestyle)"),
                                     QStringLiteral("Full Name"), QStringLiteral("Entry Time")}));
    // Appended without a selection, then inserted after the selected one,
    // up to swimmer 4.
    m.addColumn(EntriesCSVField::legLastName);
    EXPECT_EQ(m.draft().columns.back().header, QStringLiteral("Swimmer Last Name 1"));
    // The new column becomes the selected one, so the next addColumn() puts its column right after
    // it.
    EXPECT_EQ(m.selectedColumnID(), m.draft().columns.back().id);
    // Five swimmer columns in all. Each takes the next number until 4 is reached, so the fifth
    // repeats it: 1, 2, 3, 4, 4.
    for (int i = 0; i < 4; ++i)
        m.addColumn(EntriesCSVField::legLastName);
    QStringList tail = headers(m.draft()).mid(4);
    EXPECT_EQ(tail, (QStringList{QStringLiteral("Swimmer Last Name 1"), QStringLiteral("Swimmer Last Name 2"),
                                 QStringLiteral("Swimmer Last Name 3"), QStringLiteral("Swimmer Last Name 4"),
                                 QStringLiteral("Swimmer Last Name 4")}));
    EXPECT_EQ(m.draft().columns.back().leg, 4);
    // With index 1 selected the blank column lands at 2 and is then selected itself, so the fixed
    // text lands at 3.
    m.setSelectedColumnID(m.draft().columns[1].id);
    m.addColumn(EntriesCSVField::blank);
    EXPECT_EQ(m.draft().columns[2].field, EntriesCSVField::blank);
    EXPECT_TRUE(m.draft().columns[2].header.isEmpty());
    m.addColumn(EntriesCSVField::fixedText);
    EXPECT_EQ(m.draft().columns[3].header, QStringLiteral("Note"));
    // Four columns at the start, five for swimmers, one blank and one fixed text make 11.
    EXPECT_EQ(stored().back().columns.size(), 11u) << "every change is stored";

    // Moves: nothing past the ends.
    m.setSelectedColumnID(m.draft().columns[0].id);
    // A copy of the columns, not a view of them, so it keeps the order from before the moves.
    const auto before = m.draft().columns;
    m.moveSelectedColumn(-1);
    EXPECT_EQ(m.draft().columns, before);
    m.moveSelectedColumn(1);
    EXPECT_EQ(m.draft().columns[1].id, before[0].id);
    // The selection goes by column id and not by row, so it travels with the moved column.
    EXPECT_EQ(m.selectedColumnID(), before[0].id);
    m.setSelectedColumnID(m.draft().columns.back().id);
    m.moveSelectedColumn(1);
    EXPECT_EQ(m.draft().columns.back().id, before.back().id);
    // Drag: rows 0 and 1 dropped before row 4.
    const auto beforeDrag = m.draft().columns;
    // The target row is counted before the dragged rows are taken out. With a b c d e, moving rows
    // 0 and 1 to 4 gives c d a b e, so they end at 2 and 3.
    m.moveColumns({0, 1}, 4);
    EXPECT_EQ(m.draft().columns[2].id, beforeDrag[0].id);
    EXPECT_EQ(m.draft().columns[3].id, beforeDrag[1].id);
    EXPECT_EQ(m.draft().columns[0].id, beforeDrag[2].id);

    // Remove clears the selection; the count drops.
    m.setSelectedColumnID(m.draft().columns[0].id);
    m.removeSelectedColumn();
    EXPECT_FALSE(m.selectedColumnID());
    EXPECT_EQ(m.columnsTitle(), QStringLiteral("Columns (10)"));

    // The stepper changes the swimmer, not the header.
    const QUuid leg = m.draft().columns.back().id;
    // The column is named by id, so this works with nothing selected. The header is text the user
    // may have changed and stays at 4, while the label is made from the swimmer number and goes to
    // 2.
    m.setColumnLeg(leg, 2);
    EXPECT_EQ(m.draft().columns.back().header, QStringLiteral("Swimmer Last Name 4"));
    EXPECT_EQ(EntriesCSVTemplateEditorModel::columnLabel(m.draft().columns.back()),
              QStringLiteral("Relay Swimmer Last Name 2"));

    // Another template clears the column selection.
    m.setSelectedColumnID(m.draft().columns[0].id);
    m.select(QStringLiteral("builtin.general"));
    EXPECT_FALSE(m.selectedColumnID());
}

TEST_F(EntriesCSVTemplateEditorModelTest, SeparatorSetsTheExtensionAndNoTimeMayBeEmpty)
{
    EntriesCSVTemplateEditorModel m = editor();
    m.newTemplate();
    // Only the delimiter is set here, so the stored extension has to be derived from it: txt for
    // tab, csv for semicolon.
    m.edit([](EntriesCSVTemplate& t) { t.delimiter = EntriesCSVDelimiter::tab; });
    EXPECT_EQ(stored().back().fileExtension, QStringLiteral("txt"));
    m.edit([](EntriesCSVTemplate& t) { t.delimiter = EntriesCSVDelimiter::semicolon; });
    EXPECT_EQ(stored().back().fileExtension, QStringLiteral("csv"));
    // An empty text is a valid choice and must be stored as empty, not replaced by a default.
    m.edit([](EntriesCSVTemplate& t) { t.noTimeText.clear(); });
    EXPECT_TRUE(stored().back().noTimeText.isEmpty());
}

TEST_F(EntriesCSVTemplateEditorModelTest, PickerOptionTextsInOrder)
{
    // The argument only carries the enum type and its value is not used. allCases gives the order,
    // which matters because a picker row is an index: \"Tab\" is row 2 of the separators.
    const auto texts = []<typename E>(E) {
        QStringList out;
        for (const E value : allCases<E>())
            out << optionLabel(value);
        return out;
    };
    EXPECT_EQ(texts(EntriesCSVRowMode{}), (QStringList{"One row per entry", "One row per athlete (roster)"}));
    EXPECT_EQ(texts(EntriesCSVDelimiter{}), (QStringList{"Comma ( , )", "Semicolon ( ; )", "Tab"}));
    EXPECT_EQ(texts(EntriesCSVPreamble{}),
              (QStringList{"None", "Splash meet line (name; city; nation; course; date)"}));
    // The last style gives plain seconds: 1:05.32 is 60 + 5.32 = 65.32.
    EXPECT_EQ(texts(EntriesCSVTimeStyle{}),
              (QStringList{"28.45 / 1:05.32", "0:28.45 / 1:05.32", "00:28.45 / 01:05.32", "28.45 / 65.32"}));
    EXPECT_EQ(texts(EntriesCSVDateStyle{}),
              (QStringList{"DD/MM/YYYY", "MM/DD/YYYY", "DD.MM.YYYY", "YYYY-MM-DD", "YYYY/MM/DD"}));
    // Both examples are the same year, as the Buddhist Era runs 543 ahead: 2014 + 543 = 2557.
    EXPECT_EQ(texts(EntriesCSVYearStyle{}), (QStringList{"Western (2014)", "Thai Buddhist Era (2557)"}));
    EXPECT_EQ(texts(EntriesCSVNameOrder{}), (QStringList{"First Last", "Last, First", "Last First"}));
    EXPECT_EQ(texts(EntriesCSVGenderStyle{}), (QStringList{"M / F", "Male / Female", "MALE / FEMALE", "Men / Women",
                                                           "Boys / Girls", QStringLiteral("男子 / 女子")}));
    EXPECT_EQ(texts(EntriesCSVStrokeStyle{}),
              (QStringList{"Freestyle / Individual Medley", "Free / IM", "FREE / MEDLEY (Splash, Lenex)",
                           QStringLiteral("1\u20137 (SDIF codes)"), QStringLiteral("自由形 / 個人メドレー")}));
    EXPECT_EQ(texts(EntriesCSVEncoding{}), (QStringList{"UTF-8", "UTF-8 with BOM (best for Excel)",
                                                        QStringLiteral("Shift_JIS (日本語 Excel)")}));
}

} // namespace entries_csv_template_editor_model_test
} // namespace qvl
