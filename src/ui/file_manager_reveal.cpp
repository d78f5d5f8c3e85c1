/*
 * Asks the desktop's file manager over the session bus to select the file, and opens the enclosing
 * folder when the service is not available or answers with an error.
 */
#include "ui/file_manager_reveal.h"

#include "ui/url_opener.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QUrl>

namespace qvl {

void revealInFileManager(const QString& path)
{
    QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"), QDBusConnection::sessionBus());
    if (manager.isValid()) {
        // The call waits for the reply, which decides whether the fallback below is needed.
        const QDBusMessage reply = manager.call(QStringLiteral("ShowItems"),
                                                QStringList{QUrl::fromLocalFile(path).toString()}, QString());
        if (reply.type() != QDBusMessage::ErrorMessage)
            return;
    }
    openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace qvl
