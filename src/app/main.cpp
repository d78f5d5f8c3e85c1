#include "app/app_icon.h"
#include "app/quorvel_app.h"
#include "app/single_instance.h"
#include "app/sync_engine_binding.h"
#include "app/termination_signals.h"
#include "app/update/updater_hooks.h"
#include "model/localization.h"
#include "platform/first_frame_hold.h"
#include "platform/user_defaults.h"
#include "sync/engine/mac_cloud_sync.h"
#include "views/reports/report_web_engine.h"
#include "views/view_pages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    // The cores' times from the program's start, for the hold on the
    // read-ahead while the first window is made.
    qvl::first_frame_hold::prepare();
    // Report pages are served under a scheme that must exist before the
    // application does.
    qvl::prepareReportWebEngine();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("quorvel.app"));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    // The desktop entry the windows belong to, and the icon of every window.
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setWindowIcon(qvl::applicationIcon());
    // Quitting goes through the quit question, never around it.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("files"),
                                 qvl::localized(QStringLiteral("Databases, backups or files to import.")),
                                 QStringLiteral("[files...]"));
    parser.process(app);
    // Made absolute here: a running instance has a working folder of its own.
    QStringList files;
    for (const QString& argument : parser.positionalArguments())
        files.append(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));

    // One program per user: a later launch hands its files to the running
    // one and ends.
    qvl::SingleInstance instance(qvl::SingleInstance::defaultFolder());
    if (!instance.becomePrimary()) {
        if (instance.sendToPrimary(files))
            return 0;
        qCritical("Quorvel is already running but did not answer.");
        return 1;
    }

    qvl::installViewPages();
    qvl::QuorvelApp* running = nullptr;
    qvl::QuorvelAppServices services;
    services.updater = qvl::makeUpdaterHooks(&running);
    // The one sync engine: the start-up starts it (opening the synced file
    // when sync is on), quitting asks it about unsent changes and drains it;
    // it hears when the program becomes active and when it ends.
    qvl::MacCloudSync& sync = qvl::MacCloudSync::shared();
    services.sync = qvl::syncEngineHooks(sync);
    qvl::forwardApplicationEvents(app, sync);
    qvl::QuorvelApp quorvel(services);
    running = &quorvel;
    QObject::connect(&instance, &qvl::SingleInstance::filesReceived, &quorvel,
                     [&quorvel](const QStringList& paths) {
                         quorvel.bringMainWindowForward();
                         quorvel.handOverFiles(paths);
                     });
    // A logout or shutdown ends the program through the same orderly quit
    // (save, let sync drain within its bound), not in the middle of a write.
    qvl::TerminationSignals sessionEnd;
    QObject::connect(&sessionEnd, &qvl::TerminationSignals::received, &quorvel,
                     [&quorvel] { quorvel.requestSessionEndQuit(); });
    quorvel.handOverFiles(files);
    quorvel.delegate().applicationDidFinishLaunching();
    quorvel.showMainWindow();
    const int code = QApplication::exec();
    // Settings are written behind the interface thread: the last ones are
    // in the file before the program ends.
    qvl::UserDefaults::standard().flush();
    return code;
}
