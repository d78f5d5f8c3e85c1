#include "update/update_installer.h"

#include "platform/task_scheduler.h"
#include "update/bundle_signature.h"
#include "update/info_plist.h"
#include "update/update_zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

#include <sys/statvfs.h>
#include <unistd.h>

namespace qvl {

namespace {

QString refusalNotSigned()
{
    return QStringLiteral("This copy of Quorvel isn't signed by a developer team, so it can't check who signed the update "
                          "and won't install it in place. Use Open in Browser to download the update instead.");
}

bool dpkgListNames(const QString& programPath)
{
    const QString canonical = QFileInfo(programPath).canonicalFilePath();
    QDirIterator lists(QStringLiteral("/var/lib/dpkg/info"), {QStringLiteral("*.list")}, QDir::Files);
    while (lists.hasNext()) {
        QFile file(lists.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line == programPath || (!canonical.isEmpty() && line == canonical))
                return true;
        }
    }
    return false;
}

} // namespace

InstallPlaceProbes InstallPlaceProbes::system()
{
    InstallPlaceProbes probes;
    probes.installedByPackageManager = dpkgListNames;
    probes.isOnReadOnlyVolume = [](const QString& path) {
        struct statvfs info {};
        // Unreadable counts as not read-only.
        return ::statvfs(QFile::encodeName(path).constData(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
    };
    probes.isWritable = [](const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; };
    return probes;
}

UpdateInstaller::UpdateInstaller() = default;

UpdateInstaller::UpdateInstaller(Services services) : m_services(std::move(services)) {}

UpdateInstaller& UpdateInstaller::shared()
{
    static UpdateInstaller instance;
    return instance;
}

std::vector<QString> UpdateInstaller::appBundles(const QString& folder)
{
    std::vector<QString> out;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isDir())
            continue;
        if (pathExtension(entry.fileName()).toLower() == QLatin1String("app"))
            out.push_back(entry.filePath());
    }
    return out;
}

std::optional<QString> UpdateInstaller::pickApp(const std::vector<QString>& candidates)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).fileName() == QLatin1String("Quorvel.app"))
            return candidate;
    }
    if (!candidates.empty())
        return candidates.front();
    return std::nullopt;
}

std::optional<QString> UpdateInstaller::findApp(const QString& folder)
{
    if (auto app = pickApp(appBundles(folder)))
        return app;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || entry.fileName() == QLatin1String("__MACOSX"))
            continue;
        if (auto app = pickApp(appBundles(entry.filePath())))
            return app;
    }
    return std::nullopt;
}

QString UpdateInstaller::unpackApp(UpdatePackageKind kind, const QString& packagePath, const QString& stagingFolder)
{
    const QString expanded = QDir(stagingFolder).filePath(QStringLiteral("expanded"));
    if (!QDir().mkpath(expanded))
        throw Error(QStringLiteral("Software Update"), QStringLiteral("the folder %1 couldn't be made").arg(expanded));
    if (kind == UpdatePackageKind::pkg)
        throw UpdateFailure(QStringLiteral("An installer package is saved to your Downloads folder, not unpacked."));
    try {
        UpdateZipReader::extract(packagePath, expanded);
    } catch (const UpdateZipError& error) {
        throw UpdateFailure(QStringLiteral("The downloaded update couldn't be unzipped (") + error.reason()
                            + QStringLiteral("). Please get the update from the website or contact support."));
    }
    if (auto app = findApp(expanded))
        return *app;
    throw UpdateFailure(QStringLiteral(
        "The downloaded update doesn't contain Quorvel.app. Please get the update from the website or contact support."));
}

qint64 UpdateInstaller::verifyApp(const QString& appPath, const QString& bundleIdentifier, qint64 ownBuild,
                                  const QString& runningShortVersion, const UpdateSigningKey& key)
{
    std::optional<QMap<QString, QString>> plist;
    {
        QFile file(QDir(appPath).filePath(QStringLiteral("Contents/Info.plist")));
        // One byte more than a plist may hold, so a larger file is refused.
        if (file.open(QIODevice::ReadOnly))
            plist = readInfoPlist(file.read(64 * 1024 + 1));
    }
    if (!plist) {
        throw UpdateFailure(QStringLiteral("The downloaded app is damaged (it has no Info.plist). Please get the update "
                                           "from the website or contact support."));
    }
    const QString identifier = plist->value(QStringLiteral("CFBundleIdentifier"));
    if (identifier != bundleIdentifier) {
        throw UpdateFailure(QStringLiteral("The downloaded app isn't Quorvel (its identifier is \"") + identifier
                            + QStringLiteral("\"), so it was deleted and not installed."));
    }
    const QString buildText = plist->value(QStringLiteral("CFBundleVersion"));
    const QString shortVersion = plist->value(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0"));
    const std::optional<qint64> newBuild = UpdateVersions::leadingInteger(buildText);
    const int order = UpdateVersions::compareComponents(UpdateVersions::versionComponents(shortVersion),
                                                        UpdateVersions::versionComponents(runningShortVersion));
    const bool newer = order > 0 || (order == 0 && newBuild && *newBuild > ownBuild);
    if (!newer || !newBuild) {
        throw UpdateFailure(QStringLiteral("The downloaded app (build ") + buildText
                            + QStringLiteral(") isn't newer than the one you're running (build ") + QString::number(ownBuild)
                            + QStringLiteral("), so it wasn't installed."));
    }
    if (key.publicKey.isEmpty() || !isPlausibleKeyID(key.keyID))
        throw UpdateFailure(refusalNotSigned());
    checkBundleSignature(appPath, bundleIdentifier, key.keyID, key.publicKey);
    return *newBuild;
}

QString UpdateInstaller::bundleOfProgram(const QString& programPath)
{
    const QFileInfo program(programPath);
    QDir linux = program.absoluteDir();
    if (linux.dirName() == QLatin1String("Linux") && linux.cdUp() && linux.dirName() == QLatin1String("Contents")
        && linux.cdUp())
        return linux.absolutePath();
    return program.absolutePath();
}

std::optional<QString> UpdateInstaller::replaceInPlaceProblem(const QString& bundlePath, const QString& programPath,
                                                              const InstallPlaceProbes& probes)
{
    if (pathExtension(bundlePath).toLower() != QLatin1String("app"))
        return QStringLiteral("Quorvel isn't running from an app bundle, so it can't replace itself.");
    if (probes.installedByPackageManager && probes.installedByPackageManager(programPath))
        return QStringLiteral("Quorvel was installed by the system's package manager, so it can't replace itself.");
    if (probes.isOnReadOnlyVolume && probes.isOnReadOnlyVolume(bundlePath)) {
        return QStringLiteral("This copy is running from a read-only disk (for example the disk image it came on), so it "
                              "can't replace itself.");
    }
    const QString parent = QFileInfo(bundlePath).absolutePath();
    for (const QString& path : {parent, bundlePath, QDir(bundlePath).filePath(QStringLiteral("Contents"))}) {
        if (probes.isWritable && !probes.isWritable(path)) {
            return QStringLiteral("Your account can't replace the app in ") + parent
                + QStringLiteral(" (it may have been installed by an administrator or with the installer package).");
        }
    }
    return std::nullopt;
}

QString UpdateInstaller::scriptText(int maxPasses)
{
    return QStringLiteral(R"SH(#!/bin/sh
# Quorvel's update helper. Started as Quorvel quits: waits until the program
# has ended, puts the new copy in place of the old one, opens it again and
# removes the downloaded files. Every step is written to the log.
MAX_PASSES=%1

APP_PID="$1"
NEW_APP="$2"
DEST_APP="$3"
WORK_DIR="$4"
LOG_FILE="$5"

trap '' HUP

# A log that can't be opened must not stop the install.
if ! ( : >>"$LOG_FILE" ) 2>/dev/null; then
    LOG_FILE=/dev/null
fi
exec >>"$LOG_FILE" 2>&1

echo "---- $(/bin/date): installing $NEW_APP over $DEST_APP"

PASSES=0
while /bin/kill -0 "$APP_PID" 2>/dev/null; do
    PASSES=$((PASSES + 1))
    if [ "$PASSES" -gt "$MAX_PASSES" ]; then
        echo "Quorvel did not quit within 10 minutes; nothing was changed."
        exit 1
    fi
    /bin/sleep 0.5
done

case "$DEST_APP" in
    *.app) ;;
    *)
        echo "Unexpected destination: $DEST_APP"
        exit 1
        ;;
esac

reopen() {
    "$DEST_APP/Contents/Linux/quorvel" </dev/null >/dev/null 2>&1 &
}

if [ ! -d "$NEW_APP" ]; then
    echo "The new copy is missing; nothing was changed."
    reopen
    exit 1
fi

OLD_APP="${DEST_APP%.app} (old $$).app"
if ! /bin/mv "$DEST_APP" "$OLD_APP"; then
    echo "Could not move the old copy aside; nothing was changed."
    reopen
    exit 1
fi

# The new copy's permissions are set here, not carried over from the
# download: folders 0755, and nothing writable by group or others, so no other
# account can change the program before it next starts.
copy_new() {
    /bin/cp -R "$NEW_APP" "$DEST_APP" &&
        /usr/bin/find "$DEST_APP" -type d -exec /bin/chmod 0755 {} + &&
        /usr/bin/find "$DEST_APP" -type f -exec /bin/chmod go-w {} +
}

if copy_new; then
    if ! /bin/rm -rf "$OLD_APP"; then
        echo "Could not remove $OLD_APP; it can be deleted by hand."
    fi
    echo "Installed."
else
    echo "Copying the new version failed; putting the old copy back."
    /bin/rm -rf "$DEST_APP"
    # The downloaded files are kept when the old copy can't go back: they
    # are then the only other copy.
    if ! /bin/mv "$OLD_APP" "$DEST_APP"; then
        echo "Could not put the old copy back; it is at $OLD_APP."
        exit 1
    fi
fi

reopen
/bin/rm -rf "$WORK_DIR"
exit 0
)SH")
        .arg(maxPasses);
}

void UpdateInstaller::prepareInstall(const PreparedAppUpdate& update, const QString& programPath,
                                     std::function<void(const QString&)> report)
{
    if (update.notInPlaceReason || update.isInDownloads)
        return;
    if (!QFileInfo::exists(update.newAppURL)) {
        report(QStringLiteral("The downloaded update is no longer there. Please check for updates again."));
        return;
    }
    if (auto problem = replaceInPlaceProblem(update.destinationURL, programPath, m_services.probes)) {
        report(*problem);
        return;
    }
    const QString script = QDir(update.stagingFolder).filePath(QStringLiteral("install-update.sh"));
    QSaveFile file(script);
    const QByteArray text = scriptText(m_services.maxPasses).toUtf8();
    QString problem;
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        problem = file.errorString();
    else if (!QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        problem = QStringLiteral("its permissions couldn't be set");
    if (!problem.isEmpty()) {
        report(QStringLiteral("The update couldn't be prepared for installing: ") + problem);
        return;
    }
    if (!m_services.logFile.isEmpty())
        QDir().mkpath(QFileInfo(m_services.logFile).absolutePath());
    m_pending = PendingInstall{script, update.newAppURL, update.destinationURL, update.stagingFolder};
    // After the button press and the sheet's closing are over.
    TaskScheduler& scheduler = m_services.scheduler ? *m_services.scheduler : TaskScheduler::mainThread();
    scheduler.post([this, report] { quitAndInstall(report); });
}

void UpdateInstaller::quitAndInstall(const std::function<void(const QString&)>& report)
{
    const bool quitting = m_services.requestQuit && m_services.requestQuit();
    if (quitting || !m_pending)
        return;
    m_pending.reset();
    report(QStringLiteral("Quorvel didn't quit, so nothing was installed. The update is still downloaded: choose Check for "
                          "Updates… again and press Install and Relaunch when you're ready."));
}

void UpdateInstaller::launchHelper()
{
    if (!m_pending)
        return;
    const PendingInstall install = *std::exchange(m_pending, std::nullopt);
    const qint64 pid = m_services.processId > 0 ? m_services.processId : qint64(::getpid());
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), QStringLiteral("/bin/sh \"$0\" \"$@\" </dev/null >/dev/null 2>&1 &"),
                          install.script, QString::number(pid), install.newApp, install.destination,
                          install.workFolder, m_services.logFile.isEmpty() ? QStringLiteral("/dev/null") : m_services.logFile});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        qWarning("Quorvel: couldn't start the update helper: %s", qPrintable(process.errorString()));
        return;
    }
    process.waitForFinished();
}

} // namespace qvl
