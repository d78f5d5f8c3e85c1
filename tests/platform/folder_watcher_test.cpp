#include "platform/cloud/folder/folder_watcher.h"

#include "common/thread_counters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace folder_watcher_test {

using namespace qvl;

// Runs the event loop until `done` holds or `timeoutMs` have passed.
template <typename F>
bool waitUntil(F done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        if (!done())
            QThread::msleep(1);
    }
    return done();
}

bool writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// A folder of many zones: a folder and a log in each, as the store follows
// them.
QStringList makeZones(const QString& root, int zones)
{
    QStringList paths;
    for (int i = 0; i < zones; ++i) {
        const QString folder = root + QStringLiteral("/Z%1").arg(i);
        QDir().mkpath(folder);
        const QString log = folder + QStringLiteral("/changes.log");
        writeFile(log, "1\n");
        paths << folder << log;
    }
    return paths;
}

struct Counted {
    explicit Counted(FolderWatcher& watcher)
    {
        QObject::connect(&watcher, &FolderWatcher::changed, [this] { ++changes; });
    }
    int changes = 0;
};

// Waits until the watcher has applied every set handed to it, and the one
// look it asks for after new paths has been delivered.
void waitForSetApplied(FolderWatcher& watcher, Counted& counted, quint64 sets, int before)
{
    ASSERT_TRUE(waitUntil([&] { return watcher.appliedCount() == sets; }, 60000)) << "the set was never applied";
    ASSERT_TRUE(waitUntil([&] { return counted.changes > before; }, 10000))
        << "no look was asked for after new paths were followed";
}

TEST(FolderWatcher, TenThousandPathsNeverHoldTheInterfaceThreadAndANewOneIsFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList paths = makeZones(dir.path(), 5000);
    ASSERT_EQ(paths.size(), 10000);

    FolderWatcher watcher;
    ASSERT_TRUE(watcher.isWorking());
    Counted counted(watcher);

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    qint64 longestGap = 0;
    QTimer stamp;
    stamp.setTimerType(Qt::PreciseTimer);
    stamp.setInterval(1);
    QObject::connect(&stamp, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    stamp.start();

    // Processor time, which a busy machine does not stretch: what handing
    // the sets over costs this thread, against what the rest of the
    // program (the watcher's thread) spends applying them.
    qint64 handingOver = 0;
    const auto follow = [&](const QStringList& set) {
        const qint64 start = test::threadCpuMicroseconds();
        watcher.follow(set);
        handingOver += test::threadCpuMicroseconds() - start;
    };
    const qint64 threadStart = test::threadCpuMicroseconds();
    const qint64 processStart = test::processCpuMicroseconds();

    // The first set, then the same set with one zone gone and one made,
    // as the store's list after a peer's changes.
    follow(paths);
    waitForSetApplied(watcher, counted, 1, 0);
    EXPECT_EQ(watcher.followedCount(), 10000);

    const QString made = dir.path() + QStringLiteral("/Znew");
    ASSERT_TRUE(QDir().mkpath(made));
    ASSERT_TRUE(writeFile(made + QStringLiteral("/changes.log"), "1\n"));
    QStringList next = paths.mid(2);
    next << made << made + QStringLiteral("/changes.log");
    const int beforeNext = counted.changes;
    follow(next);
    waitForSetApplied(watcher, counted, 2, beforeNext);
    EXPECT_EQ(watcher.followedCount(), 10000);
    const qint64 elsewhere =
        (test::processCpuMicroseconds() - processStart) - (test::threadCpuMicroseconds() - threadStart);

    // A write to the newly followed log is told.
    const int beforeWrite = counted.changes;
    ASSERT_TRUE(writeFile(made + QStringLiteral("/changes.log"), "2\n", QIODevice::Append));
    EXPECT_TRUE(waitUntil([&] { return counted.changes > beforeWrite; }, 10000))
        << "a write to a newly followed file was not told";
    stamp.stop();
    std::printf("[ measured ] two sets of 10,000 paths: %lld us of this thread's processor time handing them over, "
                "%lld us elsewhere applying them; longest gap between ticks %lld ms\n",
                qlonglong(handingOver), qlonglong(elsewhere), qlonglong(longestGap));
    // Work per path on this thread would make handing over cost about what
    // applying does.
    EXPECT_LT(handingOver * 10, elsewhere);
}

// What happens in the folder, and whether the watcher tells of it.
TEST(FolderWatcher, ChangesInFollowedFilesAndFoldersAreTold)
{
    struct Case {
        const char* what;
        std::function<bool(const QString& folder, const QString& file)> change;
    };
    const Case cases[] = {
        {"a followed file written",
         [](const QString&, const QString& file) { return writeFile(file, "more\n", QIODevice::Append); }},
        {"a file made in a followed folder",
         [](const QString& folder, const QString&) { return writeFile(folder + QStringLiteral("/new.log"), "1\n"); }},
        {"a followed file removed", [](const QString&, const QString& file) { return QFile::remove(file); }},
        {"a followed file replaced by a rename",
         [](const QString& folder, const QString& file) {
             const QString temporary = folder + QStringLiteral("/.tmp");
             return writeFile(temporary, "new\n") && std::rename(qPrintable(temporary), qPrintable(file)) == 0;
         }},
        {"a followed folder removed",
         [](const QString& folder, const QString&) { return QDir(folder).removeRecursively(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + QStringLiteral("/zone");
        const QString file = folder + QStringLiteral("/changes.log");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeFile(file, "1\n"));
        FolderWatcher watcher;
        Counted counted(watcher);
        watcher.follow({folder, file});
        waitForSetApplied(watcher, counted, 1, 0);
        ASSERT_EQ(watcher.followedCount(), 2);
        const int before = counted.changes;
        ASSERT_TRUE(c.change(folder, file));
        EXPECT_TRUE(waitUntil([&] { return counted.changes > before; }, 10000)) << "not told";
    }
}

TEST(FolderWatcher, AFileThatGoesAndComesBackIsFollowedAgainWithTheNextSet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/changes.log");
    const QString later = dir.path() + QStringLiteral("/later.log");
    ASSERT_TRUE(writeFile(file, "1\n"));
    FolderWatcher watcher;
    Counted counted(watcher);
    // `later` is not there yet: not followed, and no failure.
    watcher.follow({dir.path(), file, later});
    waitForSetApplied(watcher, counted, 1, 0);
    EXPECT_EQ(watcher.followedCount(), 2);

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(waitUntil([&] { return watcher.followedCount() == 1; }, 10000))
        << "a removed file is still counted as followed";
    ASSERT_TRUE(writeFile(file, "again\n"));
    ASSERT_TRUE(writeFile(later, "1\n"));
    const int before = counted.changes;
    watcher.follow({dir.path(), file, later});
    waitForSetApplied(watcher, counted, 2, before);
    EXPECT_EQ(watcher.followedCount(), 3);

    // Both are the files now there, not the one removed.
    for (const QString& path : {file, later}) {
        SCOPED_TRACE(path.toStdString());
        const int beforeWrite = counted.changes;
        ASSERT_TRUE(writeFile(path, "more\n", QIODevice::Append));
        EXPECT_TRUE(waitUntil([&] { return counted.changes > beforeWrite; }, 10000)) << "not told";
    }
}

// A path handed over that went before its watch was taken (a service moving
// a zone's folder away just after a fetch read it) has no event of its own:
// the watcher asks for a look once, and not again while later sets still
// name it missing.
TEST(FolderWatcher, APathGoneBeforeItsWatchIsToldOnceAndNotAgainWhileItStaysAway)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString gone = dir.path() + QStringLiteral("/zone");
    FolderWatcher watcher;
    Counted counted(watcher);
    watcher.follow({dir.path()});
    waitForSetApplied(watcher, counted, 1, 0);

    struct Step {
        const char* what;
        bool told;
    };
    // The same set, with the folder missing, handed over three times, then
    // the folder made and followed, then gone again.
    const Step steps[] = {{"missing at the first set that names it", true},
                          {"still missing at the next set", false},
                          {"still missing once more", false}};
    quint64 sets = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = counted.changes;
        watcher.follow({dir.path(), gone});
        ++sets;
        ASSERT_TRUE(waitUntil([&] { return watcher.appliedCount() == sets; }, 60000)) << "the set was never applied";
        // What the set asked for is posted before the set counts as
        // applied: one round of events delivers it.
        QCoreApplication::processEvents();
        if (step.told)
            EXPECT_TRUE(waitUntil([&] { return counted.changes > before; }, 10000)) << "no look was asked for";
        else
            EXPECT_EQ(counted.changes, before) << "a look was asked for again";
    }
    ASSERT_TRUE(QDir().mkpath(gone));
    int before = counted.changes;
    watcher.follow({dir.path(), gone});
    waitForSetApplied(watcher, counted, ++sets, before);
    EXPECT_EQ(watcher.followedCount(), 2);
    // Gone again (its event tells of it) and named by the next set: missing
    // anew, so told anew.
    ASSERT_TRUE(QDir().rename(gone, gone + QStringLiteral(".aside")));
    ASSERT_TRUE(waitUntil([&] { return watcher.followedCount() == 1; }, 10000));
    // The move's own word is posted before the watch is forgotten.
    QCoreApplication::processEvents();
    before = counted.changes;
    watcher.follow({dir.path(), gone});
    waitForSetApplied(watcher, counted, ++sets, before);
}

// A zone's folder moved away whole (its files keep their names in it) and
// another folder put in its place, as a file-sync service does: the files
// the paths below it name now are followed, not the ones that went with it.
TEST(FolderWatcher, AFolderMovedAwayAndAnotherPutInItsPlaceIsFollowedWithEverythingBelowIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString zone = dir.path() + QStringLiteral("/zone");
    const QString records = zone + QStringLiteral("/records");
    const QString log = zone + QStringLiteral("/changes.log");
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_TRUE(writeFile(log, "1\n"));
    const QStringList paths{dir.path(), zone, records, log};
    FolderWatcher watcher;
    Counted counted(watcher);
    watcher.follow(paths);
    waitForSetApplied(watcher, counted, 1, 0);
    EXPECT_EQ(watcher.followedCount(), 4);

    // Moved aside, then another folder of the same names in its place.
    const QString other = dir.path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/records")));
    ASSERT_TRUE(writeFile(other + QStringLiteral("/changes.log"), "1\n"));
    ASSERT_TRUE(QDir().rename(zone, dir.path() + QStringLiteral("/zone.aside")));
    ASSERT_TRUE(QDir().rename(other, zone));
    ASSERT_TRUE(waitUntil([&] { return watcher.followedCount() == 1; }, 10000))
        << "paths below a folder moved away are still counted as followed: " << watcher.followedCount();
    const int before = counted.changes;
    watcher.follow(paths);
    waitForSetApplied(watcher, counted, 2, before);
    EXPECT_EQ(watcher.followedCount(), 4);

    const auto told = [&](const std::function<bool()>& change) {
        const int beforeChange = counted.changes;
        if (!change())
            return false;
        return waitUntil([&] { return counted.changes > beforeChange; }, 10000);
    };
    EXPECT_TRUE(told([&] { return writeFile(log, "more\n", QIODevice::Append); }))
        << "a line added to the log now in place was not told";
    EXPECT_TRUE(told([&] { return writeFile(records + QStringLiteral("/r.rec"), "x"); }))
        << "a record file made in the records folder now in place was not told";
}

TEST(FolderWatcher, ASetLeftOutIsNoLongerFollowedAndDestroyingMidwayEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList paths = makeZones(dir.path(), 2000);
    {
        FolderWatcher watcher;
        Counted counted(watcher);
        watcher.follow(paths);
        waitForSetApplied(watcher, counted, 1, 0);
        EXPECT_EQ(watcher.followedCount(), 4000);
        watcher.follow(paths.mid(0, 10));
        ASSERT_TRUE(waitUntil([&] { return watcher.appliedCount() == 2; }, 60000));
        EXPECT_EQ(watcher.followedCount(), 10);
        watcher.follow({});
        ASSERT_TRUE(waitUntil([&] { return watcher.appliedCount() == 3; }, 60000));
        EXPECT_EQ(watcher.followedCount(), 0);
    }
    // Destroyed while it adds thousands of watches, and again with a
    // change told but not yet delivered: the thread ends, nothing is
    // delivered to the object gone (the sanitizers check).
    for (int round = 0; round < 3; ++round) {
        auto watcher = std::make_unique<FolderWatcher>();
        int changes = 0;
        QObject::connect(watcher.get(), &FolderWatcher::changed, [&changes] { ++changes; });
        watcher->follow(paths);
        if (round == 2) {
            ASSERT_TRUE(waitUntil([&] { return watcher->appliedCount() == 1; }, 60000));
            ASSERT_TRUE(writeFile(paths[1], "more\n", QIODevice::Append));
        }
        watcher.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace folder_watcher_test
