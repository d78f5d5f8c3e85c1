#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <deque>
#include <map>
#include <optional>

class QTcpSocket;

namespace qvl::test {

// A small HTTP server on 127.0.0.1 that answers the CloudKit Web Services
// operations the iCloud backend uses, in memory: users/caller, zones/modify,
// changes/database, changes/zone, records/modify, records/lookup,
// assets/upload, and the upload and download addresses it hands out. Tests
// script faults per request and read the log of requests (paths without
// query strings). It runs on the test's event loop.
class FakeCloudKitServer : public QObject {
    Q_OBJECT
public:
    struct Fault {
        // The end of the path it applies to ("records/modify", "users/caller",
        // "upload", "asset"); empty: the next request of any kind.
        QString operation;
        int status = 0; // an answer with this status (and the fields below)
        QString serverErrorCode;
        QString reason;
        std::optional<double> retryAfter;
        QString redirectURL;
        QByteArray rawBody;       // answered as it is, with `status` (200 when 0)
        bool dropConnection = false;
        bool emptyBody = false;   // answered 200 with no body at all
        QString location;         // answered as a redirect (302 unless `status`) there
        int delayMs = 0;          // waits this long first
        int after = 0;            // lets this many matching requests through first
    };

    FakeCloudKitServer(QString containerIdentifier, QString apiToken, QObject* parent = nullptr);

    bool start();
    void stop();
    quint16 port() const;
    // "http://127.0.0.1:<port>/database/1/"
    QUrl baseAddress() const;

    // Web sign-in tokens the server takes; a token it no longer takes is
    // answered 401.
    void acceptWebAuthToken(const QString& token) { m_webTokens.insert(token); }
    void revokeWebAuthTokens();
    // The sign-in page a 421 names.
    QString signInPage() const { return m_signInPage; }
    QString userRecordName() const { return m_userRecordName; }

    void addFault(Fault fault) { m_faults.push_back(std::move(fault)); }
    void clearFaults() { m_faults.clear(); }
    // "GET /database/1/<container>/development/public/users/caller", …
    const QStringList& requestLog() const { return m_log; }
    void clearLog() { m_log.clear(); }
    // The answers given, with the operation each answered.
    const QList<std::pair<QString, QByteArray>>& answers() const { return m_answers; }

    // As another device would: removes a zone with its records.
    void deleteZone(const QString& environment, const QString& zoneName);
    int recordCount(const QString& environment, const QString& zoneName) const;
    // The most operations of one records/modify request it takes.
    static constexpr int maxOperations = 200;

private:
    struct StoredRecord {
        QString type;
        QJsonObject fields; // as answered, assets with their download address
        QString tag;
        qint64 created = 0;
        qint64 modified = 0;
    };
    struct Zone {
        std::map<QString, StoredRecord> records;
        // (sequence number, record name) of every change.
        QList<std::pair<qint64, QString>> log;
        qint64 epoch = 0;
    };
    struct Environment {
        std::map<QString, Zone> zones;
        QList<std::pair<qint64, QString>> zoneLog; // zone changes and deletions
        qint64 sequence = 0;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QByteArray location;
        bool drop = false;
    };

    void accept();
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& method, const QUrl& target, const QByteArray& body);
    Answer handle(const QByteArray& method, const QUrl& target, const QByteArray& body, QString* operation);
    Answer handleDatabase(Environment& env, const QString& operation, const QJsonObject& request);
    QJsonObject recordJson(const QString& name, const StoredRecord& record) const;
    static Answer error(int status, const QString& code, const QString& reason);
    static Answer json(const QJsonObject& object);

    QTcpServer m_server;
    QString m_container;
    QString m_apiToken;
    QSet<QString> m_webTokens;
    QSet<QString> m_revokedTokens;
    QString m_signInPage = QStringLiteral("https://idmsa.apple.example/sign-in?service=quorvel");
    QString m_userRecordName = QStringLiteral("_0123456789abcdef0123456789abcdef");
    std::deque<Fault> m_faults;
    QStringList m_log;
    QList<std::pair<QString, QByteArray>> m_answers;
    std::map<QString, Environment> m_environments;
    std::map<QString, QByteArray> m_uploads; // upload id → bytes (empty until posted)
    std::map<QString, QByteArray> m_assets;  // asset id → bytes
    std::map<QString, QString> m_receipts;   // receipt → asset id
    qint64 m_counter = 0;
};

} // namespace qvl::test
