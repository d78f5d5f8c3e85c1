/*
 * Drives the model of the database page against a real store, with scripted file panels and
 * recorded confirmations. Each test changes the store directly or through the model, then reads
 * the page's texts again from the same model, which follows the store without a refresh call. The
 * undo stack, the last message and the presenter's records show what an action did and whether it
 * asked first. Dates and cut-offs are mostly passed in, so the expected texts do not depend on the
 * day of the run.
 */
#include "views/database/database_page_model.h"
#include "store/document/recent_databases.h"
#include "store/document/document_coding.h"

#include "app/web_pages.h"
#include "database_fixture.h"
#include "model/dates.h"
#include "store/edits/store_edits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qvl {
namespace {

using test::localAt;

struct Confirmation {
    QString message;
    QString informative;
    QString confirmTitle;
};

class DatabasePageModelTest : public test::DatabasePagesFixture {
protected:
    QList<Confirmation> asked;
    // Read when the question is asked, so a test sets it before calling the action.
    bool confirmAnswer = true;

    std::unique_ptr<DatabasePageModel> page(std::optional<QDateTime> purgeBefore = std::nullopt)
    {
        auto model = std::make_unique<DatabasePageModel>(store, purgeBefore);
        model->setConfirm([this](const QString& m, const QString& i, const QString& c) {
            // The question is recorded before the answer is given, so a refused one can be checked
            // too. The callback holds this fixture, so the model must not be used after the test
            // ends.
            asked.append({m, i, c});
            return confirmAnswer;
        });
        return model;
    }
};

TEST_F(DatabasePageModelTest, UnsavedWarningComesWithContentAndGoesWithAFile)
{
    auto model = page();
    EXPECT_EQ(model->cardSubtitle(), QStringLiteral("Not saved yet"));
    // A new store holds nothing worth keeping, so having no file is not enough for the warning.
    // One blank athlete below is.
    EXPECT_FALSE(model->showsUnsavedWarning());
    EXPECT_TRUE(edits::saveAthlete(store, Athlete{}));
    EXPECT_TRUE(model->showsUnsavedWarning());
    EXPECT_TRUE(DatabasePageModel::unsavedWarningText().contains(QStringLiteral("on this computer")));

    // "Save" without a file asks where; the panel's answer becomes the file.
    const QString path = dir.filePath(QStringLiteral("Team.rurozu"));
    // The panel is answered within the call to save, so the path has to be set beforehand.
    presenter.saveAnswer = path;
    model->saveDatabase();
    EXPECT_EQ(presenter.savePanels.size(), 1);
    EXPECT_EQ(store.currentPath(), path);
    EXPECT_FALSE(model->showsUnsavedWarning());
    EXPECT_EQ(model->cardSubtitle(), path);

    // With a file it writes at once, without a panel.
    EXPECT_TRUE(edits::saveAthlete(store, Athlete{}));
    model->saveDatabase();
    // Still the one panel from the first save; a second would mean the known path was ignored.
    EXPECT_EQ(presenter.savePanels.size(), 1);
    EXPECT_FALSE(store.isDirty());
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Saved"));
}

TEST_F(DatabasePageModelTest, RecentFilesAreListedWithoutTheirExtension)
{
    auto model = page();
    EXPECT_TRUE(model->recentRows().isEmpty());
    const QString path = dir.filePath(QStringLiteral("Spring League.rurozu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is left empty, so the row's title can come only from its name.
    file.close();
    RecentDatabases::record(path);
    EXPECT_EQ(model->recentRows(), (QList<DatabasePageModel::RecentRow>{{QStringLiteral("Spring League"), path}}));
}

TEST_F(DatabasePageModelTest, BackupTexts)
{
    auto model = page();
    EXPECT_EQ(model->lastBackupText(), QStringLiteral("Last backup: never"));
    EXPECT_FALSE(model->lastBackupOverdue()); // no athletes yet
    EXPECT_TRUE(edits::saveAthlete(store, Athlete{}));
    // With no backup made, the age counts from the creation of the database, which is moments ago.
    EXPECT_FALSE(model->lastBackupOverdue()) << "made just now";
    // Moving the creation date back 30 days makes the reminder due, although nothing else has
    // changed.
    EXPECT_TRUE(store.mutateWithoutUndo(
        [](TeamDatabase& db) { db.createdAt = QDateTime::currentDateTimeUtc().addDays(-30); }));
    EXPECT_TRUE(model->lastBackupOverdue());
    // Zero days turns the reminder off, even for this old database without a backup.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.backupReminderDays = 0; }));
    EXPECT_FALSE(model->lastBackupOverdue());
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.lastBackup = localAt(2024, 3, 1); }));
    EXPECT_EQ(model->lastBackupText(), QStringLiteral("Last backup: 3/1/2024"));

    // An unusable stored folder falls back to the store's own, named from
    // home and not created here.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.preferences.backupDirectory = QStringLiteral("/Volumes/Team/Backups"); }));
    EXPECT_EQ(model->quickBackupSentence(),
              QStringLiteral("Quick backups go to ~/Documents/Quorvel Backups and keep the last 10."));
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/Documents/Quorvel Backups")));
    EXPECT_TRUE(presenter.warnings.isEmpty());
    QDir(dir.path()).mkdir(QStringLiteral("Backups"));
    const QString usable = dir.filePath(QStringLiteral("Backups"));
    // The owner may list, enter and write this folder, so it counts as usable and its own path
    // replaces the fallback.
    QFile::setPermissions(usable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.preferences.backupDirectory = usable; }));
    EXPECT_EQ(model->backupsFolderText(), usable);

    // Intervals of 0 and -3 both read as 10 minutes, and a keep count of 0 reads as 20. The two
    // settings are judged separately: -3 with 5 gives the default interval but keeps 5.
    const struct {
        QVariant interval, keep;
        const char* sentence;
    } cases[] = {
        {0, 0, "Automatic backups: on, every 10 min while you work and after every import, newest 20 kept, in the Auto folder there."},
        {-3, 5, "Automatic backups: on, every 10 min while you work and after every import, newest 5 kept, in the Auto folder there."},
        {15, 30, "Automatic backups: on, every 15 min while you work and after every import, newest 30 kept, in the Auto folder there."},
    };
    for (const auto& c : cases) {
        UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.intervalMin"), c.interval);
        UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.keep"), c.keep);
        EXPECT_EQ(model->autoBackupSentence(), QString::fromUtf8(c.sentence));
    }
    UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.enabled"), false);
    EXPECT_EQ(model->autoBackupSentence(),
              QStringLiteral("Automatic backups are off (Preferences \u25B8 General \u25B8 Backups)."));

    // Showing them makes the folder and hands it to the file manager, even
    // with automatic backups off.
    QList<QUrl> opened;
    const UrlOpener previous = setUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    model->showAutomaticBackups();
    // Put back before the first assertion, because the opener refers to a local list and a failed
    // ASSERT leaves the test at once.
    setUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), usable + QStringLiteral("/Auto"));
    EXPECT_TRUE(QFileInfo(usable + QStringLiteral("/Auto")).isDir());
}

TEST_F(DatabasePageModelTest, PurgeAsksWithCountsAndIsOneStep)
{
    const QDateTime cutoff = localAt(2023, 3, 5, 14, 30);
    TeamDatabase db;
    // This meet ends exactly at the cut-off. Only an end strictly before it counts as old, so this
    // meet has to survive every purge below.
    Meet atCutoff = test::meetNamed(QStringLiteral("At"), cutoff.addDays(-1), cutoff);
    db.meets = {atCutoff};
    load(db);
    auto model = page(cutoff);

    model->purgeOldMeets();
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Nothing to purge"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("No meets end before 3/5/2023."));
    // With nothing to delete the user gets a message only: no question and no undo step.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(store.undoStack().isEmpty());

    // Ends one second before the cut-off, the narrowest case that has to go.
    Meet earlier = test::meetNamed(QStringLiteral("Earlier"), cutoff.addDays(-2), cutoff.addSecs(-1));
    MeetEntry entry;
    // The entry is tied to the meet by this id alone, with no event or result, so the question
    // counts 0 results while the entry still has to be deleted.
    entry.meetID = earlier.id;
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        d.meets.append(earlier);
        d.entries.append(entry);
    }));
    confirmAnswer = false;
    model->purgeOldMeets();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, QStringLiteral("Purge 1 meets?"));
    EXPECT_EQ(asked[0].informative,
              QStringLiteral("This deletes 0 results and all entries for meets before 3/5/2023. Back up first."));
    EXPECT_EQ(asked[0].confirmTitle, QStringLiteral("Delete"));
    // The refusal leaves both meets in place.
    EXPECT_EQ(store.db().meets.size(), 2);

    confirmAnswer = true;
    model->purgeOldMeets();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Purge Old Meets"));
    ASSERT_EQ(store.db().meets.size(), 1);
    EXPECT_EQ(store.db().meets[0].id, atCutoff.id);
    // The entry goes along with its meet, so none is left pointing at a deleted one.
    EXPECT_TRUE(store.db().entries.isEmpty());
}

TEST_F(DatabasePageModelTest, DefaultCutOffKeepsTheTimeOfDay)
{
    const QDateTime now = localAt(2025, 3, 5, 14, 30);
    const QDateTime cutoff = DatabasePageModel::defaultPurgeDate(now);
    EXPECT_EQ(cutoff, localAt(2023, 3, 5, 14, 30));
    // A meet that ended that morning goes.
    TeamDatabase db;
    // The meet ended at 9:00 and the cut-off is 14:30 that day. A cut-off rounded down to midnight
    // would have kept it.
    db.meets = {test::meetNamed(QStringLiteral("Morning"), localAt(2023, 3, 4), localAt(2023, 3, 5, 9))};
    load(db);
    confirmAnswer = true;
    page(cutoff)->purgeOldMeets();
    EXPECT_TRUE(store.db().meets.isEmpty());
    // A leap day two years back has no twin: the day before.
    EXPECT_EQ(DatabasePageModel::defaultPurgeDate(localAt(2026, 2, 28, 8)).date(), QDate(2024, 2, 28));
    // 2022 has no 29 February, so the date drops to the 28th and does not roll on to 1 March. The
    // case before it stays on the 28th although 2024 has a 29th.
    EXPECT_EQ(DatabasePageModel::defaultPurgeDate(localAt(2024, 2, 29, 8)).date(), QDate(2022, 2, 28));
}

TEST_F(DatabasePageModelTest, AgeUpAndItsDate)
{
    load(test::realisticDatabase());
    auto model = page();
    // Counted before the date is set, to show that the setting marks the database as changed
    // without adding an undo step.
    const qsizetype steps = store.undoStack().size();
    model->setAgeUpDate(localAt(2024, 3, 5));
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(store.db().preferences.systemAgeUpDate, localAt(2024, 3, 5));

    model->ageUpAllAthletes();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Age Up"));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Ages updated"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("As of 3/5/2024"));
    // On 5 March 2024 the birthday is still to come: 2024 - 2011 = 13, less one is 12.
    EXPECT_EQ(store.db().athletes[0].age, 12); // born 2 April 2011
}

TEST_F(DatabasePageModelTest, ImportLogRowsAndClearing)
{
    auto model = page();
    EXPECT_TRUE(model->logRows().isEmpty());
    EXPECT_EQ(model->importLogSubtitle(), QStringLiteral("0 imports recorded"));

    TeamDatabase db = test::realisticDatabase();
    // With the two entries already in the log this makes 30, more than the page lists.
    for (int i = 0; i < 28; ++i) {
        ImportLogEntry entry;
        entry.kind = QStringLiteral("Filler");
        db.importLog.append(entry);
    }
    load(db);
    EXPECT_EQ(model->importLogSubtitle(), QStringLiteral("30 imports recorded"));
    const QList<DatabasePageModel::LogRow> rows = model->logRows();
    // The subtitle counts all 30 entries, but the rows stop at 25, taken from the front of the
    // log.
    ASSERT_EQ(rows.size(), 25);
    EXPECT_EQ(rows[0].heading, QStringLiteral("3/11/2024 \u2014 Meet Results (HY3)"));
    EXPECT_EQ(rows[0].detail, QStringLiteral("Spring-Results001.hy3 \u00B7 4 results \u00B7 2 duplicates skipped"));
    // Exceptions are counted here rather than listed. An entry without any gives an empty text, as
    // the next row shows.
    EXPECT_EQ(rows[0].exceptions, QStringLiteral("3 exceptions \u2014 see the Import/Export Log report"));
    EXPECT_TRUE(rows[1].exceptions.isEmpty());

    model->clearImportLog();
    EXPECT_TRUE(model->logRows().isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Import Log"));
    store.undo();
    // Clearing and undoing cover the whole log, not just the 25 rows shown.
    EXPECT_EQ(store.db().importLog.size(), 30);
}

TEST_F(DatabasePageModelTest, MergeRunsFromTheOpenPanel)
{
    load(test::realisticDatabase());
    auto model = page();
    TeamDatabase other;
    Athlete newcomer;
    newcomer.lastName = QStringLiteral("Gray");
    newcomer.firstName = QStringLiteral("Gus");
    other.athletes = {newcomer};
    const QString path = dir.filePath(QStringLiteral("b.rurozu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written in the store's own document format, so the merge reads a real database file. Closing
    // it puts all the bytes on disk before the merge opens it.
    file.write(qvl::encodeDatabase(other));
    file.close();

    // No answer stands for a cancelled panel, which must leave the store without an undo step.
    presenter.openAnswers = {};
    model->chooseDatabaseToMerge();
    EXPECT_TRUE(store.undoStack().isEmpty());

    presenter.openAnswers = {path};
    model->chooseDatabaseToMerge();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Merge b.rurozu"));
    EXPECT_EQ(store.db().athletes.last().lastName, QStringLiteral("Gray"));
    // The merge records itself at the front of the log, ahead of the entries that were loaded, and
    // counts the one athlete it added.
    EXPECT_EQ(model->logRows().front().detail, QStringLiteral("b.rurozu \u00B7 1 new athlete"));
}

} // namespace
} // namespace qvl
