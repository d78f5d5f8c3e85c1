#pragma once

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_place.h"
#include "platform/cloud/folder/folder_waiting.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl::folder_cloud_store {

struct FolderIndex;
struct RecordState;

// One call's saves and deletes of records, under the folder's lock and the
// index's mutex, as steps: each save checked against the version the folder
// holds, its assets and file staged, all files of the saves published with
// one flush, then their log lines; the deletes' marks after, then their
// lines. What a change replaces of this computer's own goes only once it is
// read back.
class RecordBatch {
public:
    // Told of each record file found not there whole, as it was found:
    // news once it changes, for the caller's watch of the folder.
    using WaitFor = std::function<void(const QString& path, const FileLook& look)>;
    // `former`: the IDs this computer wrote under before `writer`.
    RecordBatch(const FolderPlace& place, const SharedAccess& access, FolderIndex& index, QString writer,
                const std::set<QString>& former, QDateTime now, WaitFor waitFor);
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;

    CloudModifyResult run(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes);

private:
    // The version of a record the folder holds that a save is made over.
    struct Current {
        std::optional<CloudRecord> record;
        // Its line is there and its file not (yet).
        bool unreadable = false;
        // ...and waited for long enough: the save is made over it.
        bool overMissing = false;
    };
    // A change applied to the index as its line is written, so that later
    // changes of the batch see it.
    struct Written {
        QString zone;
        FolderLogEntry entry;
    };
    // A save whose file is staged: its line is written once the file is in
    // place under its own name.
    struct StagedSave {
        qsizetype result = 0;
        QString zone;
        QString record;
        FolderLogEntry entry;
        QString file;
        QStringList assets;
        std::optional<ReplacedFiles> replaced;
    };
    // A deletion whose mark is staged under the name a save of its change
    // would take: its line is written once the mark is in place.
    struct StagedDelete {
        qsizetype result = 0;
        QString zone;
        FolderLogEntry entry;
        QString file;
        std::optional<ReplacedFiles> replaced;
    };

    // The zone exists, its folders are there and its own lines are read.
    bool zoneReady(const CloudZoneID& zone);
    CloudRecordSaveResult save(const CloudRecord& save, qsizetype result);
    CloudRecordDeleteResult remove(const CloudRecordID& id, qsizetype result);
    Current currentVersion(const CloudRecordID& id, const QString& folder, const RecordState* state);
    // The assets, the file and the line of a save that may be made.
    void writeSave(const CloudRecord& save, const QString& folder, const RecordState* state, const Current& current,
                   bool inBatch, qsizetype result, CloudRecordSaveResult& out);
    // The lines of the saves whose files went in; the others refused, to be
    // saved again under a new number.
    void lineUpSaves(CloudModifyResult& result, const QStringList& namesTaken);
    // The same for the deletions: refused where another writer took the
    // name first, or every one when their marks could not be put in place.
    void lineUpDeletes(CloudModifyResult& result, const QStringList& namesTaken,
                       const std::optional<CloudError>& failed);
    // The assets of `save` staged in the zone's folder, by their new names.
    QStringList stageAssets(const CloudRecord& save, const QString& folder, std::optional<CloudError>& error);
    LogAppender& logOf(const QString& zoneName);
    void writeLogs();
    void applyWritten();
    // Files of this computer's own that a change of the batch replaces go
    // once that change is read back from the folder.
    std::optional<ReplacedFiles> replacedOwn(const QString& folder, const CloudRecordID& id, const RecordState* state,
                                             const std::optional<CloudRecord>& current, qint64 counter) const;
    // What is left to do once every line is written.
    void finish();

    const FolderPlace& m_place;
    const SharedAccess& m_access;
    FolderIndex& m_index;
    const QString m_writer;
    const QString m_ownLog;
    const std::set<QString>& m_former;
    const QDateTime m_now;
    std::set<QString> m_refreshed;
    // By zone name: what was written is noted in the zone's index.
    std::map<QString, std::unique_ptr<LogAppender>> m_logs;
    std::vector<Written> m_written;
    std::vector<StagedSave> m_stagedSaves;
    std::vector<StagedDelete> m_stagedDeletes;
    // The saves of the batch are written first and published together with
    // one flush; what they replace goes only after that.
    StagedFiles m_staged;
    std::map<std::pair<QString, QString>, CloudRecord> m_savedInBatch;
    QStringList m_copiedAssets;
    WaitFor m_waitFor;
};

} // namespace qvl::folder_cloud_store
