// The sync state files read from disk: the first byte chooses the reader
// (identifier map, meta, conflict index, shadow file, ledger property list,
// record of what payloads were made from)
// and the rest is the file. Nothing may crash, and whatever was read writes
// out and reads back equal.

#include "fuzz/fuzz_target.h"
#include "sync/state/conflict_copy_store.h"
#include "sync/state/sync_ids.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_meta.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/state/sync_source_record.h"
#include "sync/state/wire_id_keys.h"
#include "sync/wire/payload_packing.h"

#include <algorithm>
#include <vector>

namespace sync_state_fuzz {

// Shadows larger than this are not worth a fuzzer's time; the reader's own
// cap is checked by the lzfse target.
constexpr qsizetype maxShadowBytes = qsizetype(1) << 20;

void idMap(const QByteArray& bytes)
{
    const auto map = qvl::SyncIDMap::fromJSON(bytes);
    if (!map)
        return;
    const QByteArray written = map->toJSON();
    const auto again = qvl::SyncIDMap::fromJSON(written);
    QVL_FUZZ_CHECK(again.has_value() && *again == *map);
    QVL_FUZZ_CHECK(again->toJSON() == written);
}

void meta(const QByteArray& bytes)
{
    const auto read = qvl::SyncMeta::fromJSON(bytes);
    if (!read)
        return;
    const auto again = qvl::SyncMeta::fromJSON(read->toJSON());
    QVL_FUZZ_CHECK(again.has_value() && *again == *read);
}

void conflictIndex(const QByteArray& bytes)
{
    const QList<qvl::ConflictCopy> copies = qvl::decodeConflictIndex(bytes);
    QVL_FUZZ_CHECK(qvl::decodeConflictIndex(qvl::encodeConflictIndex(copies)) == copies);
}

void shadowFile(const QByteArray& bytes)
{
    const auto packed = qvl::SyncShadowStore::decodeShadowFile(bytes);
    if (!packed)
        return;
    for (const auto& [key, value] : *packed)
        (void)qvl::unpackSyncPayload(value, maxShadowBytes);
    QVL_FUZZ_CHECK(qvl::SyncShadowStore::decodeShadowFile(qvl::SyncShadowStore::encodeShadowFile(*packed)) == *packed);
}

void ledger(const QByteArray& bytes)
{
    const auto read = qvl::SyncLedger::fromPropertyList(bytes);
    if (!read)
        return;
    const auto written = read->toPropertyList();
    QVL_FUZZ_CHECK(written.has_value());
    QVL_FUZZ_CHECK(qvl::SyncLedger::fromPropertyList(*written) == read);

    // The ledger's keys read as IDs, as a batch of arrivals asks of them:
    // exactly the keys in wire form, in order, the same again when read
    // from what was kept of the first reading, and each found in the set.
    std::vector<qvl::WireOrderID> expected;
    for (const auto& [key, entry] : read->entries) {
        if (const auto id = qvl::wireOrderIDIn(key))
            expected.push_back(*id);
    }
    std::sort(expected.begin(), expected.end());
    const std::vector<qvl::WireOrderID> first = qvl::wireIDKeysOf(read->entries);
    QVL_FUZZ_CHECK(first == expected);
    QVL_FUZZ_CHECK(qvl::wireIDKeysOf(read->entries) == expected);
    const qvl::WireIDSet known(first);
    for (const qvl::WireOrderID& id : expected)
        QVL_FUZZ_CHECK(known.contains(id));
}

// Read strictly: only the very bytes a record writes read as one.
void sourceRecord(const QByteArray& bytes)
{
    const auto read = qvl::SyncSourceRecord::decode(bytes);
    if (!read)
        return;
    QVL_FUZZ_CHECK(read->encode() == bytes);
    for (const auto& entry : read->entries)
        QVL_FUZZ_CHECK(read->find(entry.key) == &entry);
}

} // namespace sync_state_fuzz

QVL_FUZZ_TARGET(sync_state)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = qvl::fuzz::bytesOf(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0:
        sync_state_fuzz::idMap(bytes);
        break;
    case 1:
        sync_state_fuzz::meta(bytes);
        break;
    case 2:
        sync_state_fuzz::conflictIndex(bytes);
        break;
    case 3:
        sync_state_fuzz::shadowFile(bytes);
        break;
    case 5:
        sync_state_fuzz::sourceRecord(bytes);
        break;
    default:
        sync_state_fuzz::ledger(bytes);
        break;
    }
    return 0;
}
