/*
 * Checks how a later launch passes its file paths to the one already running, and what that one
 * does with them. becomePrimary takes the lock and listens on a socket; sendToPrimary on another
 * SingleInstance with the same folder sends one message, which the first reports through
 * filesReceived. The tests connect that signal to handOverFiles, which imports, opens, rejects or
 * reports each path. Both sides live in one process here, so arrivals are awaited with waitUntil.
 */
#include "app_fixture.h"

#include "app/incoming_files.h"
#include "app/navigation_state.h"
#include "app/single_instance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace qvl {
namespace {

using test::waitUntil;

class SingleInstanceTest : public test::AppFixture {
protected:
    // Instances find each other through this folder: two built on the same path compete for one
    // lock, so every instance in a test must be given it.
    QString folder() const { return dir.filePath(QStringLiteral("run")); }

    // Sends raw bytes to the instance's socket as a stranger might.
    void sendRaw(const QString& socketPath, const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        // No event loop runs inside this helper, so the wait is what pushes the bytes out before
        // the socket is closed.
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }

    // Puts the length of the body in front as four bytes, highest first. The 16 bytes of
    // "/abs/last.rurozu" get the header 00 00 00 10; the header itself is not counted.
    static QByteArray frame(const QByteArray& body)
    {
        QByteArray header(4, '\0');
        qToBigEndian<quint32>(quint32(body.size()), header.data());
        return header + body;
    }
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsFileToTheFirstWhichImportsIt)
{
    SingleInstance first(folder());
    ASSERT_TRUE(first.becomePrimary());
    EXPECT_TRUE(first.isListening());
    // The socket answers this user only.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);

    QuorvelApp& a = launch();
    QObject::connect(&first, &SingleInstance::filesReceived, &a, [&a](const QStringList& paths) {
        a.bringMainWindowForward();
        a.handOverFiles(paths);
    });

    const QString meet = writeFile(QStringLiteral("Invitational.hy3"), "A1 meet\r\n");
    SingleInstance second(folder());
    EXPECT_FALSE(second.becomePrimary()) << "the first launch holds the lock";
    ASSERT_TRUE(second.sendToPrimary({meet}));

    ASSERT_TRUE(waitUntil([&] { return a.store().pendingImportPath() == meet; }));
    // The import must show in the navigation state and in the page the window really displays.
    EXPECT_EQ(a.navigation().selection(), SidebarItem::importData);
    EXPECT_EQ(a.mainWindow()->currentPageItem(), SidebarItem::importData);
}

TEST_F(SingleInstanceTest, TheFolderLockAndSocketAreTheOwnersOnlyWhateverTheUmask)
{
    SingleInstance first(folder());
    // A mask of 0 removes no permission bits, so owner-only modes found below cannot be owed to
    // the umask. The mask belongs to the whole process and is put back before the first assertion,
    // which could leave the test early.
    const mode_t saved = ::umask(0);
    const bool primary = first.becomePrimary();
    ::umask(saved);
    ASSERT_TRUE(primary);
    ASSERT_TRUE(first.isListening());
    for (const QString& path : {folder(), first.lockPath(), first.socketPath()}) {
        SCOPED_TRACE(path.toStdString());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask keeps the group and other bits: mode 0600 gives 0, while 0640 would give 040
        // and fail.
        EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
}

TEST_F(SingleInstanceTest, OnlyWellFormedMessagesOfAbsolutePathsAreTaken)
{
    SingleInstance first(folder());
    ASSERT_TRUE(first.becomePrimary());
    // Holds one entry for each signal, so its size counts the messages that were accepted.
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::filesReceived, &first,
                     [&](const QStringList& paths) { received.append(paths); });

    // Relative paths and lines with control characters are dropped; the
    // message's other paths stay.
    sendRaw(first.socketPath(), frame("relative/file.rurozu\n/abs/one.rurozu\n/abs/t\x01wo.rurozu\n/abs/three.hy3"));
    // Four lines go in and two come out, in their old order. The second dropped path carries the
    // byte 1 after its t; the escape ends there because w is no hex digit.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), (QStringList{QStringLiteral("/abs/one.rurozu"), QStringLiteral("/abs/three.hy3")}));

    // Invalid UTF-8, a length above the limit, and bytes without a full
    // header are all dropped.
    sendRaw(first.socketPath(), frame("/abs/\xff\xfe.rurozu"));
    // The header announces one byte more than the limit, while only 1024 bytes of body follow.
    QByteArray huge(4, '\0');
    qToBigEndian<quint32>(quint32(SingleInstance::maxMessageBytes + 1), huge.data());
    sendRaw(first.socketPath(), huge + QByteArray(1024, 'a'));
    // The explicit length is needed: without it the literal would end at its first zero byte and
    // nothing would be sent.
    sendRaw(first.socketPath(), QByteArray("\0\0", 2));
    // A well-formed message after them still arrives, and alone.
    sendRaw(first.socketPath(), frame("/abs/last.rurozu"));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    // Had one of the bad messages been accepted, it would have arrived earlier and taken this
    // second place.
    EXPECT_EQ(received.last(), QStringList{QStringLiteral("/abs/last.rurozu")});
    // Another round of events gives a late extra message the chance to appear before the final
    // count.
    QApplication::processEvents();
    EXPECT_EQ(received.size(), 2);

    // The sending side refuses what would not fit one message.
    SingleInstance second(folder());
    // The slash and maxMessageBytes letters make a path one byte longer than the limit by itself.
    EXPECT_FALSE(second.sendToPrimary({QLatin1Char('/') + QString(SingleInstance::maxMessageBytes, QLatin1Char('x'))}));
}

TEST_F(SingleInstanceTest, ALaunchWithoutFilesSendsAnEmptyListAndNoInstanceMeansNoAnswer)
{
    SingleInstance lonely(folder());
    EXPECT_FALSE(lonely.sendToPrimary({QStringLiteral("/abs/x.rurozu")}, 300)) << "nobody listens";

    {
        // The inner scope ends this instance before the next launch is tried; its destruction has
        // to free the lock for that one.
        SingleInstance first(folder());
        ASSERT_TRUE(first.becomePrimary());
        QList<QStringList> received;
        QObject::connect(&first, &SingleInstance::filesReceived, &first,
                         [&](const QStringList& paths) { received.append(paths); });
        SingleInstance second(folder());
        // An empty list is still a message, so a launch without files reaches the first instance
        // as well.
        ASSERT_TRUE(second.sendToPrimary({}));
        ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
        EXPECT_TRUE(received.first().isEmpty());
    }
    // The first instance ended: the next launch becomes the one instance.
    SingleInstance next(folder());
    EXPECT_TRUE(next.becomePrimary());
    EXPECT_TRUE(next.isListening());
}

TEST_F(SingleInstanceTest, HandedOverFilesMustBeReadableRegularFilesOutsideTheTrash)
{
    const QString good = writeFile(QStringLiteral("Team.rurozu"), "{}");
    // The folder and the pipe below carry the ending of an accepted file, so only their type can
    // get them rejected. Opening a pipe for reading can block until somebody writes to it.
    const QString folderPath = dir.filePath(QStringLiteral("folder.rurozu"));
    QDir().mkpath(folderPath);
    const QString fifo = dir.filePath(QStringLiteral("pipe.rurozu"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(dir.filePath(QStringLiteral(".Trash-1000/files")));
    const QString volumeTrash = writeFile(QStringLiteral(".Trash-1000/files/Old.rurozu"), "{}");
    const QString homeTrashFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    QDir().mkpath(homeTrashFolder);
    const QString homeTrash = homeTrashFolder + QStringLiteral("/Thrown.rurozu");
    {
        QFile file(homeTrash);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString locked = writeFile(QStringLiteral("Locked.rurozu"), "{}");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // Root may read a file whatever its permission bits say, so for user 0 the locked file is
    // accepted and belongs in the expected list.
    const bool canReadAnything = ::geteuid() == 0;

    QStringList expected{good};
    if (canReadAnything)
        expected.append(locked);
    // The first path is dropped for being relative. The last one, with "/./" in it, comes back in
    // the plain form of good, and duplicates are kept: an ordinary user gets {good, good}, root
    // gets {good, locked, good}.
    EXPECT_EQ(acceptedIncomingFiles({QStringLiteral("Team.rurozu"), good, folderPath, fifo, volumeTrash, homeTrash,
                                     dir.filePath(QStringLiteral("missing.rurozu")), locked,
                                     dir.path() + QStringLiteral("/./Team.rurozu")}),
              expected + QStringList{good});
    EXPECT_TRUE(isInTrashFolder(homeTrash));
    EXPECT_FALSE(isInTrashFolder(good));

    // Through the application: a rejected first file leaves the next one
    // first.
    QuorvelApp& a = makeApp();
    a.handOverFiles({homeTrash, good});
    EXPECT_EQ(a.delegate().pendingOpen(), good);
    a.handOverFiles({folderPath});
    EXPECT_EQ(a.delegate().pendingOpen(), good) << "nothing taken, nothing replaced";
}

TEST_F(SingleInstanceTest, APathThatDoesNotExistIsReportedNotDropped)
{
    const QString missing = dir.filePath(QStringLiteral("Riverside.rurozu"));
    const QString good = writeDatabase(QStringLiteral("Team.rurozu"), database(QStringLiteral("Team"), 1));
    // The relative path does not count as missing; only the absolute one that leads nowhere is
    // reported.
    EXPECT_EQ(missingIncomingFiles({missing, good, QStringLiteral("relative.rurozu")}), QStringList{missing});

    // On the command line: told once the window is up; the file that exists
    // still opens.
    QuorvelApp& a = makeApp();
    QStringList errorDetails;
    QObject::connect(&a.store(), &DatabaseStore::lastMessageChanged, &a, [&] {
        // The message may be empty or no error, so both are tested before its detail is kept.
        if (a.store().lastMessage() && a.store().lastMessage()->isError)
            errorDetails.append(a.store().lastMessage()->detail);
    });
    a.handOverFiles({missing, good});
    EXPECT_TRUE(presenter.warnings.isEmpty()) << "not before the window is on screen";
    launch();
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Could not open “Riverside.rurozu”")});
    ASSERT_EQ(errorDetails.size(), 1);
    EXPECT_TRUE(errorDetails.first().contains(missing));
    EXPECT_EQ(a.store().currentPath(), good);

    // From a later launch, with several missing paths in one message: one
    // alert names the first and lists the others.
    SingleInstance first(folder());
    ASSERT_TRUE(first.becomePrimary());
    QObject::connect(&first, &SingleInstance::filesReceived, &a,
                     [&a](const QStringList& paths) { a.handOverFiles(paths); });
    SingleInstance second(folder());
    ASSERT_TRUE(second.sendToPrimary({dir.filePath(QStringLiteral("Gone.rurozu")), dir.filePath(QStringLiteral("Lost.hy3"))}));
    ASSERT_TRUE(waitUntil([&] { return presenter.warnings.size() == 2; }));
    EXPECT_EQ(presenter.warnings.last(), QStringLiteral("Could not open “Gone.rurozu”"));
    // Two missing paths add one detail to the one from the start, not one each.
    ASSERT_EQ(errorDetails.size(), 2);
    EXPECT_TRUE(errorDetails.last().contains(QStringLiteral("Lost.hy3")));
}

} // namespace
} // namespace qvl
