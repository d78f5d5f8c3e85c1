// A process killed in the middle of a save leaves the old file or the new
// one, never a part of one, and nothing beside it once the file is opened
// again.
//
// The test starts this test program again as a child that saves a large
// database over one file in a loop (two versions in turn), kills it with
// SIGKILL at random moments, and reads the file after every kill. The child
// writes with unnamed temporaries, as most local file systems allow, and
// with named ones, as the others get.

#include "store/files/backup_file_io.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSysInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace qvl {
namespace store_kill_save_test {
namespace {

const char* const targetVariable = "QVL_KILL_TEST_TARGET";
const char* const namedVariable = "QVL_KILL_TEST_NAMED_TEMPORARIES";

// Big enough that one save takes a good many milliseconds.
TeamDatabase largeDatabase(int athletes, const QString& name)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    db.name = name;
    for (int i = 0; i < athletes; ++i) {
        Athlete a;
        a.firstName = QStringLiteral("Swimmer %1").arg(i);
        a.lastName = name;
        db.athletes.append(a);
    }
    return db;
}

// Run only as the child: writes the database over the target until killed.
TEST(DISABLED_StoreKillDuringSave, ChildWriter)
{
    const QString target = qEnvironmentVariable(targetVariable);
    ASSERT_FALSE(target.isEmpty());
    if (qEnvironmentVariableIsSet(namedVariable))
        setUnnamedTemporariesForTests(false);
    // Encoded once, so that nearly all of the child's time goes into
    // writing, where a kill can do harm; the write is the one `save` makes.
    const QByteArray versions[] = {qvl::encodeDatabase(largeDatabase(1500, QStringLiteral("Even"))),
                                   qvl::encodeDatabase(largeDatabase(2000, QStringLiteral("Odd")))};
    for (quint64 i = 0;; ++i) {
        const QByteArray& bytes = versions[i % 2];
        DatabaseStore::writesQueue().sync([&] { qvl::writeFileAtomically(target, bytes); });
    }
}

TEST(StoreKillDuringSave, TheFileIsAlwaysWholeAndNothingIsLeftBesideIt)
{
    QRandomGenerator random(20240501);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString target = folder.filePath(QStringLiteral("Killed.rurozu"));
        int leftByAKill = 0;

        // Twelve kills; with named temporaries, more until one has landed in
        // a write (on an idle machine most land between writes), so that the
        // clean-up is shown at work and not only on a tidy folder.
        for (int round = 0; round < 12 || (named && leftByAKill == 0 && round < 120); ++round) {
            SCOPED_TRACE(round);
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(targetVariable), target);
            if (named)
                environment.insert(QString::fromLatin1(namedVariable), QStringLiteral("1"));
            child.setProcessEnvironment(environment);
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--gtest_also_run_disabled_tests"),
                                QStringLiteral("--gtest_filter=DISABLED_StoreKillDuringSave.ChildWriter")});
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start();
            ASSERT_TRUE(child.waitForStarted());

            // Kill it at a random moment after it has begun saving. The child
            // encodes two large databases first, which under the sanitizers on
            // a busy machine can take well over a minute: the wait is generous,
            // and a writer that never began is told apart from a torn file.
            QElapsedTimer started;
            started.start();
            while (!QFileInfo::exists(target) && started.elapsed() < 300000 && child.state() == QProcess::Running)
                QThread::msleep(5);
            ASSERT_EQ(child.state(), QProcess::Running) << "the writer stopped by itself";
            ASSERT_TRUE(QFileInfo::exists(target)) << "the writer wrote nothing within five minutes";
            QThread::msleep(random.bounded(10, 400));
            if (named) {
                // A named temporary can be seen: the kill waits for one, so
                // that it lands in a write rather than between two.
                const QDir::Filters all = QDir::Files | QDir::Hidden | QDir::System;
                QElapsedTimer looking;
                looking.start();
                while (QDir(folder.path()).entryList(all).size() < 2 && looking.elapsed() < 1000)
                    QThread::yieldCurrentThread();
            }
            child.kill(); // SIGKILL
            ASSERT_TRUE(child.waitForFinished(10000));

            const QFileInfo info(target);
            ASSERT_TRUE(info.exists());
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            TeamDatabase read;
            try {
                read = qvl::decodeDatabase(file.readAll());
            } catch (const Error& e) {
                FAIL() << "the file does not decode: " << e.what();
            }
            EXPECT_TRUE(read.droppedOnDecode.empty());
            if (read.name == QLatin1String("Even"))
                EXPECT_EQ(read.athletes.size(), 1500);
            else if (read.name == QLatin1String("Odd"))
                EXPECT_EQ(read.athletes.size(), 2000);
            else
                ADD_FAILURE() << "unexpected content: " << read.name.toStdString();

            // Whatever the kill left beside the file is gone once the file is
            // opened again.
            const QDir::Filters everything = QDir::Files | QDir::Hidden | QDir::System;
            if (QDir(folder.path()).entryList(everything).size() > 1)
                ++leftByAKill;
            {
                DatabaseStore store;
                store.files().openDatabase(target);
                EXPECT_EQ(store.currentPath(), target);
            }
            DatabaseStore::writesQueue().waitUntilIdle();
            EXPECT_EQ(QDir(folder.path()).entryList(everything), QStringList{QStringLiteral("Killed.rurozu")});
        }
        // Named temporaries are what a kill leaves; unnamed ones leave nothing
        // (or, in the moment between naming and renaming, now and then one).
        if (named)
            EXPECT_GT(leftByAKill, 0) << "no kill landed in a write: the test shows nothing";
    }
}

// What counts as a leftover: only this program's temporaries of a write
// that cannot still be under way; a user's files of like names never.
TEST(StoreLeftoverTemporaries, OnlyTemporariesOfEndedWritesAreRemoved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const QString endedPID = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    // This computer's tag, as the writer makes it.
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    const QString ownPID = QString::number(QCoreApplication::applicationPid());
    // A process that runs now, under an ID an ended write may have had.
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted());
    const QString runningPID = QString::number(running.processId());

    struct Case {
        QString name;
        bool old; // not written to for two hours
        bool removed;
    };
    const Case cases[] = {
        {QStringLiteral(".Team.rurozu.qvltmp-%1-%2-aB3dE9").arg(tag, endedPID), false, true},
        {QStringLiteral(".Team.rurozu.qvltmp-%1-%2-aB3dE9").arg(tag, ownPID), true, false},
        // Its ID now another program's, started after the write ended.
        {QStringLiteral(".Team.rurozu.qvltmp-%1-%2-rU1nA7").arg(tag, runningPID), true, true},
        // Written since that program started: it may be writing it.
        {QStringLiteral(".Team.rurozu.qvltmp-%1-%2-rU1nB8").arg(tag, runningPID), false, false},
        {QStringLiteral(".Team.rurozu.qvltmp-0badc0de-%1-aB3dE9").arg(endedPID), false, false},
        {QStringLiteral(".Team.rurozu.qvltmp-0badc0de-%1-xY7zQ1").arg(endedPID), true, true},
        {QStringLiteral(".Other.rurozu.qvltmp-%1-%2-aB3dE9").arg(tag, endedPID), false, false},
        {QStringLiteral("Team.rurozu.backup"), true, false},
        {QStringLiteral(".Team.rurozu.qvltmp-notours"), true, false},
        {QStringLiteral("Team.rurozu"), true, false},
    };
    for (const Case& item : cases) {
        const QString path = folder.filePath(item.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
        ASSERT_TRUE(file.flush()); // else the write, on closing, sets the time again
        if (item.old)
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    removeLeftoverTemporaries(folder.path(), QStringLiteral("Team.rurozu"));
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_EQ(QFileInfo::exists(folder.filePath(item.name)), !item.removed);
    }
    // A folder of the store's own is cleared of any file's leftovers.
    removeLeftoverTemporaries(folder.path(), QString());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(cases[6].name)));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(cases[1].name)));
}

} // namespace
} // namespace store_kill_save_test
} // namespace qvl
