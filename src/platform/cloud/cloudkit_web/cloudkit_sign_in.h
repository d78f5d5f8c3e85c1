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
// a `ckWebAuthToken`. Anything else is answered 404 and ignored. The token is
// handed on and never logged.
class CloudKitSignInListener : public QObject {
    Q_OBJECT
public:
    static constexpr char callbackPath[] = "/quorvel-sign-in";
    static constexpr quint16 defaultPort = 53123;
    static constexpr std::chrono::minutes lifetime{5};

    explicit CloudKitSignInListener(TaskScheduler& scheduler, QObject* parent = nullptr);
    ~CloudKitSignInListener() override;

    // Listens on `port`; false when it cannot (the port is taken).
    bool start(quint16 port);
    void stop();
    bool isListening() const { return m_server.isListening(); }

    static QUrl callbackAddress(quint16 port);
    // The token of the address a browser shows after signing in (pasted by
    // the user): only the callback address on this computer's `port`.
    static std::optional<QString> tokenFromAddress(const QString& address, quint16 port);

Q_SIGNALS:
    void tokenReceived(const QString& token);
    // Listening ended: a token came, the time ran out or `stop`.
    void stopped();

private:
    void accept();
    void answer(class QTcpSocket* socket);

    QTcpServer m_server;
    OneShotTimer m_deadline;
    quint16 m_port = 0;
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
