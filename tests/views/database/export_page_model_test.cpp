/*
 * Tests the model behind the export page without any widgets: which choices it starts with, which
 * exports those choices allow, and what each export proposes, writes and reports. A test edits its
 * own database copy, and the helper loads it into the store before building a model. Exports ask a
 * presenter for the file name and leave their outcome as the store's last message. The backup is
 * the exception in timing: a worker writes it, and the result arrives only once the event loop
 * runs.
 */
#include "views/database/export_page_model.h"

#include "database_fixture.h"

#include "formats/sibling/hrn_backup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <limits>

namespace qvl {
namespace {

using test::localAt;

class ExportPageModelTest : public test::DatabasePagesFixture {
protected:
    // A copy owned by the test. Changes to it reach the model only after it is loaded into the
    // store, so tests edit it before calling page().
    TeamDatabase db = test::realisticDatabase();

    // Leaves the choices empty; a test that wants the opening defaults calls appeared itself.
    std::unique_ptr<ExportPageModel> page()
    {
        load(db);
        auto model = std::make_unique<ExportPageModel>(store, navigation);
        model->setClock([] { return localAt(2024, 3, 5, 9, 30); });
        return model;
    }
};

TEST_F(ExportPageModelTest, OpeningDefaultsFillOnlyEmptyChoices)
{
    // No meet chosen elsewhere: the newest meet, the first team and sets.
    auto model = page();
    model->appeared();
    // The newest meet by date is the second one stored, so taking the first stored meet would fail
    // here.
    EXPECT_EQ(model->choices().meetID, db.meets[1].id);
    EXPECT_EQ(model->choices().teamID, db.teams[0].id);
    EXPECT_EQ(model->choices().standardID, db.standards[0].id);
    EXPECT_EQ(model->choices().recordSetID, db.recordSets[0].id);

    // The navigation's meet wins over a newer one.
    navigation.setMeetID(db.meets[2].id);
    auto fromNavigation = page();
    fromNavigation->appeared();
    EXPECT_EQ(fromNavigation->choices().meetID, db.meets[2].id);

    // A stale navigation meet stays chosen, and meet exports stay off.
    const QUuid gone = QUuid::createUuid();
    navigation.setMeetID(gone);
    auto stale = page();
    stale->appeared();
    // The missing meet is not swapped for a default. The id counts as a choice, but meetChosen
    // also asks whether the meet exists.
    EXPECT_EQ(stale->choices().meetID, gone);
    EXPECT_FALSE(stale->meetChosen());
    EXPECT_FALSE(stale->canExportResultsSD3());

    // A choice made on the page survives the page coming back.
    stale->updateChoices([&](ExportChoices& c) {
        c.meetID = db.meets[0].id;
        c.teamID = db.teams[1].id;
    });
    navigation.setMeetID(db.meets[2].id);
    // The page appears a second time while the navigation points to another meet. Defaults fill
    // only empty choices, so the user's own stay.
    stale->appeared();
    EXPECT_EQ(stale->choices().meetID, db.meets[0].id);
    EXPECT_EQ(stale->choices().teamID, db.teams[1].id);
}

TEST_F(ExportPageModelTest, PickerRowsAndTexts)
{
    auto model = page();
    const QList<MeetPickerRow> meets = model->meetRows();
    // Three meets plus the "Choose" row, which stands for no meet. The meets run from newest to
    // oldest.
    ASSERT_EQ(meets.size(), 4);
    EXPECT_EQ(meets[0], (MeetPickerRow{QStringLiteral("Choose\u2026"), std::nullopt}));
    EXPECT_EQ(meets[1].text, QStringLiteral("Spring Championships (3/8/2024)"));
    EXPECT_EQ(meets[3].text, QStringLiteral("Fall Classic 2021 (10/2/2021)"));
    // Teams in stored order, not alphabetical.
    const QList<TeamPickerRow> teams = model->teamRows();
    ASSERT_EQ(teams.size(), 3);
    EXPECT_EQ(teams[1].text, QStringLiteral("SHK \u2014 Riverside Sharks"));
    EXPECT_EQ(teams[2].text, QStringLiteral("DOL \u2014 Bayview Dolphins"));
    EXPECT_EQ(model->recordRows()[1].text, QStringLiteral("Pool Records (L)"));

    EXPECT_EQ(model->entriesSubtitle(), QStringLiteral("TEAM-Entries-Meet-Date.zip with .hy3 + .cl2"));
    model->updateChoices([](ExportChoices& c) { c.includeCL2 = false; });
    EXPECT_EQ(model->entriesSubtitle(), QStringLiteral("TEAM-Entries-Meet-Date.zip with .hy3"));

    db.meets.clear();
    db.teams.clear();
    db.standards.clear();
    db.recordSets.clear();
    auto empty = page();
    empty->appeared();
    EXPECT_EQ(empty->meetRows().size(), 1);
    // With nothing to choose from, the defaults leave each choice empty.
    EXPECT_EQ(empty->choices(), ExportChoices{});
    EXPECT_FALSE(empty->canExportResultsSD3());
    EXPECT_FALSE(empty->canExportTeamFiles());
    EXPECT_FALSE(empty->canExportStandards());
    EXPECT_FALSE(empty->canExportBackup());
}

TEST_F(ExportPageModelTest, EnablingFollowsTheChoices)
{
    auto model = page();
    const QUuid meet = db.meets[0].id;
    const QUuid team = db.teams[0].id;
    const QUuid gone = QUuid::createUuid();
    // Each row sets meet, team and the all-teams switch, followed by the expected states. Entries
    // need an existing meet and team. The results zip needs the meet and either a team or all
    // teams, SD3 needs only the meet, and the team files only the team. An id that is no longer
    // stored counts as no choice.
    const struct {
        std::optional<QUuid> meet, team;
        bool allTeams;
        bool entries, resultsZip, sd3, teamFiles;
    } cases[] = {
        {meet, team, false, true, true, true, true},
        {meet, std::nullopt, false, false, false, true, false},
        {meet, std::nullopt, true, false, true, true, false},
        {meet, gone, false, false, false, true, false},
        {gone, team, true, false, false, false, true},
        {std::nullopt, team, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        model->updateChoices([&](ExportChoices& x) {
            x.meetID = c.meet;
            x.teamID = c.team;
            x.allTeams = c.allTeams;
        });
        // The row index is the distance from the start of the array, which works only because the
        // loop variable is a reference into it.
        const int row = int(&c - cases);
        EXPECT_EQ(model->canExportEntries(), c.entries) << row;
        EXPECT_EQ(model->canExportResultsZip(), c.resultsZip) << row;
        EXPECT_EQ(model->canExportResultsSD3(), c.sd3) << row;
        EXPECT_EQ(model->canExportTeamFiles(), c.teamFiles) << row;
    }

    // A chosen set that was deleted keeps ".STD" enabled; it then does nothing.
    model->updateChoices([&](ExportChoices& x) { x.standardID = QUuid::createUuid(); });
    // Unlike meets and teams, a standard set is not looked up here; having an id is enough. The
    // lookup happens in the export, which then stops before the save panel.
    EXPECT_TRUE(model->canExportStandards());
    model->exportStandards();
    EXPECT_TRUE(presenter.savePanels.isEmpty());
    EXPECT_FALSE(store.lastMessage());
}

TEST_F(ExportPageModelTest, ActionsSaveThroughThePanelAndReport)
{
    auto model = page();
    model->appeared();
    // Taken after the page has opened, so that the comparison at the end covers the exports alone.
    const quint64 revision = store.revision();
    presenter.saveAnswer = dir.filePath(QStringLiteral("entries.zip"));
    model->exportEntriesZip();
    // The proposal joins team code, meet name and clock date, with spaces in the meet name turned
    // into underscores.
    EXPECT_EQ(presenter.savePanels,
              QStringList{QStringLiteral("SHK-Entries-Spring_Championships-05Mar2024.zip")});
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Exported"));
    // The message names the file the user picked, not the one that was proposed.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("entries.zip"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("entries.zip"))));

    // Without this the message of the first export would still be there, and the check after the
    // cancelled one could not tell them apart.
    store.clearLastMessage();
    presenter.saveAnswer = std::nullopt;
    model->exportStandards();
    EXPECT_EQ(presenter.savePanels.last(), QStringLiteral("WINTER_C.STD"));
    EXPECT_FALSE(store.lastMessage());

    // Exports never change the database.
    EXPECT_EQ(store.revision(), revision);
}

// A team without entries in the meet gets no entries file: the page says that
// nothing was found, with no success mark, and asks for no file name.
TEST_F(ExportPageModelTest, EntriesOfATeamWithoutEntriesWriteNothing)
{
    Team empty;
    empty.code = QStringLiteral("NEW");
    empty.name = QStringLiteral("New Team");
    // Appended before page() loads the database. The id is copied along, so it can be used for the
    // choice below.
    db.teams.append(empty);
    auto model = page();
    model->appeared();
    model->updateChoices([&](ExportChoices& c) { c.teamID = empty.id; });
    // The button stays enabled, because it checks that meet and team exist and not whether there
    // are entries.
    ASSERT_TRUE(model->canExportEntries());
    // A ready answer makes the check stronger: if a panel did open, the export would go on and
    // write this file.
    presenter.saveAnswer = dir.filePath(QStringLiteral("entries.zip"));
    // Both entries exports have the same signature, so one loop can call them through member
    // pointers.
    for (const auto exportIt : {&ExportPageModel::exportEntriesZip, &ExportPageModel::exportEntriesHY3Only}) {
        store.clearLastMessage();
        (model.get()->*exportIt)();
        EXPECT_TRUE(presenter.savePanels.isEmpty());
        ASSERT_TRUE(store.lastMessage());
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("No entries to export"));
        EXPECT_EQ(store.lastMessage()->detail,
                  QStringLiteral("NEW has no entries in Spring Championships. No file was written."));
        EXPECT_TRUE(store.lastMessage()->isNotice);
        EXPECT_FALSE(store.lastMessage()->isError);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("entries.zip"))));
}

TEST_F(ExportPageModelTest, BackupIsWrittenOnAWorkerThenSaved)
{
    auto model = page();
    // The added seconds show up in the proposed name: 9:30:05 on 1 March 2025 gives
    // 20250301-093005.
    model->setClock([] { return localAt(2025, 3, 1, 9, 30).addSecs(5); });
    // The test's own pool lets it wait for exactly this work. It is declared after the model, so
    // it is destroyed first, and its destructor waits for running work.
    QThreadPool pool;
    model->setThreadPool(&pool);
    const struct {
        const char* what;
        std::optional<QUuid> team;
        qsizetype teams;
    } cases[] = {
        {"no team: every team", std::nullopt, db.teams.size()},
        {"one team only", db.teams.at(0).id, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->updateChoices([&](ExportChoices& x) { x.teamID = c.team; });
        const QString path = dir.filePath(QStringLiteral("backup-%1.zivuravero").arg(int(&c - cases)));
        presenter.saveAnswer = path;
        store.clearLastMessage();
        ASSERT_TRUE(model->canExportBackup());
        model->exportHRNBackup();
        // Still true even if the worker has already finished, since the flag is cleared by a
        // result that needs the event loop. Meanwhile a second backup cannot be started.
        EXPECT_TRUE(model->writingBackup());
        EXPECT_FALSE(model->canExportBackup());
        // The order counts: first the worker has to finish, then its result can be delivered on
        // this thread. Processing events earlier might find nothing to deliver.
        pool.waitForDone();
        QCoreApplication::processEvents();
        EXPECT_FALSE(model->writingBackup());
        EXPECT_TRUE(model->canExportBackup());
        EXPECT_EQ(presenter.savePanels.last(), QStringLiteral("ZivuRavero-20250301-093005.zivuravero"));
        ASSERT_TRUE(store.lastMessage());
        // The fixture's entries were swum: the backup holds them as their
        // swims and says so; nothing else is named.
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Exported \u2014 please check"));
        // The detail starts with the file name, and each note follows after a blank line.
        const QStringList parts = store.lastMessage()->detail.split(QStringLiteral("\n\n"));
        EXPECT_EQ(parts.value(0), QFileInfo(path).fileName());
        ASSERT_GT(parts.size(), 1);
        for (const QString& note : parts.mid(1))
            EXPECT_TRUE(note.startsWith(QStringLiteral("Swum entries of meet "))
                        || note.startsWith(QStringLiteral("Entry events of meet ")))
                << note.toStdString();
        // Reading the file back checks its content: each team without a choice, or just the chosen
        // one.
        const std::optional<HRNBackup> written = HRNBackup::read(path);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(qsizetype(written->teams.size()), c.teams);
    }

    // A swim whose time JSON cannot carry is left out, and the alert says so.
    SwimResult broken = db.results.at(0);
    // A new id makes the copy a swim of its own beside the original, which stays valid.
    broken.id = QUuid::createUuid();
    broken.time = std::numeric_limits<double>::quiet_NaN();
    db.results.append(broken);
    load(db);
    // Chooses the team of the broken swim, so that the backup covers it.
    model->updateChoices([&](ExportChoices& x) { x.teamID = broken.teamID; });
    presenter.saveAnswer = dir.filePath(QStringLiteral("checked.zivuravero"));
    store.clearLastMessage();
    model->exportHRNBackup();
    pool.waitForDone();
    QCoreApplication::processEvents();
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Exported \u2014 please check"));
    // Only the start is compared, because notes about other records may follow.
    EXPECT_TRUE(store.lastMessage()->detail.startsWith(QStringLiteral("checked.zivuravero\n\nSwim of ")))
        << store.lastMessage()->detail.toStdString();

    // A chosen team that was deleted: nothing to write.
    model->updateChoices([&](ExportChoices& x) { x.teamID = QUuid::createUuid(); });
    // A missing team does not fall back to a backup of all teams.
    EXPECT_FALSE(model->canExportBackup());
    TeamDatabase none;
    load(none);
    // No choice means every team, but an empty database has none, so there is still nothing to
    // write.
    model->updateChoices([&](ExportChoices& x) { x.teamID = std::nullopt; });
    EXPECT_FALSE(model->canExportBackup());
}

} // namespace
} // namespace qvl
