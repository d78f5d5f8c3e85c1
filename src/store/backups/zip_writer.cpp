#include "store/backups/zip_writer.h"

#include <QDate>
#include <QTime>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace qvl {

namespace zip_writer {
namespace {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t endRecordSignature = 0x06054b50;
constexpr std::uint16_t versionNeeded = 20;
// Made on Unix, format 2.0: with the MS-DOS value common unzip tools ignore
// the UTF-8 flag and garble accented member names on extraction.
constexpr std::uint16_t versionMadeBy = 0x0314;
// A regular file readable and writable by its owner, readable by others
// (Unix mode in the high half); without it unzip creates unreadable files.
constexpr std::uint32_t externalAttributes = std::uint32_t(0100644) << 16;
constexpr std::uint16_t utf8NameFlag = 0x0800;
constexpr qsizetype localHeaderSize = 30;
constexpr qsizetype centralHeaderSize = 46;
// 0xFFFFFFFF in a size or offset field tells the tools to look for a ZIP64
// record, which this writer never writes, so the largest usable value is one
// below it.
constexpr qint64 maxFieldValue = 0xFFFFFFFE;

QString writeErrorTitle()
{
    return QStringLiteral("Could not write the archive");
}

// Members larger than one block are compressed block by block on several
// threads; smaller ones in one call. A block is primed with the 32 KiB of
// data before it (deflate's whole window), so splitting costs almost no
// compression, and it ends on a byte boundary (a sync flush) so that the
// blocks' outputs concatenate into one valid stream. The blocks do not
// depend on the number of threads: the archive's bytes depend on the data
// alone.
constexpr qsizetype deflateBlockBytes = ZipWriter::deflateBlockBytes;
constexpr qsizetype deflateWindowBytes = qsizetype(1) << 15;

int usableCores()
{
#ifdef __linux__
    // The cores this process may run on, which a CPU mask can make fewer
    // than the machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Runs task(0) to task(count - 1) on the calling thread and up to one helper
// thread per further core; returns when all have run. The first exception a
// task throws is rethrown here after every thread has finished.
template <typename Task>
void runInParallel(qsizetype count, const Task& task)
{
    std::atomic<qsizetype> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (qsizetype i = next++; i < count && !failed; i = next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    const qsizetype wanted = std::min<qsizetype>(count, usableCores()) - 1;
    for (qsizetype i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (...) {
            break;  // no more threads to be had: the ones there do the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

struct Compressed {
    QByteArray deflated;  // empty when deflate failed or gave too much
    std::uint32_t crc = 0;
};

Bytef* bytef(const char* data)
{
    return reinterpret_cast<Bytef*>(const_cast<char*>(data));
}

// A member's content, one block or the parts it was encoded in, read range
// by range: in place where a range lies within one part, otherwise copied
// into the caller's scratch (a block and its window at most), so that the
// content is never joined whole.
class MemberBytes {
public:
    explicit MemberBytes(const FileBytes& bytes) : m_parts(bytes.parts()), m_size(bytes.size())
    {
        m_starts.reserve(m_parts.size());
        qsizetype at = 0;
        for (const QByteArray& part : m_parts) {
            m_starts.push_back(at);
            at += part.size();
        }
    }

    qsizetype size() const { return m_size; }

    // The bytes of [begin, end), end after begin and within the content.
    const char* range(qsizetype begin, qsizetype end, std::vector<char>& scratch) const
    {
        std::size_t part = std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), begin) - m_starts.begin()) - 1;
        qsizetype from = begin - m_starts[part];
        if (end - begin <= m_parts[part].size() - from)
            return m_parts[part].constData() + from;
        scratch.resize(std::size_t(end - begin));
        for (qsizetype copied = 0; copied < end - begin; ++part, from = 0) {
            const qsizetype n = std::min(end - begin - copied, m_parts[part].size() - from);
            std::memcpy(scratch.data() + copied, m_parts[part].constData() + from, std::size_t(n));
            copied += n;
        }
        return scratch.data();
    }

    std::uint32_t crc() const
    {
        uLong crc = 0;
        for (const QByteArray& part : m_parts)
            crc = crc32_z(crc, bytef(part.constData()), z_size_t(part.size()));
        return std::uint32_t(crc);
    }

private:
    const std::vector<QByteArray>& m_parts;
    std::vector<qsizetype> m_starts;
    qsizetype m_size;
};

bool initDeflate(z_stream& zs)
{
    return deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

// Raw DEFLATE of a whole member in one call; empty when the output would not
// fit in the data's length plus 1,024 bytes.
QByteArray deflateInOneCall(const char* data, qsizetype size)
{
    z_stream zs{};
    if (!initDeflate(zs))
        return {};
    QByteArray out(size + 1024, Qt::Uninitialized);
    zs.next_in = bytef(data);
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = ::deflate(&zs, Z_FINISH);
    const auto produced = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END || produced == 0)
        return {};
    out.truncate(produced);
    return out;
}

// One block of a member: `size` bytes at `data`, following `primeSize`
// bytes of the member just before it. The last block ends the stream; the
// others end with a sync flush (an empty stored block), which leaves the
// stream open and byte-aligned. Returns false when zlib fails.
bool deflateBlock(const char* data, qsizetype size, qsizetype primeSize, bool last, QByteArray& out)
{
    z_stream zs{};
    if (!initDeflate(zs))
        return false;
    struct End {
        z_stream* zs;
        ~End() { deflateEnd(zs); }
    } end{&zs};
    if (primeSize > 0 && deflateSetDictionary(&zs, bytef(data - primeSize), uInt(primeSize)) != Z_OK)
        return false;
    // The bound covers a finished stream; a sync flush adds at most a few
    // bytes, and the loop below grows the buffer should it need more.
    out = QByteArray(qsizetype(deflateBound(&zs, uLong(size))) + 16, Qt::Uninitialized);
    zs.next_in = bytef(data);
    zs.avail_in = uInt(size);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const auto produced = qsizetype(zs.total_out);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = uInt(out.size() - produced);
        const int rc = ::deflate(&zs, flush);
        if (last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0))
            break;
        // Anything else but a full output buffer is a failure.
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || zs.avail_out > 0)
            return false;
        out.resize(out.size() * 2);
    }
    out.truncate(qsizetype(zs.total_out));
    return true;
}

Compressed deflateInBlocks(const MemberBytes& data)
{
    const qsizetype size = data.size();
    const qsizetype count = (size + deflateBlockBytes - 1) / deflateBlockBytes;
    struct Block {
        QByteArray out;
        std::uint32_t crc = 0;
        bool ok = false;
    };
    std::vector<Block> blocks(static_cast<std::size_t>(count));
    runInParallel(count, [&](qsizetype i) {
        const qsizetype start = i * deflateBlockBytes;
        const qsizetype length = std::min(deflateBlockBytes, size - start);
        const qsizetype prime = std::min(start, deflateWindowBytes);
        std::vector<char> scratch;
        const char* bytes = data.range(start - prime, start + length, scratch) + prime;
        Block& block = blocks[std::size_t(i)];
        block.crc = ZipWriter::crc32(bytes, length);
        block.ok = deflateBlock(bytes, length, prime, i == count - 1, block.out);
    });

    Compressed result;
    std::uint32_t crc = 0;
    qsizetype total = 0;
    bool ok = true;
    for (qsizetype i = 0; i < count; ++i) {
        const Block& block = blocks[std::size_t(i)];
        const qsizetype length = std::min(deflateBlockBytes, size - i * deflateBlockBytes);
        crc = std::uint32_t(crc32_combine(crc, block.crc, z_off_t(length)));
        total += block.out.size();
        ok = ok && block.ok;
    }
    result.crc = crc;
    if (!ok || total > size + 1024)
        return result;
    result.deflated.reserve(total);
    for (Block& block : blocks) {
        result.deflated.append(block.out);
        block.out = QByteArray();
    }
    return result;
}

Compressed compress(const MemberBytes& data)
{
    // zlib counts in 32-bit units; members that large are refused by add().
    if (data.size() == 0 || data.size() > qsizetype(maxFieldValue) - 1024)
        return {QByteArray(), data.crc()};
    if (data.size() > deflateBlockBytes)
        return deflateInBlocks(data);
    std::vector<char> scratch;
    const char* bytes = data.range(0, data.size(), scratch);
    return {deflateInOneCall(bytes, data.size()), ZipWriter::crc32(bytes, data.size())};
}

class ByteSink {
public:
    void u16(std::uint16_t v)
    {
        m_bytes.append(char(v & 0xFF));
        m_bytes.append(char(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.append(char((v >> shift) & 0xFF));
    }
    void bytes(const QByteArray& b) { m_bytes.append(b); }
    void reserve(qint64 size) { m_bytes.reserve(qsizetype(size)); }
    qint64 size() const { return m_bytes.size(); }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Checked before anything is written, so a refused archive costs no memory.
std::uint32_t checkedField(qint64 value, const QString& what)
{
    if (value < 0 || value > maxFieldValue)
        throw ZipWriteError(ZipWriteError::Kind::archiveTooLarge,
                            QStringLiteral("The %1 would reach 4 GB, more than a zip archive can hold.").arg(what));
    return std::uint32_t(value);
}

} // namespace
} // namespace zip_writer

ZipWriteError::ZipWriteError(Kind kind, QString detail)
    : Error(zip_writer::writeErrorTitle(), std::move(detail)), m_kind(kind)
{
}

std::uint32_t ZipWriter::crc32(const char* data, qsizetype size)
{
    if (size <= 0)
        return 0;
    return std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(data), z_size_t(size)));
}

std::uint32_t ZipWriter::crc32(const QByteArray& data)
{
    return crc32(data.constData(), data.size());
}

QByteArray ZipWriter::deflate(const QByteArray& data)
{
    const FileBytes bytes(data);
    return zip_writer::compress(zip_writer::MemberBytes(bytes)).deflated;
}

std::pair<std::uint16_t, std::uint16_t> ZipWriter::dosDateTime(const QDateTime& when)
{
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!d.isValid() || d.year() < 1980 || d.year() > 2107)
        throw ZipWriteError(ZipWriteError::Kind::dateOutOfRange,
                            QStringLiteral("The clock reads a year outside 1980 to 2107, which a zip archive cannot record."));
    const auto time = std::uint16_t(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
    const auto date = std::uint16_t((d.year() - 1980) * 512 + d.month() * 32 + d.day());
    return {time, date};
}

void ZipWriter::add(const QString& name, const QByteArray& data)
{
    add(name, FileBytes(data));
}

void ZipWriter::add(const QString& name, const FileBytes& data)
{
    if (qsizetype(m_entries.size()) >= maxEntries)
        throw ZipWriteError(ZipWriteError::Kind::tooManyEntries,
                            QStringLiteral("A zip archive holds at most 65,535 files."));
    if (name.toUtf8().size() > maxNameBytes)
        throw ZipWriteError(ZipWriteError::Kind::nameTooLong,
                            QStringLiteral("A file name in a zip archive is limited to 65,535 bytes."));
    if (data.size() > zip_writer::maxFieldValue)
        throw ZipWriteError(ZipWriteError::Kind::memberTooLarge,
                            QStringLiteral("\"%1\" is 4 GB or more, more than a zip archive can hold.").arg(name));
    Entry entry;
    entry.name = name;
    entry.size = data.size();
    zip_writer::Compressed compressed = zip_writer::compress(zip_writer::MemberBytes(data));
    entry.crc = compressed.crc;
    QByteArray& deflated = compressed.deflated;
    if (!deflated.isEmpty() && deflated.size() < data.size()) {
        entry.method = methodDeflated;
        entry.compressed = std::move(deflated);
    } else {
        // Content that does not compress is stored whole: one block of it,
        // shared where it came as one.
        entry.method = methodStored;
        entry.compressed = data.joined();
    }
    m_entries.push_back(std::move(entry));
}

void ZipWriter::add(const QString& name, const QString& text)
{
    add(name, text.toUtf8());
}

QByteArray ZipWriter::archiveData() const
{
    return archiveData(QDateTime::currentDateTime());
}

QByteArray ZipWriter::archiveData(const QDateTime& modified) const
{
    const auto [dosTime, dosDate] = dosDateTime(modified);

    struct Laid {
        QByteArray name;
        std::uint16_t flags;
        std::uint32_t offset;
    };
    std::vector<Laid> laid;
    laid.reserve(m_entries.size());

    // Lay out and check every offset before allocating the archive.
    qint64 position = 0;
    for (const Entry& e : m_entries) {
        QByteArray name = e.name.toUtf8();
        bool needsUtf8 = false;
        for (char c : std::as_const(name))
            needsUtf8 = needsUtf8 || std::uint8_t(c) >= 0x80;
        laid.push_back({std::move(name), needsUtf8 ? zip_writer::utf8NameFlag : std::uint16_t(0),
                        zip_writer::checkedField(position, QStringLiteral("archive"))});
        position += zip_writer::localHeaderSize + laid.back().name.size() + e.compressed.size();
    }
    const std::uint32_t centralOffset = zip_writer::checkedField(position, QStringLiteral("archive"));
    qint64 centralSize = 0;
    for (const Laid& l : laid)
        centralSize += zip_writer::centralHeaderSize + l.name.size();
    zip_writer::checkedField(centralSize, QStringLiteral("archive's directory"));
    zip_writer::checkedField(position + centralSize, QStringLiteral("archive"));

    zip_writer::ByteSink out;
    out.reserve(position + centralSize + 22);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        const Laid& l = laid[i];
        out.u32(zip_writer::localHeaderSignature);
        out.u16(zip_writer::versionNeeded);
        out.u16(l.flags);
        out.u16(e.method);
        out.u16(dosTime);
        out.u16(dosDate);
        out.u32(e.crc);
        out.u32(std::uint32_t(e.compressed.size()));
        out.u32(std::uint32_t(e.size));
        out.u16(std::uint16_t(l.name.size()));
        out.u16(0);
        out.bytes(l.name);
        out.bytes(e.compressed);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        const Laid& l = laid[i];
        out.u32(zip_writer::centralHeaderSignature);
        out.u16(zip_writer::versionMadeBy);
        out.u16(zip_writer::versionNeeded);
        out.u16(l.flags);
        out.u16(e.method);
        out.u16(dosTime);
        out.u16(dosDate);
        out.u32(e.crc);
        out.u32(std::uint32_t(e.compressed.size()));
        out.u32(std::uint32_t(e.size));
        out.u16(std::uint16_t(l.name.size()));
        out.u16(0);  // extra field length
        out.u16(0);  // comment length
        out.u16(0);  // disk number start
        out.u16(0);  // internal attributes
        out.u32(zip_writer::externalAttributes);
        out.u32(l.offset);
        out.bytes(l.name);
    }
    out.u32(zip_writer::endRecordSignature);
    out.u16(0);
    out.u16(0);
    out.u16(std::uint16_t(m_entries.size()));
    out.u16(std::uint16_t(m_entries.size()));
    out.u32(std::uint32_t(centralSize));
    out.u32(centralOffset);
    out.u16(0);
    return out.take();
}

} // namespace qvl
