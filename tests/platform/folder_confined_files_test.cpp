// Files below a shared folder are opened part by part without following a
// link, and what is read or written is the file that was opened: a peer
// that swaps a link in for a file or a folder reaches nothing outside.

#include "platform/cloud/folder/confined_files.h"

#include "common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace folder_confined_files_test {

namespace f = qvl::folder_cloud_store;

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class ConfinedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        shared = dir.path() + QStringLiteral("/shared");
        outside = dir.path() + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/zones/z/records")));
        ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/records")));
        writeBytes(outside + QStringLiteral("/secret"), "secret");
        writeBytes(outside + QStringLiteral("/records/a.rec"), "outside record");
        writeBytes(shared + QStringLiteral("/zones/z/records/a.rec"), "our record");
        f::confineBelow(shared);
    }

    void swapForLink(const QString& path, const QString& target)
    {
        ASSERT_TRUE(QDir(path).exists() ? QDir(path).removeRecursively() : QFile::remove(path)) << path.toStdString();
        ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
    }

    QTemporaryDir dir;
    QString shared;
    QString outside;
};

TEST_F(ConfinedFilesTest, AnOrdinaryFileReadsAsBefore)
{
    f::ReadRefusal why {};
    const auto bytes = f::readBounded(shared + QStringLiteral("/zones/z/records/a.rec"), 1024, &why);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray("our record"));
    EXPECT_EQ(why, f::ReadRefusal::none);
    EXPECT_FALSE(f::readBounded(shared + QStringLiteral("/zones/z/records/none.rec"), 1024, &why));
    EXPECT_EQ(why, f::ReadRefusal::missing);
    EXPECT_FALSE(f::readBounded(shared + QStringLiteral("/zones/z/records/a.rec"), 4, &why));
    EXPECT_EQ(why, f::ReadRefusal::tooLarge);
}

// Each part of the path in turn is a link to the matching place outside:
// none is read through, and the refusal says it was a link.
TEST_F(ConfinedFilesTest, ALinkAnywhereBelowTheFolderIsRefused)
{
    struct Case {
        const char* name;
        QString swapped;
        QString target;
    };
    const QString recordPath = shared + QStringLiteral("/zones/z/records/a.rec");
    const std::vector<Case> cases = {
        {"the file", recordPath, outside + QStringLiteral("/secret")},
        {"its folder", shared + QStringLiteral("/zones/z/records"), outside + QStringLiteral("/records")},
        {"a folder above", shared + QStringLiteral("/zones/z"), outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.swapped.endsWith(QLatin1String("/z"))) {
            // The zone folder's stand-in outside holds records/a.rec too.
            ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/records")));
        }
        swapForLink(c.swapped, c.target);
        f::ReadRefusal why {};
        EXPECT_FALSE(f::readBounded(recordPath, 1024, &why));
        EXPECT_EQ(why, f::ReadRefusal::notPlain);
        EXPECT_FALSE(f::openedStatOf(recordPath));
        errno = 0;
        f::Descriptor fd(f::openNoFollow(recordPath, O_RDONLY));
        EXPECT_FALSE(fd.valid());
        EXPECT_EQ(errno, ELOOP);
        // A write goes in place of a link to a file, and is refused through
        // a link to a folder: nothing outside changes either way.
        try {
            f::writeFile(recordPath, "new", f::SharedAccess {});
            EXPECT_EQ(c.swapped, recordPath) << "written through a linked folder";
        } catch (const qvl::CloudError&) {
            EXPECT_NE(c.swapped, recordPath);
        }
        EXPECT_EQ(bytesOf(outside + QStringLiteral("/secret")), QByteArray("secret"));
        EXPECT_EQ(bytesOf(outside + QStringLiteral("/records/a.rec")), QByteArray("outside record"));
        QDir(shared).removeRecursively();
        QDir(outside).removeRecursively();
    }
}

// A second name of a file elsewhere is no file of the folder's.
TEST_F(ConfinedFilesTest, AHardLinkedFileIsRefused)
{
    const QString recordPath = shared + QStringLiteral("/zones/z/records/a.rec");
    ASSERT_TRUE(QFile::remove(recordPath));
    ASSERT_EQ(::link(QFile::encodeName(outside + QStringLiteral("/secret")).constData(),
                     QFile::encodeName(recordPath).constData()),
              0);
    f::ReadRefusal why {};
    EXPECT_FALSE(f::readBounded(recordPath, 1024, &why));
    EXPECT_EQ(why, f::ReadRefusal::notPlain);
}

// The folder a file is staged in is the one it is published in: a folder
// swapped for a link between the two gets nothing, and the file lands in
// the folder that was opened.
TEST_F(ConfinedFilesTest, AFolderSwappedBetweenStagingAndPublishingGetsNothing)
{
    const QString records = shared + QStringLiteral("/zones/z/records");
    const QString moved = shared + QStringLiteral("/zones/z/moved");
    f::StagedFiles staged {f::SharedAccess {}};
    staged.stage(records + QStringLiteral("/b.rec"), "new record");
    ASSERT_EQ(::rename(QFile::encodeName(records).constData(), QFile::encodeName(moved).constData()), 0);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/records"), records));
    staged.publish(false);
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/records/b.rec")));
    EXPECT_EQ(bytesOf(moved + QStringLiteral("/b.rec")), QByteArray("new record"));
}

// Within one operation the folders on the way stay open and later files are
// opened from them: a folder above swapped for a link meanwhile is still
// never read through (the folder kept is the one that was there), each file
// of the folder reads as it is, and once the operation ends the link is
// refused as a link.
TEST_F(ConfinedFilesTest, FoldersKeptOpenForAnOperationNeverLeadThroughALinkSwappedIn)
{
    const QString recordPath = shared + QStringLiteral("/zones/z/records/a.rec");
    writeBytes(shared + QStringLiteral("/zones/z/records/b.rec"), "our second record");
    writeBytes(outside + QStringLiteral("/records/c.rec"), "outside only");
    {
        const f::FoldersOfOperation folders;
        f::ReadRefusal why {};
        EXPECT_EQ(f::readBounded(recordPath, 1024, &why).value_or("(refused)"), QByteArray("our record"));
        EXPECT_EQ(f::readBounded(shared + QStringLiteral("/zones/z/records/b.rec"), 1024, &why).value_or("(refused)"),
                  QByteArray("our second record"));
        // The zone folder goes aside and a link to outside takes its place.
        ASSERT_TRUE(QDir().rename(shared + QStringLiteral("/zones/z"), shared + QStringLiteral("/zones/aside")));
        ASSERT_TRUE(QFile::link(outside, shared + QStringLiteral("/zones/z")));
        EXPECT_FALSE(f::readBounded(shared + QStringLiteral("/zones/z/records/c.rec"), 1024, &why))
            << "read through the link";
        const auto again = f::readBounded(recordPath, 1024, &why);
        EXPECT_NE(again.value_or("(refused)"), QByteArray("outside record")) << "read through the link";
    }
    f::ReadRefusal why {};
    EXPECT_FALSE(f::readBounded(recordPath, 1024, &why));
    EXPECT_EQ(why, f::ReadRefusal::notPlain);
    errno = 0;
    f::Descriptor fd(f::openNoFollow(shared + QStringLiteral("/zones/z/records/c.rec"), O_RDONLY));
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(bytesOf(outside + QStringLiteral("/records/a.rec")), QByteArray("outside record"));
}

} // namespace folder_confined_files_test
