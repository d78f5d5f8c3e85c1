/*
 * Elects one process per folder with a lock file and carries file paths from later launches to it
 * over a local socket. A launch tries becomePrimary first and, on false, uses sendToPrimary, which
 * frames the paths with encodeMessage. On the primary's side, acceptConnections hands each
 * connection to readFrom, which waits for the whole frame, decodes it and emits filesReceived. The
 * lock stays held for as long as the primary's object lives.
 */
#include "app/single_instance.h"

#include "store/files/file_utils.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace qvl {

namespace {

// Size of the quint32 length prefix; encodeMessage writes it and readFrom must expect the same
// number of bytes.
constexpr qint64 kHeaderBytes = 4;

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder)
{
}

SingleInstance::~SingleInstance()
{
    // Members are destroyed before QObject deletes its children. Without this close the lock would
    // be released while the server still listened, and the server's later cleanup could remove a
    // new primary's socket file.
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::lockPath() const
{
    return m_folder + QStringLiteral("/quorvel.lock");
}

QString SingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/quorvel.socket");
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::becomePrimary()
{
    // Going through the steps again would replace m_lock, which releases the held lock, and would
    // create a second server.
    if (m_primary)
        return true;
    makePrivateFolder(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process has ended is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // With the lock held, no live instance uses this folder, so the socket file can be removed and
    // created again below.
    m_primary = true;
    // Qt creates the lock file as the umask allows; it names this user's
    // running process and is nobody else's to read or replace.
    QFile::setPermissions(lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A socket file left by an instance that ended would block listening.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    // The option must be set before listen, which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    // A failed listen still leaves this process primary with the lock held; isListening tells the
    // two cases apart.
    if (!m_server->listen(socketPath()))
        qWarning("Quorvel: cannot receive files from later launches: %s", qPrintable(m_server->errorString()));
    return true;
}

std::optional<QByteArray> SingleInstance::encodeMessage(const QStringList& paths)
{
    const QByteArray body = paths.join(QLatin1Char('\n')).toUtf8();
    // The limit counts the UTF-8 body without the header: 65536 bytes still fit, 65537 do not.
    if (body.size() > maxMessageBytes)
        return std::nullopt;
    QByteArray message(kHeaderBytes, '\0');
    // A body of 258 bytes gets the header bytes 00 00 01 02.
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

std::optional<QStringList> SingleInstance::decodeMessageBody(const QByteArray& body)
{
    if (body.size() > maxMessageBytes)
        return std::nullopt;
    // Stateless makes a character cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    QStringList paths;
    // An empty body yields an empty list, not nullopt, so a launch without files is still
    // reported.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool hasControl = false;
        // One control character, such as a tab, drops the whole line; the other lines are kept.
        for (const QChar c : line)
            hasControl = hasControl || c.category() == QChar::Other_Control;
        if (!hasControl && QDir::isAbsolutePath(line))
            paths.append(line);
    }
    return paths;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A connection that sends nothing (or too little) is not kept open.
        QTimer::singleShot(readTimeoutMs, socket, [socket] {
            // The socket is the timer's context object, so this does not run for a connection that
            // was already finished and deleted.
            socket->abort();
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected; if the message is not complete
        // yet, this call changes nothing.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    // A sender may disconnect right after writing, so a closed socket is given up only when no
    // unread bytes remain.
    if (socket->state() != QLocalSocket::ConnectedState && socket->bytesAvailable() == 0)
        return;
    const qint64 available = socket->bytesAvailable();
    if (available < kHeaderBytes)
        return;
    // Peeking leaves the header in the buffer, so an incomplete message can be examined again from
    // its start on the next readyRead.
    const QByteArray header = socket->peek(kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    // Checked before waiting for the body. The second test also ends a connection with more than
    // 65540 bytes buffered, even when its stated length is small.
    if (length > maxMessageBytes || available > kHeaderBytes + maxMessageBytes) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (available < kHeaderBytes + qint64(length))
        return;
    socket->read(kHeaderBytes);
    const QByteArray body = socket->read(length);
    // One message per connection.
    socket->abort();
    socket->deleteLater();
    // Emitted last, when the body has been copied out and the connection is finished with.
    if (const std::optional<QStringList> paths = decodeMessageBody(body))
        Q_EMIT filesReceived(*paths);
}

bool SingleInstance::sendToPrimary(const QStringList& paths, int timeoutMs) const
{
    const std::optional<QByteArray> message = encodeMessage(paths);
    if (!message)
        return false;
    // The instance may be between taking its lock and listening.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // One deadline covers all attempts and the write. A missing socket file fails at once, hence
    // the pause between attempts; even a zero timeout gets one attempt.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(std::max<qint64>(0, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(*message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(std::max<qint64>(0, deadline.remainingTime()))))
            return false;
    }
    socket.disconnectFromServer();
    // True means the bytes were handed to the local socket. The primary sends no reply, so a
    // message it drops goes unnoticed here.
    return true;
}

} // namespace qvl
