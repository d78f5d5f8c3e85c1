/*
 * Builds ZIP archives for the tests and finds or rewrites their header fields. The 16-bit and
 * 32-bit helpers do the little-endian access, the layout walk uses them to locate headers and
 * data, and the directory rewriter starts from that layout.
 */
#include "store/zip_test_support.h"

#include "store/backups/zip_writer.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace qvl::test {

std::uint16_t le16(const QByteArray& bytes, qsizetype at)
{
    // The casts to unsigned stop a byte above 0x7F from being sign-extended; the bytes 34 12 give
    // 0x1234.
    return std::uint16_t(std::uint8_t(bytes.at(at)) | (std::uint8_t(bytes.at(at + 1)) << 8));
}

std::uint32_t le32(const QByteArray& bytes, qsizetype at)
{
    return std::uint32_t(le16(bytes, at)) | (std::uint32_t(le16(bytes, at + 2)) << 16);
}

void put16(QByteArray& bytes, qsizetype at, std::uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void put32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    put16(bytes, at, std::uint16_t(value & 0xFFFF));
    put16(bytes, at + 2, std::uint16_t(value >> 16));
}

QDateTime fixedZipTime()
{
    // A fixed time keeps the clock out of the archive's bytes.
    return QDateTime(QDate(2024, 3, 2), QTime(14, 30, 59), Qt::LocalTime);
}

QByteArray writeArchive(const Members& members)
{
    ZipWriter writer;
    for (const auto& [name, data] : members)
        writer.add(name, data);
    return writer.archiveData(fixedZipTime());
}

ZipLayout layoutOf(const QByteArray& archive)
{
    ZipLayout layout;
    // Holds only for an archive without a comment, whose end record is its last 22 bytes.
    layout.endRecord = archive.size() - 22;
    layout.centralOffset = le32(archive, layout.endRecord + 16);
    const int count = le16(archive, layout.endRecord + 10);
    qsizetype cursor = layout.centralOffset;
    for (int i = 0; i < count; ++i) {
        layout.centralHeaders.push_back(cursor);
        const qsizetype local = le32(archive, cursor + 42);
        layout.localHeaders.push_back(local);
        // The compressed size comes from the directory, and the result is one past the last data
        // byte.
        layout.dataEnds.push_back(local + 30 + le16(archive, local + 26) + le16(archive, local + 28)
                                  + le32(archive, cursor + 20));
        cursor += 46 + le16(archive, cursor + 28) + le16(archive, cursor + 30) + le16(archive, cursor + 32);
    }
    return layout;
}

QByteArray withCentralHeaders(const QByteArray& archive, const std::vector<int>& order)
{
    const ZipLayout layout = layoutOf(archive);
    // The local part stays as it is, so repeated headers point at the same data.
    QByteArray out = archive.left(layout.centralOffset);
    for (int index : order) {
        const qsizetype at = layout.centralHeaders.at(std::size_t(index));
        const qsizetype length = 46 + le16(archive, at + 28) + le16(archive, at + 30) + le16(archive, at + 32);
        out.append(archive.mid(at, length));
    }
    QByteArray end = archive.mid(layout.endRecord, 22);
    put16(end, 8, std::uint16_t(order.size()));
    put16(end, 10, std::uint16_t(order.size()));
    // The directory's start is unchanged, so only the counts and its size are rewritten.
    put32(end, 12, std::uint32_t(out.size() - layout.centralOffset));
    out.append(end);
    return out;
}

} // namespace qvl::test
