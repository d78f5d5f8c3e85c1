/*
 * Turns a record into one flat byte string and back, and finds entries by key. Encoding writes the
 * entries in the order they stand, while decoding checks each length against the bytes left before
 * reading and gives up at the first mismatch. Lookups go through a hash table of positions in
 * `entries`, which decoding fills as its last step. Changing `entries` does not update that table;
 * only a new call to buildIndex does.
 */
#include "sync/state/sync_source_record.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace qvl {

namespace sync_source_record {
namespace {

constexpr char magic[] = "QVLSRC1\n";
// Leaves out the terminating zero that sizeof counts, so 8 bytes are written and compared.
constexpr qsizetype magicBytes = sizeof(magic) - 1;
constexpr qsizetype digestBytes = qsizetype(sizeof(SyncSourceRecord::Digest));

} // namespace
} // namespace sync_source_record

size_t SyncSourceRecord::slotOf(const QString& key) const
{
    // The mask stands in for a modulo because the table size is a power of two. The table must not
    // be empty here: size() - 1 would wrap round. The fixed seed makes buildIndex and find start
    // from the same slot for a key.
    return size_t(qHash(key, size_t(0x9e3779b97f4a7c15ULL))) & (m_slots.size() - 1);
}

void SyncSourceRecord::buildIndex()
{
    m_slots.clear();
    if (entries.empty())
        return;
    size_t size = 16;
    // Doubling until at least half the slots stay free: 8 entries fit in 16 slots, 9 need 32. The
    // free slots are what ends the probing loops here and in find.
    while (size < 2 * entries.size())
        size *= 2;
    m_slots.assign(size, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t at = slotOf(entries[i].key);
        while (m_slots[at] != 0)
            at = (at + 1) & (size - 1);
        m_slots[at] = quint32(i + 1);
    }
}

const SyncSourceRecord::Entry* SyncSourceRecord::find(const QString& key) const
{
    if (!m_slots.empty()) {
        for (size_t at = slotOf(key);; at = (at + 1) & (m_slots.size() - 1)) {
            const quint32 slot = m_slots[at];
            if (slot == 0)
                return nullptr;
            // (An index left behind by entries changed since is not read.)
            if (slot > entries.size())
                break;
            const Entry& entry = entries[slot - 1];
            if (entry.key == key)
                return &entry;
        }
    }
    // Needs the entries in ascending key order, which decode enforces.
    const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const Entry& entry, const QString& k) { return entry.key < k; });
    return it != entries.end() && it->key == key ? &*it : nullptr;
}

QByteArray SyncSourceRecord::encode() const
{
    using namespace sync_source_record;
    QByteArray out;
    out.reserve(magicBytes + digestBytes + 4 + qsizetype(entries.size()) * (2 + 36 + 2 * digestBytes));
    out.append(magic, magicBytes);
    out.append(version.data(), digestBytes);
    char count[4];
    qToLittleEndian(quint32(entries.size()), count);
    out.append(count, 4);
    for (const Entry& entry : entries) {
        const QByteArray key = entry.key.toUtf8();
        char length[2];
        // Counts UTF-8 bytes, not QString's UTF-16 units: "é" is one unit but is stored with
        // length 2.
        qToLittleEndian(quint16(key.size()), length);
        out.append(length, 2);
        out.append(key);
        out.append(entry.source.data(), digestBytes);
        out.append(entry.payloadHash.data(), digestBytes);
    }
    return out;
}

std::optional<SyncSourceRecord> SyncSourceRecord::decode(QByteArrayView bytes)
{
    using namespace sync_source_record;
    const qsizetype head = magicBytes + digestBytes + 4;
    if (bytes.size() < head || std::memcmp(bytes.data(), magic, size_t(magicBytes)) != 0)
        return std::nullopt;
    SyncSourceRecord record;
    std::memcpy(record.version.data(), bytes.data() + magicBytes, size_t(digestBytes));
    const quint32 count = qFromLittleEndian<quint32>(bytes.data() + magicBytes + digestBytes);
    // Each entry takes at least its length, a byte of key and its digests:
    // a count the bytes cannot hold is refused before anything is sized.
    const qsizetype leastEntry = 2 + 1 + 2 * digestBytes;
    // With a 44-byte head and at least 67 bytes an entry, a 178-byte input can hold (178 - 44) /
    // 67 = 2 entries, so a count of 3 is refused.
    if (count > maxEntries || qsizetype(count) > (bytes.size() - head) / leastEntry)
        return std::nullopt;
    record.entries.reserve(count);
    qsizetype at = head;
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - at < 2)
            return std::nullopt;
        const qsizetype length = qFromLittleEndian<quint16>(bytes.data() + at);
        at += 2;
        if (length < 1 || length > maxKeyBytes || bytes.size() - at < length + 2 * digestBytes)
            return std::nullopt;
        const QByteArrayView keyBytes = bytes.sliced(at, length);
        // Only text that writes back as the very bytes read is a key: plain
        // ASCII always does (every key of most datasets), anything else is
        // written back to see.
        const bool ascii = std::all_of(keyBytes.begin(), keyBytes.end(), [](char c) { return uchar(c) < 0x80; });
        QString key = ascii ? QString::fromLatin1(keyBytes) : QString::fromUtf8(keyBytes);
        // fromUtf8 puts a replacement character where bytes are malformed, so those come back
        // different and are caught here.
        if (!ascii && key.toUtf8() != keyBytes)
            return std::nullopt;
        at += length;
        Entry entry;
        entry.key = std::move(key);
        std::memcpy(entry.source.data(), bytes.data() + at, size_t(digestBytes));
        std::memcpy(entry.payloadHash.data(), bytes.data() + at + digestBytes, size_t(digestBytes));
        at += 2 * digestBytes;
        // Strictly less, so a repeated key is refused as well as one out of order. The order is
        // QString's own, by UTF-16 units, the same that find's binary search uses.
        if (!record.entries.empty() && !(record.entries.back().key < entry.key))
            return std::nullopt;
        record.entries.push_back(std::move(entry));
    }
    if (at != bytes.size())
        return std::nullopt;
    // Slots hold positions rather than pointers, so the index stays valid when the record is moved
    // to the caller.
    record.buildIndex();
    return record;
}

} // namespace qvl
