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
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace cloudkit_sign_in_test {

using namespace qvl;
using namespace std::chrono_literals;
using qvl::test::FakeCloudKitServer;
using qvl::test::ManualScheduler;
using qvl::test::runTask;

const QString container = QStringLiteral("iCloud.app.example.harnel");
const QString apiToken = QStringLiteral("api-5f1e0c2d9b8a7f6e");

// Port 0 lets the system choose an unused port. The probe closes when it goes out of scope, which
// frees the number for the listener, or for a test that wants to occupy it.
quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    return probe.serverPort();
}

// Keeps three outcomes apart: -1 when the port refuses the connection, 0 when a connection brought
// no readable status line, and otherwise the HTTP status. Tests for a closed port depend on -1
// being distinct from a 404.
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
    // One clock covers connecting and reading, so the whole exchange shares a single limit of five
    // seconds.
    clock.start();
    while (socket.state() != QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A refused connection drops the socket back to the unconnected state, and the default
        // reply with status -1 reports it.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return {};
    }
    socket.write(raw);
    QByteArray got;
    // Reads until the other side closes the connection; Content-Length is not looked at. A
    // listener that kept the connection open after answering would make each request last the full
    // five seconds.
    while (clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        got += socket.readAll();
        if (socket.state() == QAbstractSocket::UnconnectedState)
            break;
    }
    got += socket.readAll();
    Reply reply;
    // "HTTP/1.1 404 Not Found" splits into "HTTP/1.1", "404", "Not" and "Found", so the number is
    // at index 1. An empty answer has fewer than two parts and gives 0.
    const QList<QByteArray> statusLine = got.left(got.indexOf("\r\n")).split(' ');
    reply.status = statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
    reply.body = got.mid(got.indexOf("\r\n\r\n") + 4);
    return reply;
}

QByteArray get(const QByteArray& target, const QByteArray& extraHeaders = {})
{
    // Each extra header must bring its own line end, because the blank line that closes the
    // request follows directly.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n" + extraHeaders + "\r\n";
}

// The callback target with a token and the secret `state`.
QByteArray callback(const QByteArray& token, const QString& state)
{
    // The token goes in as given, so a test passes it already percent-encoded. The state is
    // encoded here, since tests hold it in decoded form.
    return "/quorvel-sign-in?ckWebAuthToken=" + token + "&state=" + QUrl::toPercentEncoding(state);
}

// Each test gets its own scheduler and directory. Scheduler time moves only when a test drives it,
// so the listener's time limit does not depend on how long the sockets take.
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

    const QString secret = listener.secret();
    // 32 bytes are 256 bits, which take 43 characters in base64 without padding and 64 in hex, so
    // 40 is a lower bound that holds for either.
    ASSERT_GE(secret.size(), 40) << "32 random bytes";
    // The token must come out decoded exactly once: %2B, %2F and %3D become "+", "/" and "=". A
    // plus sign read as a space would break the comparison. The unknown parameter at the end is
    // ignored.
    const Reply first = request(port, get(callback("abc%2B1%2F2%3D", secret) + "&other=x"));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "Signed in to iCloud. You can close this window and go back to Quorvel.");
    EXPECT_EQ(tokens, QStringList{QStringLiteral("abc+1/2=")});
    EXPECT_FALSE(listener.isListening());

    EXPECT_TRUE(listener.secret().isEmpty()) << "the secret is spent";
    // The same secret is sent again. Status -1 rather than 404 shows that the socket itself is
    // gone and not merely refusing.
    const Reply second = request(port, get(callback("again", secret)));
    EXPECT_EQ(second.status, -1) << "the port is closed";
    EXPECT_EQ(tokens.size(), 1);
}

// Any page open in the browser can send it to the port: only the request
// that carries this attempt's secret, once, from no other site, gives a token.
TEST_F(CloudKitSignInTest, TheListenerTakesOnlyTheSignInItStarted)
{
    CloudKitSignInListener listener(scheduler);
    QStringList tokens;
    QObject::connect(&listener, &CloudKitSignInListener::tokenReceived, [&tokens](const QString& t) { tokens << t; });
    const quint16 port = freePort();
    const QUrl signInPage(QStringLiteral("https://idmsa.apple.example/sign-in?service=quorvel"));
    ASSERT_TRUE(listener.start(port, signInPage));
    const QString earlier = listener.secret();
    // Starting again while listening succeeds on the same port and begins a new attempt, which
    // makes the earlier secret worthless.
    ASSERT_TRUE(listener.start(port, signInPage));
    const QString secret = listener.secret();
    ASSERT_NE(secret, earlier) << "each attempt has its own";
    QString wrong = secret;
    // Only the first character changes and it always changes: "A" becomes "B" and anything else
    // becomes "A". The length stays right, so the content has to be compared.
    wrong[0] = wrong[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    struct Row {
        const char* name;
        QByteArray raw;
    };
    // Most rows carry a flaw in the secret; the others have the right secret but the wrong method
    // or origin. Browsers send "null" as the Origin when they withhold the real one, so it cannot
    // count as the sign-in page. The port is part of an origin too: 8443 is not the default 443 of
    // the page.
    const Row refused[] = {
        {"no secret", get("/quorvel-sign-in?ckWebAuthToken=x")},
        {"a wrong secret", get(callback("x", wrong))},
        {"a shorter secret", get(callback("x", secret.left(secret.size() - 1)))},
        {"the secret of an earlier attempt", get(callback("x", earlier))},
        {"an empty secret", get("/quorvel-sign-in?ckWebAuthToken=x&state=")},
        {"a POST with the secret",
         "POST " + callback("x", secret) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"},
        {"another site's Origin", get(callback("x", secret), "Origin: https://evil.example\r\n")},
        {"another site's Referer", get(callback("x", secret), "Referer: https://evil.example/page\r\n")},
        {"a null Origin", get(callback("x", secret), "Origin: null\r\n")},
        {"the sign-in host on another port", get(callback("x", secret), "Referer: https://idmsa.apple.example:8443/\r\n")},
    };
    // A refusal must not end the attempt. Otherwise any stray request could close the listener
    // before the real callback arrives.
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(request(port, row.raw).status, 404);
        EXPECT_TRUE(listener.isListening());
    }
    EXPECT_TRUE(tokens.isEmpty());

    // The redirect from the sign-in page may name that page.
    const Reply taken = request(port, get(callback("right", secret), "Referer: https://idmsa.apple.example/\r\n"));
    // The Referer names only the root of the host, while the page given to start() has a path and
    // a query, so the two cannot be compared as whole addresses.
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(tokens, QStringList{QStringLiteral("right")});
    EXPECT_FALSE(listener.isListening());
}

// Two requests already connected when the first one's token is taken: the
// second is answered 404, with the same secret.
TEST_F(CloudKitSignInTest, ASecondRequestOnAnOpenConnectionIsRefused)
{
    CloudKitSignInListener listener(scheduler);
    QStringList tokens;
    QObject::connect(&listener, &CloudKitSignInListener::tokenReceived, [&tokens](const QString& t) { tokens << t; });
    const quint16 port = freePort();
    ASSERT_TRUE(listener.start(port));
    const QString secret = listener.secret();
    QTcpSocket early;
    early.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // This succeeds without the event loop, because the system completes the connection for a
    // listening port before the listener accepts it.
    ASSERT_TRUE(early.waitForConnected(5000));
    // Lets the listener accept the early connection now. It has to be open on the listener's side
    // before the other request takes the token and closes the port.
    QCoreApplication::processEvents();
    EXPECT_EQ(request(port, get(callback("first", secret))).status, 200);

    early.write(get(callback("second", secret)));
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && early.state() != QAbstractSocket::UnconnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        got += early.readAll();
    }
    got += early.readAll();
    // The open connection outlives the listening port and still gets a proper answer, but the
    // spent secret no longer yields a token.
    EXPECT_TRUE(got.startsWith("HTTP/1.1 404")) << got.left(40).toStdString();
    EXPECT_EQ(tokens, QStringList{QStringLiteral("first")});
}

TEST_F(CloudKitSignInTest, AnythingElseIs404AndIgnored)
{
    CloudKitSignInListener listener(scheduler);
    int tokens = 0;
    QObject::connect(&listener, &CloudKitSignInListener::tokenReceived, [&tokens] { ++tokens; });
    const quint16 port = freePort();
    ASSERT_TRUE(listener.start(port));
    // The path must match as a whole, so a longer path with the same beginning is refused. The
    // last two entries are not well-formed requests, one of them over 9000 bytes long, and they
    // too are answered with 404 while the listener stays open.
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
    // Pins the limit from both sides: at 299,999 ms the listener is still open, and one
    // millisecond later it is closed.
    scheduler.advance(5min - 1ms);
    EXPECT_TRUE(listener.isListening());
    scheduler.advance(1ms);
    EXPECT_FALSE(listener.isListening());
    // The time limit gives up the port as well, so a late callback finds nothing to connect to.
    EXPECT_EQ(request(port, get("/quorvel-sign-in?ckWebAuthToken=late")).status, -1);
}

// Pasted text gets the same demands as a browser callback, but is checked against the port and
// secret passed in, so no listener has to run. An empty expected secret matches nothing, not even
// an address whose state is empty as well.
TEST_F(CloudKitSignInTest, PastedAddressesGiveTheirTokenOnlyForThisComputersCallback)
{
    struct Row {
        const char* address;
        std::optional<QString> token;
    };
    // The first two rows show what is tolerated: encoded characters, blanks around the address and
    // either order of the parameters. Each refused address below them breaks one demand, on the
    // secret, port, host, scheme, path or token.
    const Row rows[] = {
        {"http://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t%2B1&state=s3cr3t", QStringLiteral("t+1")},
        {"  http://127.0.0.1:53123/quorvel-sign-in?state=s3cr3t&ckWebAuthToken=t1  ", QStringLiteral("t1")},
        {"http://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t1", std::nullopt},
        {"http://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t1&state=other", std::nullopt},
        {"http://127.0.0.1:53124/quorvel-sign-in?ckWebAuthToken=t1&state=s3cr3t", std::nullopt},
        {"http://evil.example:53123/quorvel-sign-in?ckWebAuthToken=t1&state=s3cr3t", std::nullopt},
        {"https://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t1&state=s3cr3t", std::nullopt},
        {"http://127.0.0.1:53123/elsewhere?ckWebAuthToken=t1&state=s3cr3t", std::nullopt},
        {"http://127.0.0.1:53123/quorvel-sign-in?state=s3cr3t", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CloudKitSignInListener::tokenFromAddress(QString::fromLatin1(row.address), 53123, QStringLiteral("s3cr3t")),
                  row.token)
            << row.address;
    // Without a running attempt no address gives a token.
    EXPECT_EQ(CloudKitSignInListener::tokenFromAddress(
                  QStringLiteral("http://127.0.0.1:53123/quorvel-sign-in?ckWebAuthToken=t1&state="), 53123, QString()),
              std::nullopt);
}

// Wires a fake server, a database and a sign-in object together for whole sign-in runs. The
// sign-in is built on the database and declared after it, so it is destroyed first; keep that
// order.
class CloudKitSignInFlowTest : public CloudKitSignInTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        auto store = std::make_unique<MemoryTokenStore>(true);
        // The database takes over the store in the call below. This plain pointer lets tests look
        // at the stored token and is valid only as long as the database lives.
        tokens = store.get();
        // The port is chosen before the settings are built, so a test can call it or occupy it
        // before sign-in starts.
        port = freePort();
        database = std::make_unique<CloudKitWebDatabase>(CloudKitWebSettings{container, QStringLiteral("Production"), apiToken, port},
                                                         std::move(store), dir.filePath(QStringLiteral("cache")));
        // Must come before the first request, because sign-in asks the server at this address for
        // the page to open.
        ASSERT_TRUE(database->client().setBaseAddress(server.baseAddress()));
        // Records the address instead of starting a browser, and returns true to report that the
        // page was opened.
        signIn = std::make_unique<CloudKitWebSignIn>(
            *database, [this](const QUrl& url) { opened << url; return true; }, scheduler);
    }

    FakeCloudKitServer server{container, apiToken};
    std::unique_ptr<CloudKitWebDatabase> database;
    std::unique_ptr<CloudKitWebSignIn> signIn;
    MemoryTokenStore* tokens = nullptr;
    QList<QUrl> opened;
    quint16 port = 0;

    // The page opened, without the secret it was given, and that secret.
    std::pair<QUrl, QString> openedPage(qsizetype i = 0) const
    {
        // With no page opened this gives an empty address and an empty state, so the test fails on
        // its checks instead of on an index.
        QUrl page = opened.value(i);
        QUrlQuery query(page);
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        // With the state taken out, the rest must equal the server's page exactly, which shows
        // that sign-in added nothing else to it.
        query.removeAllQueryItems(QStringLiteral("state"));
        page.setQuery(query);
        return {page, state};
    }
};

TEST_F(CloudKitSignInFlowTest, SignInOpensTheServicesPageAndTakesTheTokenTheBrowserBringsBack)
{
    // The task ends once the page is open, not once the user is signed in; the rest follows from
    // the callback.
    runTask(scheduler, signIn->signIn());
    ASSERT_EQ(opened.size(), 1);
    const auto [page, state] = openedPage();
    EXPECT_EQ(page, QUrl(server.signInPage()));
    EXPECT_FALSE(state.isEmpty()) << "the page is given the attempt's secret";
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::waitingForBrowser);
    EXPECT_TRUE(signIn->isListening());

    // The fake server has to know the token before the account check further down, or it would
    // refuse it.
    server.acceptWebAuthToken(QStringLiteral("from-the-browser"));
    EXPECT_EQ(request(port, get("/quorvel-sign-in?ckWebAuthToken=planted")).status, 404);
    EXPECT_EQ(request(port, get(callback("from-the-browser", state))).status, 200);
    // The browser gets its 200 from the listener, but the token still has to pass through the
    // database. Wait for the step to change instead of checking it right after the reply.
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [this] { return signIn->step() == CloudKitWebSignIn::Step::signedIn; }));
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), QStringLiteral("from-the-browser"));
    EXPECT_EQ(database->signInState(), CloudKitWebDatabase::SignInState::signedIn);
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::available);

    // Signing out has to clear the stored token as well as the state, and the account check then
    // reports no account instead of failing.
    runTask(scheduler, signIn->signOut());
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), std::nullopt);
    EXPECT_EQ(database->signInState(), CloudKitWebDatabase::SignInState::notSignedIn);
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::noAccount);
}

TEST_F(CloudKitSignInFlowTest, AnExpiredSignInIsKeptUntilANewOneReplacesIt)
{
    server.acceptWebAuthToken(QStringLiteral("old"));
    runTask(scheduler, database->acceptWebAuthToken(QStringLiteral("old")));
    // From here on the server refuses the token while the client still holds it. The client finds
    // out during the sign-in below, which turns the state to expired and still opens a page.
    server.revokeWebAuthTokens();
    runTask(scheduler, signIn->signIn());
    // Expired is not signed out: the token stays until the new one comes.
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), QStringLiteral("old"));
    EXPECT_EQ(database->signInState(), CloudKitWebDatabase::SignInState::expired);
    ASSERT_EQ(opened.size(), 1);
    const auto [page, state] = openedPage();
    EXPECT_EQ(page, QUrl(server.signInPage())) << "asked without the refused token";
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::waitingForBrowser);

    server.acceptWebAuthToken(QStringLiteral("new"));
    EXPECT_EQ(request(port, get(callback("new", state))).status, 200);
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [this] { return signIn->step() == CloudKitWebSignIn::Step::signedIn; }));
    // The new token replaces the old one in the store only now, after the callback, so an
    // abandoned attempt would have left the old one in place.
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), QStringLiteral("new"));
    EXPECT_EQ(database->signInState(), CloudKitWebDatabase::SignInState::signedIn);
}

TEST_F(CloudKitSignInFlowTest, WhenThePortIsTakenThePastedAddressSignsIn)
{
    QTcpServer squatter;
    // Holds the port before sign-in starts, so the listener cannot open it. The page is opened all
    // the same, because the user can copy the address the browser ends up on.
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), port));
    runTask(scheduler, signIn->signIn());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::portTaken);
    EXPECT_TRUE(signIn->message().contains(QString::number(port))) << signIn->message().toStdString();
    EXPECT_TRUE(signIn->message().contains(QStringLiteral("paste")));

    // The secret belongs to the attempt and not to the listener: it was sent with the page
    // although nothing listens, and pasted addresses are checked against it.
    const QString state = openedPage().second;
    const QString wrongHost =
        QStringLiteral("http://evil.example:%1/quorvel-sign-in?ckWebAuthToken=x&state=%2").arg(port).arg(state);
    // A refused address returns false and stores nothing, but the attempt stays open and the
    // correct address is still accepted below.
    EXPECT_FALSE(runTask(scheduler, signIn->acceptPastedAddress(wrongHost)));
    const QString noSecret = QStringLiteral("http://127.0.0.1:%1/quorvel-sign-in?ckWebAuthToken=x").arg(port);
    EXPECT_FALSE(runTask(scheduler, signIn->acceptPastedAddress(noSecret)));
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), std::nullopt);

    server.acceptWebAuthToken(QStringLiteral("pasted"));
    const QString pasted =
        QStringLiteral("http://127.0.0.1:%1/quorvel-sign-in?ckWebAuthToken=pasted&state=%2").arg(port).arg(state);
    EXPECT_TRUE(runTask(scheduler, signIn->acceptPastedAddress(pasted)));
    // The paste task returns after the sign-in is complete, so unlike the browser route this needs
    // no further waiting.
    EXPECT_EQ(signIn->step(), CloudKitWebSignIn::Step::signedIn);
    EXPECT_EQ(runTask(scheduler, tokens->readToken()), QStringLiteral("pasted"));
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::available);
}

TEST_F(CloudKitSignInTest, WithoutAKeyringTheTokenLivesInMemoryAndTheLineSaysSo)
{
    // No session bus: no Secret Service to reach.
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Names a socket that does not exist in the test's own directory. It is set before the store
    // is created, so the store cannot reach a real keyring of the user running the tests.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath(QStringLiteral("no-bus")).toUtf8());
    auto store = std::make_unique<KeychainTokenStore>(QStringLiteral("test/") + container);
    KeychainTokenStore* keychain = store.get();
    CloudKitWebDatabase database(CloudKitWebSettings{container, QStringLiteral("Production"), apiToken}, std::move(store),
                                 dir.filePath(QStringLiteral("cache")));
    // A missing keyring must read as not signed in and not as an error that stops loading.
    runTask(scheduler, database.loadToken());
    EXPECT_EQ(database.signInState(), CloudKitWebDatabase::SignInState::notSignedIn);
    runTask(scheduler, database.acceptWebAuthToken(QStringLiteral("kept-in-memory")));
    EXPECT_FALSE(keychain->keepsTokensAcrossLaunches());
    EXPECT_EQ(runTask(scheduler, keychain->readToken()), QStringLiteral("kept-in-memory"));
    // The token works for now but is gone after quitting, so the state has to differ from
    // signedIn, whose text would promise more than the store can keep.
    EXPECT_EQ(database.signInState(), CloudKitWebDatabase::SignInState::signedInUntilQuit);
    EXPECT_EQ(CloudKitWebDatabase::signInStateText(database.signInState()),
              QStringLiteral("Signed in until Quorvel quits: this computer has no keyring."));
    EXPECT_EQ(CloudKitWebDatabase::signInStateText(CloudKitWebDatabase::SignInState::signedIn), QStringLiteral("Signed in"));
    EXPECT_EQ(CloudKitWebDatabase::signInStateText(CloudKitWebDatabase::SignInState::notSignedIn),
              QStringLiteral("Not signed in"));
    // Nothing of it was written into a file of the test's home.
    const QStringList written = QDir(QDir::homePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Searches for the token's text instead of a known file name, so the test need not assume
    // where a fallback might write. The token must be a text that other files would not contain by
    // chance.
    for (const QString& entry : written) {
        QDirIterator files(QDir(QDir::homePath()).filePath(entry), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened stops the test, since skipping it would leave the claim
            // unproven.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains("kept-in-memory")) << file.fileName().toStdString();
        }
    }
    // Gives later tests in this process their bus address back. An empty value is treated like an
    // unset one, because qgetenv returns an empty array for both.
    if (previous.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
}

} // namespace cloudkit_sign_in_test
