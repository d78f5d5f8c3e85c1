#pragma once

#include "platform/async/task.h"
#include "update/appcast.h"
#include "update/update_installer.h"
#include "update/update_records.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace qvl {

class TaskScheduler;
class UpdateTransport;
class UserDefaults;

// Everything the checker reads of its surroundings. `builtIn()` gives the
// program's own: the settings chosen when it was built, the application's
// version, the user's folders and the network. Tests give their own.
struct UpdateCheckerServices {
    UserDefaults* defaults = nullptr;          // none: the standard defaults
    TaskScheduler* scheduler = nullptr;        // none: the main thread's
    UpdateTransport* transport = nullptr;      // none: the network
    UpdateInstaller* installer = nullptr;      // none: the shared one
    QString feedAddress;
    QString downloadSiteAddress;
    RunningApp running;
    UpdateSigningKey key;
    QString programPath;
    // The user's cache folder: downloads are staged in a private folder
    // under it, never in the shared temporary folder.
    QString cacheFolder;
    QString downloadsFolder;
    // The running system's version when it is Debian; none on other systems
    // (which every minimum passes).
    std::optional<QString> debianVersion;
    // Shows a file selected in the file manager.
    std::function<void(const QString& path)> reveal;
    // Opens an https address in the browser.
    std::function<void(const QUrl& url)> openInBrowser;

    static UpdateCheckerServices builtIn();
};

// The self-updater's one shared state: the offer of a newer version, the
// running check or download, the verified update waiting to be installed
// and the last message for the user. Every change is announced by
// `changed()`, once per change, on the main thread. Main thread only.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    struct AvailableUpdate {
        QUuid id;
        Appcast appcast;
        QUrl downloadURL;
        UpdatePackageKind kind = UpdatePackageKind::zip;

        bool operator==(const AvailableUpdate&) const = default;
    };

    static inline const QString lastCheckKey = QStringLiteral("UpdateChecker.lastAutoCheck");
    static inline const QString autoKey = QStringLiteral("UpdateChecker.autoEnabled");
    static constexpr qint64 maxDownloadBytes = qint64(1024) * 1024 * 1024;

    explicit UpdateChecker(UpdateCheckerServices services, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The process's checker, made on first use with the services given to
    // `setSharedServices` (the built-in ones when none were).
    static UpdateChecker& shared();
    static void setSharedServices(UpdateCheckerServices services);

    // ----- published state -----
    const std::optional<AvailableUpdate>& availableUpdate() const { return m_availableUpdate; }
    bool isChecking() const { return m_isChecking; }
    bool isDownloading() const { return m_isDownloading; }
    const std::optional<QString>& progressText() const { return m_progressText; }
    const std::optional<PreparedAppUpdate>& prepared() const { return m_prepared; }
    const std::optional<QString>& userMessage() const { return m_userMessage; }
    // The sheet and the alert clear these when they close.
    void setAvailableUpdate(std::optional<AvailableUpdate> update);
    void setUserMessage(std::optional<QString> message);

    // The open database's store; only held.
    void setStore(QObject* store) { m_store = store; }
    QObject* store() const { return m_store; }

    // ----- settings -----
    // Off, whatever is stored, in a copy built without an update server:
    // there is nothing to check.
    bool autoEnabled() const;
    void setAutoEnabled(bool enabled);
    std::optional<QDateTime> lastAutoCheck() const;
    bool isFeedConfigured() const;
    // What a copy without an update server says when asked to check.
    static QString notSetUpText();
    // Announces a change of state that lives outside the checker.
    void announceChange() { Q_EMIT changed(); }

    // ----- identity -----
    QString runningVersionText() const;
    QString downloadHost() const;
    const UpdateCheckerServices& services() const { return m_services; }
    UpdateInstaller& installer() { return *m_installer; }

    // ----- checking -----
    void checkAutomatically();
    void checkNow(bool userInitiated);
    Task<void> performCheck(bool userInitiated);
    bool meetsMinimumSystemVersion(const std::optional<QString>& minimum) const;

    // ----- the sheet's small actions -----
    void discardPrepared();
    void showInFinder();
    void openInBrowser(const AvailableUpdate& update);
    void reportDownloadFailure(const std::exception& error, const AvailableUpdate& update);
    void reportDownloadFailure(const std::exception_ptr& error, const AvailableUpdate& update);

    // ----- downloading, preparing, installing -----
    void downloadInstallerPackage(const AvailableUpdate& update);
    void downloadAndPrepare(const AvailableUpdate& update);
    void installAndRelaunch();
    void reportInstallProblem(const QString& text);
    void moveToDownloads();

Q_SIGNALS:
    void changed();

private:
    struct Staged {
        QString stagingFolder;
        QString file;
    };
    // Fills `out` once the download is checked.
    Task<void> downloadUpdateFile(AvailableUpdate update, std::shared_ptr<Staged> out);
    Task<void> runInstallerPackage(AvailableUpdate update);
    void saveInstallerPackage(const AvailableUpdate& update, const Staged& staged);
    Task<void> runDownloadAndPrepare(AvailableUpdate update, QString bundleIdentifier, qint64 ownBuild);
    QString makeStagingFolder() const;
    TaskScheduler& scheduler() const;
    UserDefaults& defaults() const;
    void setIsChecking(bool value);
    void setIsDownloading(bool value);
    void setProgressText(std::optional<QString> text);
    void setPrepared(std::optional<PreparedAppUpdate> prepared);

    UpdateCheckerServices m_services;
    std::unique_ptr<UpdateTransport> m_ownTransport;
    UpdateTransport* m_transport = nullptr;
    UpdateInstaller* m_installer = nullptr;
    QPointer<QObject> m_store;
    bool m_autoCheckScheduled = false;

    std::optional<AvailableUpdate> m_availableUpdate;
    bool m_isChecking = false;
    bool m_isDownloading = false;
    std::optional<QString> m_progressText;
    std::optional<PreparedAppUpdate> m_prepared;
    std::optional<QString> m_userMessage;
};

// The SHA-256 of a file as 64 lower-case hexadecimal digits, read in
// 1 MiB pieces; throws UpdateTransportError when the file can't be read.
QString sha256Hex(const QString& path);

// Re-announces every change of the shared checker, so that a view showing
// settings the checker keeps in the user defaults refreshes too.
class AppUpdateController : public QObject {
    Q_OBJECT
public:
    explicit AppUpdateController(UpdateChecker& checker, QObject* parent = nullptr);
    static AppUpdateController& shared();
    UpdateChecker& checker() const { return m_checker; }

Q_SIGNALS:
    void changed();

private:
    UpdateChecker& m_checker;
};

} // namespace qvl
