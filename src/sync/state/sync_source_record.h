#pragma once

// What this computer's local payloads of a dataset were made from, key by
// key, kept across runs beside the shadows: for each key, a digest of
// everything its payload is written from and the SHA-256 of the bytes that
// gave. The first diff after a start reads a key whose digest is the one
// kept, and whose ledger entry holds those very bytes, as unchanged without
// writing its payload again; any other key is written as always. A digest
// names the encoding it was made under (`version`), so a build that writes
// payloads otherwise never takes a record of an older one.
//
// Every entry states a fact about the encoding alone (these inputs write
// bytes of this hash), true whatever else changes: an entry left behind by
// a swim edited or removed since is never matched, only kept until the next
// record replaces it.
//
// On disk: "QVLSRC1\n", the version (32 bytes), the count (4 bytes, little
// endian), then per entry in ascending key order the key's UTF-8 length (2
// bytes), the key and the two digests. Read strictly: a file of any other
// form, size or order gives no record at all.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

struct SyncSourceRecord {
    using Digest = std::array<char, 32>;
    struct Entry {
        QString key;
        Digest source{};
        Digest payloadHash{};

        bool operator==(const Entry&) const = default;
    };

    Digest version{};
    // In ascending key order, each key once.
    std::vector<Entry> entries;

    // The same version and entries (the index aside).
    bool operator==(const SyncSourceRecord& other) const
    {
        return version == other.version && entries == other.entries;
    }

    // By the index when it is built (decode builds it), else by halves:
    // the first diff after a start looks up every key, and halving tens of
    // thousands of keys strewn over the heap cost more than the rest of
    // taking a swim as unchanged.
    const Entry* find(const QString& key) const;
    // Builds the index of the entries as they are now.
    void buildIndex();

    // No record holds more entries than this (more than any database holds
    // records), nor a key longer than this.
    static constexpr size_t maxEntries = 4'000'000;
    static constexpr qsizetype maxKeyBytes = 512;

    QByteArray encode() const;
    // None for anything but a file encode() writes.
    static std::optional<SyncSourceRecord> decode(QByteArrayView bytes);

    static QString fileName(const QString& dataset) { return QStringLiteral("sources-") + dataset + QStringLiteral(".bin"); }

private:
    // Open addressing on the keys' hashes: each slot the place of an entry
    // plus one, or 0 for none; a power of two in size, at most half full.
    std::vector<quint32> m_slots;
    size_t slotOf(const QString& key) const;
};

// A digest's bytes as a ledger hash holds them (32 bytes): equal only when
// `hash` is exactly those bytes.
inline bool sameDigest(const SyncSourceRecord::Digest& digest, const QByteArray& hash)
{
    return hash.size() == qsizetype(digest.size()) && std::equal(digest.begin(), digest.end(), hash.constData());
}

} // namespace qvl
