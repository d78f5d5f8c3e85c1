/*
 * Calls from the part under test land in public counters, lists and maps that a test reads
 * afterwards, and a few plain fields work the other way: the test fills them beforehand to choose
 * what a query answers. The fakes don't call one another, so an effect one part expects of its
 * neighbour has to be set up by the test. Vectors keep the order and repeats of the calls, while
 * sets and maps fold repeats together.
 */
#pragma once

// Stand-ins for what a part of the sync engine is given when it is made:
// the coordinator's host interfaces and the other parts' interfaces, each
// recording what it was asked, for the tests of one part on its own.

#include "sync/engine/engine_host.h"
#include "sync/engine/engine_links.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_service_words.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl::test {

class RecordingHost : public EngineHost {
public:
    void updateStatus() override { ++statusUpdates; }
    void showNotice(const SyncNotice& notice) override { notices.push_back(notice); }
    bool noticeShown() const override { return shown; }
    // This, the place name and the folder question below read one pointer, so pointing `words` at
    // another service changes the three together. The pointer isn't owned: what it points at must
    // outlive the host.
    const SyncServiceWords& serviceWords() const override { return *words; }
    QString placeName() const override { return words->place; }
    bool syncsThroughFolder() const override { return words->throughFolder; }
    QString versionText() const override { return version; }
    bool backendAwaitsChanges() const override { return awaitsChanges; }
    bool syncIsOn() const override { return on; }
    bool runsForOpenDatabase() const override { return runs; }
    std::optional<QString> problem(SyncProblemSource source) const override
    {
        // Looked up with find, since this method is const and operator[] would add an empty
        // problem for a source that has none.
        const auto it = problems.find(source);
        // A stored empty text still counts as a problem; only a missing entry gives nullopt. The
        // spelled-out optional gives both arms of the conditional one type.
        return it == problems.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    void setProblem(SyncProblemSource source, const std::optional<QString>& text) override
    {
        // No text withdraws the problem, so the map holds just the sources that have one now, and
        // problem() answers from it at once.
        if (text)
            problems[source] = *text;
        else
            problems.erase(source);
    }
    void handleError(const std::exception& error, const QString& operation, SyncProblemSource source) override
    {
        // The text is copied out of the exception, which may be gone when the test looks.
        // `problems` is left alone: a handled error shows up in `errors` only.
        errors.push_back({QString::fromUtf8(error.what()), operation, source});
    }
    void refreshUnreadableDatasets() override { ++unreadableRefreshes; }
    void buildAdapters() override { ++adapterBuilds; }
    // The last date told for a dataset wins, even when it is earlier than the one before.
    void noteDatasetChangedAt(SyncDataset dataset, const QDateTime& at) override { datasetsChanged[dataset] = at; }
    void noteParkedCount(qint64 count) override { parkedCounts.push_back(count); }
    // Replaces the whole map, so a dataset left out of the latest call is gone; the parked counts
    // above keep their history instead.
    void noteSetAside(const std::map<SyncDataset, qint64>& counts) override { setAside = counts; }
    void noteCopiesChanged() override { ++copiesChanges; }
    void noteHeldQuestionChanged() override { ++heldQuestionChanges; }
    void noteKeptHere() override { ++keptHere; }

    struct Error {
        QString what;
        QString operation;
        SyncProblemSource source;
    };
    // The service the host syncs through.
    const SyncServiceWords* words = &folderServiceWords();
    int statusUpdates = 0;
    std::vector<SyncNotice> notices;
    bool shown = false;
    QString version = QStringLiteral("1.0 (1) Mac");
    bool awaitsChanges = false;
    // Off unless a test turns it on: the saved state then writes nothing.
    bool on = false;
    bool runs = true;
    std::map<SyncProblemSource, QString> problems;
    std::vector<Error> errors;
    int unreadableRefreshes = 0;
    int adapterBuilds = 0;
    std::map<SyncDataset, QDateTime> datasetsChanged;
    std::vector<qint64> parkedCounts;
    std::map<SyncDataset, qint64> setAside;
    int copiesChanges = 0;
    int heldQuestionChanges = 0;
    int keptHere = 0;
};

// Counts the state saves asked for, in place of the debounced save.
class CountingSaves : public SavedState::Steps {
public:
    // Each call counts, with no merging and no timer: three requests in a row make 3.
    void scheduleStateSave() override { ++requests; }
    int requests = 0;
};

// One object stands behind both interfaces, so what is asked through either ends up in the same
// fields.
class RecordingOutgoing : public OutgoingForIncoming, public OutgoingForKept {
public:
    Task<void> diffOwnEdits(SyncDataset dataset) override
    {
        // The body awaits nothing, so whoever awaits the task goes straight on with the dataset
        // noted and no diff made.
        ownEditDiffs.push_back(dataset);
        co_return;
    }
    void noteReplacedTag(const QString& recordName, const std::optional<QString>& tag) override
    {
        // No tag erases the entry, so afterwards a cleared record looks the same as one never
        // noted.
        if (tag)
            replacedTags[recordName] = *tag;
        else
            replacedTags.erase(recordName);
    }
    void refreshSyncedFileDate() override { ++syncedFileDateRefreshes; }
    void keepResending(SyncDataset dataset, const QString& key) override { resending.insert({dataset, key}); }
    void noteLocalChange(const std::set<SyncDataset>& datasets) override { localChanges.push_back(datasets); }
    // Gathers the union over the calls, unlike noteLocalChange, which keeps one set for each call.
    void markDirty(const std::set<SyncDataset>& datasets) override { dirty.insert(datasets.begin(), datasets.end()); }
    // Changes only when a test sets it; scheduleDiff doesn't turn it on.
    bool diffRunning() const override { return running; }
    void scheduleDiff(double seconds) override { diffsWanted.push_back(seconds); }

    std::vector<SyncDataset> ownEditDiffs;
    std::map<QString, QString> replacedTags;
    int syncedFileDateRefreshes = 0;
    std::set<std::pair<SyncDataset, QString>> resending;
    std::vector<std::set<SyncDataset>> localChanges;
    std::set<SyncDataset> dirty;
    bool running = false;
    std::vector<double> diffsWanted;
};

class RecordingKept : public KeptForOutgoing, public KeptForIncoming {
public:
    struct Copy {
        SyncDataset dataset;
        QString key;
        QByteArray payload;
        bool fromOtherDevice;
        bool justInCase;
        std::optional<QByteArray> base;
        std::optional<QByteArray> lostTo;
    };
    struct Held {
        std::set<QString> keys;
        SyncDataset dataset;
        HeldDeletionReason reason;
        std::set<QString> meetKeys;
    };
    void keepReplacedEdit(SyncDataset dataset, const QString& key, const QByteArray& payload) override
    {
        // Goes into the same list as saveConflictCopy, as a copy from this device, not just in
        // case, with neither a base nor a version it lost to.
        copies.push_back({dataset, key, payload, false, false, std::nullopt, std::nullopt});
    }
    // Leaves the keys as they are, and the next method reports no waiting meet, so no meet is held
    // back in these tests.
    void deferMeetsWithSwims(std::set<QString>&) override {}
    std::set<QString> waitingMeetsAmong(const std::set<QString>&) const override { return {}; }
    void queueWaitingMeets(const std::set<QString>& heldWithSwims) override { settled.push_back(heldWithSwims); }
    void publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset, const SyncLedgerEntries&,
                             HeldDeletionReason reason, const std::set<QString>& meetKeys) override
    {
        // The ledger entries passed in are not recorded, so a test can check the keys and the
        // reason but not the entries.
        held.push_back({keys, dataset, reason, meetKeys});
    }
    // Noted apart from `held`, which keeps the withdrawn question: a test has to look at both
    // lists.
    void withdrawHeldDeletion(SyncDataset dataset) override { withdrawn.push_back(dataset); }
    void clearUnreadableHold(SyncDataset dataset) override { unreadableCleared.push_back(dataset); }
    // Answers with a copy of what the test put in `meetsLeaving`, whichever keys are asked for,
    // and gives the same again on the next call.
    Task<std::vector<MeetAboutToGo>> meetsAboutToGo(std::vector<QString>) override { co_return meetsLeaving; }
    void keepRemovedMeets(const std::vector<MeetAboutToGo>& meets) override
    {
        // Appended, so the meets of several calls add up in one list.
        removedMeets.insert(removedMeets.end(), meets.begin(), meets.end());
    }
    Task<std::vector<TeamAboutToGo>> teamsAboutToGo(std::vector<QString>) override { co_return teamsLeaving; }
    void keepRemovedTeams(const std::vector<TeamAboutToGo>& teams) override
    {
        removedTeams.insert(removedTeams.end(), teams.begin(), teams.end());
    }
    void giveBackWhatStaysHere() override { ++givenBack; }
    void settleAthletesOfRemovedTeams() override { ++athletesSettled; }
    void forgetCopiesTakenByRemovedTeams(SyncDataset, const std::vector<IncomingRecord>&,
                                         std::map<QString, QByteArray>&) override
    {
    }
    void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                          bool justInCase, const std::optional<QByteArray>& base,
                          const std::optional<QByteArray>& lostTo) override
    {
        copies.push_back({dataset, key, payload, fromOtherDevice, justInCase, base, lostTo});
    }

    std::vector<Copy> copies;
    std::vector<Held> held;
    std::vector<std::set<QString>> settled;
    std::vector<SyncDataset> withdrawn;
    std::vector<SyncDataset> unreadableCleared;
    std::vector<MeetAboutToGo> meetsLeaving;
    std::vector<MeetAboutToGo> removedMeets;
    std::vector<TeamAboutToGo> teamsLeaving;
    std::vector<TeamAboutToGo> removedTeams;
    int givenBack = 0;
    int athletesSettled = 0;
};

} // namespace qvl::test
