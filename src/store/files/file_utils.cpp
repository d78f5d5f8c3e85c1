/*
 * Creates and checks folders and looks at single paths through direct POSIX calls, with lstat so
 * that a link in the last place of a path is seen and not followed. Two policies share the
 * helpers: preparePrivateFolder repairs, creating what is missing and setting mode 0700, while the
 * folder problem functions change nothing and return a sentence to show. The write check runs the
 * read check first and adds one access test, and requireUsableFolder turns its text into an Error.
 * No state is kept between calls.
 */
#include "store/files/file_utils.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl {

namespace {

const QString writeTitle = QStringLiteral("Could not write the file.");

QString shown(const QString& path)
{
    return QStringLiteral("\u201c") + QDir::toNativeSeparators(path) + QStringLiteral("\u201d");
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// False covers a missing entry, an empty path and a refused lookup alike; `info` is filled only on
// true.
bool lstatOf(const QString& path, struct stat& info)
{
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && ::lstat(native.constData(), &info) == 0;
}

QString linkProblem(const QString& path)
{
    return shown(path)
        + QStringLiteral(" is a symbolic link. Quorvel does not write a team's data through links, which could lead "
                         "anywhere.");
}

// Creates one missing folder owner-only. False (with errno) when it could
// not be created; a folder made meanwhile by someone else is left to the
// caller's checks.
bool makeOneFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), S_IRWXU) == 0) {
        // The umask can only take bits away; owner access is what is needed.
        ::chmod(native.constData(), S_IRWXU);
        return true;
    }
    // A file standing at a middle step makes the next mkdir fail with ENOTDIR; at the last step
    // the caller's type check finds it.
    return errno == EEXIST;
}

} // namespace

void preparePrivateFolder(const QString& folder)
{
    // Dropping a trailing slash matters: with one, lstat would follow a link to its folder and the
    // link check below would miss it.
    const QString path = QDir::cleanPath(folder);
    if (path.isEmpty())
        throw Error(writeTitle, QStringLiteral("No folder was given."));
    struct stat info {};
    if (!lstatOf(path, info)) {
        // Every missing folder on the way is created owner-only too.
        QStringList missing;
        QString at = path;
        struct stat parent {};
        // Walks up to the nearest existing entry. For /a/b/c with only /a there, `missing` becomes
        // /a/b, /a/b/c: parents first, as mkdir needs them. A relative path ends with an empty
        // `at`.
        while (!at.isEmpty() && at != QLatin1String("/") && !lstatOf(at, parent)) {
            missing.prepend(at);
            const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
            at = slash > 0 ? at.left(slash) : QString();
        }
        for (const QString& step : std::as_const(missing)) {
            if (!makeOneFolder(step))
                throw Error(writeTitle, QStringLiteral("%1 could not be created: %2").arg(shown(step), systemReason(errno)));
        }
        // The first lookup failed, so `info` is read again for the checks below.
        if (!lstatOf(path, info))
            throw Error(writeTitle, QStringLiteral("%1 could not be created.").arg(shown(path)));
    }
    if (S_ISLNK(info.st_mode))
        throw Error(writeTitle, linkProblem(path));
    if (!S_ISDIR(info.st_mode))
        throw Error(writeTitle, QStringLiteral("%1 is not a folder.").arg(shown(path)));
    // All twelve mode bits count: 0750 and 02700 are both reset, while a folder already at 0700
    // needs no chmod, which could fail for a non-owner.
    if ((info.st_mode & 07777) != S_IRWXU) {
        const QByteArray native = QFile::encodeName(path);
        if (::chmod(native.constData(), S_IRWXU) != 0)
            throw Error(writeTitle, QStringLiteral("%1 could not be made private to you: %2")
                                        .arg(shown(path), systemReason(errno)));
    }
}

bool makePrivateFolder(const QString& path)
{
    try {
        preparePrivateFolder(path);
    } catch (const Error&) {
        return false;
    }
    return true;
}

QString folderWriteProblem(const QString& folder)
{
    const QString problem = folderReadProblem(folder);
    if (!problem.isEmpty())
        return problem;
    const QString path = QDir::cleanPath(folder);
    // Adding or renaming entries takes search permission as well as write permission.
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("Quorvel cannot write to %1.").arg(shown(path));
    return {};
}

QString folderReadProblem(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    struct stat info {};
    if (!lstatOf(path, info))
        return QStringLiteral("%1 does not exist.").arg(shown(path));
    if (S_ISLNK(info.st_mode))
        return linkProblem(path);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder.").arg(shown(path));
    // Mode 0755 passes and 0775 is refused; so is 01777, as the sticky bit is not considered.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 can be changed by other users of this computer, so Quorvel does not keep a team's "
                              "data there. Take away the write permission of group and others, or choose another "
                              "folder.")
            .arg(shown(path));
    if (::access(QFile::encodeName(path).constData(), R_OK | X_OK) != 0)
        return QStringLiteral("Quorvel cannot read %1.").arg(shown(path));
    return {};
}

void requireUsableFolder(const QString& path)
{
    const QString problem = folderWriteProblem(path);
    if (!problem.isEmpty())
        throw Error(writeTitle, problem);
}

QString applicationDataFolder()
{
    const QString name = QCoreApplication::applicationName();
    // Without a name, the path built below would be the data location shared by all applications.
    if (name.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + name;
}

bool entryExists(const QString& path)
{
    struct stat info {};
    return lstatOf(path, info);
}

bool isSymbolicLink(const QString& path)
{
    struct stat info {};
    return lstatOf(path, info) && S_ISLNK(info.st_mode);
}

bool isPlainFile(const QString& path)
{
    struct stat info {};
    return lstatOf(path, info) && S_ISREG(info.st_mode);
}

bool isProcessRunning(qint64 pid)
{
    // kill takes zero and negative IDs as process groups, and a larger value would change in the
    // cast to pid_t.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only tests for existence. EPERM means the process exists but belongs to another
    // user; an ended process not yet reaped still counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace qvl
