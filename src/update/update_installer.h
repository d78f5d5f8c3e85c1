#pragma once

#include "update/appcast.h"
#include "update/update_records.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class TaskScheduler;

// What the updater asks about the place the running copy lives in. The
// defaults look at the real system; tests (which may run as root, where
// every folder is writable) give their own answers.
struct InstallPlaceProbes {
    // A dpkg list file names this program.
    std::function<bool(const QString& programPath)> installedByPackageManager;
    // The path lies on a file system mounted read-only.
    std::function<bool(const QString& path)> isOnReadOnlyVolume;
    // The current user may write to the path.
    std::function<bool(const QString& path)> isWritable;

    static InstallPlaceProbes system();
};

// The key the running copy checks updates against: built into the program,
// never read from a download, the feed or the settings.
struct UpdateSigningKey {
    QByteArray publicKey;  // 32 raw bytes; empty when the build has none
    QString keyID;
};

// Unpacking, checking and installing a downloaded update. The checks are
// functions without state; the one instance holds the install armed for
// quit. Main thread for the instance, any thread for the functions.
class UpdateInstaller {
public:
    struct PendingInstall {
        QString script;
        QString newApp;
        QString destination;
        QString workFolder;

        bool operator==(const PendingInstall&) const = default;
    };

    // What arming and quitting need of the application.
    struct Services {
        // Asks the application to quit through its usual quit question;
        // false when the quit was refused (the user cancelled).
        std::function<bool()> requestQuit;
        // Where the next quit step is posted (the main thread's turn).
        TaskScheduler* scheduler = nullptr;
        InstallPlaceProbes probes = InstallPlaceProbes::system();
        QString logFile;  // the helper's log
        qint64 processId = 0;  // the process the helper waits for
        int maxPasses = 1200;
    };

    UpdateInstaller();
    explicit UpdateInstaller(Services services);
    static UpdateInstaller& shared();

    void setServices(Services services) { m_services = std::move(services); }
    const Services& services() const { return m_services; }

    const std::optional<PendingInstall>& pending() const { return m_pending; }

    // ----- unpacking and finding the bundle -----
    static std::vector<QString> appBundles(const QString& folder);
    static std::optional<QString> pickApp(const std::vector<QString>& candidates);
    static std::optional<QString> findApp(const QString& folder);
    // Unpacks the staged package into staging/"expanded" and returns the new
    // bundle in it; throws UpdateFailure.
    static QString unpackApp(UpdatePackageKind kind, const QString& packagePath, const QString& stagingFolder);

    // ----- verifying -----
    // Checks the new bundle's identity, that it is newer and its signature;
    // returns its build number or throws UpdateFailure.
    static qint64 verifyApp(const QString& appPath, const QString& bundleIdentifier, qint64 ownBuild,
                            const QString& runningShortVersion, const UpdateSigningKey& key);

    // ----- where the running copy lives -----
    // The bundle a program at `programPath` belongs to: the folder ending in
    // ".app" that holds it as Contents/Linux/<program>, else the program's
    // own folder (which then can't be replaced).
    static QString bundleOfProgram(const QString& programPath);
    // Why the bundle can't be replaced where it is; none when it can.
    static std::optional<QString> replaceInPlaceProblem(const QString& bundlePath, const QString& programPath,
                                                        const InstallPlaceProbes& probes);

    // ----- installing at quit -----
    // The helper script's text; `maxPasses` half-second waits for the
    // program to end.
    static QString scriptText(int maxPasses = 1200);
    // Arms the install of `update` for quit and asks the application to quit
    // on the next turn; refusals go to `report`.
    void prepareInstall(const PreparedAppUpdate& update, const QString& programPath,
                        std::function<void(const QString&)> report);
    void quitAndInstall(const std::function<void(const QString&)>& report);
    // At termination: starts the helper for the armed install, at most once.
    void launchHelper();

private:
    Services m_services;
    std::optional<PendingInstall> m_pending;
};

} // namespace qvl
