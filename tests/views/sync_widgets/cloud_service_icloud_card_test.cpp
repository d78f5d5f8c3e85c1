// The Cloud Service card with iCloud chosen, as widgets: its fields bound to
// the page's model (stored when editing ends, kept while the page rebuilds),
// the token shown only as dots, the paste path, and its pictures.

#include "sync_widgets_fixture.h"

#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "support/fake_cloudkit_server.h"
#include "ui/form_card.h"
#include "ui/url_opener.h"
#include "views/sync/cloud_sync_pane.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

namespace cloud_service_icloud_card_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// The fake server, the page's settings and the backend are all built from these two values, so the
// three agree.
const QString container = QStringLiteral("iCloud.app.example.harnel");
const QString apiToken = QStringLiteral("api-5f1e0c2d9b8a7f6e");

// Joins the page to a real CloudKitWebDatabase that talks to a local fake server. SetUp prepares
// the server, a free port and the iCloud settings; a test then calls makeBackend before it shows a
// pane, so the page finds a backend from the start.
class CloudServiceICloudCardTest : public SyncWidgetsTest {
protected:
    void SetUp() override
    {
        SyncWidgetsTest::SetUp();
        // Sign-in addresses are collected in opened and no browser starts. The lambda captures
        // this fixture, so TearDown has to put the previous opener back before the fixture is
        // destroyed.
        m_previousOpener = setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        ASSERT_TRUE(server.start());
        // Listening on port 0 makes the system pick a free port. The probe closes when SetUp
        // returns, which leaves the number for the sign-in listener or for a test that wants to
        // occupy it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.serverPort();
        source.settings.backend = QStringLiteral("cloudkit");
        source.settings.containerIdentifier = container;
        source.settings.apiToken = apiToken;
        source.settings.signInPort = port;
    }
    void TearDown() override
    {
        setUrlOpener(m_previousOpener);
        SyncWidgetsTest::TearDown();
    }

    // An empty token gives a signed-out start, a stored one a signed-in start. Calling this again
    // destroys the earlier database, so no pane may still be using it.
    void makeBackend(bool keyring, std::optional<QString> token)
    {
        database = std::make_unique<CloudKitWebDatabase>(
            CloudKitWebSettings{container, QStringLiteral("Production"), apiToken, port},
            std::make_unique<MemoryTokenStore>(keyring, std::move(token)), dir.filePath(QStringLiteral("cache")));
        // Must come before any request, so that the client talks to the fake server from the first
        // one.
        ASSERT_TRUE(database->client().setBaseAddress(server.baseAddress()));
        source.webDatabase = database.get();
    }

    // The caller owns the pane. As a local of the test body it is destroyed before the fixture's
    // database and server.
    std::unique_ptr<CloudSyncPane> showPane()
    {
        auto pane = std::make_unique<CloudSyncPane>(source, store);
        pane->resize(980, 1500);
        pane->show();
        turn();
        return pane;
    }

    // Finds a widget by object name and type, or gives null. A rebuild may replace the widgets, so
    // the tests look a field up again after the page has had a turn instead of keeping the old
    // pointer.
    template <typename W>
    static W* field(CloudSyncPane& pane, const char* name)
    {
        return pane.findChild<W*>(QString::fromLatin1(name));
    }

    // Declared before database, so it is destroyed after it and outlives the client that talks to
    // it.
    FakeCloudKitServer server{container, apiToken};
    std::unique_ptr<CloudKitWebDatabase> database;
    QList<QUrl> opened;
    quint16 port = 0;

private:
    UrlOpener m_previousOpener;
};

TEST_F(CloudServiceICloudCardTest, TheFieldsStoreWhenEditingEndsAndTheTokenShowsAsDots)
{
    makeBackend(true, std::nullopt);
    // Starts empty, so the stored value checked later can only have come from the typing below.
    source.settings.containerIdentifier.clear();
    auto pane = showPane();
    auto* containerField = field<QLineEdit>(*pane, "iCloudContainer");
    auto* tokenField = field<QLineEdit>(*pane, "iCloudApiToken");
    auto* environment = field<QComboBox>(*pane, "iCloudEnvironment");
    ASSERT_TRUE(containerField && tokenField && environment);
    EXPECT_EQ(pane->findChild<QLabel*>(QStringLiteral("syncFolder")), nullptr);
    // Password mode changes only what is drawn; text() still returns the real token, which the
    // next check relies on.
    EXPECT_EQ(tokenField->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tokenField->text(), apiToken);
    EXPECT_EQ(environment->currentText(), QStringLiteral("Production"));

    containerField->setFocus();
    // No Return yet, so editing has not ended.
    QTest::keyClicks(containerField, QStringLiteral("iCloud.app"));
    // A change from elsewhere rebuilds the page while the user types: the
    // text, the cursor and the focus stay, and nothing is stored yet.
    source.emitChanged();
    turn();
    containerField = field<QLineEdit>(*pane, "iCloudContainer");
    ASSERT_NE(containerField, nullptr);
    EXPECT_EQ(containerField->text(), QStringLiteral("iCloud.app"));
    EXPECT_EQ(pane->focusWidget(), containerField);
    EXPECT_TRUE(source.settings.containerIdentifier.isEmpty());
    // Typing goes on where the cursor was left. Had the rebuild moved it to the start, the field
    // would read ".example.harneliCloud.app" and the comparison with container below would fail.
    QTest::keyClicks(containerField, QStringLiteral(".example.harnel"));
    QTest::keyClick(containerField, Qt::Key_Return);
    turn();
    EXPECT_EQ(source.settings.containerIdentifier, container);

    environment = field<QComboBox>(*pane, "iCloudEnvironment");
    ASSERT_NE(environment, nullptr);
    environment->setCurrentIndex(1);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it by hand.
    Q_EMIT environment->activated(1);
    turn();
    EXPECT_EQ(source.settings.environment, QStringLiteral("Development"));

    // While sync is on nothing can be edited.
    source.enabled = true;
    source.statusValue = SyncStatus::of(Kind::upToDate);
    source.emitChanged();
    turn();
    EXPECT_FALSE(field<QLineEdit>(*pane, "iCloudContainer")->isEnabled());
    EXPECT_FALSE(field<QLineEdit>(*pane, "iCloudApiToken")->isEnabled());
    EXPECT_FALSE(field<QComboBox>(*pane, "iCloudEnvironment")->isEnabled());
    EXPECT_FALSE(field<QComboBox>(*pane, "serviceChoice")->isEnabled());
}

TEST_F(CloudServiceICloudCardTest, SignInWithThePortTakenShowsThePastePath)
{
    QTcpServer squatter;
    // Occupying the port first makes the sign-in's own listener fail, which is what brings up the
    // paste field.
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), port));
    makeBackend(true, std::nullopt);
    auto pane = showPane();
    EXPECT_EQ(field<QLabel>(*pane, "iCloudSignInLine")->text(), QStringLiteral("Not signed in"));
    QAbstractButton* signIn = pane->button(QStringLiteral("Sign In\u2026"));
    ASSERT_NE(signIn, nullptr);
    ASSERT_TRUE(signIn->isEnabled());
    signIn->click();
    ASSERT_TRUE(waitUntil([&] { return field<QLineEdit>(*pane, "iCloudPastedAddress") != nullptr; }));
    // The browser page is opened even though the port is taken, since the user needs it to get an
    // address to paste.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(field<QLabel>(*pane, "iCloudSignInMessage")->text().contains(QString::number(port)));

    // The fake server has to know this token before Return hands the pasted address over.
    server.acceptWebAuthToken(QStringLiteral("pasted"));
    auto* address = field<QLineEdit>(*pane, "iCloudPastedAddress");
    address->setFocus();
    // The address the browser shows carries back the secret the page was given.
    const QString state = QUrlQuery(opened.value(0)).queryItemValue(QStringLiteral("state"));
    QTest::keyClicks(address,
                     QStringLiteral("http://127.0.0.1:%1/quorvel-sign-in?ckWebAuthToken=pasted&state=%2").arg(port).arg(state));
    turn();
    address = field<QLineEdit>(*pane, "iCloudPastedAddress");
    ASSERT_NE(address, nullptr);
    QTest::keyClick(address, Qt::Key_Return);
    // The label is looked up on every try and may be null, because the card can be rebuilt while
    // the test waits.
    ASSERT_TRUE(waitUntil([&] {
        QLabel* line = field<QLabel>(*pane, "iCloudSignInLine");
        return line && line->text() == QLatin1String("Signed in");
    }));
    // Once signed in, the paste field is gone and Sign Out is offered.
    EXPECT_EQ(field<QLineEdit>(*pane, "iCloudPastedAddress"), nullptr);
    EXPECT_NE(pane->button(QStringLiteral("Sign Out")), nullptr);
}

// Five shots in two colour schemes make ten rounds. Each has its own backend and pane, so one
// round's sign-in or paste error does not show in the next.
TEST_F(CloudServiceICloudCardTest, Pictures)
{
    // The entries below are filled by position. The fourth value is portTaken and the fifth
    // syncOn, so the last entry has to spell out false before its true.
    struct Shot {
        QString name;
        bool keyring = true;
        std::optional<QString> token;
        bool portTaken = false;
        bool syncOn = false;
    };
    const QList<Shot> shots = {
        {QStringLiteral("signed-out"), true, std::nullopt},
        {QStringLiteral("signed-in"), true, QStringLiteral("stored")},
        {QStringLiteral("signed-in-no-keyring"), false, QStringLiteral("stored")},
        {QStringLiteral("port-taken"), true, std::nullopt, true},
        {QStringLiteral("signed-in-sync-on"), true, QStringLiteral("stored"), false, true},
    };
    for (const Shot& shot : shots) {
        for (const auto& [scheme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
            SCOPED_TRACE(shot.name.toStdString() + " " + scheme);
            source.enabled = shot.syncOn;
            source.statusValue = SyncStatus::of(shot.syncOn ? Kind::upToDate : Kind::off);
            // The port the help names, unless a listener must really be
            // refused one.
            source.settings.signInPort = shot.portTaken ? port : 53123;
            makeBackend(shot.keyring, shot.token);
            // Lives for one round only, which frees the port again for the next scheme.
            QTcpServer squatter;
            if (shot.portTaken)
                ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), port));
            // Set before the pane is built, so widgets made in its constructor already start from
            // this scheme's colours.
            QApplication::setPalette(palette);
            CloudSyncPane pane(source, store);
            pane.setPalette(palette);
            pane.resize(980, 1500);
            pane.show();
            turn();
            if (shot.portTaken) {
                // The picture needs the paste field together with its error, so the model is
                // driven directly. Both waits matter: the field must be shown before an address is
                // used, and the problem must be set before the picture is taken. The address below
                // has another host and no state, and is turned down.
                pane.model().signIn();
                ASSERT_TRUE(waitUntil([&] { return pane.model().serviceCard().iCloud->pasteShown; }));
                pane.model().setPastedAddress(QStringLiteral("http://example.com/quorvel-sign-in?ckWebAuthToken=x"));
                pane.model().usePastedAddress();
                ASSERT_TRUE(waitUntil([&] { return pane.model().serviceCard().iCloud->pasteProblem.has_value(); }));
            }
            // Builds the widgets from the model's final state before the picture is taken.
            pane.rebuild();
            turn();
            // The scheme ends the name, for example "sync/icloud-port-taken-dark", so the ten
            // pictures don't overwrite each other.
            checkScreenshot(pane, QStringLiteral("sync/icloud-") + shot.name + QLatin1Char('-') + QLatin1String(scheme),
                            &palette);
            FormCard* card = pane.card(QStringLiteral("Cloud Service"));
            ASSERT_NE(card, nullptr);
            saveScreenshot(*card, QStringLiteral("sync/icloud-card-") + shot.name + QLatin1Char('-') + QLatin1String(scheme));
            const QStringList problems = pictureProblems(*card, &palette);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
            // The next makeBackend destroys this database, so the source lets go of it first and
            // holds no stale pointer if makeBackend stops at its ASSERT.
            source.webDatabase = nullptr;
        }
    }
}

} // namespace cloud_service_icloud_card_test
