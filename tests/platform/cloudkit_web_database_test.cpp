#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/user_defaults.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"
#include "support/fake_cloudkit_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <map>

#include <gtest/gtest.h>

namespace cloudkit_web_database_test {

using namespace qvl;
using namespace std::chrono_literals;
using qvl::test::FakeCloudKitServer;
using qvl::test::ManualScheduler;
using qvl::test::runTask;
using Fault = FakeCloudKitServer::Fault;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString container = QStringLiteral("iCloud.app.example.harnel");
const QString apiToken = QStringLiteral("api-5f1e0c2d9b8a7f6e");
const QString webToken = QStringLiteral("web+Tok/en=42abcdef");

CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

int codeOf(const std::optional<CloudError>& e)
{
    return e ? e->codeNumber() : 0;
}

// Every message Qt writes while a test runs, to be searched for tokens.
QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages() << message;
}

quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    return probe.serverPort();
}

class CloudKitWebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capturedMessages().clear();
        m_previousHandler = qInstallMessageHandler(captureMessage);
        setDiagnosticsSink([](const QString& message) { capturedMessages() << message; });
        ASSERT_TRUE(server.start());
        server.acceptWebAuthToken(webToken);
        db = make();
        runTask(scheduler, db->modifyZones({zone}, {}));
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        setDiagnosticsSink({});
        // No token in what the server logged, any error text seen, or any
        // message written.
        QStringList seen = server.requestLog() + capturedMessages() + errorTexts;
        for (const QString& text : seen) {
            for (const QString& token : {apiToken, webToken, QString::fromLatin1(QUrl::toPercentEncoding(webToken))})
                EXPECT_FALSE(text.contains(token)) << text.toStdString();
        }
    }

    std::unique_ptr<CloudKitWebDatabase> make(const QString& containerIdentifier = container, bool signedIn = true,
                                              std::unique_ptr<CloudTokenStore> store = {})
    {
        CloudKitWebSettings settings{containerIdentifier, QStringLiteral("Development"), apiToken};
        auto made = std::make_unique<CloudKitWebDatabase>(
            settings, store ? std::move(store) : std::make_unique<MemoryTokenStore>(true),
            dir.filePath(QStringLiteral("cache")));
        EXPECT_TRUE(made->client().setBaseAddress(server.baseAddress()));
        if (signedIn)
            runTask(scheduler, made->acceptWebAuthToken(webToken));
        return made;
    }

    // The error a task fails with (its text kept for the token search).
    template <typename T>
    std::optional<CloudError> failure(Task<T> task)
    {
        try {
            (void)runTask(scheduler, std::move(task));
        } catch (const CloudError& e) {
            errorTexts << e.description() << QString::fromUtf8(e.what());
            return e;
        }
        return std::nullopt;
    }
    std::optional<CloudError> fetchFailure(CloudKitWebDatabase& database, int limit = 200)
    {
        return failure(database.fetchZoneChanges(zone, {}, limit));
    }

    QTemporaryDir dir;
    ManualScheduler scheduler;
    FakeCloudKitServer server{container, apiToken};
    std::unique_ptr<CloudKitWebDatabase> db;
    QStringList errorTexts;

private:
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(CloudKitWebTest, ServiceErrorsMapToCloudErrorNumbers)
{
    struct Row {
        int status;
        const char* serverErrorCode;
        int code;
        std::optional<double> retryAfter;
        bool expires; // the sign-in reads as expired, its token kept
    };
    // A refused sign-in is 36 (sign in again), not 9: the account is still
    // there, so sync keeps everything and waits.
    const Row rows[] = {
        {421, "AUTHENTICATION_REQUIRED", 36, {}, true},
        {401, "AUTHENTICATION_FAILED", 36, {}, true},
        {403, "ACCESS_DENIED", 10, {}, false},
        {400, "BAD_REQUEST", 12, {}, false},
        {409, "CONFLICT", 14, {}, false},
        {409, "EXISTS", 14, {}, false},
        {404, "ZONE_NOT_FOUND", 26, {}, false},
        {404, "NOT_FOUND", 5, {}, false},
        {413, "QUOTA_EXCEEDED", 25, {}, false},
        {429, "THROTTLED", 7, 30.0, false},
        {503, "TRY_AGAIN_LATER", 6, {}, false},
        {500, "INTERNAL_ERROR", 15, {}, false},
        {400, "ATOMIC_ERROR", 22, {}, false},
        {412, "VALIDATING_REFERENCE_ERROR", 31, {}, false},
        {400, "SOMETHING_NEW", 1, {}, false},
        {502, "", 1, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serverErrorCode);
        auto database = make();
        Fault fault;
        fault.operation = QStringLiteral("changes/zone");
        fault.status = row.status;
        fault.serverErrorCode = QString::fromLatin1(row.serverErrorCode);
        fault.reason = QStringLiteral("reason of %1").arg(QString::fromLatin1(row.serverErrorCode));
        fault.retryAfter = row.retryAfter;
        server.addFault(fault);
        // A 421 is asked again once before it counts.
        if (row.status == 421)
            server.addFault(fault);
        const auto error = fetchFailure(*database);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->codeNumber(), row.code);
        EXPECT_EQ(error->retryAfter(), row.retryAfter);
        EXPECT_EQ(database->signInState() == CloudKitWebDatabase::SignInState::expired, row.expires);
        EXPECT_NE(database->signInState(), CloudKitWebDatabase::SignInState::notSignedIn);
        if (row.code == 12) {
            EXPECT_EQ(error->description(), QStringLiteral("reason of BAD_REQUEST"));
        }
    }

    // A reason that echoes a token reaches no error text with it.
    Fault echo;
    echo.operation = QStringLiteral("changes/zone");
    echo.status = 400;
    echo.serverErrorCode = QStringLiteral("BAD_REQUEST");
    echo.reason = QStringLiteral("bad ckAPIToken=") + apiToken + QStringLiteral(" ckWebAuthToken=") + webToken;
    server.addFault(echo);
    const auto echoed = fetchFailure(*db);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->description(), QStringLiteral("bad ckAPIToken=\u2022\u2022\u2022 ckWebAuthToken=\u2022\u2022\u2022"));

    // A container the service does not know answers 404 as a whole: 5.
    auto other = make(QStringLiteral("iCloud.app.example.unknown"));
    EXPECT_EQ(codeOf(fetchFailure(*other)), 5);
}

TEST_F(CloudKitWebTest, NetworkFailuresAre3Or4AndASilentServer6)
{
    db->client().setReachability([] { return false; });
    EXPECT_EQ(codeOf(fetchFailure(*db)), 3);
    EXPECT_TRUE(server.requestLog().size() == 1) << "nothing sent while offline";
    db->client().setReachability({});

    // Qt sends a request again once when the connection drops before an
    // answer; a connection that drops again fails.
    Fault dropped;
    dropped.dropConnection = true;
    server.addFault(dropped);
    server.addFault(dropped);
    EXPECT_EQ(codeOf(fetchFailure(*db)), 4);
    server.clearFaults();

    Fault slow;
    slow.delayMs = 3000;
    slow.status = 200;
    slow.rawBody = "{}";
    server.addFault(slow);
    db->client().setTransferTimeout(200);
    // A server that was reached and did not answer in time is waited for
    // (6), not taken for this computer being offline.
    EXPECT_EQ(codeOf(fetchFailure(*db)), 6);

    auto refused = make(container, false);
    ASSERT_TRUE(refused->client().setBaseAddress(QUrl(QStringLiteral("http://127.0.0.1:%1/database/1/").arg(freePort()))));
    EXPECT_EQ(codeOf(fetchFailure(*refused)), 4);
}

TEST_F(CloudKitWebTest, OnlyHttpsOrLoopbackHttpIsUsed)
{
    struct Row {
        const char* address;
        bool allowed;
    };
    const Row rows[] = {
        {"https://api.apple-cloudkit.com/database/1/", true},
        {"http://127.0.0.1:8080/database/1/", true},
        {"http://[::1]:8080/database/1/", true},
        {"http://api.apple-cloudkit.com/database/1/", false},
        {"http://192.168.1.20/database/1/", false},
        {"http://localhost.example/database/1/", false},
        {"ftp://127.0.0.1/", false},
        {"https://user:secret@api.apple-cloudkit.com/", false},
    };
    auto database = make(container, false);
    for (const Row& row : rows) {
        const QUrl address(QString::fromLatin1(row.address));
        EXPECT_EQ(database->client().setBaseAddress(address), row.allowed) << row.address;
    }
    // Against an https service, an answer cannot send the client to plain
    // http, not even on this computer.
    ASSERT_TRUE(database->client().setBaseAddress(QUrl(QStringLiteral("https://api.apple-cloudkit.com/database/1/"))));
    EXPECT_FALSE(database->client().isAllowedServiceAddress(QUrl(QStringLiteral("http://127.0.0.1:9/asset"))));
    EXPECT_TRUE(database->client().isAllowedServiceAddress(QUrl(QStringLiteral("https://cvws.icloud-content.com/x"))));
}

// A file the server names at a plain http address elsewhere, or declares
// larger than a file may be, is never fetched: its record waits rather than
// going on without it, and is asked for again after its pause, when the
// server names the file right and it comes.
TEST_F(CloudKitWebTest, AssetsAtAPlainHttpAddressElsewhereOrTooLargeAreNotFetchedAndAskedForAgain)
{
    std::chrono::milliseconds clock{1'000'000};
    db->setClock([&clock] { return clock; });
    QList<CloudRecord> saves;
    for (const QString& name : {QStringLiteral("k"), QStringLiteral("big")}) {
        const QString path = dir.filePath(name + QStringLiteral(".lzfse"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8().repeated(10));
        file.close();
        CloudRecord record(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
        saves << record;
    }
    for (const CloudRecordSaveResult& saved : runTask(scheduler, db->modifyRecords(saves, {})).saves)
        ASSERT_FALSE(saved.error) << saved.error->description().toStdString();
    const CloudZoneChanges first = runTask(scheduler, db->fetchZoneChanges(zone, {}, 10));
    ASSERT_EQ(first.records.size(), 2);
    db->releaseDownloads(first.records);

    const QJsonObject oversized{
        {QStringLiteral("recordName"), QStringLiteral("big")},
        {QStringLiteral("recordType"), QStringLiteral("CoachItem")},
        {QStringLiteral("fields"),
         QJsonObject{{QStringLiteral("payloadAsset"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("ASSETID")},
                                  {QStringLiteral("value"),
                                   QJsonObject{{QStringLiteral("downloadURL"),
                                                QStringLiteral("http://127.0.0.1:%1/asset/big").arg(server.port())},
                                               {QStringLiteral("size"), 64 * 1024 * 1024 + 1}}}}}}}};
    const QJsonObject elsewhere{
        {QStringLiteral("recordName"), QStringLiteral("k")},
        {QStringLiteral("recordType"), QStringLiteral("CoachItem")},
        {QStringLiteral("recordChangeTag"), QStringLiteral("t1")},
        {QStringLiteral("fields"),
         QJsonObject{{QStringLiteral("payloadAsset"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("ASSETID")},
                                  {QStringLiteral("value"),
                                   QJsonObject{{QStringLiteral("downloadURL"), QStringLiteral("http://192.0.2.1/steal")},
                                               {QStringLiteral("size"), 10}}}}},
                     {QStringLiteral("payload"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("BYTES")}, {QStringLiteral("value"), QStringLiteral("AAE=")}}}}}};
    const QJsonObject answer{
        {QStringLiteral("zones"),
         QJsonArray{QJsonObject{{QStringLiteral("zoneID"), QJsonObject{{QStringLiteral("zoneName"), zone.zoneName}}},
                                {QStringLiteral("syncToken"), QString::fromUtf8(first.token)},
                                {QStringLiteral("moreComing"), false},
                                {QStringLiteral("records"), QJsonArray{elsewhere, oversized}}}}}};
    Fault fault;
    fault.operation = QStringLiteral("changes/zone");
    fault.rawBody = QJsonDocument(answer).toJson();
    server.addFault(fault);
    server.clearLog();
    CloudZoneChanges changes = runTask(scheduler, db->fetchZoneChanges(zone, first.token, 10));
    EXPECT_TRUE(changes.records.isEmpty()) << "neither goes on without its file";
    EXPECT_EQ(server.requestLog().size(), 1) << "only the changes were asked for";
    EXPECT_EQ(db->itemsWaitingForFiles(), 2);
    EXPECT_TRUE(db->awaitsChanges());

    // The next fetch after the pause asks for both again; named right now,
    // their files come.
    clock += CloudKitWebDatabase::firstFileRetry;
    server.clearLog();
    changes = runTask(scheduler, db->fetchZoneChanges(zone, changes.token, 10));
    EXPECT_EQ(server.requestLog().filter(QStringLiteral("records/lookup")).size(), 1);
    ASSERT_EQ(changes.records.size(), 2);
    for (const CloudRecord& record : changes.records) {
        SCOPED_TRACE(record.recordID().recordName.toStdString());
        const CloudValue* value = record.field(QStringLiteral("payloadAsset"));
        ASSERT_TRUE(value && std::holds_alternative<CloudAsset>(*value));
        QFile came(std::get<CloudAsset>(*value).filePath);
        ASSERT_TRUE(came.open(QIODevice::ReadOnly));
        EXPECT_EQ(came.readAll(), record.recordID().recordName.toUtf8().repeated(10));
    }
    EXPECT_EQ(db->itemsWaitingForFiles(), 0);
    db->releaseDownloads(changes.records);
    db->setClock({});
}

// A server that speaks TLS with the certificate it is given, answering any
// request it reads with the caller's user record.
class TlsServer : public QTcpServer {
public:
    TlsServer(QSslCertificate certificate, QSslKey key) : m_certificate(std::move(certificate)), m_key(std::move(key)) {}
    int requests = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            m_heads[socket] += socket->readAll();
            if (!m_heads[socket].contains("\r\n\r\n"))
                return;
            ++requests;
            const QByteArray body = "{\"userRecordName\":\"_tls0123456789\"}";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::map<QSslSocket*, QByteArray> m_heads;
};

// A key and certificate made here with OpenSSL, never a file: a root that
// signs, or a certificate for 127.0.0.1 signed by `issuer` (or by itself).
struct MadeCertificate {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, &X509_free};

    QSslCertificate qtCertificate() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_X509(bio.get(), certificate.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return QSslCertificate(QByteArray(data, int(size)), QSsl::Pem);
    }
    QSslKey qtKey() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return QSslKey(QByteArray(data, int(size)), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    }
};

MadeCertificate makeCertificate(const char* commonName, bool authority, const MadeCertificate* issuer)
{
    static long serial = 1;
    MadeCertificate made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509* x = made.certificate.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, made.key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer->certificate.get() : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, signer, x, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE"},
        {NID_key_usage, authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature"},
        {NID_subject_key_identifier, "hash"},
        {NID_subject_alt_name, authority ? nullptr : "IP:127.0.0.1"},
    };
    for (const auto& [nid, value] : extensions) {
        if (!value)
            continue;
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(x, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(x, issuer ? issuer->key.get() : made.key.get(), EVP_sha256());
    return made;
}

TEST_F(CloudKitWebTest, TlsCertificatesAreCheckedAndNothingIsSentPastAFailedCheck)
{
    const MadeCertificate authority = makeCertificate("Quorvel Test Authority", true, nullptr);
    const MadeCertificate issued = makeCertificate("127.0.0.1", false, &authority);
    const MadeCertificate selfSigned = makeCertificate("127.0.0.1", false, nullptr);
    struct Row {
        const char* name;
        const MadeCertificate* served;
        bool trustAuthority;
        bool accepted;
    };
    const Row rows[] = {
        {"issued by a trusted authority", &issued, true, true},
        {"self-signed", &selfSigned, true, false},
        {"issued by an authority nobody trusts", &issued, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TlsServer tls(row.served->qtCertificate(), row.served->qtKey());
        ASSERT_TRUE(tls.listen(QHostAddress(QHostAddress::LocalHost), 0));
        auto database = make(container, false);
        ASSERT_TRUE(database->client().setBaseAddress(
            QUrl(QStringLiteral("https://127.0.0.1:%1/database/1/").arg(tls.serverPort()))));
        if (row.trustAuthority)
            database->client().setExtraCertificateAuthorities({authority.qtCertificate()});
        database->client().setTransferTimeout(5000);
        if (row.accepted) {
            const CloudAccount account = runTask(scheduler, database->accountStatus());
            EXPECT_EQ(account.status, CloudAccountStatus::available);
            EXPECT_EQ(tls.requests, 1);
            continue;
        }
        const auto error = failure(database->accountStatus());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->codeNumber(), 4);
        EXPECT_TRUE(error->description().contains(QStringLiteral("secure"))) << error->description().toStdString();
        EXPECT_EQ(tls.requests, 0) << "no request went over a connection that failed its check";
    }
}

TEST_F(CloudKitWebTest, UnreadableAnswersAre1WithTheReason)
{
    struct Row {
        const char* name;
        QByteArray body;
        int limit;
        const char* reason;
    };
    auto zoneAnswer = [](const QByteArray& records) {
        return "{\"zones\":[{\"zoneID\":{\"zoneName\":\"CoachData\"},\"syncToken\":\"1:9\",\"moreComing\":false,"
               "\"records\":[" + records + "]}]}";
    };
    const QByteArray one = "{\"recordName\":\"r\",\"recordType\":\"CoachItem\",\"fields\":{}}";
    const Row rows[] = {
        {"torn", "{\"zones\":[", 200, "unreadable"},
        {"deep", QByteArray(70, '[') + QByteArray(70, ']'), 200, "nested"},
        // One record asked for: there is no smaller page to ask for instead.
        {"huge", "{\"x\":\"" + QByteArray(16 * 1024 * 1024, 'a') + "\"}", 1, "16 MB"},
        {"more than asked", zoneAnswer(one + ',' + one + ',' + one + ',' + one), 3, "at most 3"},
        {"bad base64", zoneAnswer("{\"recordName\":\"r\",\"recordType\":\"T\",\"fields\":{\"payload\":{\"type\":\"BYTES\",\"value\":\"@@\"}}}"), 200, "payload"},
        {"string as double", zoneAnswer("{\"recordName\":\"r\",\"recordType\":\"T\",\"fields\":{\"ratio\":{\"type\":\"DOUBLE\",\"value\":\"1\"}}}"), 200, "ratio"},
        {"fraction as int64", zoneAnswer("{\"recordName\":\"r\",\"recordType\":\"T\",\"fields\":{\"n\":{\"type\":\"INT64\",\"value\":1.5}}}"), 200, "n holds"},
        {"no name", zoneAnswer("{\"recordType\":\"T\"}"), 200, "name"},
        {"other zone", "{\"zones\":[{\"zoneID\":{\"zoneName\":\"Else\"},\"syncToken\":\"1\",\"records\":[]}]}", 200, "another zone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fault fault;
        fault.operation = QStringLiteral("changes/zone");
        fault.rawBody = row.body;
        server.addFault(fault);
        const auto error = fetchFailure(*db, row.limit);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->codeNumber(), 1);
        EXPECT_TRUE(error->description().contains(QString::fromLatin1(row.reason))) << error->description().toStdString();
    }
}

TEST_F(CloudKitWebTest, AccountIsTheCallerOrNoAccountWithTheSignInAddress)
{
    const auto signedIn = runTask(scheduler, db->accountStatus());
    EXPECT_EQ(signedIn.status, CloudAccountStatus::available);
    EXPECT_EQ(signedIn.userRecordName, server.userRecordName());

    auto anonymous = make(container, false);
    const auto none = runTask(scheduler, anonymous->accountStatus());
    EXPECT_EQ(none.status, CloudAccountStatus::noAccount);
    ASSERT_TRUE(anonymous->signInAddress());
    EXPECT_EQ(*anonymous->signInAddress(), QUrl(server.signInPage()));

    // A failed question fails: the engine then changes nothing.
    Fault broken;
    broken.operation = QStringLiteral("users/caller");
    broken.status = 500;
    broken.serverErrorCode = QStringLiteral("INTERNAL_ERROR");
    server.addFault(broken);
    EXPECT_EQ(codeOf(failure(db->accountStatus())), 15);

    // One 421 to a token the service takes is asked again and goes through.
    Fault once;
    once.operation = QStringLiteral("users/caller");
    once.status = 421;
    once.serverErrorCode = QStringLiteral("AUTHENTICATION_REQUIRED");
    server.addFault(once);
    EXPECT_EQ(runTask(scheduler, db->accountStatus()).status, CloudAccountStatus::available);
    once.operation = QStringLiteral("changes/zone");
    server.addFault(once);
    EXPECT_EQ(codeOf(fetchFailure(*db)), 0);
    EXPECT_EQ(db->signInState(), CloudKitWebDatabase::SignInState::signedIn);

    // A stored token the service no longer takes has expired: the account
    // is temporarily unavailable, the token stays (a restart still knows
    // sync waits for a sign-in), and the sign-in page is learnt by asking
    // without it.
    auto store = std::make_unique<MemoryTokenStore>(true);
    MemoryTokenStore* kept = store.get();
    auto stale = make(container, true, std::move(store));
    int changes = 0;
    QObject::connect(stale.get(), &CloudDatabase::accountChanged, [&changes] { ++changes; });
    server.revokeWebAuthTokens();
    EXPECT_EQ(runTask(scheduler, stale->accountStatus()).status, CloudAccountStatus::temporarilyUnavailable);
    EXPECT_EQ(runTask(scheduler, kept->readToken()), webToken);
    EXPECT_EQ(stale->signInState(), CloudKitWebDatabase::SignInState::expired);
    ASSERT_TRUE(stale->signInAddress());
    EXPECT_EQ(*stale->signInAddress(), QUrl(server.signInPage()));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(codeOf(failure(stale->fetchZoneChanges(zone, {}, 10))), 36);

    // Signing out is no account.
    runTask(scheduler, stale->signOut());
    EXPECT_EQ(runTask(scheduler, stale->accountStatus()).status, CloudAccountStatus::noAccount);
}

TEST_F(CloudKitWebTest, SetupProblemsNameWhatIsMissing)
{
    struct Row {
        QString container;
        QString token;
        bool problem;
    };
    const Row rows[] = {
        {container, apiToken, false},
        {QString(), apiToken, true},
        {QStringLiteral("com.example.harnel"), apiToken, true},
        {container, QString(), true},
    };
    for (const Row& row : rows) {
        CloudKitWebDatabase database(CloudKitWebSettings{row.container, QStringLiteral("Production"), row.token}, {},
                                     dir.path());
        const auto problem = runTask(scheduler, database.configurationProblem());
        EXPECT_EQ(problem.has_value(), row.problem) << row.container.toStdString();
        if (problem) {
            EXPECT_TRUE(problem->contains(QStringLiteral("API token"))) << problem->toStdString();
        }
    }
}

TEST_F(CloudKitWebTest, ManyRecordsGoUpInRequestsOf200)
{
    QList<CloudRecord> records;
    for (int i = 0; i < 450; ++i)
        records << item(QStringLiteral("r%1").arg(i), QByteArray::number(i));
    server.clearLog();
    const auto result = runTask(scheduler, db->modifyRecords(records, {}));
    ASSERT_EQ(result.saves.size(), 450);
    for (const auto& save : result.saves)
        ASSERT_EQ(codeOf(save.error), 0);
    EXPECT_EQ(server.requestLog().filter(QStringLiteral("records/modify")).size(), 3);
    EXPECT_EQ(server.recordCount(QStringLiteral("development"), zone.zoneName), 450);
}

TEST_F(CloudKitWebTest, AFailureAfterPartWentUpIsAnsweredPerRecord)
{
    QList<CloudRecord> records;
    for (int i = 0; i < 250; ++i)
        records << item(QStringLiteral("r%1").arg(i), "p");
    Fault second;
    second.operation = QStringLiteral("records/modify");
    second.after = 1;
    second.status = 503;
    second.serverErrorCode = QStringLiteral("TRY_AGAIN_LATER");
    server.addFault(second);
    const auto result = runTask(scheduler, db->modifyRecords(records, {}));
    ASSERT_EQ(result.saves.size(), 250);
    EXPECT_EQ(codeOf(result.saves[199].error), 0);
    EXPECT_TRUE(result.saves[199].saved && !result.saves[199].saved->changeTag().isEmpty());
    EXPECT_EQ(codeOf(result.saves[200].error), 6);
    EXPECT_EQ(codeOf(result.saves[249].error), 6);

    // The same failure on the first request fails the whole call.
    Fault first = second;
    first.after = 0;
    server.addFault(first);
    EXPECT_EQ(codeOf(failure(db->modifyRecords({item(QStringLiteral("x"), "p")}, {}))), 6);
}

TEST_F(CloudKitWebTest, ARecordErrorCarriesItsNumberAndRetryTime)
{
    Fault fault;
    fault.operation = QStringLiteral("records/modify");
    fault.rawBody = "{\"records\":[{\"recordName\":\"a\",\"serverErrorCode\":\"QUOTA_EXCEEDED\",\"reason\":\"full\"},"
                    "{\"recordName\":\"b\",\"serverErrorCode\":\"THROTTLED\",\"retryAfter\":12.5}]}";
    server.addFault(fault);
    const auto result = runTask(scheduler, db->modifyRecords({item(QStringLiteral("a"), "1"), item(QStringLiteral("b"), "2")}, {}));
    EXPECT_EQ(codeOf(result.saves[0].error), 25);
    EXPECT_EQ(codeOf(result.saves[1].error), 7);
    EXPECT_EQ(result.saves[1].error->retryAfter(), 12.5);
}

// Records and packs payloads, as the sync engine's delegate does.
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
        ZoneSyncRecordProvider provider = [](CloudRecordID id) { return recordOf(id); };
        co_return co_await makeZoneSyncBatch(pending, provider);
    }
    static Task<std::optional<CloudRecord>> recordOf(CloudRecordID id)
    {
        CloudRecord record(id, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), QByteArray("p"));
        co_return record;
    }
    QList<ZoneSyncEvent> events;
};

TEST_F(CloudKitWebTest, ThrottledRetryTimeReachesTheZoneEngine)
{
    Delegate delegate;
    ZoneSyncEngine engine(*db, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(true);
    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, CloudRecordID{zone, QStringLiteral("slow")}};
    Fault fault;
    fault.operation = QStringLiteral("records/modify");
    fault.rawBody = "{\"records\":[{\"recordName\":\"slow\",\"serverErrorCode\":\"THROTTLED\",\"retryAfter\":30}]}";
    server.addFault(fault);
    engine.addPendingRecordZoneChanges({change});
    runTask(scheduler, engine.sendChanges());
    EXPECT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{change});

    const qsizetype sends = server.requestLog().filter(QStringLiteral("records/modify")).size();
    scheduler.advance(29'999ms);
    qvl::test::settle(scheduler);
    EXPECT_EQ(server.requestLog().filter(QStringLiteral("records/modify")).size(), sends);
    scheduler.advance(1ms);
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); }));
    EXPECT_EQ(server.recordCount(QStringLiteral("development"), zone.zoneName), 1);
}

TEST_F(CloudKitWebTest, TheBackendIsMadeFromTheSettings)
{
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.ini")));
    defaults.setValue(QStringLiteral("cloudSync.apiToken"), QStringLiteral("  tok  "));
    defaults.setValue(QStringLiteral("cloudSync.environment"), QStringLiteral("Development"));
    defaults.setValue(QStringLiteral("cloudSync.signInPort"), 54000);
    auto made = makeCloudKitWebDatabase(defaults, container);
    EXPECT_EQ(made->settings(), (CloudKitWebSettings{container, QStringLiteral("Development"), QStringLiteral("tok"), 54000}));
    EXPECT_EQ(made->client().baseAddress(), CloudKitWebClient::defaultBaseAddress());

    defaults.setValue(QStringLiteral("cloudSync.signInPort"), 80);
    defaults.setValue(QStringLiteral("cloudSync.environment"), QStringLiteral("staging"));
    const auto fallback = cloudKitWebSettings(defaults, container);
    EXPECT_EQ(fallback.signInPort, 53123);
    EXPECT_EQ(fallback.environment, QStringLiteral("Production"));
}

} // namespace cloudkit_web_database_test
