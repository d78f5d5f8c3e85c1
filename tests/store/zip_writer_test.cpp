/*
 * Checks ZipWriter from four sides: against literal record bytes at fixed offsets, against zlib,
 * by reading archives back with ZipArchiveReader, and by running the installed unzip and zipinfo.
 * Most tests add members to a writer, call archiveData with the fixed local time and compare the
 * result, so output is repeatable from run to run. Test content comes from two seeded generators,
 * one for noise that deflate cannot shrink and one for text that it can, which steers a member to
 * the stored or the deflated path. The tool tests share a fixture that writes one archive to a
 * temporary directory before each test.
 */
#include "store/backups/zip_writer.h"

#include "store/backups/zip_archive_reader.h"
#include "store/zip_test_support.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <random>

#include <sched.h>

namespace qvl {
namespace {

using test::le16;
using test::le32;

// The same count and seed give the same bytes on every platform, because the sequence of mt19937
// is fixed by the C++ standard. Taking the low eight bits directly keeps that; a standard
// distribution object could give other values with another library.
QByteArray randomBytes(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    // The buffer may start uninitialized because the loop below writes every byte of it.
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(rng() & 0xFF);
    return bytes;
}

TEST(ZipWriter, EmptyArchiveIsTheEndRecordAlone)
{
    const QByteArray archive = ZipWriter().archiveData(test::fixedZipTime());
    // An end record without a comment is 22 bytes long: the four-byte signature and 18 bytes of
    // fields. The loop reads those 18 bytes as nine 16-bit words, so the 32-bit size and offset
    // are covered as two halves each.
    ASSERT_EQ(archive.size(), 22);
    EXPECT_EQ(le32(archive, 0), 0x06054b50u);
    for (int field = 4; field < 22; field += 2)
        EXPECT_EQ(le16(archive, field), 0) << "at offset " << field;
    EXPECT_TRUE(ZipArchiveReader::entries(archive).empty());
}

// Walks both members in order and carries the end of one member's data forward as the expected
// start of the next, so a gap or an overlap between members fails as well as a wrong field.
TEST(ZipWriter, WritesHeadersWithSharedFields)
{
    const QByteArray text = QByteArray(10000, 'a');
    ZipWriter writer;
    writer.add(QStringLiteral("hello.txt"), QByteArray("hello"));
    writer.add(QStringLiteral("Résultats/é.json"), text);
    const QByteArray archive = writer.archiveData(test::fixedZipTime());
    const test::ZipLayout layout = test::layoutOf(archive);
    ASSERT_EQ(layout.centralHeaders.size(), 2u);

    struct Expected {
        QByteArray name;
        std::uint16_t flags;
        std::uint16_t method;
        std::uint32_t crc;
        std::uint32_t uncompressed;
    };
    // The two rows take opposite paths. The ASCII name has no flags, and its five bytes are too
    // short to gain from deflate, so the method is 0. The accented name needs flag bit 11
    // (0x0800), which marks it as UTF-8, and the 10,000 equal letters are deflated, method 8.
    const Expected expected[] = {
        {"hello.txt", 0, 0, std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>("hello"), 5)), 5},
        {"R\xC3\xA9sultats/\xC3\xA9.json", 0x0800, 8,
         std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(text.constData()), uInt(text.size()))), 10000},
    };
    qsizetype nextLocal = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        const ZipWriter::Entry& entry = writer.entries()[i];
        const qsizetype local = layout.localHeaders[i];
        const qsizetype central = layout.centralHeaders[i];
        EXPECT_EQ(local, nextLocal);
        EXPECT_EQ(le32(archive, local), 0x04034b50u);
        EXPECT_EQ(le32(archive, central), 0x02014b50u);
        EXPECT_EQ(le16(archive, central + 4), 0x0314);  // version made by: Unix, 2.0
        // The fields the two headers share, local offset first.
        const std::pair<int, int> shared[] = {{4, 6}, {6, 8}, {8, 10}, {10, 12}, {12, 14}, {14, 16}, {18, 20}, {22, 24}, {26, 28}, {28, 30}};
        // The central header has the extra two-byte "version made by" field right after its
        // signature, so a shared field lies two bytes later there: the flags are at 6 in the local
        // header and at 8 in the central one.
        for (auto [l, c] : shared)
            EXPECT_EQ(archive.mid(local + l, 2), archive.mid(central + c, 2)) << "local offset " << l;
        EXPECT_EQ(le16(archive, local + 4), 20);
        EXPECT_EQ(le16(archive, local + 6), expected[i].flags);
        EXPECT_EQ(le16(archive, local + 8), expected[i].method);
        // 14:30:59 packs as 14 << 11 | 30 << 5 | 59 / 2, that is 28672 + 960 + 29 = 29661 or
        // 0x73DD. The date below is (2024 - 1980) << 9 | 3 << 5 | 2 = 22626 or 0x5862.
        EXPECT_EQ(le16(archive, local + 10), 0x73DD);
        EXPECT_EQ(le16(archive, local + 12), 0x5862);
        EXPECT_EQ(le32(archive, local + 14), expected[i].crc);
        EXPECT_EQ(le32(archive, local + 18), std::uint32_t(entry.compressed.size()));
        EXPECT_EQ(le32(archive, local + 22), expected[i].uncompressed);
        EXPECT_EQ(le16(archive, local + 26), expected[i].name.size());
        EXPECT_EQ(le16(archive, local + 28), 0);
        EXPECT_EQ(archive.mid(local + 30, expected[i].name.size()), expected[i].name);
        EXPECT_EQ(archive.mid(local + 30 + expected[i].name.size(), entry.compressed.size()), entry.compressed);
        // Comment, disk and internal attributes zero; a regular file's Unix
        // mode; then the local header offset.
        EXPECT_EQ(archive.mid(central + 32, 6), QByteArray(6, '\0'));
        // For an entry made on Unix the mode sits in the upper 16 bits of the external attributes:
        // octal 100644 is 0x81A4, so the field reads 0x81A40000.
        EXPECT_EQ(le32(archive, central + 38), std::uint32_t(0100644) << 16);
        EXPECT_EQ(le32(archive, central + 42), std::uint32_t(local));
        EXPECT_EQ(archive.mid(central + 46, expected[i].name.size()), expected[i].name);
        nextLocal = layout.dataEnds[i];
    }
    // The central directory starts directly after the last member's data, and its size below is
    // the distance from there to the end record, so nothing may lie between these parts.
    EXPECT_EQ(layout.centralOffset, nextLocal);
    EXPECT_EQ(le16(archive, layout.endRecord + 8), 2);
    EXPECT_EQ(le16(archive, layout.endRecord + 10), 2);
    EXPECT_EQ(le32(archive, layout.endRecord + 12), std::uint32_t(layout.endRecord - layout.centralOffset));
    EXPECT_EQ(le16(archive, layout.endRecord + 20), 0);
}

// The method is chosen for each member: deflate is kept only where it makes the data smaller.
// Noise and the short note stay as they are, and the empty member has no bytes at all and a CRC of
// 0.
TEST(ZipWriter, StoresWhatDoesNotCompress)
{
    const QByteArray noise = randomBytes(100, 7);
    const QByteArray letters(10000, 'a');
    ZipWriter writer;
    writer.add(QStringLiteral("noise.bin"), noise);
    writer.add(QStringLiteral("letters.txt"), letters);
    writer.add(QStringLiteral("empty.txt"), QByteArray());
    writer.add(QStringLiteral("note.txt"), QStringLiteral("Zoë"));

    const auto& e = writer.entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].method, ZipWriter::methodStored);
    EXPECT_EQ(e[0].compressed, noise);
    EXPECT_EQ(e[1].method, ZipWriter::methodDeflated);
    EXPECT_LT(e[1].compressed.size(), 200);
    EXPECT_EQ(e[1].size, letters.size());
    EXPECT_EQ(e[2].method, ZipWriter::methodStored);
    EXPECT_TRUE(e[2].compressed.isEmpty());
    EXPECT_EQ(e[2].crc, 0u);
    EXPECT_EQ(e[3].method, ZipWriter::methodStored);
    EXPECT_EQ(e[3].compressed, QByteArray("Zo\xC3\xAB"));  // UTF-8, no byte-order mark

    // The deflated form is raw DEFLATE: zlib without a header inflates it.
    QByteArray back(letters.size(), '\0');
    z_stream zs{};
    // Negative window bits tell zlib to expect a raw stream, without the zlib header and checksum.
    // A ZIP member holds the raw form.
    ASSERT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
    // zlib declares next_in as non-const by default but only reads through it, so the cast does
    // not lead to a write into the entry's shared data.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e[1].compressed.constData()));
    zs.avail_in = uInt(e[1].compressed.size());
    zs.next_out = reinterpret_cast<Bytef*>(back.data());
    zs.avail_out = uInt(back.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    inflateEnd(&zs);
    EXPECT_EQ(back, letters);
}

// Text that deflate shrinks but cannot reduce to a few repeats: numbered
// records with random values.
QByteArray recordText(qsizetype size, unsigned seed)
{
    // Each record carries the offset at which it starts as its id, so no two records are equal,
    // while the fixed words around the numbers still give deflate plenty to match.
    std::mt19937 rng(seed);
    QByteArray text;
    // The loop stops only after reaching the size, so the last record may run past it. The 64
    // spare bytes take that overshoot without a new allocation, and the truncate cuts the text to
    // the exact size, even in mid-record: a size of 1 gives just "{".
    text.reserve(size + 64);
    while (text.size() < size)
        text += "{\"id\": " + QByteArray::number(text.size()) + ", \"time\": " + QByteArray::number(rng() % 100000)
            + "},\n";
    text.truncate(size);
    return text;
}

// zlib's own inflate of a raw stream, which must end exactly where the bytes
// end.
std::optional<QByteArray> inflateRaw(const QByteArray& stream, qsizetype size)
{
    // The one byte beyond the expected size lets a stream that inflates to too much show itself:
    // the result then differs from the data or the stream does not reach its end. It also leaves
    // zlib some output space when the size is 0.
    QByteArray out(size + 1, '\0');
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    zs.avail_in = uInt(stream.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    // Both conditions are needed. Z_STREAM_END alone would accept stray bytes after the final
    // block, and used-up input alone would accept a stream that was cut off before its end marker.
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    out.truncate(qsizetype(zs.total_out));
    inflateEnd(&zs);
    if (!whole)
        return std::nullopt;
    return out;
}

// Large members are compressed in blocks on several threads; whatever the
// size, the member is one valid stream that zlib and our reader give back
// exactly, and what does not compress is still stored.
TEST(ZipWriter, MembersAcrossBlockBoundariesReadBackExactly)
{
    constexpr qsizetype block = ZipWriter::deflateBlockBytes;
    // The sizes sit on either side of each decision: nothing, a single byte, one short of a block,
    // exactly one, one over, a whole number of blocks, and several blocks with a remainder.
    const qsizetype sizes[] = {0, 1, block - 1, block, block + 1, 3 * block, 3 * block + 12345};
    for (const bool compressible : {true, false}) {
        for (const qsizetype size : sizes) {
            SCOPED_TRACE(testing::Message() << (compressible ? "text" : "noise") << " of " << size << " bytes");
            const QByteArray data = compressible ? recordText(size, unsigned(size)) : randomBytes(int(size), unsigned(size));
            ZipWriter writer;
            writer.add(QStringLiteral("database.json"), data);
            const ZipWriter::Entry& entry = writer.entries().front();
            EXPECT_EQ(entry.crc, std::uint32_t(::crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()),
                                                         z_size_t(data.size()))));
            // Text of 0 or 1 byte is stored too. Even the shortest raw stream for one byte takes
            // three bytes: 3 header bits, 8 for the letter and 7 for the end code make 18 bits.
            if (compressible && size > 1) {
                ASSERT_EQ(entry.method, ZipWriter::methodDeflated);
                EXPECT_LT(entry.compressed.size(), data.size() / 2);
                EXPECT_EQ(inflateRaw(entry.compressed, size), data);
            } else {
                EXPECT_EQ(entry.method, ZipWriter::methodStored);
                EXPECT_EQ(entry.compressed, data);
            }
            const std::vector<ZipArchiveReader::Entry> back =
                ZipArchiveReader::entries(writer.archiveData(test::fixedZipTime()));
            ASSERT_EQ(back.size(), 1u);
            // Comparing inside EXPECT_TRUE keeps a failure from printing both buffers, which can
            // be several blocks long.
            EXPECT_TRUE(back.front().data == data);
        }
    }
}

// Content added in the parts an encoder made it in is compressed where the
// parts lie, a block or its window straddling two or more of them copied;
// the archive must be byte for byte that of the joined content.
TEST(ZipWriter, AMemberAddedInPartsIsTheArchiveOfItsBytesJoined)
{
    constexpr qsizetype block = ZipWriter::deflateBlockBytes;
    // Deflate can refer back at most 32 KiB, so this is as much of the preceding data as can
    // matter to a block.
    constexpr qsizetype window = qsizetype(32) * 1024;
    const QByteArray text = recordText(3 * block + 12345, 3);
    const QByteArray small = recordText(5000, 4);
    const QByteArray noise = randomBytes(int(block + 10), 5);
    std::vector<qsizetype> everyThousand;
    for (qsizetype at = 1000; at < text.size(); at += 1000)
        everyThousand.push_back(at);
    struct Case {
        const char* what;
        const QByteArray* data;
        std::vector<qsizetype> cuts; // where one part ends and the next begins
    };
    // Cuts are offsets into the data, in ascending order. With {block - 1, block + 1} the middle
    // part holds the last byte of the first block and the first byte of the second. With {block +
    // 10, block + 20} the second block takes 10 bytes from the end of the first part, the whole
    // 10-byte second part and the rest from the third.
    const Case cases[] = {
        {"one part", &text, {}},
        {"a cut on a block boundary", &text, {block}},
        {"a part of two bytes across a boundary", &text, {block - 1, block + 1}},
        {"a cut inside the next block's window", &text, {2 * block - 1000}},
        {"a cut where the window starts", &text, {2 * block - window}},
        {"a block spanning three parts", &text, {block + 10, block + 20}},
        {"a part every thousand bytes", &text, everyThousand},
        {"a member smaller than a block in three parts", &small, {1, 2500}},
        {"noise stored as it is, in two parts", &noise, {block / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QByteArray> parts;
        qsizetype from = 0;
        // Cuts {1, 2500} on the 5,000-byte text become five parts of 1, 0, 2499, 0 and 2500 bytes.
        // The tail after the last cut is added behind the loop, so an empty cut list gives one
        // part with everything.
        for (const qsizetype cut : c.cuts) {
            parts.push_back(c.data->mid(from, cut - from));
            parts.emplace_back(); // an empty part between is nothing
            from = cut;
        }
        parts.push_back(c.data->mid(from));
        ZipWriter joined;
        joined.add(QStringLiteral("database.json"), *c.data);
        ZipWriter inParts;
        inParts.add(QStringLiteral("database.json"), FileBytes(std::move(parts)));
        // Comparing the entries first covers method, CRC and compressed bytes apart from the
        // archive, so a failure here points to how the parts were compressed rather than to how
        // the records were laid out.
        EXPECT_EQ(inParts.entries(), joined.entries());
        const QByteArray archive = inParts.archiveData(test::fixedZipTime());
        EXPECT_TRUE(archive == joined.archiveData(test::fixedZipTime()));
        const std::vector<ZipArchiveReader::Entry> back = ZipArchiveReader::entries(archive);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_TRUE(back.front().data == *c.data);
    }
}

// Each block starts with the data before it as history, so matches reach
// across block boundaries: a 16 KiB pattern repeated over four blocks is
// stored about once, not once per block.
TEST(ZipWriter, BlocksReachBackIntoThePreviousBlock)
{
    const QByteArray pattern = randomBytes(16 * 1024, 11);
    const QByteArray data = pattern.repeated(int(4 * ZipWriter::deflateBlockBytes / pattern.size()));
    const QByteArray deflated = ZipWriter::deflate(data);
    // The pattern is shorter than deflate's 32 KiB reach, so each repeat can point 16 KiB back,
    // even at the start of a block. Blocks without history would each hold the random pattern
    // once, about 64 KiB over four blocks, well above this bound of 32 KiB.
    EXPECT_LT(deflated.size(), 2 * pattern.size());
    EXPECT_EQ(inflateRaw(deflated, data.size()), data);
}

// The blocks do not depend on the threads at hand: the same data gives the
// same archive on one core as on many.
TEST(ZipWriter, CompressionDoesNotDependOnTheCores)
{
    const QByteArray data = recordText(5 * ZipWriter::deflateBlockBytes + 99, 5);
    const QByteArray onAll = ZipWriter::deflate(data);

    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // The first core is looked up in the current mask instead of taking core 0, since a container
    // or job runner may not allow core 0 to this process, and setting it would then fail.
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // A pid of 0 means the calling thread, and threads it starts from here on inherit its mask, so
    // the workers of the next call share the one core.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const QByteArray onOne = ZipWriter::deflate(data);
    // The full mask goes back before the results are compared; otherwise the tests that follow in
    // this process would stay on one core.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);

    // Two empty results would also be equal, so this rules out a pass in which nothing was
    // compressed.
    EXPECT_FALSE(onAll.isEmpty());
    EXPECT_TRUE(onOne == onAll);
}

TEST(ZipWriter, Crc32MatchesZlib)
{
    EXPECT_EQ(ZipWriter::crc32(QByteArray()), 0u);
    // 0xCBF43926 is the published check value of this CRC for the digits 1 to 9, so this line does
    // not depend on zlib. The sizes below include ones that leave a remainder when data is read in
    // wider steps, such as 4097 = 512 * 8 + 1.
    EXPECT_EQ(ZipWriter::crc32(QByteArray("123456789")), 0xCBF43926u);
    for (int size : {1, 2, 255, 256, 4097}) {
        const QByteArray data = randomBytes(size, unsigned(size));
        EXPECT_EQ(ZipWriter::crc32(data), ::crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(size)))
            << "size " << size;
    }
}

// Writing an archive must be repeatable: a second call on the same writer gives the same bytes.
// Both members have the name a.txt, so a repeated name is accepted rather than refused.
TEST(ZipWriter, ArchiveDataDoesNotChangeEntries)
{
    ZipWriter writer;
    writer.add(QStringLiteral("a.txt"), QByteArray(500, 'x'));
    writer.add(QStringLiteral("a.txt"), QByteArray("second"));
    // This is a copy on purpose of the comparison below; a reference would compare the entries
    // with themselves and could not fail.
    const auto before = writer.entries();
    const QByteArray first = writer.archiveData(test::fixedZipTime());
    const QByteArray second = writer.archiveData(test::fixedZipTime());
    EXPECT_EQ(first, second);
    EXPECT_EQ(writer.entries(), before);
}

// The time holds hours, minutes and half seconds in 5, 6 and 5 bits, the date years since 1980,
// month and day in 7, 4 and 5. The second and third cases are the ends of that range: 1 January
// 1980 is 0 << 9 | 1 << 5 | 1 = 0x0021, and 31 December 2107 has the largest year, 127, giving
// 0xFF9F.
TEST(ZipWriter, DosDateAndTime)
{
    struct Case {
        QDate date;
        QTime time;
        std::uint16_t dosTime;
        std::uint16_t dosDate;
    };
    const Case cases[] = {
        {QDate(2024, 3, 2), QTime(14, 30, 59), 0x73DD, 0x5862},
        {QDate(1980, 1, 1), QTime(0, 0, 0), 0x0000, 0x0021},
        {QDate(2107, 12, 31), QTime(23, 59, 58), 0xBF7D, 0xFF9F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const auto [time, date] = ZipWriter::dosDateTime(QDateTime(c.date, c.time, Qt::LocalTime));
        EXPECT_EQ(time, c.dosTime);
        EXPECT_EQ(date, c.dosDate);
    }
    // A UTC moment is written in local time (America/New_York in tests).
    const auto [time, date] = ZipWriter::dosDateTime(QDateTime(QDate(2024, 3, 2), QTime(19, 30, 59), Qt::UTC));
    // New York is five hours behind UTC on this date, so 19:30:59 UTC is 14:30:59 there and gives
    // the same two words as the first case.
    EXPECT_EQ(time, 0x73DD);
    EXPECT_EQ(date, 0x5862);
}

TEST(ZipWriter, RefusesWhatTheFormatCannotHold)
{
    ZipWriter writer;
    writer.add(QStringLiteral("a.txt"), QByteArray("a"));
    // The first two moments lie one second before and directly after the range that the seven-bit
    // year can hold. The third is an invalid QDateTime, which is refused with the same kind of
    // error.
    for (const QDateTime& when : {QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59), Qt::LocalTime),
                                  QDateTime(QDate(2108, 1, 1), QTime(0, 0), Qt::LocalTime), QDateTime()}) {
        try {
            (void)writer.archiveData(when);
            ADD_FAILURE() << "no error for " << when.toString(Qt::ISODate).toStdString();
        } catch (const ZipWriteError& error) {
            EXPECT_EQ(error.kind(), ZipWriteError::Kind::dateOutOfRange);
        }
    }

    // The headers keep the name length in 16 bits, so 65,535 bytes is the longest name and must
    // still be accepted; one more letter must be refused.
    const QString longest(ZipWriter::maxNameBytes, u'n');
    writer.add(longest, QByteArray("fits"));
    try {
        writer.add(longest + u'n', QByteArray());
        ADD_FAILURE() << "no error for a name of 65,536 bytes";
    } catch (const ZipWriteError& error) {
        EXPECT_EQ(error.kind(), ZipWriteError::Kind::nameTooLong);
    }
    // The limit is in UTF-8 bytes: 32,768 two-byte letters are too many.
    EXPECT_THROW(writer.add(QString(32768, u'é'), QByteArray()), ZipWriteError);

    // The refused dates and names must leave the writer usable and unchanged: only the two
    // accepted members are read back.
    const auto read = ZipArchiveReader::entries(writer.archiveData(test::fixedZipTime()));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].name, longest);
}

// The end record counts entries in 16 bits. The names run from "0" to "65534", so the last one
// read back also shows that the order held and that the refused entry left no trace.
TEST(ZipWriter, HoldsAtMost65535Entries)
{
    ZipWriter writer;
    for (int i = 0; i < 65535; ++i)
        writer.add(QString::number(i), QByteArray());
    try {
        writer.add(QStringLiteral("one too many"), QByteArray());
        ADD_FAILURE() << "no error for the 65,536th entry";
    } catch (const ZipWriteError& error) {
        EXPECT_EQ(error.kind(), ZipWriteError::Kind::tooManyEntries);
    }
    const auto read = ZipArchiveReader::entries(writer.archiveData(test::fixedZipTime()));
    ASSERT_EQ(read.size(), 65535u);
    EXPECT_EQ(read.back().name, QStringLiteral("65534"));
}

// The common zip tools accept what is written here.
class ZipWriterTools : public ::testing::Test {
protected:
    // Gives an empty string when the program is not on the search path; the tests take that as the
    // sign to skip instead of fail.
    static QString tool(const QString& name)
    {
        return QStandardPaths::findExecutable(name);
    }

    // Returns what the program wrote to standard output and standard error together, so a warning
    // also ends up in the text that callers compare. The exit code is -1 when the program did not
    // finish normally.
    static QByteArray run(const QString& program, const QStringList& arguments, int* exitCode)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The UTF-8 locale makes the tools print accented member names as they are, whatever
        // locale the test run itself has.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // The wait of up to 60 seconds also fails when the program could not be started, so both
        // cases give -1 and no output.
        if (!process.waitForFinished(60000)) {
            *exitCode = -1;
            return {};
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAll();
    }

    void SetUp() override
    {
        // Members are added in list order, so an index into m_members is also the index of the
        // writer's entry, which the zipinfo test relies on.
        for (const auto& [name, data] : m_members)
            m_writer.add(name, data);
        m_path = m_dir.filePath(QStringLiteral("written.zip"));
        // The file is local to SetUp, so it is flushed and closed on return, before a test hands
        // the path to a tool.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(m_writer.archiveData(test::fixedZipTime())), 0);
    }

    // The mix covers both methods, an accented name in a folder, an empty member and, with
    // blocks.json, content that fills two blocks and runs seven bytes into a third.
    const test::Members m_members = {
        {QStringLiteral("database.json"), QByteArray("{\"name\": \"Team\"}\n").repeated(200)},
        {QStringLiteral("README.txt"), QByteArray("A backup.\n")},
        {QStringLiteral("Résultats/é.txt"), QByteArray("accent")},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("noise.bin"), randomBytes(300, 3)},
        {QStringLiteral("blocks.json"), recordText(2 * ZipWriter::deflateBlockBytes + 7, 9)},
    };
    ZipWriter m_writer;
    // Each test gets a fixture of its own and so a directory of its own, which is removed with its
    // files when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(ZipWriterTools, UnzipTestsTheArchiveClean)
{
    const QString unzip = tool(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    int exitCode = 0;
    const QByteArray output = run(unzip, {QStringLiteral("-t"), m_path}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("No errors detected")) << output.toStdString();
    // unzip prints one such line per member, so the count shows that it found every member and did
    // not stop early.
    EXPECT_EQ(output.count("    testing: "), qsizetype(m_members.size())) << output.toStdString();

    for (const char* name : {"database.json", "blocks.json"}) {
        const auto member = std::find_if(m_members.begin(), m_members.end(),
                                         [name](const auto& m) { return m.first == QLatin1String(name); });
        ASSERT_NE(member, m_members.end());
        // With -p unzip writes only the member's content, so the output must equal the original
        // bytes. The two names chosen are both deflated, one within a single block and one across
        // several.
        EXPECT_TRUE(run(unzip, {QStringLiteral("-p"), m_path, QString::fromLatin1(name)}, &exitCode) == member->second)
            << name;
        EXPECT_EQ(exitCode, 0);
    }
}

TEST_F(ZipWriterTools, UnzipAcceptsTheLargestEntryCount)
{
    // 65,535 fills the 16-bit count that the tools also read as a hint of
    // ZIP64; the archive must still test clean without one.
    const QString unzip = tool(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    ZipWriter writer;
    // Each member holds its own number as text, so the members have data for unzip to check,
    // unlike the empty ones in the count test above.
    for (int i = 0; i < 65535; ++i)
        writer.add(QString::number(i), QByteArray::number(i));
    const QString path = m_dir.filePath(QStringLiteral("full.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(writer.archiveData(test::fixedZipTime())), 0);
    // The file must be closed here because it stays in scope while unzip runs; bytes still in its
    // buffer would be missing from the archive on disk.
    file.close();
    int exitCode = 0;
    const QByteArray output = run(unzip, {QStringLiteral("-t"), path}, &exitCode);
    // Only the last 2,000 bytes are shown on failure, since the full output has a line for each of
    // the 65,535 members.
    EXPECT_EQ(exitCode, 0) << output.right(2000).toStdString();
    EXPECT_EQ(output.count("    testing: "), 65535);
}

TEST_F(ZipWriterTools, ZipinfoListsTheHeadersAsWritten)
{
    const QString zipinfo = tool(QStringLiteral("zipinfo"));
    if (zipinfo.isEmpty())
        GTEST_SKIP() << "zipinfo is not installed";
    int exitCode = 0;
    // The -T option prints dates as plain digits, yyyymmdd.hhmmss, which do not change with the
    // locale. The 59 seconds of the fixed time come back as 58, since 29 half seconds are stored.
    const QString output = QString::fromUtf8(run(zipinfo, {QStringLiteral("-T"), m_path}, &exitCode));
    ASSERT_EQ(exitCode, 0) << output.toStdString();

    // One line per member: attributes, version, system, size, type, method,
    // date and time (seconds in steps of two), name.
    const QRegularExpression line(QStringLiteral(
        "^-rw-r--r--\\s+2\\.0 unx\\s+(\\d+) \\S\\S (defN|stor) 20240302\\.143058 (.+)$"),
        QRegularExpression::MultilineOption);
    // Only member lines start with the file mode, so the heading and the totals that zipinfo
    // prints around them do not match and add no rows.
    std::vector<QRegularExpressionMatch> rows;
    for (auto it = line.globalMatch(output); it.hasNext();)
        rows.push_back(it.next());
    // This has to stop the test on failure, because the loop uses the row number to pick the
    // writer's entry.
    ASSERT_EQ(rows.size(), m_members.size()) << output.toStdString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ZipWriter::Entry& entry = m_writer.entries()[i];
        SCOPED_TRACE(entry.name.toStdString());
        EXPECT_EQ(rows[i].captured(1).toLongLong(), entry.size);
        EXPECT_EQ(rows[i].captured(2), entry.method == ZipWriter::methodDeflated ? u"defN" : u"stor");
        // Marked as made on Unix, the UTF-8 names list as they are too.
        EXPECT_EQ(rows[i].captured(3), entry.name);
    }
}

} // namespace
} // namespace qvl
