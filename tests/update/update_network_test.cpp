/*
 * Runs the update checker, its network transport and its installer against a real HTTPS server on
 * the loopback address. The fixture makes a certificate, starts the server with it and gives the
 * transport that certificate as its one authority; publish() then fills the server's answers and
 * make() builds a checker that reads them. The server lives on the test's own thread, so it
 * answers nothing until pump() runs the event loop: a test starts an action, pumps for its result,
 * then looks. The first test goes on to a real helper and a relaunched program, the others end in
 * refusals.
 */
#include "update/update_checker.h"
#include "update/update_transport.h"

#include "common/qstring_printer.h"
#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "update_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

namespace qvl {
namespace update_network_test {

// LocalServer presents both parts; the transport is given the certificate alone.
struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// A certificate for 127.0.0.1, made now and trusted only by the transport
// the test gives it to.
Identity makeIdentity()
{
    Identity out;
    // The same key is the certificate's public key and signs it below, so the certificate is
    // self-signed and can stand as its own root in the transport's list.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    // X.509 counts versions from zero: 2 means version 3, the one that may carry extensions such
    // as the alternative name below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from 3600 seconds before now to 86400 after it, so a handshake made moments later
    // falls well inside the period.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // `name` points into the certificate and isn't freed here; setting it as the issuer stores a
    // copy.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    // The context starts uninitialised, so its configuration database is cleared before the
    // extension code can look at it.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A client that connects to a numeric host compares it with the IP entries of the alternative
    // name, so the address has to be here and not just in the common name.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    // Adding stores a copy, which is why the extension is freed right after.
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    // The signature covers the fields as they stand now; a field changed after this line would
    // make it invalid.
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    // The PEM text belongs to the BIO. QByteArray copies it, so the BIO can be freed on the next
    // line.
    out.certificate = QSslCertificate(QByteArray(data, int(length)));
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    length = BIO_get_mem_data(bio, &data);
    out.key = QSslKey(QByteArray(data, int(length)), QSsl::Ec);
    BIO_free(bio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

// A small HTTPS server on 127.0.0.1: each path answers with its body, or
// with a redirect to another address.
class LocalServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Left empty, no Location header is sent.
        QByteArray location;
    };

    explicit LocalServer(const Identity& identity)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity.certificate);
        tls.setPrivateKey(identity.key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal may find several connections waiting; the loop takes them until the queue
            // gives null.
            while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection()))
                serve(socket);
        });
        // Port 0 lets the system pick a free one. If listening fails, port() stays 0, which SetUp
        // checks.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString root() const { return QStringLiteral("https://127.0.0.1:%1/").arg(port()); }
    // Keyed by the path with its leading slash, and looked up when a request arrives, so a test
    // may change an answer while the server runs.
    QMap<QByteArray, Answer> answers;
    // The paths in order of arrival, those answered with 404 included.
    QList<QByteArray> requested;

private:
    void serve(QSslSocket* socket)
    {
        // A request may arrive in pieces. The buffer is shared with the lambda so that it outlives
        // this call and collects them.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Nothing is answered before the blank line that ends the request's head.
            if (!buffer->contains("\r\n\r\n"))
                return;
            // "GET /appcast.json HTTP/1.1" splits into three words and value(1) is
            // "/appcast.json"; with fewer words value(1) is empty and the lookup below ends in
            // 404.
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QByteArray path = line.value(1);
            requested.append(path);
            const Answer answer = answers.value(path, Answer{404, "not found", {}});
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
                + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n";
            if (!answer.location.isEmpty())
                head += "Location: " + answer.location + "\r\n";
            socket->write(head + "\r\n" + answer.body);
            // Closing this way still sends the bytes already written, so the answer isn't cut
            // short.
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
};

// Runs the event loop until done() holds or `ms` have passed. done() is asked once more at the
// end, so a condition met in the last round still counts, and false means that time ran out.
template <typename Pred>
bool pump(Pred done, int ms = 20'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents comes back at once when no event is waiting; the pause keeps the loop from
        // spinning.
        QThread::msleep(2);
    }
    return done();
}

class NetworkUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        identity = makeIdentity();
        ASSERT_FALSE(identity.certificate.isNull());
        server = std::make_unique<LocalServer>(identity);
        ASSERT_NE(server->port(), 0);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the system's list of authorities, so the transport accepts a chain that
        // ends in this one certificate and no public one.
        tls.setCaCertificates({identity.certificate});
        transport.setTlsConfiguration(tls);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        key = test::makeSigningKey();
    }

    // Each call replaces the checker, so a reference from an earlier call is no longer valid. The
    // running copy is 2.1 (build 40), which makes publish()'s build 41 newer.
    UpdateChecker& make()
    {
        UpdateCheckerServices s;
        s.defaults = defaults.get();
        s.transport = &transport;
        s.installer = &installer;
        s.feedAddress = server->root() + QStringLiteral("appcast.json");
        s.downloadSiteAddress = server->root();
        s.running = RunningApp{QStringLiteral("app.quorvel.Quorvel"), QStringLiteral("2.1"), QStringLiteral("40")};
        s.key = UpdateSigningKey{key.publicKey, QStringLiteral("TEAM1")};
        // Lies inside the bundle that the first test writes to Apps, so that bundle is the one to
        // be replaced.
        s.programPath = dir.filePath(QStringLiteral("Apps/Quorvel.app/Contents/Linux/quorvel"));
        s.cacheFolder = dir.filePath(QStringLiteral("cache"));
        s.downloadsFolder = dir.filePath(QStringLiteral("Downloads"));
        checker = std::make_unique<UpdateChecker>(s);
        return *checker;
    }

    void publish(const QByteArray& zip, const QByteArray& file = "Quorvel-2.2.zip")
    {
        server->answers["/" + file] = {200, zip, {}};
        // The feed carries a bare file name and the checksum of the very bytes served, so an
        // unaltered download passes the comparison.
        server->answers["/appcast.json"] = {200,
                                            QStringLiteral(R"({"version": "2.2", "build": 41, "file": "%1", "sha256": "%2"})")
                                                .arg(QString::fromLatin1(file), test::sha256OfBytes(zip))
                                                .toUtf8(),
                                            {}};
    }

    // Declared first and so destroyed last, after the objects that use files in it.
    QTemporaryDir dir;
    Identity identity;
    std::unique_ptr<LocalServer> server;
    NetworkUpdateTransport transport;
    std::unique_ptr<UserDefaults> defaults;
    test::TestSigningKey key;
    UpdateInstaller installer;
    std::unique_ptr<UpdateChecker> checker;
};

// The old and the new program write to the same file, one "old" and the other "new", so its
// content tells which of them was started.
TEST_F(NetworkUpdate, OfferDownloadInstallQuitAndTheNewProgramRuns)
{
    const QString marks = dir.filePath(QStringLiteral("marks"));
    QDir().mkpath(marks);
    const QString apps = dir.filePath(QStringLiteral("Apps"));
    test::writeBundle(apps, QStringLiteral("Quorvel.app"),
                      test::bundleInfo(QStringLiteral("app.quorvel.Quorvel"), QStringLiteral("2.1"), QStringLiteral("40")),
                      QStringLiteral("echo old > '%1/ran'\n").arg(marks));
    publish(test::signedBundleZip(dir.filePath(QStringLiteral("release")), key,
                                  test::bundleInfo(QStringLiteral("app.quorvel.Quorvel"), QStringLiteral("2.2"),
                                                   QStringLiteral("41")),
                                  QByteArray(), {}, QStringLiteral("TEAM1"),
                                  QStringLiteral("echo new > '%1/ran'\n").arg(marks)));

    // The running program is a process that ends a moment after the quit.
    QProcess program;
    program.start(QStringLiteral("/bin/sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(program.waitForStarted());
    UpdateInstaller::Services services;
    // The installer gets the ID of the sleeping process, since the test's own process stays alive
    // throughout.
    services.processId = program.processId();
    services.logFile = dir.filePath(QStringLiteral("Logs/Quorvel Update.log"));
    // Fixed answers make the Apps folder count as replaceable whatever the machine or the account.
    services.probes.installedByPackageManager = [](const QString&) { return false; };
    services.probes.isOnReadOnlyVolume = [](const QString&) { return false; };
    services.probes.isWritable = [](const QString&) { return true; };
    int quits = 0;
    // Quitting: the application's will-terminate step starts the helper.
    services.requestQuit = [&] {
        ++quits;
        installer.launchHelper();
        return true;
    };
    installer.setServices(services);

    UpdateChecker& c = make();
    c.checkNow(true);
    // Waits for either outcome: a failure then ends the wait at once, and the next line prints its
    // message.
    ASSERT_TRUE(pump([&] { return c.availableUpdate().has_value() || c.userMessage().has_value(); }));
    ASSERT_TRUE(c.availableUpdate().has_value()) << c.userMessage().value_or(QString()).toStdString();
    EXPECT_EQ(c.availableUpdate()->downloadURL.toString(), server->root() + QStringLiteral("Quorvel-2.2.zip"));

    c.downloadAndPrepare(*c.availableUpdate());
    ASSERT_TRUE(pump([&] { return !c.isDownloading(); }));
    ASSERT_TRUE(c.prepared().has_value()) << c.userMessage().value_or(QString()).toStdString();

    c.installAndRelaunch();
    ASSERT_TRUE(pump([&] { return quits == 1; }));
    EXPECT_FALSE(installer.pending().has_value());
    // The relaunched program's echo makes the file before it writes the
    // line: the line is read once it is whole.
    QByteArray ran;
    ASSERT_TRUE(pump(
        [&] {
            QFile file(marks + QStringLiteral("/ran"));
            ran = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return ran.endsWith('\n');
        },
        15'000));
    EXPECT_EQ(ran.trimmed(), QByteArray("new"));
    // The old place now holds build 41, so the bundle itself was replaced and not just started
    // from elsewhere.
    QFile info(apps + QStringLiteral("/Quorvel.app/Contents/Info.plist"));
    info.open(QIODevice::ReadOnly);
    EXPECT_TRUE(info.readAll().contains("<string>41</string>"));
}

TEST_F(NetworkUpdate, ARedirectOffTheSiteIsRefusedOnTheWay)
{
    const QByteArray zip = "zip bytes";
    publish(zip, "Quorvel-2.2.zip");
    server->answers["/Quorvel-2.2.zip"] = {302, {}, QStringLiteral("https://localhost:%1/Other.zip").arg(server->port()).toUtf8()};
    server->answers["/Other.zip"] = {200, zip, {}};
    UpdateChecker& c = make();
    c.checkNow(true);
    ASSERT_TRUE(pump([&] { return c.availableUpdate().has_value() || c.userMessage().has_value(); }));
    ASSERT_TRUE(c.availableUpdate().has_value()) << c.userMessage().value_or(QString()).toStdString();
    c.downloadAndPrepare(*c.availableUpdate());
    ASSERT_TRUE(pump([&] { return !c.isDownloading(); }));
    ASSERT_TRUE(c.userMessage().has_value());
    EXPECT_TRUE(c.userMessage()->startsWith(QStringLiteral("The download failed: the server sent the download somewhere else")))
        << c.userMessage()->toStdString();
    // The second request was never made: the hop itself was refused, not the file it led to.
    EXPECT_FALSE(server->requested.contains("/Other.zip"));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("cache/updates"))).isEmpty());
}

TEST_F(NetworkUpdate, FeedAnswersAndLimits)
{
    UpdateChecker& c = make();
    // Missing feed: the status and the address are named.
    c.checkNow(true);
    ASSERT_TRUE(pump([&] { return c.userMessage().has_value(); }));
    EXPECT_EQ(c.userMessage(), QStringLiteral("Couldn't check for updates: the update server answered 404 for ")
                                   + server->root()
                                   + QStringLiteral("appcast.json. The update information file (appcast.json) may be "
                                                    "missing from that folder."));
    // A feed over 1 MiB is cut off.
    c.setUserMessage(std::nullopt);
    // Ten bytes over 1024 * 1024. The old message had to be cleared first, or the wait below would
    // end on it at once.
    server->answers["/appcast.json"] = {200, QByteArray(1024 * 1024 + 10, ' '), {}};
    c.checkNow(true);
    ASSERT_TRUE(pump([&] { return c.userMessage().has_value(); }));
    EXPECT_EQ(c.userMessage(), QStringLiteral("Couldn't check for updates: the update information is larger than 1 MB."));
    EXPECT_FALSE(c.lastAutoCheck().has_value());

    // An untrusted certificate is never accepted.
    NetworkUpdateTransport plain;
    // The copied services differ in the transport alone; `plain` was never given the test's
    // certificate.
    UpdateCheckerServices s = c.services();
    s.transport = &plain;
    UpdateChecker strict(s);
    strict.checkNow(true);
    ASSERT_TRUE(pump([&] { return strict.userMessage().has_value(); }));
    EXPECT_TRUE(strict.userMessage()->startsWith(QStringLiteral("Couldn't check for updates: ")));
    // "answered" is the word of the 404 message above. Without it, the failure came before any
    // HTTP status.
    EXPECT_FALSE(strict.userMessage()->contains(QStringLiteral("answered")));
}

TEST_F(NetworkUpdate, ADownloadOverItsLimitIsRefusedAndRemoved)
{
    server->answers["/big.zip"] = {200, QByteArray(4096, 'z'), {}};
    const QString target = dir.filePath(QStringLiteral("big.zip"));
    // Empty while the download runs, then an empty string for success or the error's text. It is
    // shared so that the coroutine can still write to it if the test has stopped waiting.
    auto outcome = std::make_shared<std::optional<QString>>();
    // Everything comes in as a parameter because a coroutine copies its parameters into its own
    // frame, where they last as long as the task.
    auto run = [](NetworkUpdateTransport* t, QUrl url, QString file, std::shared_ptr<std::optional<QString>> out) -> Task<void> {
        // Accepts any address, which leaves the size as the ground for refusal: 4096 bytes against
        // a limit of 1000.
        std::function<bool(const QUrl&)> any = [](const QUrl&) { return true; };
        try {
            co_await t->download(url, file, 1000, any);
            *out = QString();
        } catch (const UpdateTransportError& error) {
            *out = error.description();
        }
    };
    const QUrl url(server->root() + QStringLiteral("big.zip"));
    Task<void> task = run(&transport, url, target, outcome);
    spawn(nullptr, std::move(task));
    ASSERT_TRUE(pump([&] { return outcome->has_value(); }));
    EXPECT_TRUE((*outcome)->startsWith(QStringLiteral("the update file is larger than"))) << (*outcome)->toStdString();
    // At most 1000 of the 4096 bytes may have reached the disk; a file already deleted counts as
    // size 0.
    EXPECT_LE(QFileInfo(target).size(), 1000);
}

} // namespace update_network_test
} // namespace qvl
