#include "views/database/export_page_model.h"

#include "database_fixture.h"

#include <QFile>

namespace qvl {
namespace {

using test::localAt;

class ExportPageModelTest : public test::DatabasePagesFixture {
protected:
    TeamDatabase db = test::realisticDatabase();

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
    EXPECT_EQ(stale->choices().meetID, gone);
    EXPECT_FALSE(stale->meetChosen());
    EXPECT_FALSE(stale->canExportResultsSD3());

    // A choice made on the page survives the page coming back.
    stale->updateChoices([&](ExportChoices& c) {
        c.meetID = db.meets[0].id;
        c.teamID = db.teams[1].id;
    });
    navigation.setMeetID(db.meets[2].id);
    stale->appeared();
    EXPECT_EQ(stale->choices().meetID, db.meets[0].id);
    EXPECT_EQ(stale->choices().teamID, db.teams[1].id);
}

TEST_F(ExportPageModelTest, PickerRowsAndTexts)
{
    auto model = page();
    const QList<MeetPickerRow> meets = model->meetRows();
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
        const int row = int(&c - cases);
        EXPECT_EQ(model->canExportEntries(), c.entries) << row;
        EXPECT_EQ(model->canExportResultsZip(), c.resultsZip) << row;
        EXPECT_EQ(model->canExportResultsSD3(), c.sd3) << row;
        EXPECT_EQ(model->canExportTeamFiles(), c.teamFiles) << row;
    }

    // A chosen set that was deleted keeps ".STD" enabled; it then does nothing.
    model->updateChoices([&](ExportChoices& x) { x.standardID = QUuid::createUuid(); });
    EXPECT_TRUE(model->canExportStandards());
    model->exportStandards();
    EXPECT_TRUE(presenter.savePanels.isEmpty());
    EXPECT_FALSE(store.lastMessage());
}

TEST_F(ExportPageModelTest, ActionsSaveThroughThePanelAndReport)
{
    auto model = page();
    model->appeared();
    const quint64 revision = store.revision();
    presenter.saveAnswer = dir.filePath(QStringLiteral("entries.zip"));
    model->exportEntriesZip();
    EXPECT_EQ(presenter.savePanels,
              QStringList{QStringLiteral("SHK-Entries-Spring_Championships-05Mar2024.zip")});
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Exported"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("entries.zip"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("entries.zip"))));

    store.clearLastMessage();
    presenter.saveAnswer = std::nullopt;
    model->exportStandards();
    EXPECT_EQ(presenter.savePanels.last(), QStringLiteral("WINTER_C.STD"));
    EXPECT_FALSE(store.lastMessage());

    // Exports never change the database.
    EXPECT_EQ(store.revision(), revision);
}

TEST_F(ExportPageModelTest, KindsNotWrittenYetSayIt)
{
    auto model = page();
    model->appeared();
    const struct {
        std::function<void()> press;
        const char* detail;
    } cases[] = {
        {[&] { model->exportHRNBackup(); }, "Harnel backups can't be written yet."},
    };
    for (const auto& c : cases) {
        store.clearLastMessage();
        c.press();
        ASSERT_TRUE(store.lastMessage()) << c.detail;
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Not supported yet"));
        EXPECT_EQ(store.lastMessage()->detail, QString::fromLatin1(c.detail));
    }
    EXPECT_TRUE(presenter.savePanels.isEmpty());
}

} // namespace
} // namespace qvl
