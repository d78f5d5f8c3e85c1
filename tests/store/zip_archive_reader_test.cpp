/*
 * Checks what the ZIP reader returns for good, damaged, cut and oversized archives. Most archives
 * are built in memory by the project's own writer, and a layout helper then finds their headers,
 * so that a test can overwrite one field of a copy and see which members survive. The fixture
 * class shares one three-member archive among the patch, truncation and bit-flip tests and builds
 * it anew for each. Later tests cover the limits on memory and output, directory entries that
 * share data, and the calls that list members first and then read them singly. Builds with
 * AddressSanitizer also measure the largest allocation.
 */
#include "store/backups/zip_archive_reader.h"

#include "common/test_support.h"
#include "store/zip_test_support.h"
#include "store/backups/zip_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// Set when the compiler announces AddressSanitizer through a predefined macro; the branch below
// asks through __has_feature instead. That question sits in a nested #if because a preprocessor
// without __has_feature could not parse the call.
#define QVL_HAS_MALLOC_HOOKS 1
// Declared by hand, so the C linkage and the parameter types have to match the function in the
// sanitizer runtime.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVL_HAS_MALLOC_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif
#endif

namespace qvl {
namespace zip_archive_reader_test {
namespace {

using test::le16;
using test::le32;
using test::put16;
using test::put32;
using Entries = std::vector<ZipArchiveReader::Entry>;

// Keeps order and repeated names, so comparing the result with what the reader returns also checks
// both.
Entries entriesOf(const test::Members& members)
{
    Entries entries;
    for (const auto& [name, data] : members)
        entries.push_back({name, data});
    return entries;
}

std::vector<QString> namesOf(const Entries& entries)
{
    std::vector<QString> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

QByteArray meetText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "D1M  Swimmer" + QByteArray::number(i) + "  50 FREE  " + QByteArray::number(25 + i % 9) + ".31Y\r\n";
    return text;
}

TEST(ZipArchiveReader, ReadsBackWhatTheWriterWrote)
{
    // Includes a member without data, a name outside ASCII and two members of the same name, which
    // must both come back in their order.
    const test::Members members = {
        {QStringLiteral("database.json"), meetText(300)},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("Résultats/Zoë.txt"), QByteArray("accent")},
        {QStringLiteral("same.txt"), QByteArray("first")},
        {QStringLiteral("same.txt"), QByteArray("second")},
    };
    EXPECT_EQ(ZipArchiveReader::entries(test::writeArchive(members)), entriesOf(members));
}

TEST(ZipArchiveReader, ReadsAnArchiveMadeByTheZipTool)
{
    // Stored and deflated members, a folder entry, extra fields that differ
    // between the local and central headers, and an archive comment.
    const Entries expected = {
        {QStringLiteral("Meet Results/empty.txt"), QByteArray()},
        {QStringLiteral("Meet Results/meet.hy3"), test::readFixture(QStringLiteral("zip/made-by-zip-meet.hy3"))},
        {QStringLiteral("readme.txt"), QByteArray("Stored as it is.\n")},
    };
    // Stops here if the fixture is not the expected file, so that a bad fixture is not taken for a
    // reader error.
    ASSERT_EQ(expected[1].data.size(), 3600);
    EXPECT_EQ(ZipArchiveReader::entries(test::readFixture(QStringLiteral("zip/made-by-zip.zip"))), expected);
}

TEST(ZipArchiveReader, BytesThatAreNoArchiveReadAsEmpty)
{
    // Without members the archive is the 22-byte end record alone.
    QByteArray endOnly = test::writeArchive({});
    QByteArray offsetPastEnd = endOnly;
    // Offset 16 of the end record holds where the directory starts, and 23 lies one byte past the
    // end of this archive.
    put32(offsetPastEnd, 16, 23);
    // A comment length is a 16-bit field, so a comment has at most 65535 bytes. With 65536 bytes
    // behind it, the record starts one byte further from the end than a valid one can.
    QByteArray endRecordTooEarly = endOnly + QByteArray(65536, 'c');
    put16(endRecordTooEarly, 20, 65535);

    const std::pair<const char*, QByteArray> cases[] = {
        {"nothing", QByteArray()},
        {"21 bytes", QByteArray(21, 'P')},
        {"22 zero bytes", QByteArray(22, '\0')},
        {"text", meetText(50)},
        {"empty archive", endOnly},
        {"end record with its directory past the end", offsetPastEnd},
        {"end record below the search window", endRecordTooEarly},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(ZipArchiveReader::entries(bytes).empty());
    }
}

TEST(ZipArchiveReader, FindsTheEndRecordBehindTheLongestComment)
{
    const test::Members members = {{QStringLiteral("a.txt"), QByteArray("alpha")}};
    QByteArray archive = test::writeArchive(members);
    // The comment length is the last field of the end record, and the archive has no comment yet,
    // so the field is the last two bytes. It must be written before the comment is appended, while
    // that position still holds.
    put16(archive, archive.size() - 2, 65535);
    archive += QByteArray(65535, 'c');
    EXPECT_EQ(ZipArchiveReader::entries(archive), entriesOf(members));
}

TEST(ZipArchiveReader, LeavesOutFoldersAndFinderMetadata)
{
    test::Members members;
    for (const char* name : {"Meet/", "Meet/meet.hy3", "__MACOSX/", "__MACOSX/Meet/._meet.hy3", "Meet/__MACOSX/x.txt",
                             "._top.txt", "Meet/._meet.hy3", "x__MACOSX/kept.txt", "Meet/.hidden", "Meet/a._b"})
        members.push_back({QString::fromUtf8(name), QByteArray(name)});
    // The metadata folder counts only as a whole path component, so "x__MACOSX" stays. The "._"
    // prefix counts only at the start of the file name, so ".hidden" and "a._b" stay.
    const std::vector<QString> expected = {QStringLiteral("Meet/meet.hy3"), QStringLiteral("x__MACOSX/kept.txt"),
                                           QStringLiteral("Meet/.hidden"), QStringLiteral("Meet/a._b")};
    EXPECT_EQ(namesOf(ZipArchiveReader::entries(test::writeArchive(members))), expected);
}

TEST(ZipArchiveReader, NamesAreDecodedAsUtf8WhateverTheFlags)
{
    QByteArray archive = test::writeArchive({{QStringLiteral("é.txt"), QByteArray("x")},
                                             {QStringLiteral("plain.txt"), QByteArray("y")}});
    const test::ZipLayout layout = test::layoutOf(archive);
    put16(archive, layout.centralHeaders[0] + 8, 0);  // the UTF-8 flag cleared
    // A central header has 46 fixed bytes before its name, so this replaces the "p". 0xE9 opens a
    // three-byte UTF-8 sequence, but "l" cannot continue it, which gives one replacement character
    // and leaves "lain.txt" whole. The local header still says "plain.txt", so the name must come
    // from the directory.
    archive[layout.centralHeaders[1] + 46] = char(0xE9);  // "plain" with a Latin-1 byte
    const auto read = ZipArchiveReader::entries(archive);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, QStringLiteral("é.txt"));
    EXPECT_EQ(read[1].name, QString(QChar::ReplacementCharacter) + QStringLiteral("lain.txt"));
}

// Byte patches of one good archive of three members: a stored text, a
// deflated text, and a stored member whose two bytes happen to be an empty
// deflate stream. Each patch names the check it trips.
class ZipArchivePatches : public ::testing::Test {
protected:
    // The asserts hold what the patches rely on: three members, the second of them deflated. If
    // one fails, GoogleTest does not run the test body.
    void SetUp() override
    {
        m_archive = test::writeArchive(m_members);
        m_layout = test::layoutOf(m_archive);
        ASSERT_EQ(m_layout.centralHeaders.size(), 3u);
        ASSERT_EQ(le16(m_archive, m_layout.centralHeaders[1] + 10), 8);
    }

    qsizetype central(int i) const { return m_layout.centralHeaders[std::size_t(i)]; }
    qsizetype local(int i) const { return m_layout.localHeaders[std::size_t(i)]; }
    // The data starts after the 30 fixed bytes of the local header and the name, whose length is
    // at offset 26. An extra field is not added, so this fits local headers without one.
    qsizetype data(int i) const { return local(i) + 30 + le16(m_archive, local(i) + 26); }

    const test::Members m_members = {
        {QStringLiteral("first.txt"), QByteArray("First member.\n")},
        {QStringLiteral("second.txt"), meetText(100)},
        {QStringLiteral("third.bin"), QByteArray("\x03\x00", 2)},
    };
    QByteArray m_archive;
    test::ZipLayout m_layout;
};

TEST_F(ZipArchivePatches, DropOnlyTheDamagedMember)
{
    const std::vector<QString> all = {QStringLiteral("first.txt"), QStringLiteral("second.txt"), QStringLiteral("third.bin")};
    const std::vector<QString> withoutSecond = {QStringLiteral("first.txt"), QStringLiteral("third.bin")};
    const std::vector<QString> firstOnly = {QStringLiteral("first.txt")};
    // The patch changes a copy in place, and expected lists the names that must survive it, in
    // archive order.
    struct Case {
        const char* label;
        std::function<void(QByteArray&)> patch;
        std::vector<QString> expected;
    };
    // In a central header the method is at offset 10, the CRC-32 at 16, the compressed size at 20,
    // the declared size at 24 and the local header's offset at 42. Damage there costs one member,
    // but a header that cannot be walked past also costs those after it. An offset of size - 29
    // leaves one byte too few for a local header, and the 13 given for the first member is one
    // less than its 14 bytes. Entry count 9 still gives three members, because the end record
    // follows the third header.
    const Case cases[] = {
        {"method 12", [&](QByteArray& a) { put16(a, central(1) + 10, 12); }, withoutSecond},
        {"local signature wrong", [&](QByteArray& a) { a[local(1)] = 'X'; }, withoutSecond},
        {"local header offset past the end", [&](QByteArray& a) { put32(a, central(1) + 42, std::uint32_t(a.size() - 29)); }, withoutSecond},
        {"local header offset at 4 GiB", [&](QByteArray& a) { put32(a, central(1) + 42, 0xFFFFFFFFu); }, withoutSecond},
        {"local name length reaching past the end", [&](QByteArray& a) { put16(a, local(1) + 26, 0xFFFF); }, withoutSecond},
        {"compressed size past the end", [&](QByteArray& a) { put32(a, central(1) + 20, 0xFFFFFFF0u); }, withoutSecond},
        {"CRC-32 wrong", [&](QByteArray& a) { put32(a, central(1) + 16, le32(a, central(1) + 16) ^ 1); }, withoutSecond},
        {"declared size one short", [&](QByteArray& a) { put32(a, central(1) + 24, le32(a, central(1) + 24) - 1); }, withoutSecond},
        {"declared size one long", [&](QByteArray& a) { put32(a, central(1) + 24, le32(a, central(1) + 24) + 1); }, withoutSecond},
        {"stored size differing from declared", [&](QByteArray& a) { put32(a, central(0) + 24, 13); }, {QStringLiteral("second.txt"), QStringLiteral("third.bin")}},
        {"deflate stream broken", [&](QByteArray& a) { a[data(1)] = char(0xFF); }, withoutSecond},
        {"deflate stream cut short", [&](QByteArray& a) { put32(a, central(1) + 20, le32(a, central(1) + 20) / 2); }, withoutSecond},
        {"deflated stream giving nothing",
         [&](QByteArray& a) {
             // The third member's two bytes now count as a deflate stream that yields nothing.
             // Zero is both its true length and the CRC-32 of no data, so neither check objects,
             // and the member must be left out all the same.
             put16(a, central(2) + 10, 8);
             put32(a, central(2) + 16, 0);
             put32(a, central(2) + 24, 0);
         },
         {QStringLiteral("first.txt"), QStringLiteral("second.txt")}},
        {"central signature wrong ends the walk", [&](QByteArray& a) { a[central(1)] = 'X'; }, firstOnly},
        {"central name past the end ends the walk", [&](QByteArray& a) { put16(a, central(2) + 28, 0xFFFF); },
         {QStringLiteral("first.txt"), QStringLiteral("second.txt")}},
        {"entry count 0", [&](QByteArray& a) { put16(a, m_layout.endRecord + 10, 0); }, {}},
        {"entry count 1", [&](QByteArray& a) { put16(a, m_layout.endRecord + 10, 1); }, firstOnly},
        {"entry count too high", [&](QByteArray& a) { put16(a, m_layout.endRecord + 10, 9); }, all},
        // The flags are not read, and the sizes come from the directory.
        {"encrypted flag", [&](QByteArray& a) { put16(a, central(1) + 8, 1); put16(a, local(1) + 6, 1); }, all},
        {"sizes only in the directory",
         [&](QByteArray& a) {
             put16(a, local(1) + 6, 0x0008);
             // These are the CRC-32, the compressed size and the declared size in the local
             // header. Flag 0x0008 announces that they follow the data instead; the directory
             // still holds the real values.
             for (int field : {14, 18, 22})
                 put32(a, local(1) + field, 0);
         },
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The patches compute positions from the layout of the undamaged archive, so each one
        // needs a fresh copy.
        QByteArray archive = m_archive;
        c.patch(archive);
        EXPECT_EQ(namesOf(ZipArchiveReader::entries(archive)), c.expected);
    }
}

TEST_F(ZipArchivePatches, KeptMembersAreExact)
{
    QByteArray archive = m_archive;
    // Dropping the first member moves the others up, so read[0] is the second original, which is
    // deflated, and read[1] the third, which is stored.
    put16(archive, central(0) + 10, 12);
    const Entries read = ZipArchiveReader::entries(archive);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].data, m_members[1].second);
    EXPECT_EQ(read[1].data, m_members[2].second);
}

TEST_F(ZipArchivePatches, TruncatedArchiveGivesTheMembersBeforeTheCut)
{
    // Cut inside the second member's data: the end record is gone, and the
    // local headers still give the first member.
    EXPECT_EQ(namesOf(ZipArchiveReader::entries(m_archive.left(data(1) + 10))), std::vector<QString>{QStringLiteral("first.txt")});
    // Cut inside the central directory: every member's data is whole.
    EXPECT_EQ(ZipArchiveReader::entries(m_archive.left(central(1))), entriesOf(m_members));
    // A member that puts its sizes after its data ends the recovery.
    QByteArray deferred = m_archive.left(central(0));
    // The cut removed the directory, so the sizes can only come from the local headers. The third
    // member is whole but lies behind the one with the flag, and so it is not returned.
    put16(deferred, local(1) + 6, 0x0008);
    EXPECT_EQ(namesOf(ZipArchiveReader::entries(deferred)), std::vector<QString>{QStringLiteral("first.txt")});
}

TEST_F(ZipArchivePatches, EveryPrefixReadsTheWholeMembersBeforeTheCut)
{
    const Entries all = entriesOf(m_members);
    for (qsizetype length = 0; length <= m_archive.size(); ++length) {
        Entries expected;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // A member is expected from the length at which its last data byte is present, whether
            // or not any of the directory is. If the first local header is at 0 and has no extra
            // field, its data ends at 30 + 9 + 14 = 53, so a prefix of 53 bytes gives the member
            // and one of 52 does not.
            if (m_layout.dataEnds[i] <= length)
                expected.push_back(all[i]);
        }
        ASSERT_EQ(ZipArchiveReader::entries(m_archive.left(length)), expected) << "prefix of " << length << " bytes";
    }
}

TEST_F(ZipArchivePatches, BitFlipsNeverGiveWrongData)
{
    // Every member the reader returns after a flipped bit has the content of
    // one of the originals: the CRC-32 and size checks catch the rest.
    std::mt19937 rng(20240302);
    // Both ends of the range are included, hence the last index and not the size.
    std::uniform_int_distribution<qsizetype> position(0, m_archive.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    int damaged = 0;
    for (int i = 0; i < 1000; ++i) {
        QByteArray archive = m_archive;
        const qsizetype at = position(rng);
        archive[at] = char(archive[at] ^ (1 << bit(rng)));
        const Entries read = ZipArchiveReader::entries(archive);
        damaged += read.size() < m_members.size() ? 1 : 0;
        for (const auto& entry : read) {
            // Only the data is compared: a flip inside a name changes the name, which the CRC-32
            // does not cover, and leaves the content right.
            const bool known = std::any_of(m_members.begin(), m_members.end(),
                                           [&](const auto& m) { return m.second == entry.data; });
            EXPECT_TRUE(known) << "flip at byte " << at << " gave unknown data for " << entry.name.toStdString();
        }
    }
    // Without this the test could pass even if no flip had ever made the reader drop a member.
    EXPECT_GT(damaged, 0);
}

#ifdef QVL_HAS_MALLOC_HOOKS
// Atomic because the hook runs on whichever thread allocates.
std::atomic<std::size_t> largestAllocation{0};
void noteAllocation(const volatile void*, std::size_t size)
{
    std::size_t seen = largestAllocation.load();
    // A failed exchange loads the current value into seen, and the loop tries again only while
    // size is still larger. With size 300 and seen 100, another thread storing 500 makes the
    // exchange fail and ends the loop, leaving 500. The hook itself must not allocate, or it would
    // call itself.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void noteFree(const volatile void*) {}
#endif

TEST(ZipArchiveReader, OverstatedSizeAllocatesNothingLarge)
{
    // A 10 KB member whose directory entry claims far more.
    const test::Members members = {
        {QStringLiteral("big.txt"), meetText(300).left(10 * 1024)},
        {QStringLiteral("after.txt"), QByteArray("still read")},
    };
    const QByteArray good = test::writeArchive(members);
    const test::ZipLayout layout = test::layoutOf(good);
    // The member must be deflated, because a stored one is already refused when its two sizes
    // differ.
    ASSERT_EQ(le16(good, layout.centralHeaders[0] + 10), 8);

#ifdef QVL_HAS_MALLOC_HOOKS
    __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
#endif
    // The first two values lie just under 4 GiB and the third is 2^31, too large for a signed
    // 32-bit integer. 400 MiB is within the 512 MiB that one archive may give, so that limit alone
    // would not stop it.
    for (std::uint32_t declared : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 400u * 1024 * 1024}) {
        SCOPED_TRACE(declared);
        QByteArray archive = good;
        put32(archive, layout.centralHeaders[0] + 24, declared);
#ifdef QVL_HAS_MALLOC_HOOKS
        // Reset after the copy and the patch, so that their allocations do not count against the
        // reader.
        largestAllocation = 0;
#endif
        EXPECT_EQ(namesOf(ZipArchiveReader::entries(archive)), std::vector<QString>{QStringLiteral("after.txt")});
#ifdef QVL_HAS_MALLOC_HOOKS
        EXPECT_LT(largestAllocation.load(), std::size_t(1024 * 1024));
#endif
    }
#ifdef QVL_HAS_MALLOC_HOOKS
    __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
#endif
}

TEST(ZipArchiveReader, OneArchiveGivesAtMost512MiB)
{
    // Nine members of 60 MiB of zeros (a few dozen kilobytes deflated each):
    // the first eight give 480 MiB, the ninth would pass 512 MiB and is left
    // out, and a small member after it still fits.
    const qsizetype member = 60 * 1024 * 1024;
    // QByteArray shares its data between copies, so the nine members refer to one block of 60 MiB
    // until the archive is written.
    const QByteArray zeros(member, '\0');
    test::Members members;
    for (int i = 1; i <= 9; ++i)
        members.emplace_back(QStringLiteral("zeros%1.bin").arg(i), zeros);
    members.emplace_back(QStringLiteral("small.txt"), QByteArray(1000, 's'));
    const QByteArray archive = test::writeArchive(members);
    // Shows that the limit concerns the inflated bytes, since the archive itself is far smaller.
    ASSERT_LT(archive.size(), 2 * 1024 * 1024);
    const Entries read = ZipArchiveReader::entries(archive);
    ASSERT_EQ(read.size(), 9u);
    qint64 total = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(read[i].name, QStringLiteral("zeros%1.bin").arg(i + 1));
        total += read[i].data.size();
    }
    EXPECT_EQ(total, 8 * member);
    // The ninth member of zeros was skipped without ending the walk: 480 MiB and 1000 bytes still
    // fit.
    EXPECT_EQ(read[8].name, QStringLiteral("small.txt"));
    EXPECT_EQ(read[8].data.size(), 1000);
}

// Directory entries that share one member's bytes are how a small archive
// claims gigabytes; only the first of them is a member.
TEST(ZipArchiveReader, EntriesSharingBytesAreReadOnce)
{
    const QByteArray original = test::writeArchive({{QStringLiteral("zeros.bin"), QByteArray(1 << 20, '\0')},
                                                    {QStringLiteral("small.txt"), QByteArray(1000, 's')}});
    // Five directory entries for two members: index 0 appears four times, so three entries are
    // repeats. The last comes after the small member, so repeats must be noticed even when they
    // are not adjacent.
    const QByteArray archive = test::withCentralHeaders(original, {0, 0, 0, 1, 0});
    const Entries read = ZipArchiveReader::entries(archive);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, QStringLiteral("zeros.bin"));
    EXPECT_EQ(read[1].name, QStringLiteral("small.txt"));
    // The listing has to leave out the same repeats as the full read above.
    const std::vector<ZipArchiveReader::Member> listed = ZipArchiveReader::members(archive);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, QStringLiteral("zeros.bin"));
    EXPECT_EQ(listed[1].name, QStringLiteral("small.txt"));
    // The entries left out are counted, for readers that refuse them.
    EXPECT_EQ(ZipArchiveReader::entriesSharingBytes(archive), 3);
    EXPECT_EQ(ZipArchiveReader::entriesSharingBytes(original), 0);
    EXPECT_EQ(ZipArchiveReader::entriesSharingBytes(QByteArray("not an archive")), 0);
}

TEST(ZipArchiveReader, MembersAreListedWithoutInflatingAndReadOneByOne)
{
    // The numbers 0 to 4999, each with a comma, make 20 + 270 + 3600 + 20000 = 23890 bytes.
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += QByteArray::number(i) + ',';
    const QByteArray archive = test::writeArchive({{QStringLiteral("a.txt"), text},
                                                   {QStringLiteral("b.bin"), QByteArray(100000, 'b')},
                                                   {QStringLiteral("empty"), QByteArray()}});
    const std::vector<ZipArchiveReader::Member> listed = ZipArchiveReader::members(archive);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].size, text.size());
    EXPECT_EQ(listed[1].size, 100000);

    // The budget is inclusive: a member of exactly that size is read.
    EXPECT_EQ(ZipArchiveReader::read(archive, listed[0], text.size()), text);
    // An empty member is a successful read of nothing, even with a budget of 0, whereas a refused
    // read tests false.
    EXPECT_EQ(ZipArchiveReader::read(archive, listed[2], 0), QByteArray());
    // Over its budget a member is refused before it is inflated.
    EXPECT_FALSE(ZipArchiveReader::read(archive, listed[1], 99999));
    EXPECT_EQ(ZipArchiveReader::read(archive, listed[1], 100000), QByteArray(100000, 'b'));
    // Its first bytes, whatever its size.
    EXPECT_EQ(ZipArchiveReader::prefix(archive, listed[0], 10), text.left(10));
    // A prefix longer than the member gives the whole member and is no error.
    EXPECT_EQ(ZipArchiveReader::prefix(archive, listed[1], 1 << 20), QByteArray(100000, 'b'));
    EXPECT_EQ(ZipArchiveReader::prefix(archive, listed[2], 10), QByteArray());

    // How long a member really is, counted without keeping it: the declared
    // size is not believed.
    EXPECT_TRUE(ZipArchiveReader::holdsMoreThan(archive, listed[1], 99999));
    // Exactly 100000 bytes are not more than 100000.
    EXPECT_FALSE(ZipArchiveReader::holdsMoreThan(archive, listed[1], 100000));
    EXPECT_FALSE(ZipArchiveReader::holdsMoreThan(archive, listed[2], 0));
    ZipArchiveReader::Member overstated = listed[1];
    // Only the size in this copy changes, to 2 GiB. The answer must still come from the 100000
    // bytes that the data really gives.
    overstated.size = qint64(1) << 31;
    EXPECT_FALSE(ZipArchiveReader::holdsMoreThan(archive, overstated, 100000));
    const QByteArray stored = test::writeArchive({{QStringLiteral("s.bin"), QByteArray(10, 's')}});
    const std::vector<ZipArchiveReader::Member> storedListed = ZipArchiveReader::members(stored);
    ASSERT_EQ(storedListed.size(), 1u);
    EXPECT_TRUE(ZipArchiveReader::holdsMoreThan(stored, storedListed[0], 9));
    EXPECT_FALSE(ZipArchiveReader::holdsMoreThan(stored, storedListed[0], 10));

    // A member whose data was damaged is listed but does not read.
    QByteArray damaged = archive;
    const test::ZipLayout layout = test::layoutOf(archive);
    // dataEnds is one past the last byte, so this alters the last compressed byte of a.txt. XOR
    // with a nonzero value cannot leave the byte as it was.
    damaged[layout.dataEnds[0] - 1] = char(damaged[layout.dataEnds[0] - 1] ^ 0x55);
    const std::vector<ZipArchiveReader::Member> again = ZipArchiveReader::members(damaged);
    ASSERT_EQ(again.size(), 3u);
    // The budget of 1 MiB is far above the text's 23890 bytes, so it is the damage that makes the
    // read fail.
    EXPECT_FALSE(ZipArchiveReader::read(damaged, again[0], 1 << 20));
}

} // namespace
} // namespace zip_archive_reader_test
} // namespace qvl
