// The Import page's meet documents of the sibling meet program: reading,
// the question which part to import, each part one undo step; and the
// Export page's ".zkx" card.

#include "database_fixture.h"
#include "formats/sibling/zk_meet.h"
#include "import_fixture.h"
#include "views/database/export_page_model.h"
#include "views/database/import_page_model.h"
#include "views/database/zephane_choice.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace {

// Runs a small meet document through the import page model and a fixture database through the
// export page model, then checks the store, the undo stack and what the presenter was asked or
// told. Importing takes two stages: run() reads the file and leaves a pending document, and the
// answer to the choice question starts a second run that edits the store. Both stages need
// test::runsFinished before their outcome can be checked. The document holds one event, one entry
// and one result, so counts of 0 or 1 show which part arrived.
const QByteArray kDocument = R"({"name":"Dual","course":"SCY","startDate":762004800,
  "events":[{"eventNumber":1,"gender":"F","category":"individual","stroke":"A","distance":50,
             "results":[{"athleteLastName":"Adams","athleteFirstName":"Ann","athleteTeamAbbr":"ABC","finishTime":30.5}]}],
  "teams":[{"abbreviation":"ABC","athletes":[{"firstName":"Ann","lastName":"Adams","gender":"F",
            "entries":[{"eventIndex":0,"seedTime":31.0}]}]}]})";

class ZephaneImportPageTest : public test::ImportFixture {};

TEST_F(ZephaneImportPageTest, EachPartIsOneStepAndCancelImportsNothing)
{
    const QString path = write(QStringLiteral("dual.zkx"), kDocument);
    struct Case {
        // Index of the pressed button in zephaneChoiceButtons(), so 3 is Cancel.
        std::optional<int> answer; // none: the alert closed
        // Empty when the answer must import nothing; otherwise the kind shown in the report.
        std::optional<QString> kind;
        qsizetype entries;
        qsizetype results;
    };
    const Case cases[] = {
        {0, QStringLiteral("Zephane (Events)"), 0, 0},
        {1, QStringLiteral("Zephane (Roster & Entries)"), 1, 0},
        {2, QStringLiteral("Zephane (Results)"), 0, 1},
        {3, std::nullopt, 0, 0},
        {std::nullopt, std::nullopt, 0, 0},
    };
    ImportPageModel model(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or(-1));
        // Taken afresh in each round, because the checks below compare depths relative to this
        // one.
        const qsizetype steps = store.undoStack().size();
        model.run(ImportCardRun::zephane, path);
        ASSERT_TRUE(test::runsFinished(model));
        ASSERT_TRUE(model.zkxPending());
        EXPECT_EQ(model.zkxPending()->fileName, QStringLiteral("dual.zkx"));
        EXPECT_EQ(store.undoStack().size(), steps); // reading makes no edit
        presenter.answer = c.answer;
        presenter.questions.clear();
        askZephaneChoice(model, &presenter);
        EXPECT_EQ(presenter.questions, QStringList{zephaneChoiceTitle()});
        // The pending document is gone as soon as the question is answered, before the import
        // itself has finished.
        EXPECT_FALSE(model.zkxPending());
        // The chosen part is imported on a worker.
        ASSERT_TRUE(test::runsFinished(model));
        // Cancel and a closed alert must end alike, with no step and no meet.
        if (!c.kind) {
            EXPECT_EQ(store.undoStack().size(), steps);
            EXPECT_TRUE(store.db().meets.isEmpty());
            continue;
        }
        ASSERT_EQ(store.undoStack().size(), steps + 1);
        EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import dual.zkx"));
        ASSERT_TRUE(model.report());
        EXPECT_EQ(model.report()->kind, *c.kind);
        EXPECT_EQ(store.db().meets.size(), 1);
        EXPECT_EQ(store.db().entries.size(), c.entries);
        EXPECT_EQ(store.db().results.size(), c.results);
        // One undo must take back the whole part. It also empties the store for the next round,
        // which again expects exactly one meet.
        store.undo();
        EXPECT_TRUE(store.db().meets.isEmpty());
    }
    EXPECT_EQ(zephaneChoiceButtons(),
              (QStringList{"Events only", "Roster & entries", "Results", "Cancel"}));
    // Without a waiting document the choice does nothing.
    model.importZephaneChoice(ZephaneImportPart::events);
    EXPECT_TRUE(store.db().meets.isEmpty());
}

TEST_F(ZephaneImportPageTest, ArchivesAndRefusals)
{
    ImportPageModel model(store);
    // The document is the second member and its extension is in capitals, so the reader has to
    // pass over the text file and match the extension regardless of case.
    model.run(ImportCardRun::zephane,
              write(QStringLiteral("zipped.zip"), test::zipOf({{QStringLiteral("read me.txt"), "hi"},
                                                               {QStringLiteral("Meet.JSON"), kDocument}})));
    ASSERT_TRUE(test::runsFinished(model));
    ASSERT_TRUE(model.zkxPending());
    EXPECT_EQ(model.zkxPending()->meet.name, QStringLiteral("Dual"));
    model.cancelZephaneChoice();

    struct Case {
        QString path;
        const char* title;
        QString detail;
    };
    // A path that was never written fails at reading; the others can be read but don't decode,
    // which gives a different title. In none.zip the content is a valid document, but its .txt
    // name keeps it from being taken.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("gone.zkx")), "Couldn't read the file", QStringLiteral("gone.zkx")},
        {write(QStringLiteral("bad.zkx"), "{\"isExhibition\":1"), "Couldn't read the meet file",
         QStringLiteral("bad.zkx didn't decode as a Zephane meet.")},
        {write(QStringLiteral("none.zip"), test::zipOf({{QStringLiteral("notes.txt"), kDocument}})),
         "Couldn't read the meet file", QStringLiteral("none.zip didn't decode as a Zephane meet.")},
        // Only one archive level is opened.
        {write(QStringLiteral("nested.zip"),
               test::zipOf({{QStringLiteral("inner.zkx"), test::zipOf({{QStringLiteral("m.zkx"), kDocument}})}})),
         "Couldn't read the meet file", QStringLiteral("nested.zip didn't decode as a Zephane meet.")},
    };
    for (const Case& c : cases) {
        // The presenter collects warnings across runs, so both lists are emptied to let each case
        // expect exactly one.
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        model.run(ImportCardRun::zephane, c.path);
        ASSERT_TRUE(test::runsFinished(model));
        EXPECT_FALSE(model.zkxPending());
        // A refusal must leave the model idle, since the same model runs the next case.
        EXPECT_FALSE(model.busy());
        EXPECT_EQ(presenter.warnings, QStringList{QString::fromLatin1(c.title)});
        EXPECT_EQ(presenter.warningDetails, QStringList{c.detail});
    }
    EXPECT_TRUE(store.undoStack().isEmpty());
}

class ZephaneExportTest : public test::DatabasePagesFixture {};

TEST_F(ZephaneExportTest, TheCardWritesADocumentThatReadsBack)
{
    TeamDatabase db = test::realisticDatabase();
    load(db);
    ExportPageModel model(store, navigation);
    model.appeared();
    model.updateChoices([&](ExportChoices& c) {
        c.meetID = db.meets[1].id;
        c.teamID.reset();
    });
    presenter.saveAnswer = dir.filePath(QStringLiteral("meet.zkx"));
    model.exportZKMeet();
    // The suggested name comes from the meet's name with the space turned into an underscore; the
    // file itself goes to the path in saveAnswer.
    EXPECT_EQ(presenter.savePanels, QStringList{QStringLiteral("Spring_Championships.zkx")});
    QFile file(dir.filePath(QStringLiteral("meet.zkx")));
    // No wait is needed here: the file is complete when exportZKMeet() returns.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<ZKMeet> read = ZKMeet::read(file.readAll());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("Spring Championships"));
    EXPECT_EQ(read->teams->size(), 2u); // no team chosen: every team
    EXPECT_EQ(read->events->size(), 4u);

    // A number JSON cannot hold: nothing is offered, the failure is said.
    db.results[4].points = std::numeric_limits<double>::quiet_NaN();
    load(db);
    presenter.savePanels.clear();
    presenter.warnings.clear();
    model.exportZKMeet();
    // Encoding comes before the save panel, so a failure never asks for a file name.
    EXPECT_TRUE(presenter.savePanels.isEmpty());
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Export failed")});
    // Only the warning titles were cleared above, hence last() for the detail.
    EXPECT_EQ(presenter.warningDetails.last(), QStringLiteral("Couldn't encode the meet."));
}

} // namespace
} // namespace qvl
