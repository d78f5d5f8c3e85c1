/*
 * Answers a small part of the CloudKit web protocol over plain HTTP on the loopback address, from
 * state held in memory. readFrom gathers the bytes of a connection until one request is complete;
 * respond logs it and then either plays the scripted fault at the head of the queue or passes it
 * to handle. handle checks address and tokens, and handleDatabase works on the zones and records
 * of the chosen environment. Changes are numbered from one sequence per environment, and sync
 * tokens are positions in that numbering. A file takes three steps: assets/upload gives out an
 * address, a POST there returns a receipt, and records/modify turns the receipt into a download
 * address.
 */
#include "support/fake_cloudkit_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace qvl::test {

namespace fake_cloudkit_server {
namespace {

// Compared with the bytes gathered so far, head and body together. A request that outgrows it is
// cut off with no HTTP answer.
constexpr qsizetype maxRequestBytes = 80 * 1024 * 1024;

// A value that is no object, or has no name, gives an empty string rather than an error.
QString zoneNameOf(const QJsonValue& zoneID)
{
    return zoneID.toObject().value(QStringLiteral("zoneName")).toString();
}

// The owner is fixed, so zones are told apart by name alone.
QJsonObject zoneIDOf(const QString& name)
{
    return QJsonObject{{QStringLiteral("zoneName"), name}, {QStringLiteral("ownerRecordName"), QStringLiteral("_owner")}};
}

// Codes outside the list, such as the 302 of a redirect fault, go out with the neutral text
// "Status".
QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 421: return "Misdirected Request";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace
} // namespace fake_cloudkit_server

FakeCloudKitServer::FakeCloudKitServer(QString containerIdentifier, QString apiToken, QObject* parent)
    : QObject(parent), m_container(std::move(containerIdentifier)), m_apiToken(std::move(apiToken))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeCloudKitServer::accept);
}

// Port 0 lets the system pick a free port, so port() and baseAddress() are of use only after this
// has returned true.
bool FakeCloudKitServer::start()
{
    return m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

// Ends listening but leaves accepted sockets open, so a delayed answer can still go out. port()
// returns 0 from then on.
void FakeCloudKitServer::stop()
{
    m_server.close();
}

quint16 FakeCloudKitServer::port() const
{
    return m_server.serverPort();
}

QUrl FakeCloudKitServer::baseAddress() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/database/1/").arg(port()));
}

void FakeCloudKitServer::revokeWebAuthTokens()
{
    // The tokens are remembered before the set is cleared: handle answers a revoked token with
    // 401, but one it has not seen with 421.
    m_revokedTokens.unite(m_webTokens);
    m_webTokens.clear();
}

// Has the effect of a "delete" in zones/modify without a request. The log entry is what lets
// changes/database report the zone as deleted; a zone that does not exist adds none.
void FakeCloudKitServer::deleteZone(const QString& environment, const QString& zoneName)
{
    Environment& env = m_environments[environment];
    if (env.zones.erase(zoneName))
        env.zoneLog << std::make_pair(++env.sequence, zoneName);
}

// Looks up with find, since a const method cannot let operator[] create entries. An unknown
// environment or zone counts 0, the same as an empty zone.
int FakeCloudKitServer::recordCount(const QString& environment, const QString& zoneName) const
{
    const auto env = m_environments.find(environment);
    if (env == m_environments.end())
        return 0;
    const auto zone = env->second.zones.find(zoneName);
    return zone == env->second.zones.end() ? 0 : int(zone->second.records.size());
}

void FakeCloudKitServer::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The socket arrives as a child of m_server. From here it belongs to this object, unless
        // it disconnects first and deletes itself.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    }
}

// Runs once per batch of arriving bytes, so often several times for one request. The state between
// calls lives on the socket itself: "buffer" holds the bytes so far, "busy" says that its one
// request has been taken.
void FakeCloudKitServer::readFrom(QTcpSocket* socket)
{
    using namespace fake_cloudkit_server;
    // Bytes that follow the complete request are read and dropped; a client needs a new connection
    // for its next request.
    if (socket->property("busy").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // Not HTTP (a TLS handshake, say): answered as a plain server would.
    if (!buffer.isEmpty() && (buffer[0] < 'A' || buffer[0] > 'Z')) {
        // A TLS handshake starts with byte 0x16, which lies below 'A', while methods such as GET
        // and POST start with a capital. Setting "busy" discards the rest of the handshake.
        socket->setProperty("busy", true);
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // Tested on each batch, before the head is parsed, so an endless head is stopped as well as a
    // large body.
    if (buffer.size() > maxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // The blank line that ends the head is not here yet; keep the bytes and wait for the next
    // readyRead.
    if (headEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Splitting at '\n' leaves a '\r' on each line, which the trimmed() calls below remove.
    // value() gives an empty entry where a part is missing, so a malformed request line ends as an
    // unknown address.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Without a Content-Length header the body counts as empty. Header names are compared in lower
    // case because HTTP ignores their case.
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the blank line "\r\n\r\n". With headEnd 100 and a length of 12, the request is
    // complete at 116 bytes.
    if (buffer.size() < headEnd + 4 + length) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Set before answering, because a delayed answer leaves the socket open and more bytes could
    // otherwise start a second request.
    socket->setProperty("busy", true);
    const QByteArray body = buffer.mid(headEnd + 4, length);
    // The request line holds just path and query; the host in front makes it a full URL that QUrl
    // can take apart.
    const QUrl target = QUrl(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(requestLine.value(1)));
    respond(socket, requestLine.value(0), target, body);
}

// Works in a fixed order: log the request, pick a fault, make the answer, record it, send it.
// Requests hit by a fault are therefore logged too.
void FakeCloudKitServer::respond(QTcpSocket* socket, const QByteArray& method, const QUrl& target,
                                 const QByteArray& body)
{
    using namespace fake_cloudkit_server;
    QString operation;
    // Leaves out the query, so the log shows no tokens and entries can be compared by method and
    // path.
    m_log << QString::fromLatin1(method) + QLatin1Char(' ') + target.path();

    std::optional<Fault> fault;
    // Operations end the path ("records/modify"); the upload and download
    // addresses name theirs first ("/asset/<id>").
    const auto matches = [&target](const QString& operation) {
        // A fault without an operation matches any request. "records/modify" matches by the end of
        // the path, "asset" matches "/asset/a3" by its start.
        return operation.isEmpty() || target.path().endsWith(operation)
            || target.path().startsWith(QLatin1Char('/') + operation + QLatin1Char('/'));
    };
    // Looks at the first fault alone. Later ones wait behind it even if they match, so faults
    // strike in the order they were queued.
    if (!m_faults.empty() && matches(m_faults.front().operation)) {
        // Counts matching requests to let through: with 2, two pass normally and the third is hit.
        // Requests that do not match leave the count alone.
        if (m_faults.front().after > 0) {
            --m_faults.front().after;
        } else {
            // Copied before it is removed from the queue; each fault is used once.
            fault = m_faults.front();
            m_faults.pop_front();
        }
    }
    Answer answer;
    // A fault with none of these set, for example one with just a delay, still gets the real
    // answer from handle. In this branch handle is not called, so the request leaves zones,
    // records and assets as they were.
    if (fault && (fault->status || fault->dropConnection || !fault->rawBody.isEmpty() || fault->emptyBody
                  || !fault->location.isEmpty())) {
        // If several kinds are set, the first in this chain wins: drop, empty body, redirect, raw
        // body, then a JSON error.
        if (fault->dropConnection) {
            answer.drop = true;
        } else if (fault->emptyBody) {
            answer.status = 200;
            answer.contentType = "application/octet-stream";
        } else if (!fault->location.isEmpty()) {
            answer.status = fault->status ? fault->status : 302;
            answer.location = fault->location.toUtf8();
        } else if (!fault->rawBody.isEmpty()) {
            answer.status = fault->status ? fault->status : 200;
            answer.body = fault->rawBody;
        } else {
            // Reached only with a nonzero status, as the other kinds are ruled out above. Each
            // optional key is added only if the fault sets it, so a client can be tried with
            // incomplete errors.
            QJsonObject object{{QStringLiteral("uuid"), QStringLiteral("fault")}};
            if (!fault->serverErrorCode.isEmpty())
                object.insert(QStringLiteral("serverErrorCode"), fault->serverErrorCode);
            if (!fault->reason.isEmpty())
                object.insert(QStringLiteral("reason"), fault->reason);
            if (fault->retryAfter)
                object.insert(QStringLiteral("retryAfter"), *fault->retryAfter);
            if (!fault->redirectURL.isEmpty())
                object.insert(QStringLiteral("redirectURL"), fault->redirectURL);
            answer.status = fault->status;
            answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        }
        // handle did not run to name the operation, so the answer is filed under the whole path:
        // "/database/1/…/records/modify" instead of "records/modify".
        operation = target.path();
    } else {
        answer = handle(method, target, body, &operation);
    }
    // Recorded before sending, so the entry exists even while a delayed answer is pending. A
    // dropped connection leaves an empty body here.
    m_answers << std::make_pair(operation, answer.body);

    // The client may hang up during a delay, and the socket then deletes itself; the QPointer
    // turns null where a plain pointer would dangle. The answer is captured by value because the
    // lambda can outlive this call.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, answer] {
        if (!guard)
            return;
        // Closes at once without a byte of HTTP, so the client sees a network failure and not a
        // status.
        if (answer.drop) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + statusText(answer.status) + "\r\n";
        out += "Content-Type: " + answer.contentType + "\r\n";
        if (!answer.location.isEmpty())
            out += "Location: " + answer.location + "\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += answer.body;
        guard->write(out);
        // Closes after the written bytes have gone out, unlike abort().
        guard->disconnectFromHost();
    };
    // The delay holds back just the sending. The request has already taken effect, and other
    // connections are served meanwhile.
    if (fault && fault->delayMs > 0)
        QTimer::singleShot(fault->delayMs, this, send);
    else
        send();
}

// Fails a request as a whole. Failures of single zones or records go inside a successful answer
// instead; see itemError in handleDatabase.
FakeCloudKitServer::Answer FakeCloudKitServer::error(int status, const QString& code, const QString& reason)
{
    Answer answer;
    answer.status = status;
    answer.body = QJsonDocument(QJsonObject{{QStringLiteral("uuid"), QStringLiteral("e")},
                                            {QStringLiteral("serverErrorCode"), code},
                                            {QStringLiteral("reason"), reason}})
                      .toJson(QJsonDocument::Compact);
    return answer;
}

// Leaves status and content type at the defaults of Answer.
FakeCloudKitServer::Answer FakeCloudKitServer::json(const QJsonObject& object)
{
    Answer answer;
    answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return answer;
}

// Upload and asset addresses come first because they are served without tokens. For the rest the
// checks run from address to API token to sign-in, and the first failure decides the answer.
// *operation is set as soon as it is known, so refused requests are recorded by name too.
FakeCloudKitServer::Answer FakeCloudKitServer::handle(const QByteArray& method, const QUrl& target,
                                                      const QByteArray& body, QString* operation)
{
    const QStringList parts = target.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Upload and download addresses.
    if (parts.size() == 2 && parts[0] == QLatin1String("upload") && method == "POST") {
        *operation = QStringLiteral("upload");
        // The id must come from assets/upload. It is erased below, so a second POST to the same
        // address gets 404.
        const auto found = m_uploads.find(parts[1]);
        if (found == m_uploads.end())
            return error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("no such upload"));
        // m_counter also numbers uploads, zone epochs and record tags. With the counter at 4, this
        // file becomes "a5" and its receipt "receipt-5".
        const QString assetID = QStringLiteral("a%1").arg(++m_counter);
        m_assets[assetID] = body;
        const QString receipt = QStringLiteral("receipt-%1").arg(m_counter);
        m_receipts[receipt] = assetID;
        m_uploads.erase(found);
        // Of these values records/modify reads back just the receipt; it works out size and
        // checksum again from the stored bytes.
        return json(QJsonObject{{QStringLiteral("singleFile"),
                                 QJsonObject{{QStringLiteral("receipt"), receipt},
                                             {QStringLiteral("size"), qint64(body.size())},
                                             {QStringLiteral("fileChecksum"),
                                              QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toBase64())},
                                             {QStringLiteral("wrappingKey"), QStringLiteral("k")},
                                             {QStringLiteral("referenceChecksum"), QStringLiteral("c")}}}});
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("asset") && method == "GET") {
        *operation = QStringLiteral("asset");
        const auto found = m_assets.find(parts[1]);
        if (found == m_assets.end())
            return error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("no such asset"));
        Answer answer;
        answer.body = found->second;
        answer.contentType = "application/octet-stream";
        return answer;
    }

    // /database/1/<container>/<environment>/<private|public>/<operation…>
    if (parts.size() < 6 || parts[0] != QLatin1String("database") || parts[1] != QLatin1String("1"))
        return error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("no such service"));
    *operation = parts.mid(5).join(QLatin1Char('/'));
    // For "/database/1/<container>/development/private/records/modify" parts[2] is the container,
    // and the parts from index 5 on form "records/modify".
    if (QUrl::fromPercentEncoding(parts[2].toUtf8()) != m_container)
        return error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("container not found"));
    const QString environment = parts[3];
    // Must come before m_environments[environment] below, which would create an empty environment
    // for a misspelled name.
    if (environment != QLatin1String("development") && environment != QLatin1String("production"))
        return error(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("unknown environment"));
    const QUrlQuery query(target);
    // Decoded fully, since a token may hold characters that travel escaped, such as "%2B" for '+'.
    if (query.queryItemValue(QStringLiteral("ckAPIToken"), QUrl::FullyDecoded) != m_apiToken)
        return error(401, QStringLiteral("AUTHENTICATION_FAILED"), QStringLiteral("invalid API token"));
    const QString webToken = query.queryItemValue(QStringLiteral("ckWebAuthToken"), QUrl::FullyDecoded);
    // Tested before the known tokens: a revoked one is no longer among them and would get the 421
    // of a client that never signed in.
    if (!webToken.isEmpty() && m_revokedTokens.contains(webToken))
        return error(401, QStringLiteral("AUTHENTICATION_FAILED"), QStringLiteral("the sign-in has expired"));
    if (!m_webTokens.contains(webToken)) {
        Answer answer = error(421, QStringLiteral("AUTHENTICATION_REQUIRED"), QStringLiteral("request needs authorization"));
        // error() returns finished bytes, so they are parsed again to add the address of the
        // sign-in page.
        QJsonObject object = QJsonDocument::fromJson(answer.body).object();
        object.insert(QStringLiteral("redirectURL"), m_signInPage);
        answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        return answer;
    }
    if (parts[4] == QLatin1String("public") && *operation == QLatin1String("users/caller") && method == "GET")
        return json(QJsonObject{{QStringLiteral("userRecordName"), m_userRecordName}});
    // Apart from users/caller above, only POST requests to the private database go on.
    if (parts[4] != QLatin1String("private") || method != "POST")
        return error(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("unknown operation"));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Text that is no JSON gives a null document, so it is refused here along with arrays.
    if (!document.isObject())
        return error(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("the body is no JSON object"));
    return handleDatabase(m_environments[environment], *operation, document.object());
}

// Shared by lookup, zone changes and modify, so a client gets the same shape from each. Times are
// in milliseconds since 1970, and both name the server's single user.
QJsonObject FakeCloudKitServer::recordJson(const QString& name, const StoredRecord& record) const
{
    return QJsonObject{{QStringLiteral("recordName"), name},
                       {QStringLiteral("recordType"), record.type},
                       {QStringLiteral("recordChangeTag"), record.tag},
                       {QStringLiteral("fields"), record.fields},
                       {QStringLiteral("created"), QJsonObject{{QStringLiteral("timestamp"), record.created},
                                                               {QStringLiteral("userRecordName"), m_userRecordName}}},
                       {QStringLiteral("modified"), QJsonObject{{QStringLiteral("timestamp"), record.modified},
                                                                {QStringLiteral("userRecordName"), m_userRecordName}}}};
}

// Runs one operation on one environment. A zone or record that fails gets an error entry in its
// place in the list while the others go ahead, and the answer as a whole is still a success.
FakeCloudKitServer::Answer FakeCloudKitServer::handleDatabase(Environment& env, const QString& operation,
                                                              const QJsonObject& request)
{
    using namespace fake_cloudkit_server;
    // Takes the item by value, so callers can pass a const object and get back a copy with the
    // error added.
    auto itemError = [](QJsonObject item, const QString& code, const QString& reason) {
        item.insert(QStringLiteral("serverErrorCode"), code);
        item.insert(QStringLiteral("reason"), reason);
        return item;
    };
    // Counts up before use: the first change is number 1, so a "since" of 0 covers them all.
    auto zoneChanged = [&env](const QString& zone) { env.zoneLog << std::make_pair(++env.sequence, zone); };

    if (operation == QLatin1String("zones/modify")) {
        QJsonArray zones;
        for (const QJsonValue& op : request.value(QStringLiteral("operations")).toArray()) {
            const QString type = op[QStringLiteral("operationType")].toString();
            const QString name = zoneNameOf(op[QStringLiteral("zone")][QStringLiteral("zoneID")]);
            if (type == QLatin1String("create")) {
                // Creating a zone that exists succeeds, keeps its records and logs nothing.
                if (!env.zones.count(name)) {
                    // A zone deleted and made again under the same name gets another epoch, which
                    // lets changes/zone recognise tokens of the old one.
                    env.zones[name].epoch = ++m_counter;
                    zoneChanged(name);
                }
                zones.append(QJsonObject{{QStringLiteral("zoneID"), zoneIDOf(name)}});
            } else if (type == QLatin1String("delete")) {
                if (env.zones.erase(name)) {
                    zoneChanged(name);
                    zones.append(QJsonObject{{QStringLiteral("zoneID"), zoneIDOf(name)}, {QStringLiteral("deleted"), true}});
                } else {
                    zones.append(itemError(QJsonObject{{QStringLiteral("zoneID"), zoneIDOf(name)}},
                                           QStringLiteral("ZONE_NOT_FOUND"), QStringLiteral("zone not found")));
                }
            }
        }
        return json(QJsonObject{{QStringLiteral("zones"), zones}});
    }

    if (operation == QLatin1String("changes/database")) {
        // A missing or unreadable token becomes 0 and lists every logged zone.
        const qint64 since = request.value(QStringLiteral("syncToken")).toString().toLongLong();
        std::map<qint64, QString> latest; // last change of each zone, by its sequence number
        std::map<QString, qint64> byZone;
        for (const auto& [sequence, zone] : env.zoneLog) {
            // The log is in rising order, so a later entry overwrites an earlier one. From (1,A),
            // (2,B), (3,A) remain A=3 and B=2, and the second map lists B before A.
            if (sequence > since)
                byZone[zone] = sequence;
        }
        QJsonArray zones;
        for (const auto& [zone, sequence] : byZone)
            latest[sequence] = zone;
        for (const auto& [sequence, zone] : latest) {
            QJsonObject item{{QStringLiteral("zoneID"), zoneIDOf(zone)}};
            // Judged by the present state, not by the log: a zone deleted and created again is
            // listed as existing.
            if (!env.zones.count(zone))
                item.insert(QStringLiteral("deleted"), true);
            zones.append(item);
        }
        // The whole list fits one answer, so the token can move straight to the newest number.
        return json(QJsonObject{{QStringLiteral("syncToken"), QString::number(env.sequence)},
                                {QStringLiteral("moreComing"), false},
                                {QStringLiteral("zones"), zones}});
    }

    if (operation == QLatin1String("changes/zone")) {
        // Answers for the first zone in the list alone.
        const QJsonObject asked = request.value(QStringLiteral("zones")).toArray().at(0).toObject();
        const QString name = zoneNameOf(asked.value(QStringLiteral("zoneID")));
        const auto found = env.zones.find(name);
        if (found == env.zones.end())
            return json(QJsonObject{{QStringLiteral("zones"),
                                     QJsonArray{itemError(QJsonObject{{QStringLiteral("zoneID"), zoneIDOf(name)}},
                                                          QStringLiteral("ZONE_NOT_FOUND"), QStringLiteral("zone not found"))}}});
        Zone& zone = found->second;
        // 200 if not given, otherwise held within 1 to 200: 0 becomes 1, 500 becomes 200. At least
        // one record per page keeps a paging client moving forward.
        const int limit = std::clamp(asked.value(QStringLiteral("resultsLimit")).toInt(200), 1, 200);
        // "<epoch>:<sequence>"; a token of an older zone starts over.
        const QStringList token = asked.value(QStringLiteral("syncToken")).toString().split(QLatin1Char(':'));
        // "7:12" continues after 12 if the zone's epoch is 7; with epoch 9, or with no token,
        // everything since 0 is sent.
        qint64 since = 0;
        if (token.size() == 2 && token[0].toLongLong() == zone.epoch)
            since = token[1].toLongLong();
        // Keeps the last change of each record, so one saved five times is sent once.
        std::map<QString, qint64> last;
        for (const auto& [sequence, record] : zone.log) {
            if (sequence > since)
                last[record] = sequence;
        }
        // Back in order of sequence. The token can then cover a page with a single number:
        // whatever was left out has a higher one.
        std::map<qint64, QString> ordered;
        for (const auto& [record, sequence] : last)
            ordered[sequence] = record;
        QJsonArray records;
        qint64 reached = since;
        bool more = false;
        for (const auto& [sequence, record] : ordered) {
            // Tested before adding, so a page that is exactly full with nothing left does not
            // claim more. With (5,a), (7,b), (9,a) and limit 1, the first page holds b and ends at
            // 7 with more to come; the second holds a and ends at 9.
            if (records.size() == limit) {
                more = true;
                break;
            }
            // Sends the record as it is now, or as deleted if it is gone, whatever the logged
            // change was.
            const auto stored = zone.records.find(record);
            if (stored == zone.records.end())
                records.append(QJsonObject{{QStringLiteral("recordName"), record}, {QStringLiteral("deleted"), true}});
            else
                records.append(recordJson(record, stored->second));
            reached = sequence;
        }
        // On the last page the token moves to the end of the log. std::max keeps it from falling
        // below the number the client sent.
        if (!more)
            reached = std::max(reached, zone.log.isEmpty() ? since : zone.log.last().first);
        return json(QJsonObject{
            {QStringLiteral("zones"),
             QJsonArray{QJsonObject{{QStringLiteral("zoneID"), zoneIDOf(name)},
                                    {QStringLiteral("syncToken"), QStringLiteral("%1:%2").arg(zone.epoch).arg(reached)},
                                    {QStringLiteral("moreComing"), more},
                                    {QStringLiteral("records"), records}}}}});
    }

    // Answers in the order asked, one entry per name. A missing zone is not reported as such: each
    // record in it comes back as NOT_FOUND.
    if (operation == QLatin1String("records/lookup")) {
        const QString name = zoneNameOf(request.value(QStringLiteral("zoneID")));
        const auto found = env.zones.find(name);
        QJsonArray records;
        for (const QJsonValue& asked : request.value(QStringLiteral("records")).toArray()) {
            const QString recordName = asked[QStringLiteral("recordName")].toString();
            if (found != env.zones.end() && found->second.records.count(recordName))
                records.append(recordJson(recordName, found->second.records.at(recordName)));
            else
                records.append(itemError(QJsonObject{{QStringLiteral("recordName"), recordName}},
                                         QStringLiteral("NOT_FOUND"), QStringLiteral("record not found")));
        }
        return json(QJsonObject{{QStringLiteral("records"), records}});
    }

    if (operation == QLatin1String("assets/upload")) {
        QJsonArray tokens;
        for (const QJsonValue& asked : request.value(QStringLiteral("tokens")).toArray()) {
            const QString id = QStringLiteral("u%1").arg(++m_counter);
            // The entry's presence is what counts: the upload address is accepted as long as its
            // id is in this map.
            m_uploads[id] = {};
            // Record and field name are echoed for the client to match addresses to its fields;
            // the server does not keep them.
            tokens.append(QJsonObject{{QStringLiteral("recordName"), asked[QStringLiteral("recordName")].toString()},
                                      {QStringLiteral("fieldName"), asked[QStringLiteral("fieldName")].toString()},
                                      {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/upload/%2").arg(port()).arg(id)}});
        }
        return json(QJsonObject{{QStringLiteral("tokens"), tokens}});
    }

    // Operations run in order and each stands alone: one that fails undoes nothing before it, and
    // later ones see the results of earlier ones.
    if (operation == QLatin1String("records/modify")) {
        const QJsonArray operations = request.value(QStringLiteral("operations")).toArray();
        // Refuses the whole request before any record is touched.
        if (operations.size() > maxOperations)
            return error(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("too many operations"));
        const QString zoneName = zoneNameOf(request.value(QStringLiteral("zoneID")));
        const auto found = env.zones.find(zoneName);
        QJsonArray records;
        // Read once, so all records saved by one request carry the same time.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const QJsonValue& op : operations) {
            const QString type = op[QStringLiteral("operationType")].toString();
            const QJsonObject sent = op[QStringLiteral("record")].toObject();
            const QString name = sent.value(QStringLiteral("recordName")).toString();
            const QJsonObject item{{QStringLiteral("recordName"), name}};
            if (found == env.zones.end()) {
                records.append(itemError(item, QStringLiteral("ZONE_NOT_FOUND"), QStringLiteral("zone not found")));
                continue;
            }
            Zone& zone = found->second;
            // Looked up anew for each operation, because an earlier one may have added or erased
            // this record.
            const auto existing = zone.records.find(name);
            // Deletes whatever the change tag says; a missing record is an error entry.
            if (type == QLatin1String("forceDelete")) {
                if (existing == zone.records.end()) {
                    records.append(itemError(item, QStringLiteral("NOT_FOUND"), QStringLiteral("record not found")));
                    continue;
                }
                zone.records.erase(existing);
                // The name stays in the zone's log after the record is gone, which is how
                // changes/zone learns of the deletion. A change takes two numbers: from 10, the
                // record gets 11 here and the zone 12 in the next line.
                zone.log << std::make_pair(++env.sequence, name);
                zoneChanged(zoneName);
                records.append(QJsonObject{{QStringLiteral("recordName"), name}, {QStringLiteral("deleted"), true}});
                continue;
            }
            if (type == QLatin1String("create") && existing != zone.records.end()) {
                records.append(itemError(item, QStringLiteral("EXISTS"), QStringLiteral("record to insert already exists")));
                continue;
            }
            const bool replace = type == QLatin1String("replace");
            if (type == QLatin1String("update") || replace) {
                if (existing == zone.records.end()) {
                    records.append(itemError(item, QStringLiteral("NOT_FOUND"), QStringLiteral("record not found")));
                    continue;
                }
                // The client must send the tag it last saw. If someone saved in between, the
                // stored tag has moved on and the save is refused; a missing tag fails too, since
                // stored tags are never empty.
                if (existing->second.tag != sent.value(QStringLiteral("recordChangeTag")).toString()) {
                    records.append(itemError(item, QStringLiteral("CONFLICT"),
                                             QStringLiteral("record to save is older than what exists on the server")));
                    continue;
                }
            } else if (type != QLatin1String("create")) {
                records.append(itemError(item, QStringLiteral("BAD_REQUEST"), QStringLiteral("unknown operation type")));
                continue;
            }
            // Works on a copy, so a refusal further down leaves the stored record untouched. An
            // existing record keeps its creation time, also on "replace".
            StoredRecord record = existing != zone.records.end() ? existing->second : StoredRecord{};
            if (existing == zone.records.end())
                record.created = now;
            // "update" changes the fields it names; "replace" sets them all.
            if (replace)
                record.fields = QJsonObject();
            // Taken from the request on updates too, so the client has to send the type each time.
            record.type = sent.value(QStringLiteral("recordType")).toString();
            record.modified = now;
            // A new tag per save makes the tags held by other clients out of date.
            record.tag = QStringLiteral("tag%1").arg(++m_counter);
            bool refused = false;
            const QJsonObject fields = sent.value(QStringLiteral("fields")).toObject();
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                QJsonObject field = it.value().toObject();
                if (field.value(QStringLiteral("type")).toString() == QLatin1String("ASSETID")) {
                    const QString receipt = field.value(QStringLiteral("value"))[QStringLiteral("receipt")].toString();
                    const auto asset = m_receipts.find(receipt);
                    // One unknown receipt refuses the whole record, including fields already
                    // copied. The flag is needed because break leaves just the loop over the
                    // fields.
                    if (asset == m_receipts.end()) {
                        refused = true;
                        break;
                    }
                    // The receipt gives way to what a reader needs: size, checksum and an address
                    // that handle serves. The receipt is not used up here, so another record may
                    // name it again.
                    field.insert(QStringLiteral("value"),
                                 QJsonObject{{QStringLiteral("size"), qint64(m_assets[asset->second].size())},
                                             {QStringLiteral("fileChecksum"),
                                              QString::fromLatin1(QCryptographicHash::hash(m_assets[asset->second],
                                                                                           QCryptographicHash::Sha256)
                                                                      .toBase64())},
                                             {QStringLiteral("downloadURL"),
                                              QStringLiteral("http://127.0.0.1:%1/asset/%2").arg(port()).arg(asset->second)}});
                }
                record.fields.insert(it.key(), field);
            }
            if (refused) {
                records.append(itemError(item, QStringLiteral("BAD_REQUEST"), QStringLiteral("unknown asset receipt")));
                continue;
            }
            // Stored and logged only now, after all fields were accepted; a refused record gets no
            // sequence number.
            zone.records[name] = record;
            zone.log << std::make_pair(++env.sequence, name);
            zoneChanged(zoneName);
            // Carries the new tag, which the client needs for its next update.
            records.append(recordJson(name, record));
        }
        return json(QJsonObject{{QStringLiteral("records"), records}});
    }
    return error(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("unknown operation"));
}

} // namespace qvl::test
