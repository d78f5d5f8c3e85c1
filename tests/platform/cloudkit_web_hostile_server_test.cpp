// The iCloud backend against servers that do not play fair: a body that
// never ends, an answer that trickles, assets larger than they say, and
// changes that are always "more coming". Each request must end by the
// program's own bound, having written and held little.

#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/serial_queue.h"

#include "common/manual_scheduler.h"
#include "common/peak_memory.h"
#include "common/thread_counters.h"
#include "platform/task_runner.h"
#include "support/fake_cloudkit_server.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace cloudkit_web_hostile_server_test {

using namespace qvl;
using namespace std::chrono_literals;
using qvl::test::FakeCloudKitServer;
using qvl::test::ManualScheduler;
using qvl::test::runTask;
using Fault = FakeCloudKitServer::Fault;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString container = QStringLiteral("iCloud.app.example.harnel");
const QString apiToken = QStringLiteral("api-5f1e0c2d9b8a7f6e");
const QString webToken = QStringLiteral("web-token-hostile");
constexpr qint64 megabyte = 1024 * 1024;

// A server on 127.0.0.1 that runs on threads of its own, so that it keeps
// sending while the test's thread is busy, as a hostile server would while
// the interface thread works. Each connection's request head is read, then
// `behaviour` writes whatever it likes; `sent` counts what it got out.
class HostileServer {
public:
    using Behaviour = std::function<void(HostileServer&, int fd, const QByteArray& head)>;

    explicit HostileServer(Behaviour behaviour) : m_behaviour(std::move(behaviour))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~HostileServer() { stop(); }

    quint16 port() const { return m_port; }
    QString address(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    qint64 sent() const { return m_sent; }
    // How many connections the client opened.
    qsizetype connections()
    {
        std::lock_guard lock(m_mutex);
        return qsizetype(m_connections.size());
    }
    bool stopping() const { return m_stopping; }

    // Writes all of `bytes`; false once the client is gone or the server
    // stops.
    bool write(int fd, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size() && !m_stopping) {
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
            m_sent += n;
        }
        return done == bytes.size();
    }

    void stop()
    {
        if (m_stopping.exchange(true))
            return;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_connections)
                ::shutdown(fd, SHUT_RDWR);
        }
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& t : m_handlers)
            t.join();
        for (int fd : m_connections)
            ::close(fd);
    }

private:
    void acceptLoop()
    {
        while (!m_stopping) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_connections.push_back(fd);
            m_handlers.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        QByteArray head;
        char buffer[4096];
        while (!head.contains("\r\n\r\n") && head.size() < 64 * 1024) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, n);
        }
        m_behaviour(*this, fd, head);
        ::shutdown(fd, SHUT_WR);
    }

    Behaviour m_behaviour;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_sent{0};
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::thread m_acceptor;
    std::vector<std::thread> m_handlers;
};

// A chunked body of spaces that never ends.
void endlessChunkedBody(HostileServer& server, int fd, const QByteArray&)
{
    if (!server.write(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"))
        return;
    const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, ' ') + "\r\n";
    while (server.write(fd, chunk)) {
    }
}

// Blocks this thread, as a long piece of work on the interface thread would,
// `ms` after the request went out.
void busyAfter(int ms, std::chrono::milliseconds busy)
{
    QTimer::singleShot(ms, [busy] { std::this_thread::sleep_for(busy); });
}

qint64 bytesUnder(const QString& folder)
{
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += QFileInfo(files.next()).size();
    return total;
}

// The path of a request head ("/database/1/…/changes/zone"), without its
// query.
QByteArray requestPath(const QByteArray& head)
{
    const QByteArray line = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = line.split(' ');
    return parts.value(1).split('?').value(0);
}

// The body of a request whose head (and perhaps the body's start) is `head`.
QByteArray requestBody(int fd, const QByteArray& head)
{
    const qsizetype end = head.indexOf("\r\n\r\n");
    qsizetype length = 0;
    for (const QByteArray& line : head.left(end).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    QByteArray body = head.mid(end + 4);
    char buffer[65536];
    while (body.size() < length) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        body.append(buffer, n);
    }
    return body;
}

// The interface thread's longest gap between ticks of a 1 ms timer while
// it lives.
class GapMeter {
public:
    GapMeter()
    {
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_ticker.start();
    }
    qint64 stop()
    {
        m_ticker.stop();
        return m_longest;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

void answerJson(HostileServer& server, int fd, const QByteArray& json)
{
    server.write(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(json.size()) + "\r\n\r\n" + json);
}

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.start());
        fake.acceptWebAuthToken(webToken);
        CloudKitWebSettings settings{container, QStringLiteral("Development"), apiToken};
        db = std::make_unique<CloudKitWebDatabase>(settings, std::make_unique<MemoryTokenStore>(true), cacheRoot());
        ASSERT_TRUE(db->client().setBaseAddress(fake.baseAddress()));
        runTask(scheduler, db->acceptWebAuthToken(webToken));
        runTask(scheduler, db->modifyZones({zone}, {}));
    }

    QString cacheRoot() const { return dir.filePath(QStringLiteral("cache")); }

    template <typename T>
    std::optional<CloudError> failure(Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        try {
            (void)runTask(scheduler, std::move(task), bound);
        } catch (const CloudError& e) {
            return e;
        }
        return std::nullopt;
    }

    // A changes/zone answer of `records`, the next token `token`.
    static QByteArray zoneAnswer(const QJsonArray& records, const QString& token, bool moreComing)
    {
        const QJsonObject answer{
            {QStringLiteral("zones"),
             QJsonArray{QJsonObject{{QStringLiteral("zoneID"), QJsonObject{{QStringLiteral("zoneName"), zone.zoneName}}},
                                    {QStringLiteral("syncToken"), token},
                                    {QStringLiteral("moreComing"), moreComing},
                                    {QStringLiteral("records"), records}}}}};
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }

    static QJsonObject assetRecord(const QString& name, const QString& downloadURL, qint64 declaredSize)
    {
        return QJsonObject{
            {QStringLiteral("recordName"), name},
            {QStringLiteral("recordType"), QStringLiteral("CoachItem")},
            {QStringLiteral("recordChangeTag"), QStringLiteral("t1")},
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("payloadAsset"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("ASSETID")},
                                      {QStringLiteral("value"),
                                       QJsonObject{{QStringLiteral("downloadURL"), downloadURL},
                                                   {QStringLiteral("size"), declaredSize}}}}}}}};
    }

    QTemporaryDir dir;
    ManualScheduler scheduler;
    FakeCloudKitServer fake{container, apiToken};
    std::unique_ptr<CloudKitWebDatabase> db;
};

TEST_F(HostileServerTest, AnEndlessBodyIsCutAtTheCapWhileThisThreadIsBusy)
{
    HostileServer hostile(&endlessChunkedBody);
    ASSERT_NE(hostile.port(), 0);
    ASSERT_TRUE(db->client().setBaseAddress(QUrl(hostile.address(QStringLiteral("/database/1/")))));
    // Qt's network thread reads on while this one sleeps: what it may take
    // meanwhile is bounded, not the whole stream.
    busyAfter(20, 1500ms);
    // One record asked for: no smaller page is asked for again.
    const auto error = failure(db->fetchZoneChanges(zone, {}, 1));
    hostile.stop();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->codeNumber(), 1);
    EXPECT_TRUE(error->description().contains(QStringLiteral("16 MB"))) << error->description().toStdString();
    EXPECT_LT(hostile.sent(), 64 * megabyte);
}

TEST_F(HostileServerTest, ATrickleEndsAtTheRequestsDeadline)
{
    HostileServer hostile([](HostileServer& server, int fd, const QByteArray&) {
        if (!server.write(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"))
            return;
        // One byte at a time, never idle long enough for the idle timeout.
        while (!server.stopping() && server.write(fd, " "))
            std::this_thread::sleep_for(20ms);
    });
    ASSERT_TRUE(db->client().setBaseAddress(QUrl(hostile.address(QStringLiteral("/database/1/")))));
    db->client().setTransferTimeout(1000);
    db->client().setRequestDeadline(600);
    const auto error = failure(db->fetchZoneChanges(zone, {}, 10));
    const qint64 sent = hostile.sent();
    hostile.stop();
    ASSERT_TRUE(error);
    // The server not answering in time: waited for, not taken for this
    // computer being offline.
    EXPECT_EQ(error->code(), CloudErrorCode::serviceUnavailable);
    EXPECT_TRUE(error->description().contains(QStringLiteral("in time"))) << error->description().toStdString();
    // Ended by the deadline, long before the announced body was through.
    EXPECT_LT(sent, 50'000);
}

TEST_F(HostileServerTest, AnAssetIsReadNoFurtherThanItsDeclaredSize)
{
    HostileServer hostile([](HostileServer& server, int fd, const QByteArray& head) {
        if (head.startsWith("GET /announced")) {
            // Says at once that it is larger than declared: refused unread.
            server.write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
            while (server.write(fd, QByteArray(64 * 1024, 'x'))) {
            }
            return;
        }
        endlessChunkedBody(server, fd, head);
    });
    const QJsonArray records{assetRecord(QStringLiteral("endless"), hostile.address(QStringLiteral("/endless")), 1000),
                             assetRecord(QStringLiteral("announced"), hostile.address(QStringLiteral("/announced")), 1000)};
    Fault page;
    page.operation = QStringLiteral("changes/zone");
    page.rawBody = zoneAnswer(records, QStringLiteral("1:1"), false);
    fake.addFault(page);
    busyAfter(20, 500ms);
    const CloudZoneChanges changes = runTask(scheduler, db->fetchZoneChanges(zone, {}, 10));
    hostile.stop();
    // Neither record goes on without its file: both wait for it.
    EXPECT_TRUE(changes.records.isEmpty());
    EXPECT_EQ(db->itemsWaitingForFiles(), 2);
    db->waitForFileWork();
    EXPECT_EQ(bytesUnder(db->cacheFolder()), 0) << "a refused asset leaves no file";
    EXPECT_LT(hostile.sent(), 64 * megabyte);
}

TEST_F(HostileServerTest, OnePageWritesAtMostItsBudgetAndTheRestComeWithTheNextPages)
{
    constexpr qint64 assetBytes = 300 * 1024;
    constexpr int count = 5;
    QList<CloudRecord> saves;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("up%1.lzfse").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(assetBytes, char('a' + i)));
        file.close();
        CloudRecord record(CloudRecordID{zone, QStringLiteral("r%1").arg(i)}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
        saves << record;
    }
    const CloudModifyResult saved = runTask(scheduler, db->modifyRecords(saves, {}));
    for (const CloudRecordSaveResult& result : saved.saves)
        ASSERT_FALSE(result.error) << result.error->description().toStdString();
    db->setPageDownloadBudget(2 * assetBytes + 1000);

    // Two files fit a page: the page is asked again for two records, and
    // its token stops there; the pane hears how many wait.
    const QStringList waiting[] = {{QStringLiteral("3 items wait")}, {QStringLiteral("1 item waits")}, {}};
    QByteArray token;
    std::set<QString> arrived;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const CloudZoneChanges changes = runTask(scheduler, db->fetchZoneChanges(zone, token, 200));
        EXPECT_LE(changes.records.size(), 2);
        EXPECT_LE(bytesUnder(cacheRoot()), 2 * assetBytes + 1000);
        for (const CloudRecord& record : changes.records) {
            const CloudValue* value = record.field(QStringLiteral("payloadAsset"));
            ASSERT_TRUE(value) << record.recordID().recordName.toStdString() << " came without its file";
            ASSERT_TRUE(std::holds_alternative<CloudAsset>(*value));
            QFile file(std::get<CloudAsset>(*value).filePath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const int index = record.recordID().recordName.mid(1).toInt();
            EXPECT_EQ(file.readAll(), QByteArray(assetBytes, char('a' + index)));
            arrived.insert(record.recordID().recordName);
        }
        const std::optional<QString> text = db->waitingText();
        if (waiting[page].isEmpty()) {
            EXPECT_FALSE(text) << text->toStdString();
        } else {
            ASSERT_TRUE(text);
            EXPECT_TRUE(text->contains(waiting[page][0])) << text->toStdString();
        }
        db->releaseDownloads(changes.records);
        db->waitForFileWork();
        EXPECT_EQ(bytesUnder(cacheRoot()), 0) << "the files of records dealt with go";
        token = changes.token;
        if (!changes.moreComing)
            break;
    }
    EXPECT_EQ(arrived.size(), size_t(count));

    // A file that is not the backend's own stays.
    const QString own = dir.filePath(QStringLiteral("mine.asset"));
    QFile mine(own);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("keep");
    mine.close();
    CloudRecord foreign(CloudRecordID{zone, QStringLiteral("x")}, QStringLiteral("CoachItem"));
    foreign.setField(QStringLiteral("payloadAsset"), CloudAsset{own});
    db->releaseDownloads({foreign});
    db->waitForFileWork();
    EXPECT_TRUE(QFile::exists(own));
}

// An honest server sending four files of 64 MB with one page: they are
// written, and removed once dealt with, off the interface thread. The
// control is a page of four records without files from the same server.
TEST_F(HostileServerTest, FilesOfAPageAreWrittenAndRemovedOffTheInterfaceThread)
{
    constexpr qint64 assetBytes = 64 * megabyte;
    HostileServer hostile([](HostileServer& server, int fd, const QByteArray&) {
        if (!server.write(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(assetBytes) + "\r\n\r\n"))
            return;
        const QByteArray part(megabyte, 'f');
        for (qint64 sent = 0; sent < assetBytes && server.write(fd, part); sent += part.size()) {
        }
    });
    struct Row {
        const char* name;
        bool withFiles;
    };
    for (const Row row : {Row{"control: four records without files", false}, Row{"four files of 64 MB", true}}) {
        SCOPED_TRACE(row.name);
        QJsonArray records;
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("big%1-%2").arg(i).arg(row.withFiles);
            if (row.withFiles)
                records.append(assetRecord(name, hostile.address(QStringLiteral("/a%1").arg(i)), assetBytes));
            else
                records.append(QJsonObject{{QStringLiteral("recordName"), name},
                                           {QStringLiteral("recordType"), QStringLiteral("CoachItem")},
                                           {QStringLiteral("recordChangeTag"), QStringLiteral("t1")},
                                           {QStringLiteral("fields"), QJsonObject{}}});
        }
        fake.clearFaults();
        Fault page;
        page.operation = QStringLiteral("changes/zone");
        page.rawBody = zoneAnswer(records, QStringLiteral("1:1"), false);
        fake.addFault(page);
        // The kernel counts the bytes each thread hands to write calls: the
        // files' bytes show up on the file queue's thread, not on this one.
        pid_t fileThread = 0;
        db->client().fileQueue().sync([&fileThread] { fileThread = ::gettid(); });
        const qvl::test::IoBytes interfaceBefore = qvl::test::threadIoBytes(::gettid());
        const qvl::test::IoBytes fileThreadBefore = qvl::test::threadIoBytes(fileThread);
        GapMeter gaps;
        const CloudZoneChanges changes = runTask(scheduler, db->fetchZoneChanges(zone, {}, 10), std::chrono::minutes(3));
        const qint64 fetchGap = gaps.stop();
        const qint64 interfaceWrote = qvl::test::threadIoBytes(::gettid()).written - interfaceBefore.written;
        const qint64 fileThreadWrote = qvl::test::threadIoBytes(fileThread).written - fileThreadBefore.written;
        ASSERT_EQ(changes.records.size(), 4);
        const auto withFile = [&changes] {
            int count = 0;
            for (const CloudRecord& record : changes.records) {
                const CloudValue* value = record.field(QStringLiteral("payloadAsset"));
                if (value && QFileInfo(std::get<CloudAsset>(*value).filePath).size() == assetBytes)
                    ++count;
            }
            return count;
        };
        EXPECT_EQ(withFile(), row.withFiles ? 4 : 0);
        ASSERT_GE(interfaceBefore.written, 0) << "the kernel keeps no byte counts of threads here";
        EXPECT_GE(fileThreadWrote, row.withFiles ? 4 * assetBytes : 0);
        EXPECT_LT(interfaceWrote, megabyte) << "the interface thread wrote " << interfaceWrote << " bytes";
        // The removal waits its turn on the file queue: while the queue is
        // held, the files stay through the call and turns of this thread.
        std::promise<void> gate;
        db->client().fileQueue().async([held = gate.get_future().share()] { held.wait(); });
        GapMeter releaseGaps;
        db->releaseDownloads(changes.records);
        qvl::test::settle(scheduler, 20);
        EXPECT_EQ(withFile(), row.withFiles ? 4 : 0) << "removed before the file queue's turn";
        gate.set_value();
        auto removed = std::make_shared<std::atomic<bool>>(false);
        db->client().fileQueue().async([removed] { *removed = true; });
        ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&removed] { return removed->load(); }, std::chrono::minutes(1)));
        const qint64 releaseGap = releaseGaps.stop();
        std::printf("[ measured ] %s: longest interface gap %lld ms fetching, %lld ms removing; written by the "
                    "interface thread %lld bytes, by the file queue %lld\n",
                    row.name, fetchGap, releaseGap, qlonglong(interfaceWrote), qlonglong(fileThreadWrote));
        EXPECT_EQ(bytesUnder(cacheRoot()), 0);
    }
    hostile.stop();
}

// The answer to an asset's upload, 16.5 MB of JSON, is read on a worker:
// once the server has sent it all and before the record carrying its
// receipt goes out, a worker is busy while this thread goes on taking
// turns. Read on this thread instead, it would take no turn while a worker
// ran: nothing else runs on one then.
TEST_F(HostileServerTest, ALargeUploadAnswerIsReadOffTheInterfaceThread)
{
    const QByteArray padding(16'500'000, 'p');
    std::atomic<bool> answered{false};
    HostileServer hostile([&padding, &answered](HostileServer& server, int fd, const QByteArray& head) {
        (void)requestBody(fd, head);
        answerJson(server, fd,
                   R"({"singleFile":{"receipt":"r1","size":4,"fileChecksum":"c"},"padding":[")" + padding
                       + R"(",")" + padding.left(200) + "\"]}");
        answered = true;
    });
    const QString path = dir.filePath(QStringLiteral("up.lzfse"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    file.close();
    Fault addresses;
    addresses.operation = QStringLiteral("assets/upload");
    addresses.rawBody = QJsonDocument(QJsonObject{{QStringLiteral("tokens"),
                                                   QJsonArray{QJsonObject{{QStringLiteral("recordName"), QStringLiteral("up")},
                                                                          {QStringLiteral("fieldName"), QStringLiteral("payloadAsset")},
                                                                          {QStringLiteral("url"), hostile.address(QStringLiteral("/upload"))}}}}})
                            .toJson(QJsonDocument::Compact);
    fake.addFault(addresses);
    CloudRecord record(CloudRecordID{zone, QStringLiteral("up")}, QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
    const auto receiptSent = [this] { return !fake.requestLog().filter(QStringLiteral("records/modify")).isEmpty(); };

    auto saved = std::make_shared<qvl::test::TaskOutcome<CloudModifyResult>>();
    // Ends the save with the test, should the wait below run out.
    QObject saving;
    (void)spawn(&saving, qvl::test::captureOutcome(db->modifyRecords({record}, {}), saved), scheduler);
    int turnsWhileAWorkerRead = 0;
    ASSERT_TRUE(qvl::test::pumpUntil(
        scheduler,
        [&] {
            if (answered && !receiptSent() && QThreadPool::globalInstance()->activeThreadCount() > 0)
                ++turnsWhileAWorkerRead;
            return saved->done;
        },
        std::chrono::minutes(2)));
    hostile.stop();
    std::printf("[ measured ] an upload answer of %lld KB: %d turns of this thread while a worker read it\n",
                qlonglong((padding.size() + 300) / 1024), turnsWhileAWorkerRead);
    ASSERT_FALSE(saved->error);
    ASSERT_EQ(saved->value->saves.size(), 1);
    EXPECT_TRUE(receiptSent()) << "the receipt went on";
    EXPECT_GT(turnsWhileAWorkerRead, 0);
}

// Records what the engine reports; sends the records it is given.
class Delegate : public ZoneSyncDelegate {
public:
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine&) override
    {
        events.push_back(std::move(event));
        co_return;
    }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                 ZoneSyncEngine&) override
    {
        ZoneSyncBatch batch;
        for (const PendingRecordZoneChange& change : pending) {
            CloudRecord record(change.id, QStringLiteral("CoachItem"));
            record.setField(QStringLiteral("payload"), QByteArray("p"));
            batch.recordsToSave.push_back(record);
        }
        co_return batch;
    }
    std::optional<CloudError> zoneFetchError() const
    {
        for (const ZoneSyncEvent& e : events) {
            if (e.kind == ZoneSyncEvent::Kind::didFetchRecordZoneChanges && e.zone == zone)
                return e.error;
        }
        return std::nullopt;
    }
    QList<ZoneSyncEvent> events;
};

// Counts the fetched records that came with a file of `bytes`, and those
// without, as the records are delivered (their files go right after).
class FileCountingDelegate : public Delegate {
public:
    explicit FileCountingDelegate(qint64 bytes) : m_bytes(bytes) {}
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine) override
    {
        if (event.kind == ZoneSyncEvent::Kind::fetchedRecordZoneChanges) {
            for (const CloudRecord& record : event.modifications) {
                const CloudValue* value = record.field(QStringLiteral("payloadAsset"));
                const auto* asset = value ? std::get_if<CloudAsset>(value) : nullptr;
                if (asset && QFileInfo(asset->filePath).size() == m_bytes)
                    withFile.insert(record.recordID().recordName);
                else
                    withoutFile.insert(record.recordID().recordName);
            }
        }
        co_await Delegate::handleEvent(std::move(event), engine);
    }
    std::set<QString> withFile;
    std::set<QString> withoutFile;

private:
    qint64 m_bytes;
};

// An honest account of 200 items whose files pass one page's budget many
// times over: a joining computer's round gets every one with its file.
TEST_F(HostileServerTest, TwoHundredItemsPastThePagesBudgetAllArriveWithTheirFiles)
{
    constexpr qint64 assetBytes = 64 * 1024;
    constexpr int count = 200;
    QList<CloudRecord> saves;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("item%1.lzfse").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(assetBytes, char('A' + i % 26)));
        file.close();
        CloudRecord record(CloudRecordID{zone, QStringLiteral("item-%1").arg(i)}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
        saves << record;
    }
    // Two hundred files up and down through a server on this thread: on a
    // busy machine either way can take longer than the usual twenty seconds.
    const CloudModifyResult saved = runTask(scheduler, db->modifyRecords(saves, {}), std::chrono::minutes(3));
    for (const CloudRecordSaveResult& result : saved.saves)
        ASSERT_FALSE(result.error) << result.error->description().toStdString();
    // 30 files a page, where the server offers 200.
    db->setPageDownloadBudget(30 * assetBytes + 1000);

    FileCountingDelegate delegate(assetBytes);
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    const auto error = failure(engine.fetchChanges(), std::chrono::minutes(3));
    ASSERT_FALSE(error) << error->description().toStdString();
    std::printf("[ measured ] %d items of %lld KB, %lld KB a page: %zu arrived with their files, %zu without\n",
                count, qlonglong(assetBytes / 1024), qlonglong((30 * assetBytes + 1000) / 1024),
                delegate.withFile.size(), delegate.withoutFile.size());
    EXPECT_EQ(delegate.withFile.size(), size_t(count));
    EXPECT_TRUE(delegate.withoutFile.empty());
    EXPECT_FALSE(db->waitingText()) << "nothing waits once the round is through";
    db->waitForFileWork();
    EXPECT_EQ(bytesUnder(cacheRoot()), 0);
}

// A page that trickles in, one byte every 20 ms: a send made meanwhile goes
// out on a request of its own and is through long before the page, which
// only its own deadline ends.
TEST_F(HostileServerTest, ASendGoesOutWhileAPageTricklesIn)
{
    std::atomic<bool> trickling{false};
    std::atomic<int> modifies{0};
    HostileServer hostile([&trickling, &modifies](HostileServer& server, int fd, const QByteArray& head) {
        const QByteArray path = requestPath(head);
        if (path.endsWith("/users/caller")) {
            answerJson(server, fd, R"({"userRecordName":"_hostile"})");
        } else if (path.endsWith("/changes/database")) {
            answerJson(server, fd, R"({"syncToken":"d1","moreComing":false,"zones":[{"zoneID":{"zoneName":"CoachData"}}]})");
        } else if (path.endsWith("/changes/zone")) {
            if (!server.write(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"))
                return;
            trickling = true;
            while (!server.stopping() && server.write(fd, " "))
                std::this_thread::sleep_for(20ms);
        } else if (path.endsWith("/records/modify")) {
            const QJsonObject request = QJsonDocument::fromJson(requestBody(fd, head)).object();
            QJsonArray answered;
            for (const QJsonValue& op : request.value(QStringLiteral("operations")).toArray()) {
                const QJsonObject sent = op.toObject().value(QStringLiteral("record")).toObject();
                answered.append(QJsonObject{{QStringLiteral("recordName"), sent.value(QStringLiteral("recordName"))},
                                            {QStringLiteral("recordType"), QStringLiteral("CoachItem")},
                                            {QStringLiteral("recordChangeTag"), QStringLiteral("t2")},
                                            {QStringLiteral("fields"), QJsonObject{}}});
            }
            ++modifies;
            answerJson(server, fd, QJsonDocument(QJsonObject{{QStringLiteral("records"), answered}}).toJson(QJsonDocument::Compact));
        } else {
            server.write(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        }
    });
    ASSERT_TRUE(db->client().setBaseAddress(QUrl(hostile.address(QStringLiteral("/database/1/")))));
    // Far longer than the test waits for the send.
    db->client().setRequestDeadline(120'000);
    db->client().setTransferTimeout(120'000);
    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    auto fetch = std::make_shared<qvl::test::TaskOutcome<void>>();
    // Ends the fetch before the engine goes, should the test stop early.
    QObject fetching;
    (void)spawn(&fetching, qvl::test::captureOutcome(engine.fetchChanges(), fetch), scheduler);
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&trickling] { return trickling.load(); }));

    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, CloudRecordID{zone, QStringLiteral("mid-page")}};
    engine.addPendingRecordZoneChanges({change});
    QElapsedTimer clock;
    clock.start();
    std::optional<std::string> sendFailure;
    try {
        runTask(scheduler, engine.sendChanges(), 20s);
    } catch (const std::exception& e) {
        sendFailure = e.what();
    }
    const qint64 took = clock.elapsed();
    std::printf("[ timing   ] a send made while a page trickled in finished after %lld ms\n", took);
    EXPECT_FALSE(sendFailure) << *sendFailure;
    EXPECT_TRUE(engine.pendingRecordZoneChanges().isEmpty());
    EXPECT_EQ(modifies.load(), 1);
    EXPECT_FALSE(fetch->done) << "the page is still arriving";

    hostile.stop();
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&fetch] { return fetch->done; }, 60s));
}

TEST_F(HostileServerTest, AFetchThatIsAlwaysMoreComingEndsByItsOwnBound)
{
    struct Row {
        const char* name;
        bool sameToken;
        int pageLimit;
        int requests; // changes/zone requests the round makes
        int code;
    };
    const Row rows[] = {
        {"the same continuation again", true, 10'000, 2, 15},
        {"new continuations without end", false, 5, 5, 27},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Delegate delegate;
        ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
        engine.setAutomaticallySync(false);
        engine.setFetchPageLimit(row.pageLimit);
        fake.clearFaults();
        for (int i = 0; i < 50; ++i) {
            Fault page;
            page.operation = QStringLiteral("changes/zone");
            page.rawBody = zoneAnswer({}, row.sameToken ? QStringLiteral("same") : QStringLiteral("t%1").arg(i), true);
            fake.addFault(page);
        }
        fake.clearLog();
        const auto error = failure(engine.fetchChanges());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->codeNumber(), row.code);
        EXPECT_EQ(fake.requestLog().filter(QStringLiteral("changes/zone")).size(), row.requests);
        // The pane hears of it through the zone's end.
        ASSERT_TRUE(delegate.zoneFetchError());
        EXPECT_EQ(delegate.zoneFetchError()->codeNumber(), row.code);

        // Sends are not held behind it.
        fake.clearFaults();
        const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save,
                                             CloudRecordID{zone, QStringLiteral("after-%1").arg(row.requests)}};
        engine.addPendingRecordZoneChanges({change});
        runTask(scheduler, engine.sendChanges());
        EXPECT_TRUE(engine.pendingRecordZoneChanges().isEmpty());
    }
}

TEST_F(HostileServerTest, ANewLongTokenOnEveryPageEndsTheFirstPageWithLittleMemory)
{
    // Every page "more coming" with a new token of 6 MB; after 60 pages the
    // server would call it done, so that a round that takes the tokens ends
    // too, having held them all.
    constexpr int pagesBeforeTheEnd = 60;
    std::atomic<int> zonePages{0};
    HostileServer hostile([&zonePages](HostileServer& server, int fd, const QByteArray& head) {
        const QByteArray path = requestPath(head);
        if (path.endsWith("/users/caller")) {
            answerJson(server, fd, R"({"userRecordName":"_hostile"})");
        } else if (path.endsWith("/changes/database")) {
            answerJson(server, fd, R"({"syncToken":"d1","moreComing":false,"zones":[{"zoneID":{"zoneName":"CoachData"}}]})");
        } else if (path.endsWith("/changes/zone")) {
            const int page = ++zonePages;
            QByteArray token(6 * megabyte, 'A' + char(page % 26));
            token.append(QByteArray::number(page));
            const bool more = page < pagesBeforeTheEnd;
            answerJson(server, fd,
                       R"({"zones":[{"zoneID":{"zoneName":"CoachData"},"records":[],"moreComing":)"
                           + QByteArray(more ? "true" : "false") + R"(,"syncToken":")" + token + "\"}]}");
        } else {
            server.write(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        }
    });
    ASSERT_TRUE(db->client().setBaseAddress(QUrl(hostile.address(QStringLiteral("/database/1/")))));
    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    qvl::test::ResidentPeak memory;
    const auto error = failure(engine.fetchChanges());
    memory.stop();
    hostile.stop();
    std::printf("[ memory   ] resident before %ld MB, highest rise %ld MB over %d pages of 6 MB tokens\n",
                memory.baseline(), memory.rise(), zonePages.load());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->description().contains(QStringLiteral("sync token"))) << error->description().toStdString();
    ASSERT_TRUE(delegate.zoneFetchError()) << "the pane hears of it";
    EXPECT_EQ(zonePages.load(), 1);
    EXPECT_LT(memory.rise(), 300);
    EXPECT_LE(engine.state().zoneTokens.count(zone) ? engine.state().zoneTokens.at(zone).size() : 0, 8 * 1024);
}

TEST_F(HostileServerTest, ASendStartedDuringAnEndlessFetchFinishesAtTheNextPage)
{
    // Pages without end, each a little slow and each with a new
    // continuation: the round would take days at its own page bound.
    for (int i = 0; i < 10'000; ++i) {
        Fault page;
        page.operation = QStringLiteral("changes/zone");
        page.delayMs = 20;
        page.rawBody = zoneAnswer({}, QStringLiteral("page-%1").arg(i), true);
        fake.addFault(page);
    }
    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    fake.clearLog();
    auto fetch = std::make_shared<qvl::test::TaskOutcome<void>>();
    // Ends the fetch before the engine goes, should the test stop early.
    QObject fetching;
    (void)spawn(&fetching, qvl::test::captureOutcome(engine.fetchChanges(), fetch), scheduler);
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [this] {
        return fake.requestLog().filter(QStringLiteral("changes/zone")).size() >= 3;
    }));

    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, CloudRecordID{zone, QStringLiteral("mid-fetch")}};
    engine.addPendingRecordZoneChanges({change});
    QElapsedTimer clock;
    clock.start();
    runTask(scheduler, engine.sendChanges());
    std::printf("[ timing   ] the send finished %lld ms after it started, during the fetch\n", clock.elapsed());
    EXPECT_TRUE(engine.pendingRecordZoneChanges().isEmpty());
    EXPECT_FALSE(fetch->done) << "the fetch goes on after the send";

    engine.cancelOperations();
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&fetch] { return fetch->done; }));
    fake.clearFaults();
}

TEST_F(HostileServerTest, RefusedDownloadsSpendThePagesBudgetAndEndTheRound)
{
    // Assets that say 4 MB and never end: each is cut at its size and
    // refused, and what it pulled counts against the page all the same.
    HostileServer hostile(&endlessChunkedBody);
    QJsonArray records;
    for (int i = 0; i < 30; ++i)
        records.append(assetRecord(QStringLiteral("r%1").arg(i), hostile.address(QStringLiteral("/a%1").arg(i)), 4 * megabyte));
    Fault page;
    page.operation = QStringLiteral("changes/zone");
    page.rawBody = zoneAnswer(records, QStringLiteral("1:1"), false);
    fake.addFault(page);
    // Asked again for the two whose files fit the budget.
    page.rawBody = zoneAnswer(QJsonArray{records[0], records[1]}, QStringLiteral("1:1"), true);
    fake.addFault(page);
    db->setPageDownloadBudget(10 * megabyte);
    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    const qint64 receivedBefore = db->client().receivedBytes();
    const auto error = failure(engine.fetchChanges());
    hostile.stop();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->codeNumber(), 27);
    ASSERT_TRUE(delegate.zoneFetchError());
    EXPECT_EQ(delegate.zoneFetchError()->codeNumber(), 27);
    // Two refused files spend more than half the budget and end the page:
    // no third is asked for (all thirty would be 120 MB), and what the
    // client took in is within the budget and one file's size.
    EXPECT_LE(hostile.connections(), 3);
    EXPECT_LT(db->client().receivedBytes() - receivedBefore, 10 * megabyte + 4 * megabyte + 512 * 1024);
    // What the server got out is Qt's network thread's to hold back: about
    // 8 MB a file at most on an idle machine, but with the whole program
    // on one loaded core that thread was seen to read a reply on past its
    // buffer's bound, hundreds of megabytes before the client cut it.
    std::printf("[ measured ] %lld connections, the server sent %lld MB, the client took in %lld KB\n",
                (long long)hostile.connections(), (long long)(hostile.sent() / megabyte),
                (long long)((db->client().receivedBytes() - receivedBefore) / 1024));
    db->waitForFileWork();
    EXPECT_EQ(bytesUnder(cacheRoot()), 0);
    EXPECT_FALSE(engine.state().zoneTokens.count(zone)) << "the page was not taken";
}

TEST_F(HostileServerTest, AnAnswerOverTheCapIsAskedAgainForFewerRecords)
{
    QList<CloudRecord> saves;
    for (int i = 0; i < 3; ++i) {
        CloudRecord record(CloudRecordID{zone, QStringLiteral("small-%1").arg(i)}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), QByteArray("p"));
        saves << record;
    }
    (void)runTask(scheduler, db->modifyRecords(saves, {}));
    Fault oversized;
    oversized.operation = QStringLiteral("changes/zone");
    oversized.rawBody = "{\"x\":\"" + QByteArray(17 * megabyte, 'a') + "\"}";
    fake.addFault(oversized);
    fake.clearLog();

    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    const auto error = failure(engine.fetchChanges());
    ASSERT_FALSE(error) << error->description().toStdString();
    EXPECT_FALSE(delegate.zoneFetchError());
    int fetched = 0;
    for (const ZoneSyncEvent& e : delegate.events) {
        if (e.kind == ZoneSyncEvent::Kind::fetchedRecordZoneChanges)
            fetched += int(e.modifications.size());
    }
    EXPECT_EQ(fetched, 3);
    EXPECT_EQ(fake.requestLog().filter(QStringLiteral("changes/zone")).size(), 2) << "once too large, once half as many";
}

// A page of 16 records, each with an inline payload of 700,000 bytes (the
// most that goes inline): about 15 MB of JSON and base64, read and decoded
// on a worker. The interface thread's longest gap is printed, not judged.
TEST_F(HostileServerTest, ALargePageIsReadOffTheInterfaceThread)
{
    QJsonArray records;
    QList<QByteArray> payloads;
    for (int i = 0; i < 16; ++i) {
        QByteArray payload(700'000, Qt::Uninitialized);
        for (qsizetype k = 0; k < payload.size(); ++k)
            payload[k] = char((k * 131 + i * 17 + (k >> 7)) & 0xff);
        payloads << payload;
        records.append(QJsonObject{
            {QStringLiteral("recordName"), QStringLiteral("big%1").arg(i)},
            {QStringLiteral("recordType"), QStringLiteral("CoachItem")},
            {QStringLiteral("recordChangeTag"), QStringLiteral("t1")},
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("payload"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("BYTES")},
                                      {QStringLiteral("value"), QString::fromLatin1(payload.toBase64())}}}}}});
    }
    Fault page;
    page.operation = QStringLiteral("changes/zone");
    page.rawBody = zoneAnswer(records, QStringLiteral("1:1"), false);
    ASSERT_LT(page.rawBody.size(), cloudKitAnswerMaxBytes);
    fake.addFault(page);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    const CloudZoneChanges changes = runTask(scheduler, db->fetchZoneChanges(zone, {}, 200));
    ticker.stop();
    std::printf("[ measured ] a page of %lld MB: longest interface gap %lld ms\n",
                qlonglong(page.rawBody.size() / megabyte), longestGap);
    ASSERT_EQ(changes.records.size(), 16);
    for (int i = 0; i < 16; ++i) {
        const CloudValue* value = changes.records[i].field(QStringLiteral("payload"));
        ASSERT_TRUE(value);
        EXPECT_EQ(std::get<QByteArray>(*value), payloads[i]);
    }
    EXPECT_GE(changes.receivedBytes, page.rawBody.size()) << "the page's answer is counted";
}

TEST_F(HostileServerTest, AFetchRoundEndsPastItsByteBudgetOrItsDeadline)
{
    struct Row {
        const char* name;
        qint64 bytes;
        std::chrono::milliseconds duration;
        std::chrono::milliseconds clockStep; // how far the clock moves between looks
        const char* reason;
    };
    const Row rows[] = {
        {"bytes", 2000, std::chrono::hours(1), 0ms, "more than one sync takes"},
        {"time", qint64(1) << 40, std::chrono::seconds(30), 1000ms, "took longer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.clearFaults();
        for (int i = 0; i < 200; ++i) {
            Fault page;
            page.operation = QStringLiteral("changes/zone");
            page.rawBody = zoneAnswer({}, QStringLiteral("%1-page-%2").arg(QLatin1String(row.name)).arg(i), true);
            fake.addFault(page);
        }
        Delegate delegate;
        ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
        engine.setAutomaticallySync(false);
        engine.setFetchRoundLimits(row.duration, row.bytes);
        auto fetch = std::make_shared<qvl::test::TaskOutcome<void>>();
        QObject fetching;
        (void)spawn(&fetching, qvl::test::captureOutcome(engine.fetchChanges(), fetch), scheduler);
        QElapsedTimer bound;
        bound.start();
        while (!fetch->done && bound.elapsed() < 20'000) {
            scheduler.advance(row.clockStep);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(fetch->done);
        ASSERT_TRUE(fetch->error);
        try {
            std::rethrow_exception(fetch->error);
        } catch (const CloudError& e) {
            EXPECT_EQ(e.codeNumber(), 27);
            EXPECT_TRUE(e.description().contains(QLatin1String(row.reason))) << e.description().toStdString();
        }
        ASSERT_TRUE(delegate.zoneFetchError());
        EXPECT_EQ(delegate.zoneFetchError()->codeNumber(), 27);
    }
    fake.clearFaults();
}

// One file of three answered badly during a join: the two others arrive,
// the third's record waits (the pane hears so, rather than "Up to date")
// and is asked for again after a pause, until its file comes whole.
TEST_F(HostileServerTest, ABadFileKeepsItsItemWaitingUntilItComesWhole)
{
    constexpr qint64 assetBytes = 4096;
    // A port nothing listens on: a redirect there cannot be followed.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    struct Row {
        const char* name;
        std::function<void(Fault&)> fault;
    };
    const Row rows[] = {
        {"truncated", [](Fault& f) { f.rawBody = QByteArray(assetBytes / 2, 'b'); }},
        {"empty", [](Fault& f) { f.emptyBody = true; }},
        {"garbage of the right size", [](Fault& f) { f.rawBody = QByteArray(assetBytes, '\x5a'); }},
        {"another item's file", [](Fault& f) { f.rawBody = QByteArray(assetBytes, 'a'); }},
        {"not found", [](Fault& f) { f.status = 404; }},
        {"redirected to a host that cannot be reached",
         [closedPort](Fault& f) { f.location = QStringLiteral("http://127.0.0.1:%1/gone").arg(closedPort); }},
    };
    std::chrono::milliseconds clock{1'000'000};
    db->setClock([&clock] { return clock; });
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++round;
        const CloudZoneID rowZone{QStringLiteral("Zone%1").arg(round)};
        runTask(scheduler, db->modifyZones({rowZone}, {}));
        QList<CloudRecord> saves;
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("row%1-%2.lzfse").arg(round).arg(i));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(assetBytes, char('a' + i)));
            file.close();
            CloudRecord record(CloudRecordID{rowZone, QStringLiteral("item-%1").arg(i)}, QStringLiteral("CoachItem"));
            record.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
            saves << record;
        }
        const CloudModifyResult saved = runTask(scheduler, db->modifyRecords(saves, {}));
        for (const CloudRecordSaveResult& result : saved.saves)
            ASSERT_FALSE(result.error) << result.error->description().toStdString();

        clock += std::chrono::hours(1);
        Fault bad;
        bad.operation = QStringLiteral("asset");
        bad.after = 1;
        row.fault(bad);
        fake.addFault(bad);

        FileCountingDelegate delegate(assetBytes);
        ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
        engine.setAutomaticallySync(false);
        auto error = failure(engine.fetchChanges());
        ASSERT_FALSE(error) << error->description().toStdString();
        EXPECT_EQ(delegate.withFile.size(), 2u);
        EXPECT_TRUE(delegate.withoutFile.empty()) << "no record goes on without its file";
        EXPECT_EQ(db->itemsWaitingForFiles(), 1);
        ASSERT_TRUE(db->waitingText());
        EXPECT_TRUE(db->waitingText()->contains(QLatin1String("1 item waits for its file"))) << db->waitingText()->toStdString();
        EXPECT_TRUE(db->awaitsChanges());

        // Not asked for again before its pause is over; then it comes.
        fake.clearLog();
        error = failure(engine.fetchChanges());
        ASSERT_FALSE(error) << error->description().toStdString();
        EXPECT_TRUE(fake.requestLog().filter(QStringLiteral("records/lookup")).isEmpty());
        EXPECT_EQ(delegate.withFile.size(), 2u);
        clock += CloudKitWebDatabase::firstFileRetry;
        error = failure(engine.fetchChanges());
        ASSERT_FALSE(error) << error->description().toStdString();
        EXPECT_EQ(delegate.withFile.size(), 3u) << "3 of 3 in the end";
        EXPECT_TRUE(delegate.withoutFile.empty());
        EXPECT_EQ(db->itemsWaitingForFiles(), 0);
        EXPECT_FALSE(db->waitingText());
        EXPECT_FALSE(db->awaitsChanges());
        db->waitForFileWork();
        EXPECT_EQ(bytesUnder(cacheRoot()), 0) << "the refused file and the delivered ones are gone";
        // The next row's engine joins afresh: this zone is gone by then.
        fake.deleteZone(QStringLiteral("development"), rowZone.zoneName);
    }
    db->setClock({});
}

// A file that keeps failing is asked for again after pauses that grow to
// their bound, and what waits is still known to a new backend after a
// restart: the file comes then.
TEST_F(HostileServerTest, AWaitingFileIsAskedForLessOftenAndStillAfterARestart)
{
    const QString path = dir.filePath(QStringLiteral("one.lzfse"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'q'));
    file.close();
    CloudRecord record(CloudRecordID{zone, QStringLiteral("lonely")}, QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
    ASSERT_FALSE(runTask(scheduler, db->modifyRecords({record}, {})).saves[0].error);

    std::chrono::milliseconds clock{5'000'000};
    db->setClock([&clock] { return clock; });
    Fault missing;
    missing.operation = QStringLiteral("asset");
    missing.status = 404;
    for (int i = 0; i < 12; ++i)
        fake.addFault(missing);
    CloudZoneChanges changes = runTask(scheduler, db->fetchZoneChanges(zone, {}, 200));
    EXPECT_TRUE(changes.records.isEmpty());
    const QByteArray token = changes.token;
    // Each try fails again; the pause before the next one doubles up to
    // its bound and no further.
    std::chrono::milliseconds pause = CloudKitWebDatabase::firstFileRetry;
    for (int tryNumber = 2; tryNumber <= 9; ++tryNumber) {
        SCOPED_TRACE(tryNumber);
        clock += pause - 1ms;
        fake.clearLog();
        (void)runTask(scheduler, db->fetchZoneChanges(zone, token, 200));
        EXPECT_TRUE(fake.requestLog().filter(QStringLiteral("records/lookup")).isEmpty()) << "asked before its pause";
        clock += 1ms;
        changes = runTask(scheduler, db->fetchZoneChanges(zone, token, 200));
        EXPECT_EQ(fake.requestLog().filter(QStringLiteral("records/lookup")).size(), 1);
        EXPECT_TRUE(changes.records.isEmpty());
        pause = std::min(pause * 2, CloudKitWebDatabase::longestFileRetry);
    }
    EXPECT_EQ(pause, CloudKitWebDatabase::longestFileRetry);
    EXPECT_EQ(db->itemsWaitingForFiles(), 1);

    // A restart: the new backend asks at its first fetch, with the zone
    // named as changed though the server says nothing changed.
    db->waitForFileWork();
    fake.clearFaults();
    CloudKitWebSettings settings{container, QStringLiteral("Development"), apiToken};
    db = std::make_unique<CloudKitWebDatabase>(settings, std::make_unique<MemoryTokenStore>(true), cacheRoot());
    ASSERT_TRUE(db->client().setBaseAddress(fake.baseAddress()));
    runTask(scheduler, db->acceptWebAuthToken(webToken));
    EXPECT_EQ(db->itemsWaitingForFiles(), 1);
    const CloudDatabaseChanges zones = runTask(scheduler, db->fetchDatabaseChanges({}));
    EXPECT_TRUE(zones.changedZones.contains(zone));
    changes = runTask(scheduler, db->fetchZoneChanges(zone, token, 200));
    ASSERT_EQ(changes.records.size(), 1);
    const CloudValue* value = changes.records[0].field(QStringLiteral("payloadAsset"));
    ASSERT_TRUE(value && std::holds_alternative<CloudAsset>(*value));
    QFile came(std::get<CloudAsset>(*value).filePath);
    ASSERT_TRUE(came.open(QIODevice::ReadOnly));
    EXPECT_EQ(came.readAll(), QByteArray(1000, 'q'));
    EXPECT_EQ(db->itemsWaitingForFiles(), 0);
    db->releaseDownloads(changes.records);
}

// Sends each pending save as a record whose payload is a file.
class FileSendingDelegate : public Delegate {
public:
    explicit FileSendingDelegate(QString path) : m_path(std::move(path)) {}
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                 ZoneSyncEngine&) override
    {
        ZoneSyncBatch batch;
        for (const PendingRecordZoneChange& change : pending) {
            CloudRecord record(change.id, QStringLiteral("CoachItem"));
            record.setField(QStringLiteral("payloadAsset"), CloudAsset{m_path});
            batch.recordsToSave.push_back(record);
        }
        co_return batch;
    }
    // The errors the sends' failures were told with.
    QList<CloudError> failures() const
    {
        QList<CloudError> all;
        for (const ZoneSyncEvent& e : events) {
            for (const auto& [record, error] : e.failedRecordSaves)
                all << error;
        }
        return all;
    }

private:
    QString m_path;
};

// One broken answer to a send, to the file's upload or to the records'
// modify: the server's own error, an empty body, one that does not read, or
// one past 16 MB. The save stays pending and is told as a failure that is
// tried again, waits out its pause, and goes by itself once the server
// answers right.
TEST_F(HostileServerTest, OneBrokenAnswerToASendIsTriedAgainByItself)
{
    const QString path = dir.filePath(QStringLiteral("sent.lzfse"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the payload of a save");
    file.close();
    struct Row {
        const char* name;
        const char* operation;
        std::function<void(Fault&)> fault;
    };
    const auto serverError = [](Fault& f) { f.status = 500; };
    const auto namedServerError = [](Fault& f) {
        f.status = 500;
        f.serverErrorCode = QStringLiteral("INTERNAL_ERROR");
    };
    const auto empty = [](Fault& f) { f.emptyBody = true; };
    const auto unreadable = [](Fault& f) { f.rawBody = "<html><body>Bad Gateway</body></html>"; };
    const auto tooLong = [](Fault& f) { f.rawBody = "{\"records\":[\"" + QByteArray(17 * megabyte, 'x') + "\"]}"; };
    const Row rows[] = {
        {"500 to the upload's addresses", "assets/upload", serverError},
        {"500 to the upload", "upload", serverError},
        {"empty answer to the upload", "upload", empty},
        {"unreadable answer to the upload", "upload", unreadable},
        {"answer to the upload past 16 MB", "upload", tooLong},
        {"500 to the modify", "records/modify", serverError},
        {"INTERNAL_ERROR to the modify", "records/modify", namedServerError},
        {"empty answer to the modify", "records/modify", empty},
        {"unreadable answer to the modify", "records/modify", unreadable},
        {"answer to the modify past 16 MB", "records/modify", tooLong},
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QStringLiteral("sent-%1").arg(++round);
        Fault fault;
        fault.operation = QString::fromLatin1(row.operation);
        row.fault(fault);
        fake.addFault(fault);
        FileSendingDelegate delegate(path);
        ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
        engine.setAutomaticallySync(true);
        const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, CloudRecordID{zone, name}};
        engine.addPendingRecordZoneChanges({change});
        const int stored = fake.recordCount(QStringLiteral("development"), zone.zoneName);
        runTask(scheduler, engine.sendChanges(), std::chrono::minutes(1));
        ASSERT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{change}) << "kept pending";
        const QList<CloudError> failures = delegate.failures();
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0].code(), CloudErrorCode::serviceUnavailable) << failures[0].description().toStdString();
        EXPECT_EQ(fake.recordCount(QStringLiteral("development"), zone.zoneName), stored);

        // Not again before its pause; after it, sent with nobody asking.
        fake.clearLog();
        scheduler.advance(999ms);
        qvl::test::settle(scheduler);
        EXPECT_TRUE(fake.requestLog().filter(QStringLiteral("records/modify")).isEmpty()) << "sent before its pause";
        scheduler.advance(1ms);
        ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); },
                                         std::chrono::minutes(1)));
        EXPECT_EQ(fake.recordCount(QStringLiteral("development"), zone.zoneName), stored + 1);
        EXPECT_EQ(delegate.failures().size(), 1);
    }
}

// A server asking to wait a day is taken for the bound, no longer.
TEST_F(HostileServerTest, ALongRetryAfterIsTakenForItsBound)
{
    Fault busy;
    busy.operation = QStringLiteral("records/modify");
    busy.rawBody = "{\"records\":[{\"recordName\":\"held\",\"serverErrorCode\":\"THROTTLED\",\"retryAfter\":100000}]}";
    fake.addFault(busy);
    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(true);
    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, CloudRecordID{zone, QStringLiteral("held")}};
    engine.addPendingRecordZoneChanges({change});
    runTask(scheduler, engine.sendChanges());
    ASSERT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{change});
    scheduler.advance(std::chrono::seconds(qint64(cloudKitRetryAfterMaxSeconds)));
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); }));
    EXPECT_EQ(fake.recordCount(QStringLiteral("development"), zone.zoneName), 1);

    // The header says the same, and is bounded the same way.
    for (const QByteArray header : {QByteArray("100000"), QByteArray("86400.5"), QByteArray("12")}) {
        const CloudError error = cloudKitRequestError(429, {}, header);
        ASSERT_TRUE(error.retryAfter());
        EXPECT_EQ(*error.retryAfter(), std::min(header.toDouble(), cloudKitRetryAfterMaxSeconds));
    }
}

// A save the server refuses on its own, record by record (its own error,
// a request it calls bad, an upload receipt it no longer knows): tried
// again by itself after a pause that doubles, the file uploaded anew each
// time, and it goes once the server takes it. Refused every time, it is
// told after a bounded number of tries with what the coach can do, and no
// longer waits.
TEST_F(HostileServerTest, ARecordRefusedByTheServerIsTriedAgainABoundedNumberOfTimesThenTold)
{
    const QString path = dir.filePath(QStringLiteral("refused.lzfse"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the payload of a refused save");
    file.close();
    struct Row {
        const char* name;
        int refusals; // answers refused before the server takes it
        std::function<Fault(const QString& record)> fault;
    };
    const auto refusedAs = [](const char* code) {
        return [code](const QString& record) {
            Fault f;
            f.operation = QStringLiteral("records/modify");
            f.rawBody = QJsonDocument(QJsonObject{{QStringLiteral("records"),
                                                   QJsonArray{QJsonObject{{QStringLiteral("recordName"), record},
                                                                          {QStringLiteral("serverErrorCode"),
                                                                           QString::fromLatin1(code)},
                                                                          {QStringLiteral("reason"),
                                                                           QStringLiteral("refused here")}}}}})
                            .toJson(QJsonDocument::Compact);
            return f;
        };
    };
    const auto lostReceipt = [](const QString&) {
        Fault f;
        f.operation = QStringLiteral("upload");
        f.rawBody = R"({"singleFile":{"receipt":"a-receipt-the-server-lost","size":29,"fileChecksum":"AAAA"}})";
        return f;
    };
    const Row rows[] = {
        {"INTERNAL_ERROR once", 1, refusedAs("INTERNAL_ERROR")},
        {"BAD_REQUEST once", 1, refusedAs("BAD_REQUEST")},
        {"INTERNAL_ERROR four times", CloudKitWebDatabase::refusedSaveTries - 1, refusedAs("INTERNAL_ERROR")},
        {"an upload receipt the server does not know", 1, lostReceipt},
        {"INTERNAL_ERROR every time", CloudKitWebDatabase::refusedSaveTries, refusedAs("INTERNAL_ERROR")},
        {"BAD_REQUEST every time", CloudKitWebDatabase::refusedSaveTries, refusedAs("BAD_REQUEST")},
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QStringLiteral("refused-%1").arg(++round);
        for (int i = 0; i < row.refusals; ++i)
            fake.addFault(row.fault(name));
        FileSendingDelegate delegate(path);
        ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
        engine.setAutomaticallySync(true);
        const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, CloudRecordID{zone, name}};
        engine.addPendingRecordZoneChanges({change});
        const int stored = fake.recordCount(QStringLiteral("development"), zone.zoneName);
        fake.clearLog();
        runTask(scheduler, engine.sendChanges(), std::chrono::minutes(1));
        const bool toldInTheEnd = row.refusals >= CloudKitWebDatabase::refusedSaveTries;
        // Each refusal but the last of a bounded run waits and goes again by
        // itself, each pause longer than the one before.
        std::chrono::milliseconds pause = 1000ms;
        for (int tried = 1; tried < std::min(row.refusals, CloudKitWebDatabase::refusedSaveTries); ++tried) {
            ASSERT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{change}) << "kept pending";
            ASSERT_EQ(delegate.failures().size(), tried);
            EXPECT_EQ(delegate.failures().back().code(), CloudErrorCode::serviceUnavailable)
                << delegate.failures().back().description().toStdString();
            scheduler.advance(pause - 1ms);
            qvl::test::settle(scheduler);
            EXPECT_EQ(delegate.failures().size(), tried) << "sent again before its pause";
            scheduler.advance(1ms);
            ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&] { return delegate.failures().size() > tried; },
                                             std::chrono::minutes(1)));
            pause *= 2;
        }
        if (toldInTheEnd) {
            // The last refusal is told as it is, with what to do, and the
            // save no longer waits.
            ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); },
                                             std::chrono::minutes(1)));
            ASSERT_EQ(delegate.failures().size(), CloudKitWebDatabase::refusedSaveTries);
            const CloudError told = delegate.failures().back();
            EXPECT_NE(told.code(), CloudErrorCode::serviceUnavailable);
            EXPECT_TRUE(told.description().contains(QStringLiteral("choose Sync Now to try once more")))
                << told.description().toStdString();
            EXPECT_EQ(fake.recordCount(QStringLiteral("development"), zone.zoneName), stored);
            continue;
        }
        ASSERT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{change}) << "kept pending";
        scheduler.advance(pause);
        ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); },
                                         std::chrono::minutes(1)));
        EXPECT_EQ(fake.recordCount(QStringLiteral("development"), zone.zoneName), stored + 1) << "arrived once";
        EXPECT_EQ(delegate.failures().size(), row.refusals);
        // The file went up again with each try, to an address asked for
        // anew.
        EXPECT_EQ(fake.requestLog().filter(QRegularExpression(QStringLiteral("/assets/upload$"))).size(), row.refusals + 1)
            << fake.requestLog().join(u'\n').toStdString();
    }
}

// A send whose answer does not come in time is the server not answering,
// not this computer being offline: fetches from the same server go on, and
// the save waits and goes again by itself.
TEST_F(HostileServerTest, ASendThatTimesOutIsTheServerNotAnsweringWhileFetchesWork)
{
    db->client().setRequestDeadline(800);
    Fault slow;
    slow.operation = QStringLiteral("records/modify");
    slow.delayMs = 5000;
    fake.addFault(slow);
    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(true);
    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, CloudRecordID{zone, QStringLiteral("slow")}};
    engine.addPendingRecordZoneChanges({change});
    runTask(scheduler, engine.sendChanges(), std::chrono::minutes(1));
    ASSERT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{change}) << "kept pending";
    std::optional<CloudError> failed;
    for (const ZoneSyncEvent& e : delegate.events) {
        for (const auto& [record, error] : e.failedRecordSaves)
            failed = error;
    }
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->code(), CloudErrorCode::networkUnavailable);
    EXPECT_NE(failed->code(), CloudErrorCode::networkFailure) << "told as this computer being offline";
    EXPECT_TRUE(failed->description().contains(QStringLiteral("did not answer"))) << failed->description().toStdString();
    // A fetch from the same server works meanwhile.
    EXPECT_FALSE(failure(db->fetchZoneChanges(zone, {}, 10)));
    scheduler.advance(std::chrono::seconds(2));
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); },
                                     std::chrono::minutes(1)));
    EXPECT_EQ(fake.recordCount(QStringLiteral("development"), zone.zoneName), 1);
}

} // namespace cloudkit_web_hostile_server_test
