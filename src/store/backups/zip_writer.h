#pragma once

#include "platform/error.h"
#include "store/files/file_bytes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace qvl {

// The writer refused to produce an archive that the zip format cannot hold.
class ZipWriteError : public Error {
public:
    enum class Kind {
        tooManyEntries,   // more than 65,535 members
        nameTooLong,      // a name of more than 65,535 UTF-8 bytes
        memberTooLarge,   // a member of 4 GiB or more
        archiveTooLarge,  // an offset or the central directory reaching 4 GiB
        dateOutOfRange,   // a clock outside the years 1980 to 2107
    };

    ZipWriteError(Kind kind, QString detail);
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// Builds one zip archive in memory. Members are compressed (raw DEFLATE) when
// they are added, and stored as they are when compression does not make them
// smaller. A member larger than `deflateBlockBytes` is compressed in blocks
// of that size on as many threads as the process may use, into one ordinary
// deflate stream whose bytes do not depend on the number of threads. The archive is plain zip: no ZIP64, no data descriptors, no extra
// fields, no comments, no folder members; names are written in UTF-8 with the
// UTF-8 flag set only on names that need it.
//
// Limits: at most 65,535 members, names of at most 65,535 UTF-8 bytes, and
// every size and offset below 4 GiB; beyond them `add` or `archiveData` throw
// ZipWriteError rather than writing an archive the tools would misread.
// One instance is used by one thread at a time.
class ZipWriter {
public:
    struct Entry {
        QString name;
        qint64 size = 0;        // the content's length, uncompressed
        QByteArray compressed;  // the bytes stored: deflated, or the content itself
        std::uint16_t method = 0;  // 8 when deflated, 0 when stored
        std::uint32_t crc = 0;     // CRC-32 of the content

        bool operator==(const Entry&) const = default;
    };

    static constexpr std::uint16_t methodStored = 0;
    static constexpr std::uint16_t methodDeflated = 8;
    static constexpr qsizetype maxEntries = 0xFFFF;
    static constexpr qsizetype maxNameBytes = 0xFFFF;
    // Members larger than this are compressed in blocks of this size.
    static constexpr qsizetype deflateBlockBytes = qsizetype(256) * 1024;

    // The members in the order they were added.
    const std::vector<Entry>& entries() const noexcept { return m_entries; }

    // Appends one member; two members may share a name. Throws ZipWriteError
    // for a name or data beyond the limits, or a 65,536th member. Only the
    // bytes stored are kept, not the content.
    void add(const QString& name, const QByteArray& data);
    // The same for content in the parts it was encoded in: compressed part
    // by part, never joined into one block first (unless it is stored as it
    // is), so that a large document is not held twice while it is zipped.
    // The archive's bytes are those of the joined content.
    void add(const QString& name, const FileBytes& data);
    // The text is stored as UTF-8 without a byte-order mark.
    void add(const QString& name, const QString& text);

    // The complete archive for the members added so far, every member stamped
    // with the current local time. Does not change `entries()`. Throws
    // ZipWriteError when the archive would reach 4 GiB or the clock lies
    // outside 1980 to 2107.
    QByteArray archiveData() const;
    // The same with a given modification time (read in local time).
    QByteArray archiveData(const QDateTime& modified) const;

    // The zip CRC-32 (the same as zlib's crc32); 0 for empty data.
    static std::uint32_t crc32(const QByteArray& data);
    static std::uint32_t crc32(const char* data, qsizetype size);

    // Raw DEFLATE of `data`, as `add` compresses it; empty when the data is
    // empty or the compressor gives nothing that fits in the data's length
    // plus 1,024 bytes.
    static QByteArray deflate(const QByteArray& data);

    // The DOS (time, date) pair of a local date and time, seconds halved.
    // Throws ZipWriteError for years outside 1980 to 2107.
    static std::pair<std::uint16_t, std::uint16_t> dosDateTime(const QDateTime& when);

private:
    std::vector<Entry> m_entries;
};

} // namespace qvl
