/*
 * Fetches the update feed into memory and the update package into a file, as coroutines over Qt's
 * network replies. Both start a request, collect bytes in readyRead handlers, wait for the reply
 * to finish, then take what is still buffered. A handler can't throw into the waiting coroutine,
 * so it records the problem in shared state and aborts the reply; the coroutine checks that record
 * first after resuming. HTTP error statuses are returned to the caller, and failures without any
 * status are thrown.
 */
#include "update/update_transport.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace qvl {

UpdateTransportError::UpdateTransportError(const QString& description)
    : Error(QStringLiteral("Software Update"), description)
{
}

namespace {

// `co_await finished(reply)`: resumes the task on its scheduler once the
// reply has finished.
struct ReplyFinished {
    QNetworkReply* reply;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // The flag is shared with the finished handler, so a resume that arrives after the waiting
    // coroutine was destroyed can be recognised.
    ~ReplyFinished() { *alive = false; }

    // A reply that has already finished won't emit the signal again, so suspending on it would
    // wait forever.
    bool await_ready() const noexcept { return reply->isFinished(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        auto flag = alive;
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [state, h, flag] { async_detail::resumeLater(state, h, flag); },
                         Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

// The reply's error as a phrase; the description Qt gives names the host
// and the problem.
QString describe(QNetworkReply* reply)
{
    // Qt reports an expired transfer timeout as a cancelled operation. Aborts made by the handlers
    // in this code give the same error, which is why their own records are tested before this text
    // is used.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        return QStringLiteral("The request timed out.");
    return reply->errorString();
}

int statusOf(QNetworkReply* reply)
{
    // Gives 0 when no HTTP answer arrived, since the attribute is then an invalid variant.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply) {
            // Disconnecting comes first because abort() emits finished, which would otherwise run
            // handlers of a coroutine that is going away. Deletion is deferred as this may run
            // inside one of the reply's own signals.
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

} // namespace

NetworkUpdateTransport::NetworkUpdateTransport(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // No cache: every check and download reaches the server.
    m_manager->setCache(nullptr);
}

NetworkUpdateTransport::~NetworkUpdateTransport() = default;

QNetworkReply* NetworkUpdateTransport::start(const QUrl& url, int timeoutMs, bool verifyRedirects)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // With user verification, a redirect waits until redirectAllowed is emitted. The other policy
    // follows redirects by itself but refuses one from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         verifyRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                         : QNetworkRequest::NoLessSafeRedirectPolicy);
    // Limits the time without any transferred bytes, not the total, so a slow but steady download
    // is not cut off.
    request.setTransferTimeout(timeoutMs);
    if (m_tls)
        request.setSslConfiguration(*m_tls);
    return m_manager->get(request);
}

Task<FeedResponse> NetworkUpdateTransport::fetchFeed(QUrl url)
{
    ReplyPtr reply(start(url, 30'000, false));
    auto tooLarge = std::make_shared<bool>(false);
    auto body = std::make_shared<QByteArray>();
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, tooLarge] {
        // Reads at most one byte past the limit, enough to prove the excess without buffering
        // more. With a limit of 10 and 8 bytes held, it asks for 3, and a size of 11 is too large.
        const QByteArray piece = raw->read(maxFeedBytes + 1 - body->size());
        body->append(piece);
        if (body->size() > maxFeedBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    // Named: g++ 12 destroys a temporary with a destructor inside a
    // co_await expression twice.
    ReplyFinished finished{raw};
    co_await finished;
    if (*tooLarge)
        throw UpdateTransportError(QStringLiteral("the update information is larger than 1 MB."));
    // Qt also sets an error for answers such as 404. Those have a status and are returned, so the
    // caller must check it.
    if (raw->error() != QNetworkReply::NoError && statusOf(raw) == 0)
        throw UpdateTransportError(describe(raw));
    // Bytes may remain that no readyRead handler took, so the limit is tested again after adding
    // them.
    body->append(raw->readAll());
    if (body->size() > maxFeedBytes)
        throw UpdateTransportError(QStringLiteral("the update information is larger than 1 MB."));
    co_return FeedResponse{statusOf(raw), *body};
}

Task<DownloadResponse> NetworkUpdateTransport::download(QUrl url, QString filePath, qint64 maxBytes,
                                                        std::function<bool(const QUrl&)> allowHop)
{
    auto file = std::make_shared<QFile>(filePath);
    // NewOnly fails when the file exists, so nothing is overwritten. Opening before the request
    // also means a bad path fails without network traffic.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw UpdateTransportError(file->errorString());
    ReplyPtr reply(start(url, 60'000, true));
    QNetworkReply* raw = reply.get();
    auto failure = std::make_shared<QString>();
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, allowHop, failure](const QUrl& next) {
        // An empty allowHop refuses every redirect.
        if (allowHop && allowHop(next)) {
            Q_EMIT raw->redirectAllowed();
        } else {
            *failure = QStringLiteral("the server sent the download somewhere else (%1)").arg(next.toString());
            raw->abort();
        }
    });
    auto written = std::make_shared<qint64>(0);
    auto drain = [raw, file, written, maxBytes, failure] {
        if (!failure->isEmpty())
            return;
        const QByteArray piece = raw->readAll();
        // Tested before writing, so the file never grows past maxBytes.
        if (*written + piece.size() > maxBytes) {
            *failure = QStringLiteral("the update file is larger than %1 GB").arg(maxBytes / (1024 * 1024 * 1024));
            raw->abort();
            return;
        }
        if (file->write(piece) != piece.size()) {
            *failure = file->errorString();
            raw->abort();
            return;
        }
        *written += piece.size();
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, drain);
    // Named: g++ 12 destroys a temporary with a destructor inside a
    // co_await expression twice.
    ReplyFinished finished{raw};
    co_await finished;
    // Takes the remaining bytes, and may itself set a failure through the size or write check. The
    // test for a failure therefore has to follow it.
    if (failure->isEmpty())
        drain();
    file->close();
    if (!failure->isEmpty())
        throw UpdateTransportError(*failure);
    if (raw->error() != QNetworkReply::NoError && statusOf(raw) == 0)
        throw UpdateTransportError(describe(raw));
    // The URL is the one reached after redirects, which can differ from the one requested.
    co_return DownloadResponse{statusOf(raw), raw->url()};
}

} // namespace qvl
