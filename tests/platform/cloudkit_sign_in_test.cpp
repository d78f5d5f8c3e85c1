#include "platform/cloud/cloudkit_web/cloudkit_sign_in.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"
#include "support/fake_cloudkit_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cloudkit_sign_in_test {

using namespace qvl;
using namespace std::chrono_literals;
using qvl::test::FakeCloudKitServer;
using qvl::test::ManualScheduler;
using qvl::test::runTask;

const QString container = QStringLiteral("iCloud.app.example.harnel");
const QString apiToken = QStringLiteral("api-5f1e0c2d9b8a7f6e");

quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    return probe.serverPort();
}

struct Reply {
    int status = -1; // -1: no connection
    QByteArray body;
};

// Sends `raw` to 127.0.0.1:`port` as a browser would, running the event loop
// (the listener lives on this thread) until the answer has come.
Reply request(quint16 port, const QByteArray& raw)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QElapsedTimer clock;
    clock.start();
    while (socket.state() != QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return {};
    }
    socket.write(raw);
    QByteArray got;
    while (clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        got += socket.readAll();
        if (socket.state() == QAbstractSocket::UnconnectedState)
            break;
    }
    got += socket.readAll();
    Reply reply;
    const QList<QByteArray> statusLine = got.left(got.indexOf("\r\n")).split(' ');
    reply.status = statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
    reply.body = got.mid(got.indexOf("\r\n\r\n") + 4);
    return reply;
}

QByteArray get(const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";
}

class CloudKitSignInTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    QTemporaryDir dir;
};

TEST_F(CloudKitSignInTest, TheListenerTakesOneTokenAndCloses)
{
    CloudKitSignInListener listener(scheduler);
    QStringList tokens;
    QObject::connect(&listener, &CloudKitSignInListener::tokenReceived, [&tokens](const QString& t) { tokens << t; });
    const quint16 port = freePort();
    ASSERT_TRUE(listener.start(port));

    const Reply first = request(port, get("/quorvel-sign-in?ckWebAuthToken=abc%2B1%2F2%3D&other=x"));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "Signed in to iCloud. You can close this window and go back to Quorvel.");
    EXPECT_EQ(tokens, QStringList{QStringLiteral("abc+1/2=")});
    EXPECT_FALSE(listener.isListening());

    const Reply second = request(port, get("/quorvel-sign-in?ckWebAuthToken=again"));
    EXPECT_EQ(second.status, -1) << "the port is closed";
    EXPECT_EQ(tokens.size(), 1);
}

TEST_F(CloudKitSignInTest, AnythingElseIs404AndIgnored)
{
    CloudKitSignInListener listener(scheduler);
    int tokens = 0;
    QObject::connect(&listener, &CloudKitSignInListener::tokenReceived, [&tokens] { ++tokens; });
    const quint16 port = freePort();
    ASSERT_TRUE(listener.start(port));
    const QByteArray requests[] = {
        get("/other?ckWebAuthToken=x"),
        get("/quorvel-sign-in/more?ckWebAuthToken=x"),
        "POST /quorvel-sign-in?ckWebAuthToken=x HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
        get("/quorvel-sign-in"),
        get("/quorvel-sign-in?ckWebAuthToken="),
        get("/quorvel-sign-in?token=x"),
        "garbage\r\n\r\n",
        "GET " + QByteArray(9000, 'a') + "\r\n\r\n",
    };
    for (const QByteArray& raw : requests) {
        EXPECT_EQ(request(port, raw).status, 404) << raw.left(60).toStdString();
        EXPECT_TRUE(listener.isListening());
    }
    EXPECT_EQ(tokens, 0);
}

TEST_F(CloudKitSignInTest, TheListenerClosesAfterFiveMinutes)
{
    CloudKitSignInListener listener(scheduler);
    const quint16 port = freePort();
    ASSERT_TRUE(listener.start(port));
    scheduler.advance(5min - 1ms);
    EXPECT_TRUE(listener.isListening());
    scheduler.advance(1ms);
    EXPECT_FALSE(listener.isListening());
    EXPECT_EQ(request(port, get("/quorvel-sign-in?ckWebAuthToken=late")).status, -1);
}

TEST_F(CloudKitSignInTest, PastedAddressesGiveTheirTokenOnlyForThisComputersCallback)
{
    struct Row {
        const char* address;
        std::optional<QString> token;
    };
    const Row rows[] = {
        {"http://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t%2B1", QStringLiteral("t+1")},
        {"  http://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t1  ", QStringLiteral("t1")},
        {"http://127.0.0.1:53124/quorvel-sign-in?ckWebAuthToken=t1", std::nullopt},
        {"http://evil.example:53123/quorvel-sign-in?ckWebAuthToken=t1", std::nullopt},
        {"https://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t1", std::nullopt},
        {"http://127.0.0.1:53123/elsewhere?ckWebAuthToken=t1", std::nullopt},
        {"http://127.0.0.1:53123/quorvel-sign-in", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CloudKitSignInListener::tokenFromAddress(QString::fromLatin1(row.address), 53123), row.token)
            << row.address;
}

class CloudKitSignInFlowTest : public CloudKitSignInTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        auto store = std::make_unique<MemoryTokenStore>(true);
        tokens = store.get();
        port = freePort();
        database = std::make_unique<CloudKitWebDatabase>(CloudKitWebSettings{container, QStringLiteral("Production"), apiToken, port},
                                                         std::move(store), dir.filePath(QStringLiteral("cache")));
        ASSERT_TRUE(database->client().setBaseAddress(server.baseAddress()));
        signIn = std::make_unique<CloudKitWebSignIn>(
            *database, [this](const QUrl& url) { opened << url; return true; }, scheduler);
    }

    FakeCloudKitServer server{container, apiToken};
    std::unique_ptr<CloudKitWebDatabase> database;
    std::unique_ptr<CloudKitWebSignIn> signIn;
    MemoryTokenStore* tokens = nullptr;
    QList<QUrl> opened;
    quint16 port = 0;
};

TEST_F(CloudKitSignInFlowTest, SignInOpensTheServicesPageAndTakesTheTokenTheBrowserBringsBack)
{
    runTask(scheduler, signIn->signIn());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(server.signInPage())});
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::waitingForBrowser);
    EXPECT_TRUE(signIn->isListening());

    server.acceptWebAuthToken(QStringLiteral("from-the-browser"));
    EXPECT_EQ(request(port, get("/quorvel-sign-in?ckWebAuthToken=from-the-browser")).status, 200);
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [this] { return signIn->step() == CloudKitWebSignIn::Step::signedIn; }));
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), QStringLiteral("from-the-browser"));
    EXPECT_EQ(database->signInState(), CloudKitWebDatabase::SignInState::signedIn);
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::available);

    runTask(scheduler, signIn->signOut());
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), std::nullopt);
    EXPECT_EQ(database->signInState(), CloudKitWebDatabase::SignInState::notSignedIn);
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::noAccount);
}

TEST_F(CloudKitSignInFlowTest, AnExpiredSignInIsForgottenAndSignInStartsOver)
{
    server.acceptWebAuthToken(QStringLiteral("old"));
    runTask(scheduler, database->acceptWebAuthToken(QStringLiteral("old")));
    server.revokeWebAuthTokens();
    runTask(scheduler, signIn->signIn());
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), std::nullopt);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(server.signInPage())});
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::waitingForBrowser);
}

TEST_F(CloudKitSignInFlowTest, WhenThePortIsTakenThePastedAddressSignsIn)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), port));
    runTask(scheduler, signIn->signIn());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::portTaken);
    EXPECT_TRUE(signIn->message().contains(QString::number(port))) << signIn->message().toStdString();
    EXPECT_TRUE(signIn->message().contains(QStringLiteral("paste")));

    const QString wrongHost = QStringLiteral("http://evil.example:%1/quorvel-sign-in?ckWebAuthToken=x").arg(port);
    EXPECT_FALSE(runTask(scheduler, signIn->acceptPastedAddress(wrongHost)));
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), std::nullopt);

    server.acceptWebAuthToken(QStringLiteral("pasted"));
    const QString pasted = QStringLiteral("http://127.0.0.1:%1/quorvel-sign-in?ckWebAuthToken=pasted").arg(port);
    EXPECT_TRUE(runTask(scheduler, signIn->acceptPastedAddress(pasted)));
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::signedIn);
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), QStringLiteral("pasted"));
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::available);
}

TEST_F(CloudKitSignInTest, WithoutAKeyringTheTokenLivesInMemoryAndTheLineSaysSo)
{
    // No session bus: no Secret Service to reach.
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath(QStringLiteral("no-bus")).toUtf8());
    auto store = std::make_unique<KeychainTokenStore>(QStringLiteral("test/") + container);
    KeychainTokenStore* keychain = store.get();
    CloudKitWebDatabase database(CloudKitWebSettings{container, QStringLiteral("Production"), apiToken}, std::move(store),
                                 dir.filePath(QStringLiteral("cache")));
    runTask(scheduler, database.loadToken());
    EXPECT_EQ(database.signInState(), CloudKitWebDatabase::SignInState::notSignedIn);
    runTask(scheduler, database.acceptWebAuthToken(QStringLiteral("kept-in-memory")));
    EXPECT_FALSE(keychain->keepsTokensAcrossLaunches());
    EXPECT_EQ(runTask(scheduler, keychain->readToken()), QStringLiteral("kept-in-memory"));
    EXPECT_EQ(database.signInState(), CloudKitWebDatabase::SignInState::signedInUntilQuit);
    EXPECT_EQ(CloudKitWebDatabase::signInStateText(database.signInState()),
              QStringLiteral("Signed in until Quorvel quits: this computer has no keyring."));
    EXPECT_EQ(CloudKitWebDatabase::signInStateText(CloudKitWebDatabase::SignInState::signedIn), QStringLiteral("Signed in"));
    EXPECT_EQ(CloudKitWebDatabase::signInStateText(CloudKitWebDatabase::SignInState::notSignedIn),
              QStringLiteral("Not signed in"));
    // Nothing of it was written into a file of the test's home.
    const QStringList written = QDir(QDir::homePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : written) {
        QDirIterator files(QDir(QDir::homePath()).filePath(entry), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains("kept-in-memory")) << file.fileName().toStdString();
        }
    }
    if (previous.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
}

} // namespace cloudkit_sign_in_test
