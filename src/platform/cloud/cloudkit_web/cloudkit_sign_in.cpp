/*
 * Signs in through the browser and takes the token back over a local HTTP listener.
 * CloudKitWebSignIn checks the account, starts the listener, and opens the sign-in page with a
 * fresh secret added to its address. The listener checks the request that comes back and emits
 * tokenReceived, which leads to takeToken() and the database. When the port is taken, the user
 * pastes the address instead, and it passes the same secret check. start() makes the secret and
 * stop() clears it, so it lasts for one attempt.
 */
#include "platform/cloud/cloudkit_web/cloudkit_sign_in.h"

#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace qvl {

namespace cloudkit_sign_in {
namespace {

constexpr qsizetype maxRequestHeadBytes = 8 * 1024;
constexpr int maxOpenConnections = 8;

constexpr char signedInPage[] = "Signed in to iCloud. You can close this window and go back to Quorvel.";

// "scheme://host:port" of an address, the way an Origin header names a site.
QString siteOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

// Compares all of both, so that the time taken does not tell how much of a
// guess was right.
bool sameSecret(const QString& a, const QString& b)
{
    // An empty secret matches nothing, so no request can pass once stop() has cleared it.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    // Gathers the differing bits of all positions: 'a' against 'c' leaves 2 set, and later equal
    // characters cannot clear it.
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a[i].unicode() ^ b[i].unicode();
    return difference == 0;
}

// 32 random bytes become 43 characters of URL-safe Base64, which need no escaping in a query.
QString newSecret()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // Fills whole 32-bit words, 8 of them here, so the byte count must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Shared by the listener and the pasted address, so both apply the same checks.
std::optional<QString> tokenOfQuery(const QUrl& url, const QString& secret)
{
    const QUrlQuery query(url);
    if (!sameSecret(secret, query.queryItemValue(QString::fromLatin1(CloudKitSignInListener::secretParameter),
                                                 QUrl::FullyDecoded)))
        return std::nullopt;
    if (!query.hasQueryItem(QStringLiteral("ckWebAuthToken")))
        return std::nullopt;
    // Percent escapes are undone here: "%2B" in the address becomes "+" in the token.
    const QString token = query.queryItemValue(QStringLiteral("ckWebAuthToken"), QUrl::FullyDecoded);
    if (token.isEmpty() || token.size() > 4096)
        return std::nullopt;
    return token;
}

void reply(QTcpSocket* socket, int status, const QByteArray& text)
{
    const QByteArray reason = status == 200 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Not Found");
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    // The address that led here carries the token and the secret, so the browser is told not to
    // cache the answer or pass the address on as a referrer.
    out += "Cache-Control: no-store\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += "Connection: close\r\n";
    out += "Content-Length: " + QByteArray::number(text.size()) + "\r\n\r\n";
    out += text;
    socket->write(out);
    // Closes once the written bytes have gone out; abort() would drop them.
    socket->disconnectFromHost();
}

} // namespace
} // namespace cloudkit_sign_in

CloudKitSignInListener::CloudKitSignInListener(TaskScheduler& scheduler, QObject* parent)
    : QObject(parent), m_deadline([this] { stop(); })
{
    m_deadline.setScheduler(&scheduler);
    m_server.setMaxPendingConnections(cloudkit_sign_in::maxOpenConnections);
    connect(&m_server, &QTcpServer::newConnection, this, &CloudKitSignInListener::accept);
}

CloudKitSignInListener::~CloudKitSignInListener()
{
    // Does not go through stop(), so no stopped signal is sent during destruction.
    m_deadline.stop();
    m_server.close();
}

bool CloudKitSignInListener::start(quint16 port, const QUrl& signInPage)
{
    // Ends an earlier attempt first: its secret is void, and stopped is emitted if it was still
    // listening.
    stop();
    m_secret = cloudkit_sign_in::newSecret();
    m_signInSite = cloudkit_sign_in::siteOf(signInPage);
    m_port = port;
    // The secret expires with the wait, also when only a pasted address
    // can bring the token back.
    m_deadline.start(std::chrono::duration_cast<std::chrono::milliseconds>(lifetime));
    // False means the port could not be opened. The secret and the deadline stay in force, since a
    // pasted address still needs them.
    return m_server.listen(QHostAddress(QHostAddress::LocalHost), port);
}

void CloudKitSignInListener::stop()
{
    m_deadline.stop();
    m_secret.clear();
    // The secret and the deadline are cleared above even when the port was never opened; the
    // signal is sent only when listening really ends.
    if (!m_server.isListening())
        return;
    // Connections already accepted stay open, but with the secret gone their requests get a 404.
    m_server.close();
    Q_EMIT stopped();
}

QUrl CloudKitSignInListener::callbackAddress(quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(QString::fromLatin1(callbackPath));
    return url;
}

std::optional<QString> CloudKitSignInListener::tokenFromAddress(const QString& address, quint16 port,
                                                                const QString& secret)
{
    // A pasted address often brings spaces or a line break along, hence the trimming.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // The port must be written out, since port() gives -1 without one, and "localhost" is not
    // taken for 127.0.0.1.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host() != QLatin1String("127.0.0.1")
        || url.port() != int(port) || url.path() != QLatin1String(callbackPath) || !url.userInfo().isEmpty())
        return std::nullopt;
    return cloudkit_sign_in::tokenOfQuery(url, secret);
}

bool CloudKitSignInListener::isAllowedSite(const QByteArray& value) const
{
    // Origin holds a bare site and Referer may hold a full address; siteOf() brings both to one
    // form.
    const QString site = cloudkit_sign_in::siteOf(QUrl(QString::fromLatin1(value.trimmed()), QUrl::StrictMode));
    if (site.isEmpty())
        return false;
    return site == cloudkit_sign_in::siteOf(callbackAddress(m_port)) || (!m_signInSite.isEmpty() && site == m_signInSite);
}

void CloudKitSignInListener::accept()
{
    // Takes all waiting connections, as several may have come in by the time this runs.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Only this computer can reach the listener, but a stalled or
        // endless request still must not hold it.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        // Runs from the moment of acceptance and is not restarted by incoming data, so a request
        // that trickles in still ends after ten seconds.
        idle->start(10'000);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

// Runs again whenever data arrives. The socket's "head" property holds what has come so far, and
// "answered" marks that a reply was written.
void CloudKitSignInListener::answer(QTcpSocket* socket)
{
    using namespace cloudkit_sign_in;
    // Later data is read and dropped, so that no second reply goes out.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // Joins the pieces of a head that arrives split, since its closing blank line may come in a
    // later call.
    QByteArray head = socket->property("head").toByteArray() + socket->read(maxRequestHeadBytes);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= maxRequestHeadBytes) {
            socket->setProperty("answered", true);
            reply(socket, 404, "Not found");
        } else {
            socket->setProperty("head", head);
        }
        return;
    }
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = head.left(end).split('\n');
    // "GET /path?x=1 HTTP/1.1" gives three parts. trimmed() removes the "\r" that splitting at
    // "\n" leaves behind.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // A page of another site may send the browser here; only a request
    // without those headers, or with this listener's or the sign-in page's
    // site in them, is looked at.
    bool foreignSite = false;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if ((name == "origin" || name == "referer") && !isAllowedSite(line.mid(colon + 1)))
            foreignSite = true;
    }
    std::optional<QString> token;
    if (!foreignSite && !m_secret.isEmpty() && requestLine.size() == 3 && requestLine[0] == "GET"
        && requestLine[2].startsWith("HTTP/1.") && requestLine[1].startsWith('/')) {
        const QUrl target(QString::fromLatin1(requestLine[1]), QUrl::StrictMode);
        if (target.isValid() && target.path() == QLatin1String(callbackPath))
            token = tokenOfQuery(target, m_secret);
    }
    // Every refusal gets the same 404, so the reply does not tell which check failed.
    if (!token || !m_server.isListening()) {
        reply(socket, 404, "Not found");
        return;
    }
    reply(socket, 200, QByteArray(signedInPage));
    // One token only: the listener closes at once and the secret is spent.
    stop();
    // By now stop() has moved a waiting sign-in to idle; takeToken() then brings it to signedIn.
    Q_EMIT tokenReceived(*token);
}

CloudKitWebSignIn::CloudKitWebSignIn(CloudKitWebDatabase& database, UrlOpener opener, TaskScheduler& scheduler,
                                     QObject* parent)
    : QObject(parent), m_database(&database), m_opener(std::move(opener)), m_scheduler(scheduler),
      m_listener(scheduler)
{
    connect(&m_listener, &CloudKitSignInListener::tokenReceived, this,
            [this](const QString& token) { (void)spawn(this, takeToken(token), m_scheduler); });
    connect(&m_listener, &CloudKitSignInListener::stopped, this, [this] {
        // Other steps stay as they are, so a failure or a finished sign-in is not overwritten when
        // the listener closes.
        if (m_step == Step::waitingForBrowser)
            setStep(Step::idle);
    });
}

void CloudKitWebSignIn::setStep(Step step, QString message)
{
    // Both values are set before the signal, so a slot reading them sees a matching pair. Leaving
    // out the message clears the old one.
    m_step = step;
    m_message = std::move(message);
    Q_EMIT stepChanged();
}

Task<void> CloudKitWebSignIn::signIn()
{
    if (!m_database)
        co_return;
    CloudAccount account;
    try {
        account = co_await m_database->accountStatus();
    } catch (const CloudError& e) {
        setStep(Step::failed, e.description());
        co_return;
    }
    // Tested again because the task was suspended in between.
    if (!m_database)
        co_return;
    if (account.status == CloudAccountStatus::available) {
        setStep(Step::signedIn);
        co_return;
    }
    const std::optional<QUrl> address = m_database->signInAddress();
    if (!address) {
        setStep(Step::failed, QStringLiteral("iCloud gave no sign-in page. Check the container and the API token."));
        co_return;
    }
    const quint16 port = m_database->settings().signInPort;
    // Must come before the page is built, since it makes the secret added below. A false result
    // does not end the sign-in; pasting the address takes over.
    const bool listening = m_listener.start(port, *address);
    // The page hands the secret back with the token, so that the listener
    // can tell this sign-in from a request another page makes.
    QUrl page = *address;
    QUrlQuery query(page);
    // Leaves a single item of this name, since reading the query back takes the first match.
    query.removeAllQueryItems(QString::fromLatin1(CloudKitSignInListener::secretParameter));
    query.addQueryItem(QString::fromLatin1(CloudKitSignInListener::secretParameter), m_listener.secret());
    page.setQuery(query);
    if (!m_opener || !m_opener(page)) {
        // Voids the secret, as no page was opened that could bring it back.
        m_listener.stop();
        setStep(Step::failed, QStringLiteral("The browser could not be opened for signing in."));
        co_return;
    }
    if (listening)
        setStep(Step::waitingForBrowser, QStringLiteral("Sign in with your Apple Account in the browser."));
    else
        setStep(Step::portTaken,
                QStringLiteral("Port %1 on this computer is in use, so the browser can't hand the sign-in back to "
                               "Quorvel. After signing in, copy the address the browser shows and paste it here.")
                    .arg(port));
}

Task<bool> CloudKitWebSignIn::acceptPastedAddress(QString address)
{
    if (!m_database)
        co_return false;
    const std::optional<QString> token =
        CloudKitSignInListener::tokenFromAddress(address, m_database->settings().signInPort, m_listener.secret());
    // A wrong address changes nothing: the listener and the secret stay, and the user can paste
    // again.
    if (!token)
        co_return false;
    // Spends the secret before the await, so a browser request arriving meanwhile cannot deliver a
    // second token.
    m_listener.stop();
    co_await takeToken(*token);
    co_return true;
}

// Takes the token by value, so the task has its own copy however long the signal's argument lives.
Task<void> CloudKitWebSignIn::takeToken(QString token)
{
    if (!m_database)
        co_return;
    co_await m_database->acceptWebAuthToken(token);
    setStep(Step::signedIn);
}

Task<void> CloudKitWebSignIn::signOut()
{
    // Ends a sign-in still under way first, so that a late browser request finds no secret to
    // match.
    m_listener.stop();
    if (m_database)
        co_await m_database->signOut();
    setStep(Step::idle);
}

} // namespace qvl
