// The Import page's runs read their files on a worker thread: the page is
// busy meanwhile, the store changes only on the main thread once the reading
// is done, and a cancelled or failed reading changes nothing stored.

#include "import_fixture.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"

#include "common/manual_scheduler.h"
#include "store/backups/zip_archive_reader.h"
#include "store/zip_test_support.h"
#include "store/backups/zip_writer.h"
#include "views/database/import_page_model.h"
#include "views/database/import_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace qvl {
namespace import_page_runs_test {

// Holds the reader until the test opens it, so that a test sees the run while
// its file is being read.
struct Gate {
    QSemaphore opened;
    std::atomic<bool> entered = false;
    std::atomic<bool> left = false;
    std::atomic<bool> onMainThread = true;
};

ImportReader gatedReader(const std::shared_ptr<Gate>& gate)
{
    return [gate](const ImportJob& job) {
        gate->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        gate->entered = true;
        gate->opened.acquire();
        ImportReading reading = readImportJob(job);
        gate->left = true;
        return reading;
    };
}

// Runs Qt's event loop and the scheduler until `done` holds.
template <typename F>
bool pumpUntil(test::ManualScheduler& scheduler, F done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        scheduler.runUntilIdle();
    }
    return done();
}

// A few more turns of both, for anything a dropped run might still post.
void drain(test::ManualScheduler& scheduler)
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        scheduler.runUntilIdle();
    }
}


// An archive whose first member is `zeroBytes` zeros, deflated a chunk at a
// time so that the test never holds them, followed by the given small
// members, stored.
QByteArray archiveWithZerosFirst(const QString& zerosName, qint64 zeroBytes,
                                 const std::vector<std::pair<QString, QByteArray>>& rest)
{
    struct Written {
        QByteArray name;
        quint32 crc = 0;
        quint32 compressed = 0;
        quint32 size = 0;
        quint16 method = 0;
        quint32 offset = 0;
    };
    const auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray& out, quint32 v) {
        le16(out, quint16(v & 0xffff));
        le16(out, quint16(v >> 16));
    };
    QByteArray out;
    std::vector<Written> written;
    const auto localHeader = [&](const Written& w) {
        le32(out, 0x04034b50);
        le16(out, 20);
        le16(out, 0);
        le16(out, w.method);
        le16(out, 0);
        le16(out, 0x21);
        le32(out, w.crc);
        le32(out, w.compressed);
        le32(out, w.size);
        le16(out, quint16(w.name.size()));
        le16(out, 0);
        out.append(w.name);
    };
    {
        Written w{zerosName.toUtf8(), 0, 0, quint32(zeroBytes), 8, 0};
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
        const QByteArray chunk(1 << 20, '\0');
        QByteArray deflated;
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        uLong crc = crc32(0, nullptr, 0);
        for (qint64 left = zeroBytes; left > 0 || stream.avail_in > 0;) {
            const qint64 take = std::min<qint64>(left, chunk.size());
            crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(take));
            left -= take;
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
            stream.avail_in = uInt(take);
            const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
            int status = Z_OK;
            do {
                stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
                stream.avail_out = uInt(buffer.size());
                status = deflate(&stream, flush);
                deflated.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
            } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
            if (left == 0)
                break;
        }
        deflateEnd(&stream);
        w.crc = quint32(crc);
        w.compressed = quint32(deflated.size());
        localHeader(w);
        out.append(deflated);
        written.push_back(w);
    }
    for (const auto& [name, data] : rest) {
        Written w{name.toUtf8(),
                  quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
                  quint32(data.size()), quint32(data.size()), 0, quint32(out.size())};
        localHeader(w);
        out.append(data);
        written.push_back(w);
    }
    const quint32 central = quint32(out.size());
    for (const Written& w : written) {
        le32(out, 0x02014b50);
        le16(out, 20);
        le16(out, 20);
        le16(out, 0);
        le16(out, w.method);
        le16(out, 0);
        le16(out, 0x21);
        le32(out, w.crc);
        le32(out, w.compressed);
        le32(out, w.size);
        le16(out, quint16(w.name.size()));
        le16(out, 0);
        le16(out, 0);
        le16(out, 0);
        le16(out, 0);
        le32(out, 0);
        le32(out, w.offset);
        out.append(w.name);
    }
    const quint32 centralSize = quint32(out.size()) - central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint16(written.size()));
    le16(out, quint16(written.size()));
    le32(out, centralSize);
    le32(out, central);
    le16(out, 0);
    return out;
}

// The process's resident peak in bytes since the last reset (right after
// one, its resident size); none where the kernel does not keep it.
std::optional<qint64> residentPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return std::nullopt;
}

bool resetResidentPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

class ImportPageRunsTest : public test::ImportFixture {
protected:
    QString hy3Path()
    {
        return write(QStringLiteral("meet.hy3"),
                     test::readFixture(QStringLiteral("hytek/mm4_ymca_col92_division_citizenship.hy3")));
    }
    test::ManualScheduler scheduler;
};

TEST_F(ImportPageRunsTest, FileIsReadOnAWorkerAndAppliedOnTheMainThreadOnItsTurn)
{
    ImportPageModel model(store);
    model.setScheduler(scheduler);
    auto gate = std::make_shared<Gate>();
    model.setReader(gatedReader(gate));
    int changes = 0;
    QObject::connect(&model, &ImportPageModel::changed, &model, [&] { ++changes; });

    model.run(ImportCardRun::meetFile, hy3Path());
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return gate->entered.load(); }));
    EXPECT_FALSE(gate->onMainThread);
    // The main thread is free while the worker reads; nothing is stored yet.
    EXPECT_TRUE(model.busy());
    EXPECT_TRUE(store.undoStack().isEmpty());

    gate->opened.release();
    // The finished reading waits for the page's scheduler to take its turn.
    ASSERT_TRUE(test::waitUntil([&] { return gate->left && scheduler.pendingCount() > 0; }, 20000));
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return !model.busy(); }));
    ASSERT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import meet.hy3"));
    ASSERT_TRUE(model.report());
    EXPECT_EQ(model.report()->kind, QStringLiteral("Meet Results (HY3)"));
    EXPECT_EQ(store.db().importLog.size(), 1);
    EXPECT_TRUE(presenter.warnings.isEmpty());
}

// The import itself (the engine, the comparison with the database, the
// index of the result) runs on a worker over a copy of the database; the
// main thread only puts the result in place. An edit made while the worker
// imports is kept: the import runs again over the database that holds it.
TEST_F(ImportPageRunsTest, ImportIsMadeOnAWorkerAndPutInPlaceWithItsIndex)
{
    struct Applies {
        std::atomic<int> count = 0;
        std::atomic<int> onMainThread = 0;
        std::atomic<bool> firstEntered = false;
        QSemaphore firstGoes;
    };
    auto applies = std::make_shared<Applies>();
    ImportPageModel model(store);
    model.setScheduler(scheduler);
    model.setReader([applies](const ImportJob& job) {
        ImportReading reading = readImportJob(job);
        auto inner = std::make_shared<const PreparedImport>(std::move(*reading.prepared));
        reading.prepared = PreparedImport{inner->actionName, [applies, inner](TeamDatabase& db) {
            const int n = ++applies->count;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++applies->onMainThread;
            // Bounded: an import made on the main thread would wait here
            // for the test that it holds up.
            if (n == 1) {
                applies->firstEntered = true;
                (void)applies->firstGoes.tryAcquire(1, 20000);
            }
            return inner->apply(db);
        }};
        return reading;
    });
    (void)store.index();

    model.run(ImportCardRun::meetFile, hy3Path());
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return applies->firstEntered.load(); }));
    EXPECT_TRUE(model.busy());
    EXPECT_TRUE(store.undoStack().isEmpty());
    // The coach edits while the worker imports.
    ASSERT_TRUE(store.mutate(QStringLiteral("Add Team"), [](TeamDatabase& db) {
        Team team;
        team.code = QStringLiteral("KEPT");
        db.teams.append(team);
    }));
    applies->firstGoes.release();
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return !model.busy(); }));

    EXPECT_EQ(applies->count.load(), 2);
    EXPECT_EQ(applies->onMainThread.load(), 0);
    ASSERT_EQ(store.undoStack().size(), 2);
    EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import meet.hy3"));
    EXPECT_TRUE(std::any_of(store.db().teams.cbegin(), store.db().teams.cend(),
                            [](const Team& t) { return t.code == QStringLiteral("KEPT"); }));
    ASSERT_TRUE(model.report());
    EXPECT_GT(model.report()->resultsAdded, 0);
    EXPECT_EQ(store.db().importLog.size(), 1);
    // The index put in place with the import is the database's.
    const DatabaseIndex fresh(store.db());
    const DatabaseIndex& index = store.index();
    EXPECT_EQ(index.athletes.keys().size(), fresh.athletes.keys().size());
    EXPECT_EQ(QSet<QUuid>(index.athletes.keyBegin(), index.athletes.keyEnd()),
              QSet<QUuid>(fresh.athletes.keyBegin(), fresh.athletes.keyEnd()));
    EXPECT_EQ(index.teams.size(), fresh.teams.size());
    EXPECT_EQ(index.meets.size(), fresh.meets.size());
    ASSERT_EQ(index.resultsByMeet.size(), fresh.resultsByMeet.size());
    for (auto it = fresh.resultsByMeet.cbegin(); it != fresh.resultsByMeet.cend(); ++it)
        EXPECT_EQ(index.resultsByMeet.value(it.key()).size(), it.value().size());
    for (auto it = fresh.resultsByAthlete.cbegin(); it != fresh.resultsByAthlete.cend(); ++it)
        EXPECT_EQ(index.resultsByAthlete.value(it.key()).size(), it.value().size());

    // The same file again finds every swim stored: made on the worker too,
    // it leaves no step.
    model.run(ImportCardRun::meetFile, hy3Path());
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return !model.busy(); }));
    EXPECT_EQ(applies->count.load(), 3);
    EXPECT_EQ(applies->onMainThread.load(), 0);
    EXPECT_EQ(store.undoStack().size(), 2);
    ASSERT_TRUE(model.report());
    EXPECT_EQ(model.report()->resultsAdded, 0);
}

TEST_F(ImportPageRunsTest, CancelledReadingOrAPageThatWentAwayStoresNothing)
{
    const TeamDatabase before = store.db();
    for (const bool pageGone : {false, true}) {
        SCOPED_TRACE(pageGone);
        auto model = std::make_unique<ImportPageModel>(store);
        model->setScheduler(scheduler);
        auto gate = std::make_shared<Gate>();
        model->setReader(gatedReader(gate));
        model->run(ImportCardRun::meetFile, hy3Path());
        ASSERT_TRUE(pumpUntil(scheduler, [&] { return gate->entered.load(); }));
        if (pageGone) {
            model.reset();
        } else {
            model->cancelReading();
            EXPECT_FALSE(model->busy());
        }
        gate->opened.release();
        ASSERT_TRUE(pumpUntil(scheduler, [&] { return gate->left.load(); }));
        drain(scheduler);
        EXPECT_TRUE(store.undoStack().isEmpty());
        EXPECT_EQ(store.db().athletes, before.athletes);
        EXPECT_TRUE(store.db().importLog.isEmpty());
        EXPECT_TRUE(presenter.warnings.isEmpty());
        if (model) {
            EXPECT_FALSE(model->report());
            EXPECT_FALSE(model->busy());
        }
    }
}

// Each way a reading can fail, on the worker or while its edit is applied:
// the reason is shown, the page is no longer busy, and the database, its
// undo steps, its import log and the page's last report stay as they were.
TEST_F(ImportPageRunsTest, FailedReadingOrApplyingIsShownAndStoresNothing)
{
    ImportPageModel model(store);
    model.run(ImportCardRun::meetFile, hy3Path());
    ASSERT_TRUE(test::runsFinished(model));
    ASSERT_TRUE(model.report());
    const ImportReport lastReport = *model.report();
    const TeamDatabase before = store.db();
    const qsizetype steps = store.undoStack().size();

    const auto throwing = [](auto exception) {
        return ImportReader([exception](const ImportJob&) -> ImportReading { throw exception; });
    };
    // Adds an athlete to the edit's copy, then runs out of memory.
    const ImportReader failingApply = [](const ImportJob&) {
        ImportReading reading;
        reading.prepared = PreparedImport{QStringLiteral("Import meet.hy3"), [](TeamDatabase& db) -> ImportReport {
                                              Athlete half;
                                              half.lastName = QStringLiteral("Half");
                                              db.athletes.append(half);
                                              throw std::bad_alloc();
                                          }};
        return reading;
    };
    struct Case {
        const char* name;
        ImportReader reader;
        QString title;
        QString detail;
    };
    const Case cases[] = {
        {"refusal", throwing(Error(QStringLiteral("Nothing readable"), QStringLiteral("No roster content found."))),
         QStringLiteral("Nothing readable"), QStringLiteral("No roster content found.")},
        {"out of memory while reading", throwing(std::bad_alloc()), QStringLiteral("Couldn't import the file"),
         QStringLiteral("There is not enough memory to import meet.hy3. Nothing was changed.")},
        {"other reader fault", throwing(std::length_error("vector")), QStringLiteral("Couldn't import the file"),
         QStringLiteral("meet.hy3 couldn't be read. Nothing was changed.")},
        {"out of memory while applying", failingApply, QStringLiteral("Couldn't import the file"),
         QStringLiteral("There is not enough memory to import this file. Nothing was changed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        model.setReader(c.reader);
        model.run(ImportCardRun::meetFile, hy3Path());
        ASSERT_TRUE(test::runsFinished(model));
        EXPECT_EQ(presenter.warnings, QStringList{c.title});
        EXPECT_EQ(presenter.warningDetails, QStringList{c.detail});
        EXPECT_EQ(store.undoStack().size(), steps);
        EXPECT_EQ(store.db().athletes, before.athletes);
        EXPECT_EQ(store.db().importLog, before.importLog);
        ASSERT_TRUE(model.report());
        EXPECT_EQ(*model.report(), lastReport);
    }
}

// A real file that does not read, through the default reader: refused with
// its own message, nothing stored.
TEST_F(ImportPageRunsTest, UnreadableFilesAreRefusedFromTheWorker)
{
    ImportPageModel model(store);
    struct Case {
        ImportCardRun run;
        QString path;
        QString title;
    };
    const Case cases[] = {
        {ImportCardRun::meetFile, write(QStringLiteral("empty.hy3"), {}), QStringLiteral("Nothing readable")},
        {ImportCardRun::roster, dir.filePath(QStringLiteral("gone.csv")), QStringLiteral("Couldn't read the file")},
        {ImportCardRun::lenexOrDSV, write(QStringLiteral("x.lxf"), "<html/>"), QStringLiteral("Couldn't read Lenex")},
        {ImportCardRun::zephane, write(QStringLiteral("x.zkx"), "{"), QStringLiteral("Couldn't read the meet file")},
        {ImportCardRun::meetEvents, write(QStringLiteral("x.ev3"), {}), QStringLiteral("No meet events found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        presenter.warnings.clear();
        model.run(c.run, c.path);
        EXPECT_TRUE(model.busy());
        ASSERT_TRUE(test::runsFinished(model));
        EXPECT_EQ(presenter.warnings, QStringList{c.title});
        EXPECT_FALSE(model.eventsRequest());
        EXPECT_FALSE(model.zkxPending());
    }
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.db().importLog.isEmpty());
}

TEST_F(ImportPageRunsTest, AReadingForADatabaseThatWasReplacedIsNotApplied)
{
    TeamDatabase first;
    first.databaseID = QUuid::createUuid();
    load(first);
    ImportPageModel model(store);
    model.setScheduler(scheduler);
    auto gate = std::make_shared<Gate>();
    model.setReader(gatedReader(gate));
    model.run(ImportCardRun::meetFile, hy3Path());
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return gate->entered.load(); }));

    TeamDatabase second;
    second.databaseID = QUuid::createUuid();
    load(second);
    gate->opened.release();
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return !model.busy(); }));
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't import the file")});
    EXPECT_EQ(presenter.warningDetails,
              QStringList{QStringLiteral("Another database was opened while meet.hy3 was read, so nothing was "
                                         "imported. Import the file again.")});
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.db().meets.isEmpty());
    EXPECT_FALSE(model.report());
}

// On the page: a run that starts shows the moving bar with "Importing…" and
// Cancel, scrolled into view in a short window; Cancel drops the reading.
TEST_F(ImportPageRunsTest, PageShowsTheProgressRowInViewAndCancelDropsTheReading)
{
    ImportView view(store, navigation, *dataWindow);
    view.resize(1100, 420);
    view.show();
    test::settle(100);
    auto gate = std::make_shared<Gate>();
    view.model().setReader(gatedReader(gate));
    auto* row = view.findChild<QWidget*>(QStringLiteral("importingRow"));
    auto* bar = view.findChild<QProgressBar*>(QStringLiteral("importingProgress"));
    auto* cancel = view.findChild<QPushButton*>(QStringLiteral("cancelImport"));
    ASSERT_TRUE(row && bar && cancel);
    EXPECT_FALSE(row->isVisible());

    view.model().run(ImportCardRun::meetFile, hy3Path());
    ASSERT_TRUE(test::waitUntil([&] { return row->isVisible() && !row->visibleRegion().isEmpty(); }));
    EXPECT_EQ(bar->maximum(), 0); // moving, not a fraction
    test::saveScreenshot(view, QStringLiteral("importpage/reading"));

    cancel->click();
    EXPECT_FALSE(view.model().busy());
    EXPECT_FALSE(row->isVisible());
    gate->opened.release();
    ASSERT_TRUE(test::waitUntil([&] { return gate->left.load(); }, 20000));
    test::settle(200);
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_FALSE(view.model().report());
}

// Files that are not what their names say, cut short, or claiming far more
// than any real one holds, through the page and the default reader: each
// refused with its message (naming the kind expected where it is another),
// no undo step, nothing stored. A file the program already holds leaves no
// step.
TEST_F(ImportPageRunsTest, BadFilesAreRefusedAsWhatTheyAreNot)
{
    ImportPageModel model(store);
    QRandomGenerator random(7310);
    QByteArray noise(4096, Qt::Uninitialized);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    // A meet file and a backup that claim five million elements: 10 MB of
    // "0," in a zip of a few kilobytes.
    const auto claiming = [](const QString& member, const char* key) {
        QByteArray text = QByteArray("{\"") + key + "\":[";
        text += QByteArray("0,").repeated(5'000'000);
        text.chop(1);
        text += "]}";
        ZipWriter zip;
        zip.add(member, text);
        return zip.archiveData();
    };
    // A real results file cut off 57 characters into a record.
    const QByteArray whole = test::readFixture(QStringLiteral("hytek/mm4_ymca_col92_division_citizenship.hy3"));
    const QByteArray cut = whole.left(whole.indexOf('\n', whole.size() / 2) + 1 + 57);

    struct Case {
        ImportCardRun run;
        QString path;
        QString title;
    };
    const Case cases[] = {
        {ImportCardRun::meetFile, write(QStringLiteral("noise.hy3"), noise), QStringLiteral("Not a HY3 or SDIF file")},
        {ImportCardRun::meetFile, write(QStringLiteral("noise.cl2"), noise), QStringLiteral("Not a HY3 or SDIF file")},
        {ImportCardRun::bestTimes, write(QStringLiteral("noise-bt.hy3"), noise), QStringLiteral("Not a HY3 or SDIF file")},
        {ImportCardRun::lenexOrDSV, write(QStringLiteral("noise.lxf"), noise), QStringLiteral("Couldn't read Lenex")},
        {ImportCardRun::zephane, write(QStringLiteral("noise.zkx"), noise),
         QStringLiteral("Couldn't read the meet file")},
        {ImportCardRun::zephane, write(QStringLiteral("huge.zkx"), claiming(QStringLiteral("meet.zkx"), "events")),
         QStringLiteral("The meet file is too large to read.")},
        {ImportCardRun::harnel,
         write(QStringLiteral("huge.zivuravero"), claiming(QStringLiteral("Tidewell/teams.json"), "items")),
         QStringLiteral("The backup is too large to read.")},
        {ImportCardRun::teamManager,
         write(QStringLiteral("other.mdb"), test::readFixture(QStringLiteral("mdb/overflowTestV2000.mdb"))),
         QStringLiteral("Not a TEAM MANAGER database")},
        {ImportCardRun::meetFile, write(QStringLiteral("empty.cl2"), {}), QStringLiteral("Nothing readable")},
        {ImportCardRun::meetFile, write(QStringLiteral("empty.hy3"), {}), QStringLiteral("Nothing readable")},
        {ImportCardRun::meetFile, write(QStringLiteral("cut.hy3"), cut), QStringLiteral("The file ends inside a record")},
        {ImportCardRun::bestTimes, write(QStringLiteral("cut-bt.hy3"), cut),
         QStringLiteral("The file ends inside a record")},
        {ImportCardRun::roster, write(QStringLiteral("cut-roster.hy3"), cut),
         QStringLiteral("The file ends inside a record")},
        {ImportCardRun::standards, write(QStringLiteral("noise.std"), noise), QStringLiteral("Not a Hy-Tek STD file")},
        {ImportCardRun::records, write(QStringLiteral("noise.rec"), noise), QStringLiteral("Not a Hy-Tek REC file")},
        {ImportCardRun::roster, write(QStringLiteral("noise-roster.hy3"), noise), QStringLiteral("Not a HY3 file")},
    };
    const QByteArray before = qvl::encodeDatabase(store.db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        model.run(c.run, c.path);
        ASSERT_TRUE(test::waitUntil([&] { return !presenter.warnings.isEmpty() && !model.busy(); }, 20000));
        EXPECT_EQ(presenter.warnings, QStringList{c.title});
        ASSERT_EQ(presenter.warningDetails.size(), 1);
        EXPECT_FALSE(presenter.warningDetails.front().isEmpty());
        EXPECT_FALSE(model.tmSheet());
        EXPECT_FALSE(model.report());
        EXPECT_TRUE(store.undoStack().isEmpty());
        EXPECT_EQ(qvl::encodeDatabase(store.db()), before);
    }

    // The same file twice: the second import finds everything stored and
    // records no step of its own.
    presenter.warnings.clear();
    model.run(ImportCardRun::meetFile, hy3Path());
    ASSERT_TRUE(test::runsFinished(model));
    ASSERT_EQ(store.undoStack().size(), 1);
    model.run(ImportCardRun::meetFile, hy3Path());
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_TRUE(presenter.warnings.isEmpty());
    ASSERT_TRUE(model.report());
    EXPECT_GT(model.report()->duplicatesSkipped, 0);
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.db().importLog.size(), 2);
}

// Archives whose directory lists one member's bytes many times, the way a
// small file claims to hold gigabytes: a LENEX file and a zipped DSV list are
// refused, saying so, with no undo step and nothing stored. Junk members
// before the real document are passed over.
TEST_F(ImportPageRunsTest, ArchivesWithEntriesSharingBytesAreRefused)
{
    const QByteArray lxf = test::readFixture(QStringLiteral("formats/lenex/lenex-java_example-results.lxf"));
    ZipWriter dsvZip;
    dsvZip.add(QStringLiteral("Pr.dsv7"), test::readFixture(QStringLiteral("formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7")));
    const QByteArray dsv8z = dsvZip.archiveData();
    const std::vector<int> repeated(200, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"shared.lxf", test::withCentralHeaders(lxf, repeated)},
        {"shared.dsv8z", test::withCentralHeaders(dsv8z, repeated)},
    };
    ImportPageModel model(store);
    const QByteArray before = qvl::encodeDatabase(store.db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ZipArchiveReader::entriesSharingBytes(c.bytes), 199);
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        model.run(ImportCardRun::lenexOrDSV, write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(test::waitUntil([&] { return !presenter.warnings.isEmpty() && !model.busy(); }, 20000));
        EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("The archive is damaged")});
        ASSERT_EQ(presenter.warningDetails.size(), 1);
        EXPECT_TRUE(presenter.warningDetails.front().startsWith(
            QString::fromLatin1(c.name) + QStringLiteral(" lists 199 entries sharing their bytes with another.")))
            << presenter.warningDetails.front().toStdString();
        EXPECT_FALSE(model.report());
        EXPECT_TRUE(store.undoStack().isEmpty());
        EXPECT_EQ(qvl::encodeDatabase(store.db()), before);
    }

    // Fifty members of 4 MB of zeros before the document are never inflated.
    ZipWriter junk;
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    for (int i = 0; i < 50; ++i)
        junk.add(QStringLiteral("junk%1.bin").arg(i), zeros);
    for (const ZipArchiveReader::Entry& entry : ZipArchiveReader::entries(lxf))
        junk.add(entry.name, entry.data);
    presenter.warnings.clear();
    model.run(ImportCardRun::lenexOrDSV, write(QStringLiteral("junk-first.lxf"), junk.archiveData()));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_TRUE(presenter.warnings.isEmpty()) << presenter.warnings.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(model.report());
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_FALSE(store.db().results.isEmpty());
}

// A small archive whose first member inflates to 450 MB, ahead of the member
// an import reads (or being that member): the Zephane, TEAM MANAGER and
// standards runs inflate only the member they read, within their limits, and
// refuse the file without the big member ever being held in memory.
TEST_F(ImportPageRunsTest, ArchivesInflateOnlyTheMemberTheImportReads)
{
    constexpr qint64 bigMember = qint64(450) * 1024 * 1024;
    constexpr qint64 peakLimit = qint64(256) * 1024 * 1024;
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator random(121);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    const QByteArray foreignMdb = test::readFixture(QStringLiteral("mdb/overflowTestV2000.mdb"));
    struct Case {
        ImportCardRun run;
        const char* file;
        const char* bigName;
        std::vector<std::pair<QString, QByteArray>> rest;
        QString title;
    };
    const Case cases[] = {
        {ImportCardRun::zephane, "photos.zkx", "photos/pool.bin", {{QStringLiteral("meet.zkx"), noise}},
         QStringLiteral("Couldn't read the meet file")},
        {ImportCardRun::zephane, "huge-document.zkx", "meet.zkx", {},
         QStringLiteral("The meet file is too large to read.")},
        {ImportCardRun::teamManager, "backup.zip", "TM/attachments.bin", {{QStringLiteral("TM/team.mdb"), foreignMdb}},
         QStringLiteral("Not a TEAM MANAGER database")},
        {ImportCardRun::standards, "standards.zip", "readme.txt", {{QStringLiteral("A.std"), noise}},
         QStringLiteral("Not a Hy-Tek STD file")},
    };
    ImportPageModel model(store);
    const QByteArray before = qvl::encodeDatabase(store.db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path =
            write(QString::fromLatin1(c.file), archiveWithZerosFirst(QString::fromLatin1(c.bigName), bigMember, c.rest));
        ASSERT_LT(QFileInfo(path).size(), 1024 * 1024);
        presenter.warnings.clear();
        ASSERT_TRUE(resetResidentPeak()) << "the kernel does not let the test reset its peak";
        // The sanitizers' own memory makes the process large before the
        // run; what the run adds to it is what the import holds.
        const std::optional<qint64> start = residentPeak();
        ASSERT_TRUE(start);
        model.run(c.run, path);
        ASSERT_TRUE(test::waitUntil([&] { return !presenter.warnings.isEmpty() && !model.busy(); }, 60000));
        const std::optional<qint64> peak = residentPeak();
        ASSERT_TRUE(peak);
        EXPECT_LT(*peak - *start, peakLimit) << (*peak - *start) / (1024 * 1024) << " MB";
        EXPECT_EQ(presenter.warnings, QStringList{c.title});
        EXPECT_FALSE(model.report());
        EXPECT_TRUE(store.undoStack().isEmpty());
        EXPECT_EQ(qvl::encodeDatabase(store.db()), before);
    }
}

// A HY3 file cut off inside a record is refused, and the message says where
// it ends; the whole file, or one with blank lines and an end-of-file mark
// after its last record, imports.
TEST_F(ImportPageRunsTest, AFileCutOffInsideARecordIsRefusedAndSaysWhere)
{
    const QByteArray whole = test::readFixture(QStringLiteral("hytek/mm4_ymca_col92_division_citizenship.hy3"));
    const qsizetype lineStart = whole.indexOf('\n', whole.size() / 2) + 1;
    const qsizetype line = whole.left(lineStart).count('\n') + 1;
    ImportPageModel model(store);
    model.run(ImportCardRun::meetFile, write(QStringLiteral("cut.hy3"), whole.left(lineStart + 57)));
    ASSERT_TRUE(test::waitUntil([&] { return !presenter.warnings.isEmpty() && !model.busy(); }, 20000));
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("The file ends inside a record")});
    ASSERT_EQ(presenter.warningDetails.size(), 1);
    EXPECT_TRUE(presenter.warningDetails.front().contains(
        QStringLiteral("cut.hy3 ends inside a record: line %1 is 57 of 130 characters").arg(line)))
        << presenter.warningDetails.front().toStdString();
    EXPECT_FALSE(model.report());
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.db().meets.isEmpty());

    presenter.warnings.clear();
    model.run(ImportCardRun::meetFile, write(QStringLiteral("ended.hy3"), whole + "\r\n  \n\x1a"));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_TRUE(presenter.warnings.isEmpty()) << presenter.warnings.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(model.report());
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.db().meets.size(), 1);
}

} // namespace import_page_runs_test
} // namespace qvl
