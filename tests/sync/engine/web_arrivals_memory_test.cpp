// What a page of arrivals through iCloud costs the computer that takes it:
// its resident memory (the allocator's arenas and all) and the interface
// thread's stalls, with the real adapters, store and web backend against
// the local test server. The bounds are asserted in an optimised build
// only (see arrivals_memory_support.h).

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "sync/engine/arrivals_memory_support.h"
#include "sync/engine/large_payloads_support.h"

#include "common/peak_memory.h"
#include "common/test_support.h"
#include "support/fake_cloudkit_server.h"

#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/engine/coach_item_record.h"
#include "sync/wire/payload_packing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <optional>
#include <set>

#include <unistd.h>

namespace web_arrivals_memory_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

using two_computers_support::Computer;

using arrivals_memory_support::boundsHold;
using arrivals_memory_support::keptAsideMB;
using arrivals_memory_support::residentBoundMB;

// The longest the interface thread may be held at once.
constexpr qint64 stallBoundMs = 50;
// The pages set aside into two datasets, teams and facilities.
constexpr long keptBoundMB = arrivals_memory_support::keptBoundMB(2);

// How long the calling thread has waited for a core, in nanoseconds, as
// the kernel counts it (its scheduling statistics); none where the kernel
// keeps no such count.
std::optional<qint64> runQueueWaitNs()
{
    static const QString path = QStringLiteral("/proc/self/task/%1/schedstat").arg(qint64(::gettid()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 waited = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
    return ok ? std::optional(waited) : std::nullopt;
}

// The interface thread's gaps between ticks of a timer of a few
// milliseconds, less the time in each that it waited for a core (on a
// machine whose every core is busy the thread is held by the others, not
// by the program): how many passed the bound, and the longest.
class StallWatch {
public:
    StallWatch()
    {
        m_ticker.setInterval(5);
        m_waited = runQueueWaitNs();
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            qint64 gap = m_sinceTick.restart();
            if (const std::optional<qint64> waited = runQueueWaitNs(); waited && m_waited) {
                gap = std::max<qint64>(0, gap - (*waited - *m_waited) / 1'000'000);
                m_waited = waited;
            }
            m_longest = std::max(m_longest, gap);
            m_over += gap > stallBoundMs ? 1 : 0;
        });
        m_sinceTick.start();
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    int over() const { return m_over; }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    std::optional<qint64> m_waited;
    qint64 m_longest = 0;
    int m_over = 0;
};

// `count` values in an array: texts of 40 letters drawn from a few dozen,
// `bytes` long at most. Within every check a payload has on its own; a team
// or a facility is no list, so it is set aside once read.
QByteArray listOfTexts(qsizetype bytes, quint32 seed)
{
    return largePayload(largePayloadKinds()[1], (bytes - 2) / 43, seed);
}

// "["qzkw…","…",…]": texts of 40 letters at random, `bytes` long at most:
// they hardly pack, so that a record of them fills an answer of the
// service on its own, its payload inline.
QByteArray randomTexts(qsizetype bytes, quint32 seed)
{
    QByteArray text;
    text.reserve(bytes);
    text += '[';
    while (text.size() + 44 < bytes) {
        text += text.size() > 1 ? ",\"" : "\"";
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += char('a' + (seed >> 24) % 26);
        }
        text += '"';
    }
    text += ']';
    return text;
}

// An honest facility, which the facilities' adapter takes.
QByteArray facilityText(const QString& id, int n)
{
    return QStringLiteral(R"({"id":"%1","name":"Pool %2","location":"Lane %2","notes":"%3"})")
        .arg(id)
        .arg(n)
        .arg(QString(800, QLatin1Char('n')))
        .toUtf8();
}

QString container()
{
    return QStringLiteral("iCloud.app.example.harnel");
}
QString apiToken()
{
    return QStringLiteral("api-0f1e2d3c4b5a");
}
QString webToken()
{
    return QStringLiteral("web-token+1");
}

constexpr char serverPortFileVariable[] = "QVL_TEST_SERVER_PORT_FILE";

// The test server in a process of its own (this program, running only the
// server below): what it holds, every record and every answer it gave, is
// then not counted as the measured program's.
class ServerProcess {
public:
    explicit ServerProcess(const QString& portFile)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(serverPortFileVariable), portFile);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=WebArrivalsServer.DISABLED_ServesUntilEnded"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
        QElapsedTimer waited;
        waited.start();
        while (m_port == 0 && waited.elapsed() < 120'000 && m_process.state() != QProcess::NotRunning) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly))
                m_port = quint16(file.readAll().trimmed().toUInt());
            if (m_port == 0)
                QThread::msleep(20);
        }
    }
    ~ServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(30'000);
    }
    quint16 port() const { return m_port; }
    QUrl baseAddress() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/database/1/").arg(m_port)); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// The server of `ServerProcess`: it says its port through the file named
// by the variable, then serves until the process is ended.
TEST(WebArrivalsServer, DISABLED_ServesUntilEnded)
{
    const QString portFile = qEnvironmentVariable(serverPortFileVariable);
    if (portFile.isEmpty())
        GTEST_SKIP() << "run by the memory test in a process of its own";
    FakeCloudKitServer server{container(), apiToken()};
    ASSERT_TRUE(server.start());
    server.acceptWebAuthToken(webToken());
    QSaveFile out(portFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::number(server.port()));
    ASSERT_TRUE(out.commit());
    QEventLoop().exec();
}

class WebArrivalsMemoryTest : public two_computers_support::TwoComputers {
protected:
    void SetUp() override
    {
        TwoComputers::SetUp();
        server = std::make_unique<ServerProcess>(pathIn(QStringLiteral("server-port")));
        ASSERT_NE(server->port(), 0) << "the test server did not start";
        b->defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QString::fromLatin1(cloudKitWebBackendName));
        b->defaults->setValue(QString::fromLatin1(MacCloudSync::containerIdentifierKey), container);
        b->defaults->setValue(QStringLiteral("cloudSync.apiToken"), apiToken);
    }

    std::unique_ptr<CloudDatabase> makeBackend(const CloudBackendSettings& settings) override
    {
        if (settings.backend != QLatin1String(cloudKitWebBackendName))
            return nullptr;
        CloudKitWebSettings web{settings.containerIdentifier, QStringLiteral("Production"), apiToken};
        auto made = std::make_unique<CloudKitWebDatabase>(web, std::make_unique<MemoryTokenStore>(true, webToken),
                                                          pathIn(QStringLiteral("cache%1").arg(++backends)));
        EXPECT_TRUE(made->client().setBaseAddress(server->baseAddress()));
        return made;
    }

    // A peer's record of `dataset` with `text` packed as its payload, in a
    // file when it is too large to go inline, as a peer sends it.
    CloudRecord peerRecord(SyncDataset dataset, const QString& key, const QByteArray& packed)
    {
        CloudRecord record(CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(dataset, key)},
                           QStringLiteral("CoachItem"));
        if (packed.size() > coachItemInlineMaxBytes && !inlineAlways) {
            const QString path = pathIn(QStringLiteral("peer-%1.lzfse").arg(++peerFiles));
            writeFile(path, packed);
            record.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
        } else {
            record.setField(QStringLiteral("payload"), packed);
        }
        record.setField(QStringLiteral("modifiedAt"), scheduler.currentDateTime());
        record.setField(QStringLiteral("format"), qint64(1));
        record.setField(QStringLiteral("writtenBy"), QStringLiteral("9.9 (1) Mac"));
        return record;
    }

    void peerSaves(const QList<CloudRecord>& records)
    {
        CloudKitWebSettings web{container, QStringLiteral("Production"), apiToken};
        CloudKitWebDatabase peer(web, std::make_unique<MemoryTokenStore>(true, webToken), pathIn(QStringLiteral("peer-cache")));
        ASSERT_TRUE(peer.client().setBaseAddress(server->baseAddress()));
        runTask(scheduler, peer.acceptWebAuthToken(webToken));
        // A request holds one record filling it, or fifty others.
        const qsizetype each = inlineAlways ? 1 : 50;
        for (qsizetype at = 0; at < records.size(); at += each) {
            const CloudModifyResult saved = runTask(scheduler, peer.modifyRecords(records.mid(at, each), {}), 120s);
            ASSERT_EQ(saved.saves.size(), std::min<qsizetype>(each, records.size() - at));
            for (const auto& save : saved.saves)
                ASSERT_FALSE(save.error) << save.error->description().toStdString();
        }
    }

    void TearDown() override
    {
        TwoComputers::TearDown();
        server.reset();
    }

    const QString container = web_arrivals_memory_test::container();
    const QString apiToken = web_arrivals_memory_test::apiToken();
    const QString webToken = web_arrivals_memory_test::webToken();
    std::unique_ptr<ServerProcess> server;
    int backends = 0;
    int peerFiles = 0;
    // Payloads go inline whatever their size, as a peer may send them.
    bool inlineAlways = false;
};

// Pages of the shapes that cost the most, each through the web backend to a
// computer already in step: many small facilities, team and facility
// records of 16 MB of text, payloads of the values that take the most read
// at the limits the checks allow, and records past a bound (a payload made
// to blow up as it unpacks, one with more values than its size allows, a
// million texts whose tree would pass what one record may take read).
// Each page raises the program's resident memory by at most 512 MB above
// what it held before, what is past a bound or no item of its dataset is
// set aside and told, the honest records beside them arrive, and the
// interface thread is never held for more than 50 ms at once.
TEST_F(WebArrivalsMemoryTest, APageOfArrivalsStaysWithinItsResidentBoundWhateverItsRecords)
{
    struct Shape {
        const char* name;
        SyncDataset dataset;
        int records;
        // The payload of each; none: an honest facility of its own.
        std::function<QByteArray(int)> text;
        // Packed as it is (a made-up stream), not packed here.
        bool packedAlready = false;
        bool setAside = true;
        // Inline whatever its size, so that each record fills an answer.
        bool inlined = false;
        // What the line that tells of each says, for those refused before
        // they are read.
        QString told = {};
    };
    const QByteArray sixteen = listOfTexts(16 * 1024 * 1024, 3);
    const QByteArray answerSized = randomTexts(16 * 1024 * 1024, 4);
    const QByteArray numbers = largePayload(largePayloadKinds()[0], qsizetype(WireJSON::maxValuesPerPayload) - 1, 5);
    const QByteArray sixtyLetters = largePayload(largePayloadKinds()[2], qsizetype(WireJSON::maxValuesPerPayload) - 1, 6);
    // As many as a tree within its limit holds (a million of them take
    // 205 MB read).
    const QByteArray sixtyLettersAtTheTreeLimit = largePayload(largePayloadKinds()[2], -1, 7);
    const QByteArray bomb = packSyncPayload("\"" + QByteArray(lzfseDefaultMaxOutput - 3, 'b') + "\"");
    const QByteArray tooManyValues = "[" + QByteArray("0,").repeated(coachItemUnpackedFloorBytes / 2 - 2) + "0]";
    const Shape shapes[] = {
        {"200 small facilities", SyncDataset::facilities, 200, nullptr, false, false},
        {"10 team records of 16 MB", SyncDataset::teams, 10, [&](int) { return sixteen; }},
        {"10 facility records of 16 MB", SyncDataset::facilities, 10, [&](int) { return sixteen; }},
        {"10 team records of 16 MB, each filling an answer", SyncDataset::teams, 10, [&](int) { return answerSized; },
         false, true, true},
        {"10 facility records of 16 MB, each filling an answer", SyncDataset::facilities, 10,
         [&](int) { return answerSized; }, false, true, true},
        {"32 payloads of two-digit numbers at the values' limit", SyncDataset::teams, 32, [&](int) { return numbers; }},
        {"32 payloads of 60-letter texts whose tree is at its limit", SyncDataset::teams, 32,
         [&](int) { return sixtyLettersAtTheTreeLimit; }},
        {"32 payloads of 60-letter texts at the values' limit, past the tree's", SyncDataset::teams, 32,
         [&](int) { return sixtyLetters; }, false, true, false, QStringLiteral("would take")},
        {"one that unpacks past its bound", SyncDataset::teams, 1, [&](int) { return bomb; }, true, true, false,
         QStringLiteral("would unpack to")},
        {"one with more values than its size allows", SyncDataset::teams, 1, [&](int) { return tooManyValues; }, false,
         true, false, QLatin1String(WireJSON::tooManyValuesReason)},
    };

    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    if (HasFatalFailure())
        return;
    syncBoth();
    // What the program holds before the first page, the pages' own
    // payloads made above included.
    const long start = residentMegabytes();

    int round = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++round;
        QList<CloudRecord> records;
        inlineAlways = shape.inlined;
        std::set<QString> expectedAside;
        // The names of the honest facilities.
        std::set<QString> honest;
        for (int i = 0; i < shape.records; ++i) {
            const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            const QByteArray text = shape.text ? shape.text(i) : facilityText(key, 1000 * round + i);
            records << peerRecord(shape.dataset, key, shape.packedAlready ? text : packSyncPayload(text));
            if (shape.setAside)
                expectedAside.insert(key);
            else
                honest.insert(QStringLiteral("Pool %1").arg(1000 * round + i));
        }
        // Two honest facilities in every page: they arrive whatever comes
        // beside them.
        for (int i = 0; i < 2; ++i) {
            const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            records << peerRecord(SyncDataset::facilities, key, packSyncPayload(facilityText(key, 1000 * round + 900 + i)));
            honest.insert(QStringLiteral("Pool %1").arg(1000 * round + 900 + i));
        }
        peerSaves(records);
        if (HasFatalFailure())
            return;
        records.clear();

        QStringList told;
        setDiagnosticsSink([&told](const QString& line) { told << line; });
        const auto asideOnB = [&] {
            size_t count = 0;
            for (const auto& [dataset, ledger] : b->sync->ledgers()) {
                for (const auto& [key, parked] : ledger.parked)
                    count += expectedAside.count(key) && parked.unreadable ? 1 : 0;
            }
            return count;
        };
        const auto arrivedOnB = [&] {
            size_t count = 0;
            for (const Facility& facility : b->store.db().facilities)
                count += honest.count(facility.name);
            return count;
        };

        ResidentPeak memory;
        StallWatch stalls;
        (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
        for (int i = 0; i < 960 && (asideOnB() < expectedAside.size() || arrivedOnB() < honest.size()); ++i)
            run(250ms);
        run(1000ms);
        stalls.stop();
        memory.stop();
        setDiagnosticsSink({});
        std::printf("[ measured ] %s: resident rise %ld MB over %ld MB, %d interface stalls over %lld ms, "
                    "the longest %lld ms\n",
                    shape.name, memory.rise(), memory.baseline(), stalls.over(), stallBoundMs, stalls.longest());
        std::fflush(stdout);

        EXPECT_EQ(asideOnB(), expectedAside.size());
        EXPECT_EQ(arrivedOnB(), honest.size());
        if (!shape.told.isEmpty()) {
            const QStringList lines = told.filter(QStringLiteral("set aside")).filter(shape.told);
            EXPECT_EQ(lines.size(), qsizetype(expectedAside.size())) << told.join(u'\n').toStdString();
        }
        if (!expectedAside.empty()) {
            EXPECT_TRUE(b->sync->reporting().statusText().contains(QStringLiteral("could not be read; kept aside")))
                << b->sync->reporting().statusText().toStdString();
        }
        if (boundsHold) {
            EXPECT_LT(memory.rise(), residentBoundMB);
            EXPECT_EQ(stalls.over(), 0) << "the longest " << stalls.longest() << " ms";
        }

        // A coach's program takes page after page: what stays once a page
        // is through (its groups let go of on workers) is part of the bound.
        // Measured once the state the page changed is written: a save runs
        // on the files queue and holds a copy of what is kept while it runs.
        long after = -1;
        for (int i = 0; i < 240 && (after < 0 || after - start >= keptBoundMB); ++i) {
            run(250ms);
            syncFilesQueue().waitUntilIdle();
            after = residentMegabytes();
        }
        std::printf("[ measured ] %s: resident after the page %ld MB, %+ld MB over the start, of which %ld MB "
                    "kept set aside\n",
                    shape.name, after, after - start, keptAsideMB(b->sync->ledgers()));
        std::fflush(stdout);
        if (boundsHold)
            EXPECT_LT(after - start, keptBoundMB);
    }

    // The next launch tries again every payload set aside, up to the cap of
    // each dataset, before its first fetch: unpacked on workers, a group at
    // a time, as a page is read (all of them unpacked at once on the
    // interface thread held it for over a second). The quit before it may
    // wait for the state to be written. The launch, its reading of the
    // saved state and its tries of what is set aside, stays within the
    // bound of a page.
    {
        SCOPED_TRACE("the next launch");
        const OptionalDate syncedBefore = b->sync->lastSyncedAt();
        b->sync->saveStateAndWait();
        b->sync.reset();
        syncFilesQueue().waitUntilIdle();
        ResidentPeak memory;
        StallWatch stalls;
        startEngine(*b);
        const auto fetched = [&] {
            const OptionalDate synced = b->sync->lastSyncedAt();
            return synced && (!syncedBefore || *synced > *syncedBefore);
        };
        for (int i = 0; i < 480 && !fetched(); ++i)
            run(250ms);
        stalls.stop();
        memory.stop();
        std::printf("[ measured ] the next launch with %ld MB kept set aside: resident rise %ld MB over %ld MB, %d "
                    "interface stalls over %lld ms, the longest %lld ms\n",
                    keptAsideMB(b->sync->ledgers()), memory.rise(), memory.baseline(), stalls.over(), stallBoundMs,
                    stalls.longest());
        std::fflush(stdout);
        EXPECT_TRUE(fetched()) << "the launch's first fetch never ended";
        EXPECT_TRUE(b->sync->reporting().statusText().contains(QStringLiteral("could not be read; kept aside")))
            << b->sync->reporting().statusText().toStdString();
        if (boundsHold) {
            EXPECT_LT(memory.rise(), residentBoundMB);
            EXPECT_EQ(stalls.over(), 0) << "the longest " << stalls.longest() << " ms";
        }
    }
}

} // namespace web_arrivals_memory_test
