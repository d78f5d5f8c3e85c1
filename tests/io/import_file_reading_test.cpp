/*
 * Checks how a file offered for import is sorted by its extension and how its text is got out,
 * whether it is a plain file or an archive. The tests build small archives in memory, hand the
 * bytes and a file name to readImportTexts, and compare the named texts that come back. One test
 * goes through real files on disk instead, by way of readImportFile. In these tests unusable input
 * shows as an empty list, not as an exception. The last test feeds damaged archives to both the
 * text reader and the meet-events loader.
 */
#include "io/import/import_file_reading.h"
#include "io/import/meet_events_file.h"

#include "store/backups/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace import_file_reading_test {
namespace {

// Members go to the writer in the order given, under names that may hold folders. The time stamp
// is a constant, not the clock, so it brings no difference between runs.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter writer;
    for (const auto& [name, data] : members)
        writer.add(name, data);
    return writer.archiveData(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
}

TEST(ImportFileKind, ExtensionsRouteToTheirRunAfterLowerCasing)
{
    struct Case {
        const char* path;
        std::optional<ImportFileKind> kind;
    };
    // The last rows mark the edges: only what follows the final dot counts, so "x.hy3.txt" has no
    // kind, and a dot in a folder name, as in "dir.hy3/file", gives the file no extension.
    const Case cases[] = {
        {"X.HY3", ImportFileKind::meetFile},      {"a/b.cl2", ImportFileKind::meetFile},
        {"r.sd3", ImportFileKind::meetFile},      {"pack.ZIP", ImportFileKind::meetFile},
        {"y.REC", ImportFileKind::records},       {"s.std", ImportFileKind::standards},
        {"s.St2", ImportFileKind::standards},     {"e.ev3", ImportFileKind::eventsFile},
        {"e.HYV", ImportFileKind::eventsFile},    {"roster.csv", ImportFileKind::roster},
        {"a.zkx", ImportFileKind::zephaneMeet},   {"a.bak", ImportFileKind::zephaneMeet},
        {"h.zivuravero", ImportFileKind::harnelBackup},
        {"b.lef", ImportFileKind::lenexOrDSV},    {"b.lxf", ImportFileKind::lenexOrDSV},
        {"d.dsv8z", ImportFileKind::lenexOrDSV},  {"c.mdb", ImportFileKind::teamManager},
        {"c.tm8bak", ImportFileKind::teamManager},
        {"notes.pdf", std::nullopt},              {"noextension", std::nullopt},
        {"dir.hy3/file", std::nullopt},           {"x.hy3.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The lower-casing happens in lowerFileExtension; importFileKind is handed its result, so
        // the mixed-case rows test the two together.
        EXPECT_EQ(importFileKind(lowerFileExtension(QString::fromUtf8(c.path))), c.kind);
    }
    // One kind covers both LENEX and DSV, so the name shown has to come from the extension, here
    // given once in capitals. A kind that has no such name, like records, gives an empty string.
    EXPECT_EQ(laterImportKindName(ImportFileKind::lenexOrDSV, QStringLiteral("DSV7")), QStringLiteral("DSV"));
    EXPECT_EQ(laterImportKindName(ImportFileKind::lenexOrDSV, QStringLiteral("lef")), QStringLiteral("LENEX"));
    EXPECT_EQ(laterImportKindName(ImportFileKind::teamManager, QStringLiteral("mdb")), QStringLiteral("TEAM MANAGER"));
    EXPECT_TRUE(laterImportKindName(ImportFileKind::records, QStringLiteral("rec")).isEmpty());
}

TEST(ImportFileReading, ArchiveMembersKeepTheirFolderAndSkipResourceForks)
{
    // Each of the other three members falls to a different rule. The fork carries a wanted
    // extension, so its folder has to rule it out; the PDF fails the extension list; "empty.cl2"
    // passes both but has no text to give.
    const QByteArray zip = zipOf({
        {QStringLiteral("__MACOSX/sub/._A.HY3"), QByteArray("fork")},
        {QStringLiteral("sub/A.HY3"), QByteArray("A1 hy3 text")},
        {QStringLiteral("sub/B.pdf"), QByteArray("not wanted")},
        {QStringLiteral("empty.cl2"), QByteArray()},
    });
    const std::vector<ImportTextFile> texts = readImportTexts(zip, QStringLiteral("x.zip"), meetFileMemberExtensions());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], (ImportTextFile{QStringLiteral("sub/A.HY3"), QStringLiteral("A1 hy3 text")}));
}

TEST(ImportFileReading, ArchiveIsToldByExtensionOrSignature)
{
    // The same bytes are read under two names that don't say "zip", so the content has to decide.
    // The member's name, not the outer file's, must come back.
    const QByteArray zip = zipOf({{QStringLiteral("m.cl2"), QByteArray("B1 sdif")}});
    // A ".hy3" that is really a zip, and a file without extension starting "PK".
    for (const char* name : {"looks.hy3", "noextension"}) {
        SCOPED_TRACE(name);
        const auto texts = readImportTexts(zip, QString::fromLatin1(name), meetFileMemberExtensions());
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].name, QStringLiteral("m.cl2"));
    }
    // A ".zip" that holds no archive has no members.
    EXPECT_TRUE(readImportTexts(QByteArray("plain text"), QStringLiteral("x.zip"), meetFileMemberExtensions()).empty());
    // An archive with an empty extension list gives nothing.
    EXPECT_TRUE(readImportTexts(zip, QStringLiteral("x.zip"), {}).empty());
    // A LENEX-only archive gives nothing to the results reader.
    const QByteArray lenex = zipOf({{QStringLiteral("meet.lef"), QByteArray("<LENEX/>")}});
    // This empty list is what the import runs turn into their "Nothing readable" refusal.
    EXPECT_TRUE(readImportTexts(lenex, QStringLiteral("x.zip"), meetFileMemberExtensions()).empty());
}

TEST(ImportFileReading, PlainFilesAreTakenWholeWhateverTheirExtension)
{
    // The extension list filters archive members, not the outer file: a PDF inside an archive is
    // passed over, while "odd.pdf" given directly is read as text.
    for (const char* name : {"times.txt", "odd.pdf"}) {
        SCOPED_TRACE(name);
        const auto texts = readImportTexts(QByteArray("line 1\nline 2\n"), QString::fromLatin1(name),
                                           meetFileMemberExtensions());
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].name, QString::fromLatin1(name));
        EXPECT_EQ(texts[0].text, QStringLiteral("line 1\nline 2\n"));
    }
    // Windows-1252 bytes decode as such.
    const auto latin = readImportTexts(QByteArray("M\xfcller"), QStringLiteral("a.hy3"), {});
    // The lone byte FC is not valid UTF-8, so a UTF-8 reading could not give the letter ü. The
    // empty extension list also shows that a plain file is read without consulting the list.
    ASSERT_EQ(latin.size(), 1u);
    EXPECT_EQ(latin[0].text, QStringLiteral("M\u00fcller"));
    // An empty file gives no entry at all, so callers need not deal with a text that is empty.
    EXPECT_TRUE(readImportTexts(QByteArray(), QStringLiteral("empty.hy3"), meetFileMemberExtensions()).empty());
}

TEST(ImportFileReading, FilesOnDiskThatCannotBeReadGiveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(readImportFile(dir.filePath(QStringLiteral("missing.hy3")), meetFileMemberExtensions()).empty());
    EXPECT_TRUE(readImportFile(dir.path(), meetFileMemberExtensions()).empty()); // a folder
    QFile file(dir.filePath(QStringLiteral("a.hy3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    // Closing flushes the buffered bytes to disk; without it the read below could find an empty
    // file.
    file.close();
    const auto texts = readImportFile(file.fileName(), meetFileMemberExtensions());
    ASSERT_EQ(texts.size(), 1u);
    // The full path went in, but the text is named by the file name alone.
    EXPECT_EQ(texts[0].name, QStringLiteral("a.hy3"));
}

// Every prefix of an archive and bit flips all over it, through the texts
// reader and the meet-events loader: neither crashes (the sanitizers watch),
// no text is empty and no program is without events.
TEST(ImportFileReading, DamagedArchivesNeverCrash)
{
    // A header line and two event lines, enough for the loader to accept the file and hold events.
    const QByteArray ev3 = "Spring Open;Pool;03/01/2024;03/02/2024;03/01/2024;Y;0;0;0;Created by Hy-Tek;;8.0;;3*>\r\n"
                           "1;1;F;1;I;W;0;109;200;E;0;;;N;0;;;;;;;1;1;1;09:00AM;L;0;0;0;0*>\r\n"
                           "2;2;F;1;R;M;0;109;200;E;0;;;N;0;;;;;;;1;2;1;09:00AM;L;0;0;0;4*>\r\n";
    const QByteArray zip = zipOf({
        {QStringLiteral("sub/A.HY3"), QByteArray("A107Results From MM to TM\r\nB1 meet\r\n").repeated(20)},
        {QStringLiteral("b.txt"), QByteArray("D0 swim line ").repeated(40)},
        {QStringLiteral("meet.ev3"), ev3},
    });
    // Finding nothing is a fine outcome for damaged bytes; what is checked is that anything
    // returned has content. An ASSERT here leaves the lambda, not the test, so the loops below
    // carry on with the next damaged copy.
    auto check = [](const QByteArray& bytes) {
        for (const ImportTextFile& t : readImportTexts(bytes, QStringLiteral("x.zip"), meetFileMemberExtensions()))
            ASSERT_FALSE(t.text.isEmpty());
        if (const auto file = MeetEventsFile::load(bytes, QStringLiteral("x.zip"))) {
            ASSERT_FALSE(file->events.empty());
        }
    };
    // The undamaged archive has to load first. Otherwise a loader that turned everything down
    // would pass the loops below without being tested.
    ASSERT_TRUE(MeetEventsFile::load(zip, QStringLiteral("x.zip")).has_value());
    // Both ends are included: 0 gives empty input and zip.size() the whole archive.
    for (qsizetype n = 0; n <= zip.size(); ++n)
        check(zip.left(n));
    std::uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the fixed start gives the same sequence in each
        // run and a failure can be repeated. The first step gives 87628868: the byte is 342300
        // modulo the archive's size, and bit 4 of it is flipped.
        seed = seed * 1664525u + 1013904223u;
        // Each pass starts from the undamaged archive, so flips don't pile up. The copy shares its
        // data until the write below detaches it, which leaves zip unchanged.
        QByteArray flipped = zip;
        const qsizetype at = qsizetype((seed >> 8) % std::uint32_t(zip.size()));
        flipped[at] = char(flipped[at] ^ char(1 << ((seed >> 4) & 7)));
        check(flipped);
    }
}

} // namespace
} // namespace import_file_reading_test
} // namespace qvl
