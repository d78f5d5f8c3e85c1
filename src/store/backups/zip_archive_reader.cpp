#include "store/backups/zip_archive_reader.h"

#include "store/document/text_decoding.h"
#include "store/backups/zip_format.h"
#include "store/backups/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

namespace qvl {

namespace zip_archive_reader {
namespace {

using zipformat::centralHeaderSize;
using zipformat::dataDescriptorFlag;
using zipformat::endRecordSize;
using zipformat::localHeaderSize;
using zipformat::localHeaderSignature;
using zipformat::maxCommentSize;

// Bounds-checked little-endian reads over the archive bytes. Every offset is
// 64-bit and checked with `has` before a field is read.
class Bytes {
public:
    explicit Bytes(const QByteArray& bytes)
        : m_data(reinterpret_cast<const std::uint8_t*>(bytes.constData())), m_size(bytes.size()), m_bytes(bytes)
    {
    }

    qint64 size() const { return m_size; }
    bool has(qint64 at, qint64 length) const
    {
        return at >= 0 && length >= 0 && at <= m_size && length <= m_size - at;
    }
    std::uint16_t u16(qint64 at) const { return std::uint16_t(m_data[at] | (m_data[at + 1] << 8)); }
    std::uint32_t u32(qint64 at) const
    {
        return std::uint32_t(m_data[at]) | (std::uint32_t(m_data[at + 1]) << 8)
            | (std::uint32_t(m_data[at + 2]) << 16) | (std::uint32_t(m_data[at + 3]) << 24);
    }
    const char* at(qint64 offset) const { return reinterpret_cast<const char*>(m_data + offset); }
    const unsigned char* raw(qint64 offset) const { return m_data + offset; }
    QByteArray slice(qint64 at, qint64 length) const { return m_bytes.mid(qsizetype(at), qsizetype(length)); }

private:
    const std::uint8_t* m_data;
    qint64 m_size;
    const QByteArray& m_bytes;
};

struct EndRecord {
    std::uint16_t entryCount = 0;
    qint64 centralOffset = 0;
};

// The end record is searched from the last possible position down to the
// first one that leaves room for the longest comment.
std::optional<EndRecord> findEndOfCentralDirectory(const Bytes& b)
{
    if (b.size() < endRecordSize)
        return std::nullopt;
    const qint64 lowest = std::max<qint64>(0, b.size() - (endRecordSize + maxCommentSize));
    for (qint64 p = b.size() - endRecordSize; p >= lowest; --p) {
        const auto found = zipformat::readEndRecord(b.raw(p));
        if (!found)
            continue;
        EndRecord record{found->entryCount, found->centralOffset};
        if (record.centralOffset <= b.size())
            return record;
    }
    return std::nullopt;
}

// Folders, and the metadata the macOS Finder adds, are not members.
bool isSkippedName(const QString& name)
{
    if (name.endsWith(u'/'))
        return true;
    if (name.startsWith(QLatin1String("__MACOSX/")) || name.contains(QLatin1String("/__MACOSX/")))
        return true;
    const qsizetype slash = name.lastIndexOf(u'/');
    return QStringView(name).mid(slash + 1).startsWith(QLatin1String("._"));
}

// Output is produced and checked in slices of this size, so that the CRC-32
// reads each slice while it is still in the cache.
constexpr qint64 inflateSliceBytes = qint64(256) * 1024;

struct Inflated {
    QByteArray data;
    std::uint32_t crc = 0;  // CRC-32 of `data`
};

// Inflates a raw DEFLATE stream that must give exactly `expectedSize` bytes.
// The output grows as the stream produces it, never past the expected size,
// so a size declared far larger than the stream costs nothing. Returns none
// when the stream is broken, does not end, or would give more or fewer bytes.
std::optional<Inflated> inflateMember(const char* input, qint64 inputSize, qint64 expectedSize)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    zs.avail_in = uInt(inputSize);  // below 4 GiB: it came from a 32-bit field

    QByteArray out;
    qint64 produced = 0;
    uLong crc = 0;
    char spill = 0;
    for (;;) {
        const bool full = produced == out.size();
        if (full && out.size() < expectedSize) {
            const qint64 grown = std::max<qint64>({qint64(64) * 1024, inputSize * 4, qint64(out.size()) * 2});
            out.resize(qsizetype(std::min(expectedSize, grown)));
        }
        // Once the expected size is reached, a one-byte spill buffer tells a
        // stream that ends there from one that would go on.
        const bool spilling = produced == out.size();
        zs.next_out = reinterpret_cast<Bytef*>(spilling ? &spill : out.data() + produced);
        zs.avail_out = spilling ? 1 : uInt(std::min<qint64>(out.size() - produced, inflateSliceBytes));
        const uInt before = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qint64 written = qint64(before - zs.avail_out);
        if (spilling && written > 0)
            return std::nullopt;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.constData() + produced), z_size_t(written));
        produced += written;
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_OK)
            continue;
        // Z_BUF_ERROR with room left means the input ran out before the end.
        if (rc == Z_BUF_ERROR && zs.avail_out == 0)
            continue;
        return std::nullopt;
    }
    if (produced != expectedSize)
        return std::nullopt;
    out.truncate(qsizetype(produced));
    return Inflated{std::move(out), std::uint32_t(crc)};
}

struct MemberHeader {
    qint64 localOffset = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
};

// Where a member's data starts, from its local header; none when the header
// is damaged or the data reaches past the end.
std::optional<qint64> memberDataStart(const Bytes& bytes, const MemberHeader& header)
{
    const qint64 local = header.localOffset;
    if (!bytes.has(local, localHeaderSize))
        return std::nullopt;
    const auto localHeader = zipformat::readLocalHeader(bytes.raw(local));
    if (!localHeader)
        return std::nullopt;
    const qint64 dataStart = local + localHeader->dataOffset();
    if (!bytes.has(dataStart, header.compressedSize))
        return std::nullopt;
    return dataStart;
}

// The member's content, when it is intact and at most `maxBytes` long.
// Checked before any allocation: the size comes from the archive.
std::optional<QByteArray> memberData(const Bytes& bytes, const MemberHeader& header, qint64 maxBytes)
{
    const std::optional<qint64> dataStart = memberDataStart(bytes, header);
    if (!dataStart || header.uncompressedSize > maxBytes)
        return std::nullopt;
    std::optional<Inflated> data;
    if (header.method == ZipWriter::methodStored) {
        if (header.compressedSize == header.uncompressedSize) {
            QByteArray stored = bytes.slice(*dataStart, header.compressedSize);
            const std::uint32_t crc = ZipWriter::crc32(stored);
            data = Inflated{std::move(stored), crc};
        }
    } else if (header.method == ZipWriter::methodDeflated) {
        if (header.compressedSize == 0)
            data = Inflated{};
        else
            data = inflateMember(bytes.at(*dataStart), header.compressedSize, header.uncompressedSize);
        // A stream that inflates to nothing is no member.
        if (data && data->data.isEmpty() && header.compressedSize > 0)
            data.reset();
    }
    if (!data || data->data.size() != header.uncompressedSize || data->crc != header.crc)
        return std::nullopt;
    return std::move(data->data);
}

// The first bytes of a member's content, at most `maxBytes`, for telling
// what a member is without inflating all of it; none when its header is
// damaged or its method unknown. The rest of the member is not checked.
std::optional<QByteArray> memberPrefix(const Bytes& bytes, const MemberHeader& header, qint64 maxBytes)
{
    const std::optional<qint64> dataStart = memberDataStart(bytes, header);
    if (!dataStart)
        return std::nullopt;
    const qint64 wanted = std::min(maxBytes, header.uncompressedSize);
    if (header.method == ZipWriter::methodStored)
        return bytes.slice(*dataStart, std::min(wanted, header.compressedSize));
    if (header.method != ZipWriter::methodDeflated)
        return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out(qsizetype(std::max<qint64>(wanted, 0)), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.at(*dataStart)));
    zs.avail_in = uInt(header.compressedSize);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    int rc = Z_OK;
    while (rc == Z_OK && zs.avail_out > 0)
        rc = inflate(&zs, Z_NO_FLUSH);
    const qint64 produced = qint64(out.size()) - qint64(zs.avail_out);
    inflateEnd(&zs);
    if (rc != Z_OK && rc != Z_STREAM_END && produced == 0)
        return std::nullopt;
    out.truncate(qsizetype(produced));
    return out;
}

// Whether a member's content is longer than `limit` bytes. Deflated data is
// inflated in slices that are counted and dropped, so the answer costs no
// memory whatever the member holds. False when the header is damaged, the
// method unknown, or the stream breaks before it passes the limit.
bool memberHoldsMoreThan(const Bytes& bytes, const MemberHeader& header, qint64 limit)
{
    const std::optional<qint64> dataStart = memberDataStart(bytes, header);
    if (!dataStart)
        return false;
    if (header.method == ZipWriter::methodStored)
        return header.compressedSize > limit;
    if (header.method != ZipWriter::methodDeflated)
        return false;
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.at(*dataStart)));
    zs.avail_in = uInt(header.compressedSize);
    QByteArray slice(qsizetype(inflateSliceBytes), Qt::Uninitialized);
    qint64 produced = 0;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(slice.data());
        zs.avail_out = uInt(slice.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += qint64(slice.size()) - qint64(zs.avail_out);
        if (produced > limit)
            return true;
        if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0))
            continue;
        return false;
    }
}

struct Listed {
    QString name;
    MemberHeader header;
};

// The members the directory (or, without one, the local headers) lists, in
// order, without reading their data. Members whose data overlaps an earlier
// member's are left out: real archives never share bytes, and sharing is how
// a small file claims to hold gigabytes.
class Walk {
public:
    explicit Walk(const QByteArray& archive) : m_bytes(archive) {}

    std::vector<Listed> run()
    {
        if (const auto end = findEndOfCentralDirectory(m_bytes))
            readCentralDirectory(*end);
        else
            readLocalHeaders();
        return std::move(m_listed);
    }

private:
    void readCentralDirectory(const EndRecord& end)
    {
        qint64 cursor = end.centralOffset;
        for (int i = 0; i < end.entryCount; ++i) {
            if (!m_bytes.has(cursor, centralHeaderSize))
                return;
            const auto central = zipformat::readCentralHeader(m_bytes.raw(cursor));
            if (!central)
                return;
            MemberHeader header;
            header.method = central->method;
            header.crc = central->crc;
            header.compressedSize = central->compressedSize;
            header.uncompressedSize = central->uncompressedSize;
            header.localOffset = central->localOffset;
            if (!m_bytes.has(cursor + centralHeaderSize, central->nameLength))
                return;
            const QString name = decodeUTF8Repairing(m_bytes.slice(cursor + centralHeaderSize, central->nameLength));
            addMember(name, header);
            cursor += central->recordSize();
        }
    }

    // Recovery for an archive whose end was cut off: the local headers carry
    // the same sizes, except for members whose sizes follow their data.
    void readLocalHeaders()
    {
        qint64 cursor = 0;
        while (m_bytes.has(cursor, localHeaderSize) && m_bytes.u32(cursor) == localHeaderSignature) {
            const zipformat::LocalHeader local = *zipformat::readLocalHeader(m_bytes.raw(cursor));
            MemberHeader header;
            header.localOffset = cursor;
            header.method = local.method;
            header.crc = local.crc;
            header.compressedSize = local.compressedSize;
            header.uncompressedSize = local.uncompressedSize;
            const qint64 dataStart = cursor + local.dataOffset();
            if ((local.flags & dataDescriptorFlag) != 0 || !m_bytes.has(dataStart, header.compressedSize))
                return;
            const QString name = decodeUTF8Repairing(m_bytes.slice(cursor + localHeaderSize, local.nameLength));
            addMember(name, header);
            cursor = dataStart + header.compressedSize;
        }
    }

    void addMember(const QString& name, const MemberHeader& header)
    {
        if (isSkippedName(name))
            return;
        const std::optional<qint64> dataStart = memberDataStart(m_bytes, header);
        if (!dataStart)
            return;
        // The local header counts as the member's: two directory entries
        // pointing at one header share it even when their data is empty.
        const qint64 from = header.localOffset;
        const qint64 to = *dataStart + header.compressedSize;
        auto next = m_ranges.lower_bound(from);
        if ((next != m_ranges.end() && next->first < to) || (next != m_ranges.begin() && std::prev(next)->second > from)) {
            ++m_sharing;
            return;
        }
        m_ranges.emplace(from, to);
        m_listed.push_back({name, header});
    }

public:
    // The entries left out because their bytes overlap a listed member's.
    qint64 sharing() const { return m_sharing; }

private:
    qint64 m_sharing = 0;
    Bytes m_bytes;
    std::map<qint64, qint64> m_ranges; // start to end of every listed member's bytes
    std::vector<Listed> m_listed;
};

} // namespace
} // namespace zip_archive_reader

std::vector<ZipArchiveReader::Entry> ZipArchiveReader::entries(const QByteArray& archive)
{
    const zip_archive_reader::Bytes bytes(archive);
    std::vector<Entry> out;
    qint64 produced = 0;
    for (const zip_archive_reader::Listed& listed : zip_archive_reader::Walk(archive).run()) {
        if (auto data = zip_archive_reader::memberData(bytes, listed.header, maxTotalBytes - produced)) {
            produced += data->size();
            out.push_back({listed.name, std::move(*data)});
        }
    }
    return out;
}

qint64 ZipArchiveReader::entriesSharingBytes(const QByteArray& archive)
{
    zip_archive_reader::Walk walk(archive);
    (void)walk.run();
    return walk.sharing();
}

std::vector<ZipArchiveReader::Member> ZipArchiveReader::members(const QByteArray& archive)
{
    std::vector<Member> out;
    for (const zip_archive_reader::Listed& listed : zip_archive_reader::Walk(archive).run()) {
        Member member;
        member.name = listed.name;
        member.size = listed.header.uncompressedSize;
        member.localOffset = listed.header.localOffset;
        member.method = listed.header.method;
        member.crc = listed.header.crc;
        member.compressedSize = listed.header.compressedSize;
        out.push_back(std::move(member));
    }
    return out;
}

namespace zip_archive_reader {
namespace {

MemberHeader headerOf(const ZipArchiveReader::Member& member)
{
    MemberHeader header;
    header.localOffset = member.localOffset;
    header.method = member.method;
    header.crc = member.crc;
    header.compressedSize = member.compressedSize;
    header.uncompressedSize = member.size;
    return header;
}

} // namespace
} // namespace zip_archive_reader

std::optional<QByteArray> ZipArchiveReader::prefix(const QByteArray& archive, const Member& member, qint64 maxBytes)
{
    return zip_archive_reader::memberPrefix(zip_archive_reader::Bytes(archive), zip_archive_reader::headerOf(member),
                                            maxBytes);
}

bool ZipArchiveReader::holdsMoreThan(const QByteArray& archive, const Member& member, qint64 limit)
{
    return zip_archive_reader::memberHoldsMoreThan(zip_archive_reader::Bytes(archive),
                                                   zip_archive_reader::headerOf(member), limit);
}

std::optional<QByteArray> ZipArchiveReader::read(const QByteArray& archive, const Member& member, qint64 maxBytes)
{
    return zip_archive_reader::memberData(zip_archive_reader::Bytes(archive), zip_archive_reader::headerOf(member),
                                          maxBytes);
}

} // namespace qvl
