#pragma once

// For every synced record, the payload both sides last agreed on (its
// shadow), with its SHA-256, for all datasets of one bound database; and the
// database's identifier map. Kept in the "adapters" folder of the state
// folder: "id-map.json" and one "shadows-<dataset>.bin" per dataset (see
// encodeBinaryShadowFile; an older build wrote "shadows-<dataset>.json",
// which is still read, see decodeShadowFile).
//
// Not safe for concurrent use: one thread or task at a time, which its owner
// (the adapter layer) provides. Shadow files and the identifier map are
// written on the sync files queue from a copy, so a save after an incoming
// batch costs the calling thread only the compression of what changed and
// never waits for the disk; loading a dataset, and reading the map when the
// store is made, happen on the same queue, after every earlier write. None
// of these may be called from a task of that queue. A failed write of the
// map leaves it dirty for the next save once the queue has run it.

#include "platform/serial_queue.h"
#include "sync/state/sync_ids.h"
#include "sync/state/sync_source_record.h"
#include "sync/wire/sync_dataset.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

class SyncShadowStore {
public:
    // Reads the identifier map of the state folder's "adapters" folder. A map
    // that is missing or unreadable gives a new one with every dataset
    // unverified, to be written at the next save; an unreadable file is first
    // moved aside as "id-map-unreadable-<unix seconds>.json".
    SyncShadowStore(const QString& stateFolder, SerialQueue& filesQueue);

    SyncShadowStore(const SyncShadowStore&) = delete;
    SyncShadowStore& operator=(const SyncShadowStore&) = delete;

    const QString& folder() const { return m_folder; }
    const SyncIDMap& ids() const { return m_ids; }

    const SerialQueue& filesQueue() const { return m_queue; }
    SerialQueue& filesQueue() { return m_queue; }

    // Reads the dataset's shadow file the first time only (a file that
    // cannot be read is not tried again in this run). Every call below that
    // touches a dataset's shadows does this first. It waits for the files
    // queue when the load is not in yet: callers on the interface thread
    // begin the load and wait for it asynchronously first (beginLoad, then
    // a worker waits for the queue, then takeLoaded).
    void loadIfNeeded(SyncDataset dataset);
    // Queues the read of the dataset's shadow file on the files queue (after
    // every write queued before), where the file is also decoded: the
    // calling thread neither reads nor decodes. The dataset's record of
    // payload sources is read there too when it has not been yet. Nothing
    // when the dataset is loaded or its load is already queued.
    void beginLoad(SyncDataset dataset);
    // A load begun and not taken yet.
    bool loadPending(SyncDataset dataset) const { return m_pending[size_t(caseIndex(dataset))] != nullptr; }
    // Puts a begun load's shadows in place once the queue has run it (the
    // caller waited for the queue); nothing when none was begun.
    void takeLoaded(SyncDataset dataset);

    std::set<QString> shadowKeys(SyncDataset dataset);
    std::map<QString, QByteArray> shadows(SyncDataset dataset);
    std::map<QString, QByteArray> hashes(SyncDataset dataset);
    std::optional<QByteArray> shadowData(const QString& key, SyncDataset dataset);
    // The shadow read as a payload value; none when there is none or it is
    // not readable JSON.
    std::optional<WireJSON> decodedShadow(const QString& key, SyncDataset dataset);

    // Stores a shadow, or removes it when there is no payload. The same bytes
    // again, or removing what is not there, changes nothing.
    void setShadow(const std::optional<QByteArray>& payload, const QString& key, SyncDataset dataset);

    // A shadow with its hash and packed form, made on any thread: storing
    // thousands of them (the first diff after joining) then costs the
    // owner's thread neither the hashing nor the compression.
    // Its bytes may be left empty when `packed` holds them (see Shadow).
    struct PreparedShadow {
        QByteArray bytes;
        QByteArray hash;
        QByteArray packed;
        // See Shadow::size.
        qint64 size = -1;

        std::optional<QByteArray> payload() const;
    };
    static PreparedShadow prepareShadow(const QByteArray& payload);
    // setShadow of a prepared shadow.
    void setPreparedShadow(const PreparedShadow& shadow, const QString& key, SyncDataset dataset);

    // What the dataset's local payloads were made from (see
    // SyncSourceRecord; its readers read the file themselves, on a worker),
    // written at the next save (none: the file removed). Not a change of the
    // shadows: the revision stays.
    void setSourceRecord(SyncDataset dataset, std::shared_ptr<const SyncSourceRecord> record);

    void updateIDs(const SyncIDMap& ids);
    // Takes the dataset off the unverified list and saves; nothing when it is
    // not on it.
    void markVerified(SyncDataset dataset);

    // Writes what changed: the identifier map when it changed (at once), the
    // shadow file of each changed dataset (queued). Failures are reported as
    // diagnostic lines. A dataset counts as saved even when its write fails;
    // the map stays unsaved until a write succeeds.
    void save();

    bool isDirty(SyncDataset dataset) const { return m_dirty.contains(dataset); }
    // Also true once a queued write of the map has failed.
    bool idsDirty() const { return m_idsDirty || m_idsWriteFailed->load(); }
    // Goes up with every change of what the reads above answer: a shadow
    // stored or removed, the identifier map changed, a dataset loaded. A
    // reader that keeps something made from them knows it is still current
    // while this is unchanged.
    quint64 revision() const { return m_revision; }

    // The shadow file an older build wrote (JSON: record key -> Base64 of
    // the LZFSE-packed shadow), still read once after an update and then
    // replaced by the binary file. Values that are not strict Base64 texts
    // are left out; an unreadable file gives none.
    static std::optional<std::map<QString, QByteArray>> decodeShadowFile(QByteArrayView json);
    static QByteArray encodeShadowFile(const std::map<QString, QByteArray>& packed);
    // The same from pairs in key order.
    static QByteArray encodeShadowFile(const std::vector<std::pair<QString, QByteArray>>& packed);
    // The older file's name.
    static QString shadowFileName(SyncDataset dataset);
    // The binary file's name.
    static QString binaryShadowFileName(SyncDataset dataset);

    struct Shadow {
        // Left empty when the packed form holds them: a shadow taken as the
        // cloud's entry holds it (what a first diff finds for nearly every
        // record) keeps only that form, which the entry shares, and is
        // unpacked when read. Tens of thousands of shadows, most of them
        // never read, then cost their packed size alone.
        QByteArray bytes;
        QByteArray hash;
        // The packed form, kept so that a save compresses only the shadows
        // that changed; empty until needed.
        QByteArray packed;
        // The unpacked size a shadow file stated for the packed form, -1 for
        // a shadow made in this run. A shadow read from a file keeps only
        // its packed form and the stated hash; what it unpacks to is checked
        // against both when it is read.
        qint64 size = -1;

        // The bytes, unpacked when only the packed form holds them; none
        // when that form cannot be unpacked, or unpacks to other than the
        // size and hash a file stated for it (never taken as a match).
        std::optional<QByteArray> payload() const;
    };
    using ShadowMap = std::map<QString, Shadow>;

    // The binary shadow file, written in key order:
    //   "QVLSHDW1", count (u32),
    //   per shadow: key length (u16) and key (UTF-8), SHA-256 of the
    //   unpacked shadow (32 bytes), unpacked size (u32), packed size (u32)
    //   and the packed bytes,
    //   and at the end the SHA-256 of every byte before it.
    // Little-endian. Read strictly (see decodeBinaryShadowFile): a file
    // damaged anywhere reads as none, and the shadows are neither unpacked
    // nor hashed when it is read.
    struct SavedShadow {
        QByteArray packed;
        QByteArray hash;
        // -1: not known yet; read from the packed form's block headers when
        // the file is written.
        qint64 size = -1;

        bool operator==(const SavedShadow&) const = default;
    };
    static QByteArray encodeBinaryShadowFile(const std::vector<std::pair<QString, SavedShadow>>& shadows);
    // The shadows of such a file (each with its packed form, hash and size
    // only); none when the file is damaged. Shadows past the budget of one
    // database's size (the stated sizes summed in key order) are left out.
    static std::optional<ShadowMap> decodeBinaryShadowFile(QByteArrayView bytes);
    // The bounds the reader holds a file to.
    static constexpr qsizetype maxShadowKeyBytes = 1024;
    // The dataset's shadows as they are now, for a reader on another thread:
    // taking it copies nothing, and a later change here leaves it as it was
    // (the store copies its map before writing while a snapshot is held).
    std::shared_ptr<const ShadowMap> snapshot(SyncDataset dataset);
    // Prepared shadows in key order, each key once: a list rather than a
    // map, so that tens of thousands of them cost no node each.
    using PreparedShadows = std::vector<std::pair<QString, PreparedShadow>>;
    // A snapshot's map with prepared shadows stored over it, made on any
    // thread; none when storing them would change nothing. The prepared
    // shadows it stores are moved into it and their keys listed in `stored`;
    // `prepared` keeps the others, in their order.
    static std::shared_ptr<ShadowMap> withPreparedShadows(const ShadowMap& snapshot, PreparedShadows& prepared,
                                                          std::vector<QString>& stored);
    // What a save writes of a map: each shadow's packed form, hash and size,
    // in key order.
    using SavedForm = std::vector<std::pair<QString, SavedShadow>>;
    // That form made on any thread, from a map no one else holds yet: the
    // shadows not packed yet are packed in the map too.
    static SavedForm savedFormOf(ShadowMap& shadows);

    // What withPreparedShadows and savedFormOf make together, from prepared
    // shadows handed over as several lists each in key order (a key in one
    // of them at most): `kept` the prepared shadows not stored, in key
    // order; the map, its stored keys in order and its saved form (none of
    // them when storing would change nothing).
    struct PreparedMade {
        PreparedShadows kept;
        std::shared_ptr<ShadowMap> shadows;
        std::vector<QString> stored;
        std::optional<SavedForm> savedForm;
    };
    // Runs `count` parts, part(0) to part(count - 1), side by side or one
    // after another in that order, and returns when all have ended.
    using RunParts = std::function<void(size_t count, const std::function<void(size_t)>& part)>;
    // The lists are merged as the map is built, and the saved form written
    // from the map's shadows as they are placed, on a part of its own when
    // `runParts` is given (without it, all on the calling thread). Tens of
    // thousands of shadows (the first diff after joining) merged into one
    // list, built into one map and walked again for the form, one after
    // another on one thread, were most of the end of that diff.
    static PreparedMade madeWithPreparedShadows(const ShadowMap& snapshot, std::vector<PreparedShadows> lists,
                                                const RunParts& runParts = {});
    // Puts such a map in place of the dataset's shadows in one step, as
    // storing each of its prepared shadows would, provided nothing here has
    // changed since `revisionOfSnapshot` (the revision when the snapshot was
    // taken). False, and nothing done, otherwise. With its saved form, the
    // next save writes that form unless the shadows change first, so it
    // does not walk tens of thousands of shadows on the calling thread.
    bool replaceShadows(SyncDataset dataset, quint64 revisionOfSnapshot, std::shared_ptr<ShadowMap> shadows,
                        std::optional<SavedForm> savedForm = std::nullopt);

private:
    // Writable: copied first when a snapshot shares it.
    ShadowMap& shadowsOf(SyncDataset dataset);
    const ShadowMap& shadowsIn(SyncDataset dataset) const;

    QString m_folder;
    SerialQueue& m_queue;
    SyncIDMap m_ids;
    std::array<std::shared_ptr<ShadowMap>, 10> m_shadows;
    // The saved form of a dataset's map as it stands, when one was handed
    // over with it; dropped by any change of the map.
    std::array<std::optional<SavedForm>, 10> m_savedForms;
    std::set<SyncDataset> m_loaded;
    // A load queued on the files queue; its shadows are set there.
    struct PendingLoad {
        std::shared_ptr<ShadowMap> shadows;
        bool fromOlderFile = false;
        std::atomic<bool> done{false};
    };
    std::array<std::shared_ptr<PendingLoad>, 10> m_pending;
    std::set<SyncDataset> m_dirty;
    std::array<std::shared_ptr<const SyncSourceRecord>, 10> m_sourceRecords;
    std::set<SyncDataset> m_sourceRecordsDirty;
    bool m_idsDirty = false;
    // Set by a queued write of the map that failed; the next save writes
    // the map again.
    std::shared_ptr<std::atomic<bool>> m_idsWriteFailed = std::make_shared<std::atomic<bool>>(false);
    quint64 m_revision = 1;
};

} // namespace qvl
