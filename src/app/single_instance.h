#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace qvl {

// One running program per user. The first launch holds a lock file and
// listens on a local socket, both in the user's runtime folder, the socket
// reachable by this user only. A later launch finds the lock held and hands
// its files to the first one over the socket, then ends.
//
// The socket takes one message per connection and nothing but file paths: a
// 4-byte big-endian length, then that many bytes of UTF-8 text, one absolute
// path per line, at most `maxMessageBytes` in all. A longer or malformed
// message, or one that does not arrive within `readTimeoutMs`, closes the
// connection and is dropped; lines that are not absolute paths are dropped.
// Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxMessageBytes = 64 * 1024;
    static constexpr int readTimeoutMs = 5000;

    // `folder`: where the lock file and the socket live (created owner-only
    // when missing).
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder.
    static QString defaultFolder();

    QString lockPath() const;
    QString socketPath() const;

    // Takes the lock and starts listening. False when another process holds
    // the lock (that process is the one instance). A stale lock or socket
    // left by a process that ended is taken over.
    bool becomePrimary();
    bool isPrimary() const { return m_primary; }
    bool isListening() const;

    // The later launch's side: sends the paths (made absolute by the caller)
    // to the running instance, trying to reach it for up to `timeoutMs`.
    // False when no instance answered or the paths do not fit one message.
    bool sendToPrimary(const QStringList& paths, int timeoutMs = 5000) const;

    static std::optional<QByteArray> encodeMessage(const QStringList& paths);
    // The absolute paths of a message body (the bytes after the length); none
    // when the body is not valid UTF-8 or too long.
    static std::optional<QStringList> decodeMessageBody(const QByteArray& body);

Q_SIGNALS:
    // A later launch handed over these paths (possibly none: it was started
    // without files).
    void filesReceived(const QStringList& paths);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};

} // namespace qvl
