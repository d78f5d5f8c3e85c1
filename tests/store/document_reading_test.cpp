// Reading a backup to restore, off the main thread: what it finds in the
// archive, and whether a backup that yields no document is a damaged backup
// or another kind of file (the two are told apart to the coach).

#include "store/document/document_reading.h"

#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/store_files_support.h"
#include "store/zip_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace document_reading_test {
namespace {

using test::Members;

class DocumentReadingTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_folder.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(DocumentReadingTest, ABackupIsReadOrToldAsDamagedOrAsAnotherFile)
{
    ASSERT_TRUE(m_folder.isValid());
    const QByteArray document = qvl::encodeDatabase(test::databaseWithContent(QStringLiteral("Sharks")));
    const QByteArray good =
        test::writeArchive({{QStringLiteral("README.txt"), "hello"}, {QStringLiteral("backup/database.json"), document}});
    // A byte amid the document's stored data changed: it is listed, but it
    // no longer unpacks to what its check sum says.
    QByteArray corrupted = test::writeArchive({{QStringLiteral("database.json"), document}});
    const test::ZipLayout layout = test::layoutOf(corrupted);
    ASSERT_EQ(layout.dataEnds.size(), 1u);
    const qsizetype dataStart = layout.localHeaders[0] + 30 + qsizetype(test::le16(corrupted, layout.localHeaders[0] + 26))
        + qsizetype(test::le16(corrupted, layout.localHeaders[0] + 28));
    ASSERT_LT(dataStart + 2, layout.dataEnds[0]);
    const qsizetype amid = (dataStart + layout.dataEnds[0]) / 2;
    corrupted[amid] = char(corrupted[amid] ^ 0x5a);

    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // none: no file at all
        bool hasDocument;
        bool damagedArchive;
        bool error;
    };
    const Case cases[] = {
        {"a backup in a folder of the archive", good, true, false, false},
        {"an archive without the document", test::writeArchive({{QStringLiteral("README.txt"), "hello"}}), false,
         false, false},
        {"an archive whose document is damaged", corrupted, false, true, false},
        {"an archive whose members cannot be listed", QByteArray("PK\x03\x04junk"), false,
         true, false},
        {"no zip at all", QByteArray("junk junk junk"), false, false, false},
        {"an empty file", QByteArray(), false, false, false},
        {"no file", std::nullopt, false, false, false},
        {"a document that is no database",
         test::writeArchive({{QStringLiteral("database.json"), QByteArray("[1, 2, 3]")}}), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.bytes ? write(QStringLiteral("backup.qvlbak"), *c.bytes)
                                     : m_folder.filePath(QStringLiteral("missing.qvlbak"));
        RestoredBackup restored;
        readBackupToRestore(path, QString(), restored);
        EXPECT_EQ(restored.hasDocument, c.hasDocument);
        EXPECT_EQ(restored.damagedArchive, c.damagedArchive);
        EXPECT_EQ(restored.error.has_value(), c.error);
        EXPECT_TRUE(restored.damagedBytes.isEmpty());
        if (c.hasDocument && !c.error) {
            EXPECT_EQ(restored.decoded.name, QStringLiteral("Sharks"));
            EXPECT_NE(restored.index, nullptr);
        }
        QFile::remove(path);
    }
}

// Restored over a damaged file, the backup comes with that file's bytes, to
// be kept aside before anything saves over it; a damaged file that is gone
// leaves nothing to keep and is no failure.
TEST_F(DocumentReadingTest, TheDamagedFileRestoredOverIsReadAlongWithTheBackup)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString backup = write(QStringLiteral("backup.qvlbak"),
                                 test::writeArchive({{QStringLiteral("database.json"),
                                                      qvl::encodeDatabase(test::databaseWithContent())}}));
    const QString damaged = write(QStringLiteral("Lions.rurozu"), "{\"name\": \"Lio");

    RestoredBackup restored;
    readBackupToRestore(backup, damaged, restored);
    EXPECT_TRUE(restored.hasDocument);
    EXPECT_EQ(restored.damagedBytes, QByteArray("{\"name\": \"Lio"));

    RestoredBackup gone;
    readBackupToRestore(backup, m_folder.filePath(QStringLiteral("Gone.rurozu")), gone);
    EXPECT_TRUE(gone.hasDocument);
    EXPECT_FALSE(gone.error);
    EXPECT_TRUE(gone.damagedBytes.isEmpty());
}

} // namespace
} // namespace document_reading_test
} // namespace qvl
