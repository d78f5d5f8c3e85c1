/*
 * Connects the shared installer and checker to the desktop and the application, then returns the
 * callbacks through which the shell drives them. Services are set while this function runs;
 * checks, the helper launch and the anchor wait until the shell calls their hook.
 */
#include "app/update/updater_hooks.h"

#include "app/quorvel_app.h"
#include "app/update/update_presentation_anchor.h"
#include "app/web_pages.h"
#include "ui/file_manager_reveal.h"
#include "update/update_checker.h"

#include <QStandardPaths>

namespace qvl {

UpdaterHooks makeUpdaterHooks(QuorvelApp* const* app)
{
    // Takes the present services, replaces two entries and sets them back, so the other entries
    // keep their values.
    UpdateInstaller::Services installer = UpdateInstaller::shared().services();
    // *app is read at the time of the call, so the pointer variable must outlive the installer's
    // use of it. While it is null the answer is false, as for a cancelled quit.
    installer.requestQuit = [app] { return *app && (*app)->requestQuit() != TerminateReply::cancel; };
    installer.logFile = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/Logs/Quorvel Update.log");
    UpdateInstaller::shared().setServices(installer);

    UpdateCheckerServices services = UpdateCheckerServices::builtIn();
    services.reveal = [](const QString& path) { revealInFileManager(path); };
    services.openInBrowser = [](const QUrl& url) { openUrl(url); };
    UpdateChecker::setSharedServices(services);

    UpdaterHooks hooks;
    hooks.linkAndCheckAutomatically = [](StoreFace& store) {
        UpdateChecker::shared().setStore(&store);
        AppUpdateController::shared();
        UpdateChecker::shared().checkAutomatically();
    };
    hooks.hasPendingInstall = [] { return UpdateInstaller::shared().pending().has_value(); };
    hooks.checkNow = [] {
        AppUpdateController::shared();
        UpdateChecker::shared().checkNow(true);
    };
    hooks.willTerminate = [] { UpdateInstaller::shared().launchHelper(); };
    hooks.makePresentationAnchor = [](QWidget* window, UIScale& scale) -> QObject* {
        // The anchor becomes a child of the window, which deletes it.
        return new UpdatePresentationAnchor(UpdateChecker::shared(), scale, window);
    };
    return hooks;
}

} // namespace qvl
