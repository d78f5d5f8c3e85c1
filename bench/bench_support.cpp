/*
 * Builds a document's benchmark inputs lazily, each step calling the one it depends on: bytes are
 * read, then decoded, or written as a copy into a temporary folder that a store opens. All these
 * steps pass through bytes(), where activate() drops the previous document's cache before this
 * one's is filled. The free functions beside them supply the parse baseline, heap readings, event
 * pumping, an isolated home and stall timing.
 */
#include "bench/bench_support.h"

#include "store/files/backup_file_io.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "tests/common/database_store_test_access.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>


namespace qvl::bench {

struct BenchFile::Cache {
    std::optional<QByteArray> bytes;
    std::optional<TeamDatabase> database;
    qint64 databaseHeap = 0;
    std::unique_ptr<QTemporaryDir> scratch;
    QString copyPath;
    std::unique_ptr<DatabaseStore> store;
};

namespace {

// Not owned; release() clears it, so it cannot dangle once its BenchFile is destroyed.
BenchFile* activeFile = nullptr;

} // namespace

BenchFile::BenchFile(QString path, QString label) : m_path(std::move(path)), m_label(std::move(label)) {}

BenchFile::~BenchFile()
{
    release();
}

void BenchFile::release()
{
    // The store goes first, while the folder holding its open copy still exists.
    if (m_cache && m_cache->store)
        m_cache->store.reset();
    m_cache.reset();
    if (activeFile == this)
        activeFile = nullptr;
}

namespace {

// Only one document's cache at a time: 100 MB documents decode to gigabytes.
void activate(BenchFile* file)
{
    // This ends the life of references the other file handed out, such as those from bytes() or
    // database().
    if (activeFile && activeFile != file)
        activeFile->release();
    activeFile = file;
}

} // namespace

void parseJsonBaseline(benchmark::State& state, BenchFile& file)
{
    // Fetched before the loop, so reading the file is not timed.
    const QByteArray& bytes = file.bytes();
    // The first parse of a process also pays for growing the heap; every
    // other figure comes after one. Once per document, not per sample.
    static const BenchFile* warmed = nullptr;
    if (warmed != &file) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
        warmed = &file;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
}

const QByteArray& BenchFile::bytes()
{
    activate(this);
    if (!m_cache)
        m_cache = std::make_unique<Cache>();
    if (!m_cache->bytes)
        m_cache->bytes = readFileBounded(m_path, maxDatabaseFileBytes);
    return *m_cache->bytes;
}

const TeamDatabase& BenchFile::database()
{
    const QByteArray& input = bytes();
    if (!m_cache->database) {
        // Taken after the input is loaded, so the difference covers the decoded database but not
        // the raw bytes.
        const qint64 before = heapInUse();
        m_cache->database = qvl::decodeDatabase(input);
        m_cache->databaseHeap = heapInUse() - before;
    }
    return *m_cache->database;
}

qint64 BenchFile::databaseHeapBytes()
{
    database();
    return m_cache->databaseHeap;
}

QString BenchFile::scratchFolder()
{
    bytes();
    if (!m_cache->scratch) {
        m_cache->scratch = std::make_unique<QTemporaryDir>();
        if (!m_cache->scratch->isValid())
            throw Error(QStringLiteral("No scratch folder"), m_cache->scratch->errorString());
    }
    return m_cache->scratch->path();
}

QString BenchFile::storeCopyPath()
{
    const QString folder = scratchFolder();
    if (m_cache->copyPath.isEmpty()) {
        m_cache->copyPath = folder + QStringLiteral("/") + QFileInfo(m_path).fileName();
        qvl::writeFileAtomically(m_cache->copyPath, bytes());
    }
    return m_cache->copyPath;
}

std::unique_ptr<DatabaseStore> BenchFile::openStore()
{
    // Ensures m_cache->copyPath is set, as the code below reads it directly.
    storeCopyPath();
    auto store = std::make_unique<DatabaseStore>();
    StoreTimings timings;
    // One day, 86,400,000 ms, which still fits a 32-bit int.
    timings.autosaveMs = 24 * 3600 * 1000;
    timings.importSnapshotMs = 24 * 3600 * 1000;
    timings.safetyMs = 24 * 3600 * 1000;
    qvl::DatabaseStoreTestAccess::setTimings(*store, timings);
    store->files().openDatabase(m_cache->copyPath);
    // Success is judged by the store now reporting the copy as its current path.
    if (store->currentPath() != m_cache->copyPath)
        throw Error(QStringLiteral("Could not open"), m_cache->copyPath);
    return store;
}

// The store is shared until release(), so changes one benchmark makes are seen by the next.
DatabaseStore& BenchFile::openedStore()
{
    scratchFolder();
    if (!m_cache->store)
        m_cache->store = openStore();
    return *m_cache->store;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc counts blocks with their own mapping in hblkhd, not in uordblks, so large buffers
    // would be missed without it.
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

void processEventsUntil(const std::function<bool()>& done)
{
    // There is no timeout: the condition must come true through events or another thread's work.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Call before anything looks up these folders, and keep `home` alive throughout, since its
// destructor may delete the directory.
bool useScratchHome(const QTemporaryDir& home)
{
    if (!home.isValid())
        return false;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

Stall longestStall(const std::function<void()>& operation)
{
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // With ticks at 1, 2 and 14 ms and the end at 15 ms, the gaps are 1, 1, 12 and 1, so the
        // result is 12.
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    // Timers already due are served first, so they do not count.
    QCoreApplication::processEvents();
    clock.start();
    ticker.start();
    operation();
    const qint64 end = clock.nsecsElapsed();
    // Counts the tail after the last tick; an operation that never serves events gets no tick, so
    // its whole duration is the stall.
    longest = std::max(longest, end - lastTick);
    ticker.stop();
    // Work the operation left to the writes queue (dropping the old
    // database) is not part of the next run.
    DatabaseStore::writesQueue().waitUntilIdle();
    // Delivers what the finished writes posted to this thread, so it does not land in the next
    // measurement.
    QCoreApplication::processEvents();
    return Stall{double(longest) / 1e6, double(end) / 1e6};
}

} // namespace qvl::bench
