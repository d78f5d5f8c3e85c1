// The Cloud Service card's iCloud fields without widgets, over a scripted
// source whose iCloud backend talks to the fake service: the choice, the
// fields and their lock, the sign-in line, signing in through the browser
// or a pasted address, and signing out. No token may show up in anything
// written or logged on the way.

#include "views/sync/cloud_sync_pane_model.h"

#include "common/manual_scheduler.h"
#include "platform/async/task.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "platform/task_runner.h"
#include "scripted_sync_source.h"
#include "store/database_store.h"
#include "support/fake_cloudkit_server.h"
#include "ui/url_opener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace cloud_service_icloud_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// Drives the sync page's model over a scripted source whose iCloud backend is pointed at a fake
// service on this computer, so a whole sign-in runs from the card to the token store without a
// browser. A test calls makeBackend before makePage, because the page works with the backend the
// source holds at that time. The replaced URL opener records the address of each page that would
// open, and browserReturns then plays the browser by calling the local listener. Card texts read
// through fields(), captured messages and the server's request log are gathered, and TearDown
// searches them for tokens.
const QString container = QStringLiteral("iCloud.app.example.harnel");
const QString apiToken = QStringLiteral("api-5f1e0c2d9b8a7f6e");
// The plus, slash and equals signs are there so that the plain and the percent-encoded form
// differ: this one becomes web%2BBrowser%2FTok%3D77. The search in TearDown looks for both.
const QString browserToken = QStringLiteral("web+Browser/Tok=77");
const QString pastedToken = QStringLiteral("web+Pasted/Tok=88");

// A static list behind a function, because a Qt message handler is a plain function and cannot
// reach the fixture. It outlives each test, so SetUp has to empty it.
QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

// Keeps the text alone and passes nothing on, so Qt's messages are not printed while this handler
// is installed.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages() << message;
}

// Listening on port 0 lets the system pick a free port. The probe closes when it goes out of
// scope, which frees the number for the sign-in listener or for a test that wants to occupy it.
quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    return probe.serverPort();
}

// What the browser does after signing in: a GET of the callback address.
// The secret the sign-in page was given, which it hands back with the token.
QString stateOf(const QUrl& opened)
{
    // The value comes back with its percent escapes undone, so the browser test encodes it again
    // before it builds the callback.
    return QUrlQuery(opened).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
}

// The tests do not know the state beforehand, so they take it off before comparing the opened
// address with the service's sign-in page. The address is taken by value and the recorded one
// stays whole for stateOf.
QUrl withoutState(QUrl opened)
{
    QUrlQuery query(opened);
    query.removeAllQueryItems(QStringLiteral("state"));
    opened.setQuery(query);
    return opened;
}

// Returns the HTTP status of the answer, -1 when no connection comes about, and 0 when no status
// line could be read. Events are processed by hand because both ends of the connection live in
// this process, and a blocking wait would give the listener no turn to answer.
int browserReturns(quint16 port, const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QElapsedTimer clock;
    clock.start();
    // The same clock runs on into the reading loop, so connecting and reading share one limit of
    // five seconds.
    while (socket.state() != QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A socket that falls back to unconnected here was refused, which is how a test sees that
        // nobody listens on the port any more.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return -1;
    }
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray got;
    // Reads until the other end closes the connection, so an answer may arrive in several pieces.
    while (clock.elapsed() < 5000 && socket.state() != QAbstractSocket::UnconnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        got += socket.readAll();
    }
    // Bytes that came in together with the close are still in the buffer after the loop ends.
    got += socket.readAll();
    // "HTTP/1.1 404 Not Found" splits at the spaces and its second part gives 404. An empty answer
    // splits into a single empty part and gives 0.
    const QList<QByteArray> status = got.left(got.indexOf("\r\n")).split(' ');
    return status.size() >= 2 ? status[1].toInt() : 0;
}

// Every text of the card but the API token field, which shows the token on
// purpose (as dots).
QStringList cardTexts(const CloudSyncServiceCard& card)
{
    // A text that is absent goes in as an empty string, which can never contain a token.
    QStringList texts{card.title, card.pickerLabel, card.note, card.lockedText.value_or(QString())};
    if (const auto& f = card.iCloud) {
        texts << f->containerIdentifier << f->signInLine << f->signInMessage.value_or(QString())
              << f->pastePlaceholder << f->pasteProblem.value_or(QString()) << f->signIn.help << f->signOut.help
              << f->usePasted.help;
    }
    return texts;
}

// The message handler, the diagnostics sink and the URL opener belong to the whole process, so the
// fixture takes them over for one test and gives them back in TearDown.
class CloudServiceICloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capturedMessages().clear();
        // The hooks are set before the first ASSERT. TearDown runs even when SetUp fails, and it
        // must have the real previous handler and opener to put back.
        m_previousHandler = qInstallMessageHandler(captureMessage);
        // Diagnostics have a sink of their own, so they are led into the same list as Qt's
        // messages and searched with them.
        setDiagnosticsSink([](const QString& message) { capturedMessages() << message; });
        // Reports success without opening anything, so no real browser starts during a test.
        m_previousOpener = setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        ASSERT_TRUE(server.start());
        // The settings and the backend made later must carry the same port, since the card's texts
        // name it and the callback arrives on it.
        port = freePort();
        source.scheduler = &scheduler;
        source.settings.containerIdentifier = container;
        source.settings.apiToken = apiToken;
        source.settings.signInPort = port;
    }
    void TearDown() override
    {
        // The page goes while the messages are still captured, so whatever it logs while closing
        // is searched as well.
        model.reset();
        setUrlOpener(m_previousOpener);
        qInstallMessageHandler(m_previousHandler);
        setDiagnosticsSink({});
        const QStringList seen = server.requestLog() + capturedMessages() + shownTexts;
        for (const QString& text : seen) {
            // Each token is looked for as it is and percent-encoded, since in an address it would
            // appear in the encoded form.
            for (const QString& token : {apiToken, browserToken, pastedToken}) {
                EXPECT_FALSE(text.contains(token)) << text.toStdString();
                EXPECT_FALSE(text.contains(QString::fromLatin1(QUrl::toPercentEncoding(token)))) << text.toStdString();
            }
        }
    }

    // The iCloud backend over the fake service, with a token store that
    // keeps tokens across launches (`keyring`) or only in memory.
    void makeBackend(bool keyring = true, std::optional<QString> token = std::nullopt)
    {
        auto store = std::make_unique<MemoryTokenStore>(keyring, std::move(token));
        // Taken before the store is moved into the database. The database owns the store, so this
        // pointer is good only as long as that database lives.
        tokens = store.get();
        // Assigning here destroys the database held before. A page that still uses the old one
        // must be gone first, or the old database moved elsewhere.
        database = std::make_unique<CloudKitWebDatabase>(
            CloudKitWebSettings{container, QStringLiteral("Production"), apiToken, port}, std::move(store),
            dir.filePath(QStringLiteral("cache")));
        // Must come before the first request, which would otherwise go to the real service. A
        // failure leaves this helper early, before the source learns of the database.
        ASSERT_TRUE(database->client().setBaseAddress(server.baseAddress()));
        // The source gets a plain pointer, and the fixture stays the owner.
        source.webDatabase = database.get();
    }

    // The page over the source with iCloud chosen, its stored token read.
    void makePage()
    {
        source.settings.backend = QStringLiteral("cloudkit");
        model = std::make_unique<CloudSyncPaneModel>(source, store);
        // The stored token is read by a task on the scheduler, so the sign-in line can be relied
        // on only after this.
        pump();
    }

    void pump() { settle(scheduler, 30); }
    // The qualified name is needed, because inside the class the member hides the free function of
    // the same name.
    bool pumpUntil(const std::function<bool()>& done) { return qvl::test::pumpUntil(scheduler, done); }

    // Each call takes a fresh card and notes its texts for the token search, which a direct call
    // of serviceCard() does not. Without iCloud fields the test fails but goes on with empty ones.
    CloudSyncICloudFields fields()
    {
        const CloudSyncServiceCard card = model->serviceCard();
        shownTexts << cardTexts(card);
        EXPECT_TRUE(card.iCloud.has_value());
        return card.iCloud.value_or(CloudSyncICloudFields{});
    }
    std::optional<QString> storedToken() { return runTask(scheduler, tokens->readToken()); }

    // Members are destroyed from the last to the first, so the page goes before the database, the
    // source and the scheduler it works with.
    QTemporaryDir dir;
    ManualScheduler scheduler;
    FakeCloudKitServer server{container, apiToken};
    ScriptedSyncSource source;
    DatabaseStore store;
    std::unique_ptr<CloudKitWebDatabase> database;
    // Points into the store that the database owns; null until makeBackend has run.
    MemoryTokenStore* tokens = nullptr;
    std::unique_ptr<CloudSyncPaneModel> model;
    QList<QUrl> opened;
    QStringList shownTexts;
    quint16 port = 0;

private:
    QtMessageHandler m_previousHandler = nullptr;
    UrlOpener m_previousOpener;
};

TEST_F(CloudServiceICloudTest, ChoosingICloudShowsItsFieldsAndStoresThem)
{
    makeBackend();
    // Replaces the settings SetUp filled in, so the container and the API token are empty and
    // there is nothing to sign in with.
    source.settings = CloudBackendSettings{QStringLiteral("folder"), QStringLiteral("/shared"), {}};
    // A fixed port, so that the whole help text can be compared.
    source.settings.signInPort = 53123;
    model = std::make_unique<CloudSyncPaneModel>(source, store);
    EXPECT_FALSE(model->serviceCard().iCloud.has_value());

    model->setBackend(QStringLiteral("cloudkit"));
    EXPECT_EQ(source.settings.backend, QStringLiteral("cloudkit"));
    const CloudSyncServiceCard card = model->serviceCard();
    EXPECT_FALSE(card.folderShown);
    ASSERT_TRUE(card.iCloud.has_value());
    const CloudSyncICloudFields& f = *card.iCloud;
    EXPECT_EQ(f.containerLabel, QStringLiteral("Container"));
    EXPECT_EQ(f.environmentLabel, QStringLiteral("Environment"));
    EXPECT_EQ(f.environments, (QStringList{QStringLiteral("Production"), QStringLiteral("Development")}));
    EXPECT_EQ(f.environment, QStringLiteral("Production"));
    EXPECT_EQ(f.apiTokenLabel, QStringLiteral("API token"));
    EXPECT_EQ(f.signIn.text, QStringLiteral("Sign In\u2026"));
    EXPECT_EQ(f.signOut.text, QStringLiteral("Sign Out"));
    EXPECT_EQ(card.note, QStringLiteral("Ask Harnel's maker for the container identifier and an API token of that "
                                        "container whose sign-in callback is http://127.0.0.1:53123/quorvel-sign-in, "
                                        "enter them here, then choose Sign In\u2026"));
    // Nothing to sign in with yet.
    EXPECT_FALSE(f.signIn.enabled);
    // Called although the button is disabled: the model itself has to refuse, and neither the
    // browser nor the service may notice anything.
    model->signIn();
    pump();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(server.requestLog().isEmpty());

    // Emptied so that the recheckSetup found below must come from the edits that follow.
    source.calls.clear();
    // Pasted values often bring blanks or a line break along; the stored ones must be trimmed.
    model->setContainerIdentifier(QStringLiteral("  ") + container + QStringLiteral("\n"));
    model->setApiToken(QStringLiteral(" ") + apiToken + QStringLiteral(" "));
    model->setEnvironment(QStringLiteral("Development"));
    // Not one of the environments offered, so it is ignored and Development stays.
    model->setEnvironment(QStringLiteral("Staging"));
    EXPECT_EQ(source.settings.containerIdentifier, container);
    EXPECT_EQ(source.settings.apiToken, apiToken);
    EXPECT_EQ(source.settings.environment, QStringLiteral("Development"));
    EXPECT_EQ(source.settings.folderPath, QStringLiteral("/shared")) << "the folder is kept for a way back";
    EXPECT_TRUE(fields().signIn.enabled);
    EXPECT_EQ(fields().environment, QStringLiteral("Development"));
    EXPECT_EQ(fields().apiToken, apiToken);
    EXPECT_TRUE(source.calls.contains(QStringLiteral("recheckSetup"))) << "the account line follows the new fields";

    // A container that is not one of iCloud's leaves Sign In… closed.
    model->setContainerIdentifier(QStringLiteral("app.example.harnel"));
    EXPECT_FALSE(fields().signIn.enabled);
    EXPECT_FALSE(fields().signIn.help.isEmpty());
}

TEST_F(CloudServiceICloudTest, TheHelpNamesTheCallbackOfTheSignInPortSet)
{
    makeBackend();
    makePage();
    EXPECT_TRUE(model->serviceCard().note.contains(QStringLiteral("http://127.0.0.1:%1/quorvel-sign-in,").arg(port)));
}

TEST_F(CloudServiceICloudTest, TheBannersSignInStartsTheSignIn)
{
    makeBackend(true, QStringLiteral("expired"));
    makePage();
    // The token is made known and then revoked, so the account check that follows is refused and
    // the backend learns that its sign-in has run out.
    server.acceptWebAuthToken(QStringLiteral("expired"));
    server.revokeWebAuthTokens();
    (void)runTask(scheduler, database->accountStatus());
    source.enabled = true;
    source.statusValue = SyncStatus::of(Kind::signInToResume);
    const std::optional<CloudSyncBanner> banner = model->banner();
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(banner->title, QStringLiteral("Sign in to resume"));
    ASSERT_EQ(banner->buttons.size(), 1);
    EXPECT_EQ(banner->buttons[0].action, CloudSyncBannerAction::signIn);

    model->performBannerAction(CloudSyncBannerAction::signIn);
    ASSERT_TRUE(pumpUntil([this] { return !opened.isEmpty(); })) << "the browser opens at once";
    EXPECT_EQ(withoutState(opened[0]), QUrl(server.signInPage()));
    EXPECT_TRUE(fields().signInMessage.has_value());
}

TEST_F(CloudServiceICloudTest, WhileSyncIsOnTheFieldsAreLockedButSigningInStaysOpen)
{
    makeBackend();
    makePage();
    // The source is changed without a signal. The card is worked out anew at each call, so it
    // shows the lock at once.
    source.enabled = true;
    source.statusValue = SyncStatus::of(Kind::noAccount);
    const CloudSyncServiceCard card = model->serviceCard();
    EXPECT_TRUE(card.locked);
    ASSERT_TRUE(card.iCloud.has_value());
    EXPECT_FALSE(card.iCloud->fieldsEnabled);
    for (const CloudSyncServiceOption& option : card.options)
        EXPECT_FALSE(option.enabled) << option.text.toStdString();

    // Comparing the whole settings shows a change by whichever of the four setters. They are
    // called directly, so the lock must hold in the model and not just in the view.
    const CloudBackendSettings before = source.settings;
    model->setBackend(QStringLiteral("folder"));
    model->setContainerIdentifier(QStringLiteral("iCloud.other"));
    model->setApiToken(QStringLiteral("other"));
    model->setEnvironment(QStringLiteral("Development"));
    EXPECT_EQ(source.settings, before);

    // Sync waits for a sign-in ("Sign in to iCloud" leads here), so that
    // stays open; signing out waits until sync is off.
    EXPECT_TRUE(card.iCloud->signIn.enabled);
    // Puts the token straight into the backend, since this test needs a signed-in state and not
    // the way there.
    runTask(scheduler, database->acceptWebAuthToken(QStringLiteral("t")));
    pump();
    EXPECT_TRUE(fields().signedIn);
    EXPECT_FALSE(fields().signOut.enabled);
    // Signing out is refused here as well, and the token still in the store proves it.
    model->signOut();
    pump();
    EXPECT_EQ(storedToken(), QStringLiteral("t"));
}

TEST_F(CloudServiceICloudTest, TheSignInLineFollowsTheStoredTokenAndTheKeyring)
{
    struct Row {
        bool keyring;
        std::optional<QString> token;
        const char* line;
        bool signedIn;
    };
    // The keyring matters only once there is a token: without one both rows read "Not signed in".
    const Row rows[] = {
        {true, std::nullopt, "Not signed in", false},
        {false, std::nullopt, "Not signed in", false},
        {true, QStringLiteral("stored"), "Signed in", true},
        {false, QStringLiteral("stored"), "Signed in until Quorvel quits: this computer has no keyring.", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The page of the previous row must go first, because makeBackend destroys the database it
        // uses.
        model.reset();
        makeBackend(row.keyring, row.token);
        makePage();
        const CloudSyncICloudFields f = fields();
        EXPECT_EQ(f.signInLine, QString::fromUtf8(row.line));
        EXPECT_EQ(f.signedIn, row.signedIn);
        EXPECT_FALSE(f.signInMessage.has_value());
        EXPECT_FALSE(f.pasteShown);
    }
}

TEST_F(CloudServiceICloudTest, SignInOpensTheServicesPageAndTheBrowserHandsTheSignInBack)
{
    makeBackend();
    makePage();
    model->signIn();
    // Read before the scheduler has run, so the button must close within signIn() itself.
    EXPECT_FALSE(fields().signIn.enabled) << "one sign-in at a time";
    // The button opens again once the page is in the browser, while the listener still waits for
    // the answer.
    ASSERT_TRUE(pumpUntil([this] { return !opened.isEmpty() && fields().signIn.enabled; }));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(withoutState(opened[0]), QUrl(server.signInPage()));
    // The one request whose answer leads to the sign-in page.
    EXPECT_EQ(server.requestLog().filter(QStringLiteral("users/caller")).size(), 1);
    CloudSyncICloudFields f = fields();
    EXPECT_EQ(f.signInMessage, std::optional<QString>(QStringLiteral("Sign in with your Apple Account in the browser.")));
    EXPECT_FALSE(f.signInMessageIsProblem);
    EXPECT_FALSE(f.pasteShown);
    EXPECT_EQ(f.signInLine, QStringLiteral("Not signed in"));

    // The service must know the token, or the account check after the sign-in would not find the
    // account available.
    server.acceptWebAuthToken(browserToken);
    const QByteArray callback = "/quorvel-sign-in?ckWebAuthToken=" + QUrl::toPercentEncoding(browserToken)
        + "&state=" + QUrl::toPercentEncoding(stateOf(opened[0]));
    EXPECT_EQ(browserReturns(port, "/elsewhere?ckWebAuthToken=x"), 404);
    // The right path without the state is turned away too. The genuine callback after it still
    // succeeds, so a refused call does not use up the listener.
    EXPECT_EQ(browserReturns(port, "/quorvel-sign-in?ckWebAuthToken=planted"), 404);
    EXPECT_EQ(browserReturns(port, callback), 200);
    ASSERT_TRUE(pumpUntil([this] { return fields().signedIn; }));
    f = fields();
    EXPECT_EQ(f.signInLine, QStringLiteral("Signed in"));
    EXPECT_FALSE(f.signInMessage.has_value());
    EXPECT_TRUE(f.signOut.enabled);
    EXPECT_EQ(storedToken(), browserToken);
    EXPECT_TRUE(source.calls.contains(QStringLiteral("recheckSetup"))) << "the account line follows";
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::available);
    // The listener took one sign-in and closed.
    EXPECT_EQ(browserReturns(port, callback), -1);

    // Emptied so that the next recheckSetup must come from signing out.
    source.calls.clear();
    model->signOut();
    ASSERT_TRUE(pumpUntil([this] { return !fields().signedIn && fields().signIn.enabled; }));
    EXPECT_EQ(storedToken(), std::nullopt);
    EXPECT_EQ(fields().signInLine, QStringLiteral("Not signed in"));
    EXPECT_TRUE(source.calls.contains(QStringLiteral("recheckSetup")));
    EXPECT_EQ(runTask(scheduler, database->accountStatus()).status, CloudAccountStatus::noAccount);
}

TEST_F(CloudServiceICloudTest, WhenThePortIsTakenTheCardSaysSoAndTakesThePastedAddress)
{
    // Holds the port before the sign-in starts and until the test ends, so the page's own listener
    // cannot open.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), port));
    makeBackend();
    makePage();
    model->signIn();
    ASSERT_TRUE(pumpUntil([this] { return fields().pasteShown; }));
    EXPECT_EQ(opened.size(), 1) << "the browser opens all the same";
    CloudSyncICloudFields f = fields();
    ASSERT_TRUE(f.signInMessage.has_value());
    EXPECT_TRUE(f.signInMessage->contains(QStringLiteral("Port %1").arg(port))) << f.signInMessage->toStdString();
    EXPECT_TRUE(f.signInMessage->contains(QStringLiteral("paste it here")));
    EXPECT_TRUE(f.signInMessageIsProblem);
    EXPECT_TRUE(f.pastePlaceholder.startsWith(QStringLiteral("http://127.0.0.1:%1/quorvel-sign-in?").arg(port)));
    EXPECT_FALSE(f.usePasted.enabled) << "nothing pasted yet";

    // An address of somewhere else holds no sign-in for this computer.
    model->setPastedAddress(QStringLiteral("http://evil.example:%1/quorvel-sign-in?ckWebAuthToken=%2")
                                .arg(port)
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(pastedToken))));
    EXPECT_TRUE(fields().usePasted.enabled);
    model->usePastedAddress();
    ASSERT_TRUE(pumpUntil([this] { return fields().pasteProblem.has_value(); }));
    EXPECT_TRUE(fields().pasteShown);
    EXPECT_EQ(storedToken(), std::nullopt);
    // Typing again clears the complaint.
    model->setPastedAddress(QString());
    EXPECT_FALSE(fields().pasteProblem.has_value());

    server.acceptWebAuthToken(pastedToken);
    // The three values go into one arg() call on purpose. The encoded token contains "%2B" and
    // "%3D", and a further arg() would take their "%2" or "%3" for a placeholder. The blanks
    // around the address check that it is trimmed.
    model->setPastedAddress(QStringLiteral(" http://127.0.0.1:%1/quorvel-sign-in?ckWebAuthToken=%2&state=%3 ")
                                .arg(QString::number(port), QString::fromLatin1(QUrl::toPercentEncoding(pastedToken)),
                                     stateOf(opened.value(0))));
    model->usePastedAddress();
    ASSERT_TRUE(pumpUntil([this] { return fields().signedIn; }));
    f = fields();
    EXPECT_FALSE(f.pasteShown);
    EXPECT_TRUE(f.pastedAddress.isEmpty()) << "the address with its token is not kept";
    EXPECT_EQ(f.signInLine, QStringLiteral("Signed in"));
    EXPECT_EQ(storedToken(), pastedToken);
}

TEST_F(CloudServiceICloudTest, AFailedSignInSaysWhyAndAnExpiredOneAsksForANewOne)
{
    makeBackend(true, QStringLiteral("expired"));
    makePage();
    EXPECT_TRUE(fields().signedIn);

    // The service refuses the stored sign-in when asked: the card offers a
    // new sign-in, and the old token stays until one replaces it.
    server.acceptWebAuthToken(QStringLiteral("expired"));
    server.revokeWebAuthTokens();
    (void)runTask(scheduler, database->accountStatus());
    pump();
    // Signed in and having a stored token are two different things: the refused token is still in
    // the store below.
    EXPECT_FALSE(fields().signedIn);
    EXPECT_TRUE(fields().signIn.enabled);
    EXPECT_EQ(fields().signInLine, QStringLiteral("The sign-in has expired: sign in again to resume sync."));
    EXPECT_EQ(storedToken(), QStringLiteral("expired"));

    // The service cannot be reached: the card says so, and nothing opens.
    FakeCloudKitServer::Fault dropped;
    dropped.operation = QStringLiteral("users/caller");
    dropped.dropConnection = true;
    // Qt sends a request again once when its connection drops.
    server.addFault(dropped);
    // Both sendings have to fail; with a single fault the second one would get through and the
    // browser would open.
    server.addFault(dropped);
    model->signIn();
    ASSERT_TRUE(pumpUntil([this] { return fields().signInMessage.has_value(); }));
    EXPECT_TRUE(fields().signInMessageIsProblem);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(fields().signIn.enabled) << "it can be tried again";
}

TEST_F(CloudServiceICloudTest, ANewBackendForNewSettingsGetsItsOwnSignIn)
{
    makeBackend(true, QStringLiteral("first"));
    makePage();
    EXPECT_TRUE(fields().signedIn);
    // The engine makes a new backend for a new API token; its sign-in is
    // its own.
    std::unique_ptr<CloudKitWebDatabase> first = std::move(database);
    // The first database was moved aside and lives on, because the page still uses it until the
    // new API token makes it turn to the source's new one.
    makeBackend(true, std::nullopt);
    model->setApiToken(QStringLiteral("another-api-token"));
    pump();
    EXPECT_FALSE(fields().signedIn);
    model->setBackend(QStringLiteral("folder"));
    EXPECT_FALSE(model->serviceCard().iCloud.has_value());
    EXPECT_TRUE(model->serviceCard().folderShown);
}

} // namespace cloud_service_icloud_test
