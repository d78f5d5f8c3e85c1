/*
 * Answers the sync page's questions from public fields and writes down the operations it asks for,
 * so page tests run without an engine. A test sets fields directly and calls emitChanged to make
 * listeners read them again; afterwards it compares the calls list. A few operations also change
 * what the getters return: the backend settings, the held deletion and the notices. Of these only
 * setBackendSettings emits changed itself, so after the others the test must do it. The free
 * functions at the end build values to put in the fields.
 */
#pragma once

// A sync source whose values the test sets and whose operations are only
// recorded (a few also change the values as the engine would, where a test
// follows what the user sees next).

#include "views/sync/cloud_sync_source.h"

#include "common/qstring_printer.h"

#include <QSemaphore>
#include <QStringList>

namespace qvl::test {

class ScriptedSyncSource : public CloudSyncSource {
public:
    // The fields are independent of each other. Setting enabled leaves statusValue, text, symbol
    // and attention as they were, so a test that wants a consistent "on" state sets each one it
    // looks at.
    bool enabled = false;
    SyncStatus statusValue = SyncStatus::of(SyncStatus::Kind::off);
    bool working = false;
    bool active = false;
    bool hasSyncState = false;
    OptionalText boundPath;
    QString account = QStringLiteral("Not checked yet");
    OptionalHeldDeletion held;
    SyncDatasetList unlinked;
    SyncDatasetList unreadable;
    qint64 parked = 0;
    OptionalSyncNotice noticeValue;
    SyncNoticeList recent;
    ConflictCopyList copies;
    SyncDatasetCounts pending;
    SyncDatasetDates changedAt;
    OptionalText backupName;
    QString symbol = QStringLiteral("icloud.slash");
    bool attention = false;
    QString text = QStringLiteral("Off");
    std::optional<QString> detail;
    std::optional<QString> lastSynced;
    QString environment = QStringLiteral("Production");
    // A fixed clock, so wording that depends on the current day comes out the same on every run.
    // The notice helper below dates its notices 09:05 on this same day, and conflict copies are
    // dated four days earlier.
    QDateTime nowValue = QDateTime(QDate(2026, 3, 5), QTime(15, 30));
    // With "folder" as the backend, cloudKitWebDatabase answers null until a test switches to
    // "cloudkit".
    CloudBackendSettings settings{QStringLiteral("folder"), {}, {}};
    std::map<SyncDataset, qint64> itemCounts;
    QStringList computerOnly;
    qint64 athleteCount = -1;
    std::map<SyncDataset, SyncLedger> ledgers;
    // The only backup name `safetyBackupPath` accepts, and its path.
    QString backupFileName;
    QString backupFilePath;

    // The iCloud backend `cloudKitWebDatabase` answers while the settings
    // choose iCloud, and what the page's sign-in steps run on (the main
    // thread when none).
    CloudKitWebDatabase* webDatabase = nullptr;
    // Not owned, and neither is webDatabase: whoever sets them keeps the objects alive for as long
    // as this source may hand them out.
    TaskScheduler* scheduler = nullptr;

    // Every operation, by name with its argument.
    QStringList calls;
    // Goes up once per syncItemCounts call, including the one inside summariesJob, whether or not
    // that job is ever run.
    int countRuns = 0;

    void emitChanged() { Q_EMIT changed(); }

    bool isEnabled() const override { return enabled; }
    SyncStatus status() const override { return statusValue; }
    bool isWorking() const override { return working; }
    bool isActiveForOpenDatabase() const override { return active; }
    bool openDatabaseHasSyncState() const override { return hasSyncState; }
    OptionalText syncedDatabasePath() const override { return boundPath; }
    QString accountDescription() const override { return account; }
    OptionalHeldDeletion heldDeletion() const override { return held; }
    SyncDatasetList unlinkedDatasets() const override { return unlinked; }
    SyncDatasetList unreadableDatasets() const override { return unreadable; }
    qint64 parkedCount() const override { return parked; }
    OptionalSyncNotice notice() const override { return noticeValue; }
    SyncNoticeList recentNotices() const override { return recent; }
    ConflictCopyList conflictCopies() const override { return copies; }
    SyncDatasetCounts pendingByDataset() const override { return pending; }
    SyncDatasetDates datasetChangedAt() const override { return changedAt; }
    OptionalText preSyncBackupName() const override { return backupName; }
    QString statusSymbolName() const override { return symbol; }
    bool needsAttention() const override { return attention; }
    QString statusText() const override { return text; }
    std::optional<QString> statusDetail() const override { return detail; }
    std::optional<QString> lastSyncedText() const override { return lastSynced; }
    QString cloudKitEnvironment() const override { return environment; }
    QDateTime now() const override { return nowValue; }
    CloudBackendSettings backendSettings() const override { return settings; }
    void setBackendSettings(const CloudBackendSettings& value) override
    {
        // Stored before the signal, so a directly connected slot that reads backendSettings
        // already gets the new value.
        settings = value;
        // Only the backend and folder path are recorded. An empty path leaves a trailing space:
        // choosing iCloud without a folder gives "setBackendSettings cloudkit ". A test that cares
        // about the container or token reads settings instead.
        calls << QStringLiteral("setBackendSettings ") + value.backend + QLatin1Char(' ') + value.folderPath;
        Q_EMIT changed();
    }
    CloudKitWebDatabase* cloudKitWebDatabase() override
    {
        return settings.backend == QLatin1String("cloudkit") ? webDatabase : nullptr;
    }
    TaskScheduler& taskScheduler() const override
    {
        // The qualified call reaches the base class version; without the qualifier this override
        // would call itself without end.
        return scheduler ? *scheduler : CloudSyncSource::taskScheduler();
    }
    std::map<SyncDataset, qint64> syncItemCounts(const StoreFace&) const override
    {
        // The interface makes this method const, hence the cast, which is valid as long as the
        // source itself is not declared const. The counter is a plain int, so calls belong on one
        // thread.
        ++const_cast<ScriptedSyncSource*>(this)->countRuns;
        return itemCounts;
    }
    QStringList computerOnlyDataSummary(const StoreFace&) const override { return computerOnly; }
    // Counted when asked, handed over when the job runs; a closed gate holds
    // the job (on its worker) until it is released.
    std::function<SyncSummaries()> summariesJob(const StoreFace& store) const override
    {
        SyncSummaries summaries{syncItemCounts(store), computerOnlyDataSummary(store), athleteCount};
        // The job holds copies of the summaries and of the gate pointer, not of this source.
        // Fields changed later don't reach a job already made, and a gate replaced later doesn't
        // affect it either.
        return [summaries, gate = countGate] {
            // Each run takes one permit and gives none back, so two jobs behind one gate need two
            // releases. The release must come from another thread than the one the job is
            // blocking.
            if (gate)
                gate->acquire();
            return summaries;
        };
    }
    std::shared_ptr<QSemaphore> countGate;
    SyncLedger ledger(SyncDataset dataset) const override
    {
        const auto found = ledgers.find(dataset);
        return found == ledgers.end() ? SyncLedger{} : found->second;
    }
    std::optional<QString> safetyBackupPath(const std::optional<QString>& fileName) const override
    {
        // The empty check keeps an unset backupFileName from matching: without it, asking for ""
        // would return the path field instead of nothing.
        if (fileName && !backupFileName.isEmpty() && *fileName == backupFileName)
            return backupFilePath;
        return std::nullopt;
    }

    // Recorded only, like turnOff below: enabled and statusValue stay as they were until the test
    // changes them.
    void turnOn() override { calls << QStringLiteral("turnOn"); }
    void turnOff(const OptionalSyncNotice& notice) override
    {
        calls << (notice ? QStringLiteral("turnOff ") + notice->title : QStringLiteral("turnOff"));
    }
    void syncThisDatabase() override { calls << QStringLiteral("syncThisDatabase"); }
    void syncNow() override { calls << QStringLiteral("syncNow"); }
    void openSyncedDatabase() override { calls << QStringLiteral("openSyncedDatabase"); }
    void recheckSetup() override { calls << QStringLiteral("recheckSetup"); }
    void removeThisComputersSyncState() override { calls << QStringLiteral("removeThisComputersSyncState"); }
    void allowHeldDeletion() override
    {
        calls << QStringLiteral("allowHeldDeletion");
        // The question is answered, so the next heldDeletion call returns nothing.
        held.reset();
    }
    void putHeldDeletionBack() override
    {
        calls << QStringLiteral("putHeldDeletionBack");
        held.reset();
    }
    void carryOnWithLocalData(SyncDataset dataset) override
    {
        calls << QStringLiteral("carryOn ") + rawValue(dataset);
    }
    void keepLocalData(SyncDataset dataset) override
    {
        calls << QStringLiteral("keep ") + rawValue(dataset);
    }
    void restoreFromCloud(SyncDataset dataset) override
    {
        calls << QStringLiteral("restore ") + rawValue(dataset);
    }
    // The log names a copy by its title alone, so tests with several copies need distinct titles.
    // The copies list is not changed here or by the deletions below.
    void putBack(const ConflictCopy& copy) override { calls << QStringLiteral("putBack ") + copy.title; }
    void deleteConflictCopy(const ConflictCopy& copy) override
    {
        calls << QStringLiteral("deleteCopy ") + copy.title;
    }
    void deleteAllConflictCopies(bool justInCase) override
    {
        calls << (justInCase ? QStringLiteral("deleteAll justInCase") : QStringLiteral("deleteAll replaced"));
    }
    // As the engine: a new notice goes to the front of the recent ones.
    void setNotice(const OptionalSyncNotice& notice) override
    {
        calls << (notice ? QStringLiteral("setNotice ") + notice->title : QStringLiteral("setNotice none"));
        // Kept before the overwrite, because noticeDidChange needs the old id to tell a new notice
        // from an updated one.
        const OptionalSyncNotice previous = noticeValue;
        noticeValue = notice;
        noticeDidChange(previous);
    }
    void noticeDidChange(const OptionalSyncNotice& previous) override
    {
        // Compares ids, not contents. Setting A, then A again with new text, then B leaves recent
        // as B, A, with A's first text. Clearing the notice adds nothing, but setting A after a
        // clear adds it again, as there is no previous id to match.
        if (noticeValue && (!previous || previous->id != noticeValue->id))
            recent.prepend(*noticeValue);
    }
    void clearRecentNotices() override
    {
        calls << QStringLiteral("clearRecentNotices");
        // The current notice stays; only the list of recent ones is emptied.
        recent.clear();
    }
};

inline SyncNotice notice(const QString& title, const QString& message = {})
{
    SyncNotice made;
    made.title = title;
    made.message = message;
    made.date = QDateTime(QDate(2026, 3, 5), QTime(9, 5));
    return made;
}

// The number of keys and the titles are independent, so a test can claim more deleted items than
// it names. With keys 3 the set is k0, k1 and k2; with 0 it is empty. Each call makes a fresh id.
inline HeldDeletion heldDeletion(SyncDataset dataset, int keys, QStringList titles,
                                 HeldDeletionReason reason = HeldDeletionReason::many)
{
    HeldDeletion held;
    held.id = QUuid::createUuid();
    held.dataset = dataset;
    for (int i = 0; i < keys; ++i)
        held.keys.insert(QStringLiteral("k%1").arg(i));
    held.titles = std::move(titles);
    held.reason = reason;
    return held;
}

inline ConflictCopy conflictCopy(const QString& title, bool justInCase, bool fromOtherDevice = false,
                                 SyncDataset dataset = SyncDataset::teams)
{
    ConflictCopy copy;
    copy.id = QUuid::createUuid();
    copy.dataset = dataset;
    // The title doubles as the key, so two copies with the same title share a key and differ only
    // by id.
    copy.key = title;
    copy.title = title;
    copy.savedAt = QDateTime(QDate(2026, 3, 1), QTime(14, 5));
    copy.fromOtherDevice = fromOtherDevice;
    copy.justInCase = justInCase;
    return copy;
}

} // namespace qvl::test
