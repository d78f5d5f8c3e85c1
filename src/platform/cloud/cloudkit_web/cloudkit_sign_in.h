#pragma once

#include "platform/async/task.h"
#include "platform/task_scheduler.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

namespace qvl {

class CloudKitWebDatabase;

// Takes the web sign-in token that the browser brings back to
// "http://127.0.0.1:<port>/quorvel-sign-in" after the user signed in: bound
// to 127.0.0.1 only, for five minutes at most, for one GET of that path with
// a `ckWebAuthToken` and the `state` secret of this attempt, which the
// sign-in page was given and hands back unchanged. Any web page open in the
// browser can make a request to the port, so a request without that secret,
// with another one, a second one, another method, or an Origin or Referer of
// a site that is neither this listener nor the sign-in page is answered 404
// without a token being read. The token is handed on and never logged.
class CloudKitSignInListener : public QObject {
    Q_OBJECT
public:
    static constexpr char callbackPath[] = "/quorvel-sign-in";
    static constexpr char secretParameter[] = "state";
    static constexpr quint16 defaultPort = 53123;
    static constexpr std::chrono::minutes lifetime{5};

    explicit CloudKitSignInListener(TaskScheduler& scheduler, QObject* parent = nullptr);
    ~CloudKitSignInListener() override;

    // Makes a new secret (the one of an earlier attempt is void from now on)
    // and listens on `port`; false when it cannot (the port is taken), the
    // secret then still serves a pasted address. `signInPage` is the page
    // whose redirect may bring the token back (its site may be the Referer).
    bool start(quint16 port, const QUrl& signInPage = {});
    void stop();
    bool isListening() const { return m_server.isListening(); }
    // The secret of the running attempt; empty when none runs or its token
    // was taken.
    const QString& secret() const { return m_secret; }

    static QUrl callbackAddress(quint16 port);
    // The token of the address a browser shows after signing in (pasted by
    // the user): only the callback address on this computer's `port`,
    // carrying `secret`.
    static std::optional<QString> tokenFromAddress(const QString& address, quint16 port, const QString& secret);

Q_SIGNALS:
    void tokenReceived(const QString& token);
    // Listening ended: a token came, the time ran out or `stop`.
    void stopped();

private:
    void accept();
    void answer(class QTcpSocket* socket);
    bool isAllowedSite(const QByteArray& value) const;

    QTcpServer m_server;
    OneShotTimer m_deadline;
    quint16 m_port = 0;
    QString m_secret;
    QString m_signInSite;
};

// "Sign In…" and "Sign Out" for the iCloud backend: asks the service who is
// signed in; when nobody is, opens the sign-in address in the browser and
// waits for the token through the listener, or through an address the user
// pastes when the port is taken.
class CloudKitWebSignIn : public QObject {
    Q_OBJECT
public:
    enum class Step { idle, waitingForBrowser, portTaken, signedIn, failed };
    using UrlOpener = std::function<bool(const QUrl&)>;

    CloudKitWebSignIn(CloudKitWebDatabase& database, UrlOpener opener, TaskScheduler& scheduler,
                      QObject* parent = nullptr);

    Step step() const { return m_step; }
    // What the card says about the step ("" while idle or signed in).
    QString message() const { return m_message; }
    bool isListening() const { return m_listener.isListening(); }

    Task<void> signIn();
    // The address the browser shows after signing in; false when it holds
    // no token for this computer's sign-in address.
    Task<bool> acceptPastedAddress(QString address);
    Task<void> signOut();

Q_SIGNALS:
    void stepChanged();

private:
    void setStep(Step step, QString message = {});
    Task<void> takeToken(QString token);

    QPointer<CloudKitWebDatabase> m_database;
    UrlOpener m_opener;
    TaskScheduler& m_scheduler;
    CloudKitSignInListener m_listener;
    Step m_step = Step::idle;
    QString m_message;
};

} // namespace qvl
