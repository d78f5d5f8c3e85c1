/*
 * Checks the model behind the CSV export sheet without showing a sheet: entries and templates go
 * in, and summary, preview, file name and bytes are read back. A test enters records, builds a
 * model and calls `appear`, then changes team, template or nation and looks at the derived texts.
 * Choices and own templates live in the defaults, so a second model over the same defaults shows
 * what was remembered. Templates saved or removed behind the model's back reach its list only
 * after `reloadTemplates`.
 */
#include "export_fixture.h"

#include "reports/entries_export/entries_csv_template_store.h"
#include "views/entries/export/entries_csv_export_sheet_model.h"

#include <QFile>

namespace qvl {
namespace entries_csv_export_sheet_model_test {

using Test = test::ExportSheetTest;

// The store, the defaults, the save-panel presenter and the `enter` and `path` helpers come from
// the base fixture. The records that `enter` makes are for ABC; one more, for RAYS, is there from
// the start, so `enter(11)` gives 12 rows.
class EntriesCSVExportSheetModelTest : public Test {
protected:
    // Every call builds a new model on the same store and defaults, as if the sheet were opened
    // again; tests use a second call to see what was remembered. Without a team the model covers
    // all teams.
    EntriesCSVExportSheetModel sheet(const std::optional<QUuid>& team = std::nullopt)
    {
        EntriesCSVExportSheetModel m(store, *defaults, f.meet.id, team);
        m.appear();
        return m;
    }
    // An own template stored with the settings given.
    EntriesCSVTemplate own(const std::function<void(EntriesCSVTemplate&)>& change)
    {
        // The copy is changed before it's saved, so the stored version has the settings given. A
        // model already open doesn't list it until `reloadTemplates` is called.
        EntriesCSVTemplate t = EntriesCSVTemplate::general().duplicated(QStringLiteral("Mine"));
        change(t);
        EntriesCSVTemplateStore::save(t, *defaults);
        return t;
    }
};

TEST_F(EntriesCSVExportSheetModelTest, StartsOnTheGeneralListWithOnlyBuiltIns)
{
    enter(11);
    EntriesCSVExportSheetModel m = sheet();
    EXPECT_EQ(m.templateID(), QStringLiteral("builtin.general"));
    QStringList names;
    for (const EntriesCSVTemplate* t : m.builtInTemplates())
        names << t->name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("General Entry List"), QStringLiteral("Splash Meet Manager (Entries CSV)"),
                                  QStringLiteral("Thailand – Club Entry List"),
                                  QStringLiteral("Guam / Hy-Tek Meets – Entry List"),
                                  QStringLiteral("Hy-Tek Meet Manager Roster (CSV)")}));
    EXPECT_TRUE(m.userTemplates().empty());
    // 11 for ABC and one for RAYS: every team.
    EXPECT_EQ(m.summaryLine(), QStringLiteral("12 entry rows. Times are written as 28.45 / 1:05.32; no time as "
                                              "\"NT\". Encoding UTF-8 with BOM (best for Excel)."));
    // The summary follows the team at once: the RAYS row drops out and 12 becomes 11.
    m.setTeamID(f.abc.id);
    EXPECT_TRUE(m.summaryLine().startsWith(QStringLiteral("11 entry rows.")));
    EXPECT_EQ(m.teamOptions().front().title, QStringLiteral("All teams"));
    EXPECT_EQ(m.teamOptions().size(), 3u);
    EXPECT_EQ(m.teamOptions()[1].title, QStringLiteral("ABC"));
}

TEST_F(EntriesCSVExportSheetModelTest, StaleLastTemplateFallsBackAndIsStored)
{
    // The unknown id has to be in the defaults before the model appears, since that is when the
    // last choice is taken up.
    defaults->setValue(EntriesCSVTemplateStore::lastTemplateKey, QStringLiteral("gone"));
    EntriesCSVExportSheetModel m(store, *defaults, f.meet.id, std::nullopt);
    m.appear();
    EXPECT_EQ(m.selectedTemplate().id, QStringLiteral("builtin.general"));
    // The fallback is also written back, so the unknown id is gone from the defaults.
    EXPECT_EQ(defaults->stringValue(EntriesCSVTemplateStore::lastTemplateKey), QStringLiteral("builtin.general"));
}

TEST_F(EntriesCSVExportSheetModelTest, PreviewLinesAndEmptyStates)
{
    enter(18); // a header and 19 rows: 20 lines
    EntriesCSVExportSheetModel m = sheet();
    const QStringList shown = m.previewText().split(u'\n');
    // The preview is cut, not the export: 16 of the 20 lines are shown and a last line holds the
    // ellipsis, which makes 17.
    ASSERT_EQ(shown.size(), 17);
    EXPECT_EQ(shown.last(), QStringLiteral("\u2026"));
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Event #,")));

    // No records: the header alone, and the export is off.
    EntriesCSVExportSheetModel none(store, *defaults, f.meet.id, QUuid::createUuid());
    none.appear();
    // A random team id matches no entry, which gives an empty export without touching the store.
    EXPECT_FALSE(none.canExport());
    EXPECT_TRUE(none.summaryLine().startsWith(QStringLiteral("0 entry rows.")));
    EXPECT_TRUE(none.previewText().startsWith(QStringLiteral("Event #,")));
    const EntriesCSVTemplate bare = own([](EntriesCSVTemplate& t) { t.includeHeader = false; });
    none.reloadTemplates();
    none.setTemplateID(bare.id);
    // With no header and no rows the preview would be blank, so it shows a placeholder instead.
    EXPECT_EQ(none.previewText(), QStringLiteral("(no rows)"));
}

TEST_F(EntriesCSVExportSheetModelTest, NationCode)
{
    enter(1);
    EntriesCSVExportSheetModel m = sheet();
    EXPECT_FALSE(m.showsNationRow()) << "the General list writes no nation";
    m.setTemplateID(QStringLiteral("builtin.splash"));
    EXPECT_TRUE(m.showsNationRow());
    m.setNation(QStringLiteral("tha"));
    // The model keeps the text as typed, so a field bound to it doesn't change under the cursor,
    // while the stored code and the written cell are in capitals.
    EXPECT_EQ(m.nation(), QStringLiteral("tha"));
    EXPECT_EQ(defaults->stringValue(EntriesCSVExportSheetModel::nationKey), QStringLiteral("THA"));
    // The meet line: name; city; nation; course; date.
    EXPECT_EQ(m.previewText().split(u'\n').first().split(u';').value(2), QStringLiteral("THA"));
    // A new model reads the stored code, so it starts with the capitals.
    EXPECT_EQ(sheet().nation(), QStringLiteral("THA"));
    // Blank: the meet line's nation cell is empty.
    m.setNation(QString());
    // `value(2)` also gives an empty string when there is no third cell, so the count of five on
    // the next line is needed to prove that the cell is there and blank.
    EXPECT_EQ(m.previewText().split(u'\n').first().split(u';').value(2), QString());
    EXPECT_EQ(m.previewText().split(u'\n').first().split(u';').size(), 5);
    EXPECT_EQ(sheet().selectedTemplate().id, QStringLiteral("builtin.splash")) << "the choice is remembered";
}

TEST_F(EntriesCSVExportSheetModelTest, FileNameExtensionAndBytes)
{
    enter(2);
    EntriesCSVExportSheetModel m = sheet();
    m.setTemplateID(QStringLiteral("builtin.splash"));
    EXPECT_EQ(m.fileName(), QStringLiteral("Spring Open - Splash Meet Manager Entries CSV.csv"));
    EXPECT_EQ(m.exportButtonTitle(), QStringLiteral("Export CSV\u2026"));

    // One row per template setting: the first three fields go into the template, the last two are
    // the expected end of the file name and the button title.
    struct Case {
        const char* extension;
        bool crlf;
        EntriesCSVEncoding encoding;
        const char* fileEnd;
        const char* button;
    };
    const Case cases[] = {
        {"txt", true, EntriesCSVEncoding::utf8BOM, "Mine.txt", "Export TXT\u2026"},
        {"csv", false, EntriesCSVEncoding::utf8, "Mine.csv", "Export CSV\u2026"},
        // An extension from stored settings never shapes the path.
        {"../../evil", false, EntriesCSVEncoding::utf8, "Mine.csv", "Export CSV\u2026"},
        {"", false, EntriesCSVEncoding::utf8, "Mine.csv", "Export CSV\u2026"},
        {"abcdefghijklmnopq", false, EntriesCSVEncoding::utf8, "Mine.csv", "Export CSV\u2026"},
    };
    // One model serves all cases, so each has to reload the list before choosing its newly saved
    // template.
    for (const Case& c : cases) {
        const EntriesCSVTemplate t = own([&](EntriesCSVTemplate& x) {
            x.fileExtension = QString::fromUtf8(c.extension);
            x.useCRLF = c.crlf;
            x.encoding = c.encoding;
        });
        m.reloadTemplates();
        m.setTemplateID(t.id);
        // An extension that is empty, 17 letters long or contains path characters becomes csv in
        // the file name and on the button alike.
        EXPECT_EQ(m.fileName(), QStringLiteral("Spring Open - ") + QString::fromUtf8(c.fileEnd)) << c.extension;
        EXPECT_EQ(m.exportButtonTitle(), QString::fromUtf8(c.button)) << c.extension;
        const QByteArray bytes = m.fileBytes();
        // Compared as equality, so the mark must be there for UTF-8 with BOM and absent for plain
        // UTF-8.
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.encoding == EntriesCSVEncoding::utf8BOM);
        const QByteArray end = c.crlf ? QByteArray("\r\n") : QByteArray("\n");
        EXPECT_TRUE(bytes.endsWith(end));
        // A header and three rows, every line ended alike.
        EXPECT_EQ(bytes.count(end), 4);
        // Counting line feeds alone would also accept CRLF endings, so carriage returns are ruled
        // out separately.
        if (!c.crlf) {
            EXPECT_FALSE(bytes.contains('\r'));
        }
    }
    // Names with characters a file system refuses.
    (void)store.mutateWithoutUndo([](TeamDatabase& db) { db.meets[1].name = QStringLiteral("Spring/Open: Day 1"); });
    // Slash and colon each become a hyphen and the space stays. The model isn't rebuilt, so the
    // name is read from the store when asked for.
    EXPECT_TRUE(m.fileName().startsWith(QStringLiteral("Spring-Open- Day 1 - ")));
    // A space inside is enough to fall back to csv, while a digit is accepted.
    EXPECT_EQ(safeFileExtension(QStringLiteral("t x")), QStringLiteral("csv"));
    EXPECT_EQ(safeFileExtension(QStringLiteral("tsv2")), QStringLiteral("tsv2"));
}

TEST_F(EntriesCSVExportSheetModelTest, SavingToastsOnlyWhenTheFileIsWritten)
{
    enter(1);
    EntriesCSVExportSheetModel m = sheet();
    int saved = 0;
    // An empty answer stands for a cancelled panel. `exportFile` still returns true then, so its
    // result doesn't say that a file was written; the callback and the message do.
    presenter.saveAnswer.reset(); // cancelled
    EXPECT_TRUE(m.exportFile([&] { ++saved; }));
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(store.lastMessage());
    EXPECT_EQ(presenter.savePanels.value(0), QStringLiteral("Spring Open - General Entry List.csv"));

    presenter.saveAnswer = path(QStringLiteral("renamed.csv"));
    EXPECT_TRUE(m.exportFile([&] { ++saved; }));
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Exported"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("renamed.csv"));
    QFile file(path(QStringLiteral("renamed.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly what `fileBytes` returns, so the byte checks in the test above apply
    // to saved files too.
    EXPECT_EQ(file.readAll(), m.fileBytes());

    // The meet gone: nothing happens.
    (void)store.mutateWithoutUndo([](TeamDatabase& db) { db.meets.removeLast(); });
    EXPECT_FALSE(m.meet());
    // False means that no export was begun. The panel count stays at 2, from the cancelled and the
    // completed save, so the user wasn't asked for a file.
    EXPECT_FALSE(m.exportFile([&] { ++saved; }));
    EXPECT_EQ(presenter.savePanels.size(), 2);
}

TEST_F(EntriesCSVExportSheetModelTest, TemplatesAreReadAgainWhenTheEditorCloses)
{
    enter(1);
    EntriesCSVExportSheetModel m = sheet();
    const EntriesCSVTemplate mine = own([](EntriesCSVTemplate&) {});
    m.setTemplateID(mine.id); // as if chosen before the list was read
    // Choosing an id doesn't refresh the list: the new template is missing until the reload, after
    // which the same id resolves to it.
    EXPECT_TRUE(m.userTemplates().empty());
    m.reloadTemplates();
    ASSERT_EQ(m.userTemplates().size(), 1u);
    EXPECT_EQ(m.selectedTemplate().id, mine.id);
    // Deleted in the editor: the choice stays, the General list is used.
    EntriesCSVTemplateStore::remove(mine.id, *defaults);
    m.reloadTemplates();
    // The id and the template in use can differ: the deleted id is kept, while `selectedTemplate`
    // falls back. Code that needs a usable template should ask for the latter.
    EXPECT_EQ(m.templateID(), mine.id);
    EXPECT_EQ(m.selectedTemplate().id, QStringLiteral("builtin.general"));
}

} // namespace entries_csv_export_sheet_model_test
} // namespace qvl
