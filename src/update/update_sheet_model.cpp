/*
 * Derives the update sheet's and the software-update box's texts and choices from the checker, and
 * turns button presses into calls on it. Neither model caches progress or results: each getter
 * asks the checker again, and the relayed changed signal tells the view to read anew. The sheet's
 * primary control hangs on state(), which title, symbol, default key and action all consult, so
 * they agree with one another. The offered update is a copy held for the sheet's lifetime, whereas
 * the checker and the controller are held by reference and must outlive their models.
 */
#include "update/update_sheet_model.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace qvl {

UpdateSheetModel::UpdateSheetModel(UpdateChecker& checker, UpdateChecker::AvailableUpdate update, QObject* parent)
    : QObject(parent), m_checker(checker), m_update(std::move(update))
{
    // Signal to signal: the model adds no filtering, so a change in the checker that leaves this
    // sheet's texts the same is announced as well.
    connect(&m_checker, &UpdateChecker::changed, this, &UpdateSheetModel::changed);
}

UpdateSheetModel::State UpdateSheetModel::state() const
{
    // Tested first, so a running download wins over a prepared update. preparedSection() skips
    // this test, so its section can stay visible while the primary control is the spinner.
    if (m_checker.isDownloading())
        return State::downloading;
    if (const auto& prepared = m_checker.prepared()) {
        // In place needs both conditions. A bundle that was moved to Downloads counts as elsewhere
        // even when no reason was recorded.
        if (!prepared->notInPlaceReason && !prepared->isInDownloads)
            return State::preparedInPlace;
        return State::preparedElsewhere;
    }
    return State::available;
}

QString UpdateSheetModel::title() const
{
    return QStringLiteral("Update Available");
}

QString UpdateSheetModel::versionLine() const
{
    return QStringLiteral("Quorvel ") + m_update.appcast.version + QStringLiteral(" is ready to install. You're running ")
        + m_checker.runningVersionText() + u'.';
}

bool UpdateSheetModel::showsNotes() const
{
    // Notes can be missing or present but empty; both hide the card. notes() maps both to an empty
    // text, so callers decide by this function.
    return m_update.appcast.notes && !m_update.appcast.notes->isEmpty();
}

QString UpdateSheetModel::notes() const
{
    return m_update.appcast.notes.value_or(QString());
}

QString UpdateSheetModel::kindSymbol() const
{
    return m_update.kind == UpdatePackageKind::pkg ? QStringLiteral("shippingbox") : QStringLiteral("checkmark.shield");
}

QString UpdateSheetModel::kindText() const
{
    if (m_update.kind == UpdatePackageKind::pkg) {
        return QStringLiteral("Download & Install saves the installer package to your Downloads folder and shows it in "
                              "the file manager; install it with your system's package tools.");
    }
    return QStringLiteral("Download & Install downloads the new version and checks that it is genuine. Nothing changes "
                          "until you then press Install and Relaunch.");
}

// Uses the same two conditions as state(). A change to one must be made in the other, or the
// section and the primary button would describe different installs.
UpdateSheetModel::PreparedSection UpdateSheetModel::preparedSection() const
{
    const auto& prepared = m_checker.prepared();
    if (!prepared)
        return PreparedSection::none;
    if (!prepared->notInPlaceReason && !prepared->isInDownloads)
        return PreparedSection::inPlace;
    return PreparedSection::elsewhere;
}

QString UpdateSheetModel::verifiedText() const
{
    return QStringLiteral("Downloaded and verified — signed by the Quorvel developer.");
}

QString UpdateSheetModel::relaunchText() const
{
    const auto& prepared = m_checker.prepared();
    // absolutePath() drops the bundle's own name: for "/opt/apps/Quorvel.app" the sentence names
    // "/opt/apps". With nothing prepared the folder is empty, so this text is meant for the
    // in-place section only.
    const QString folder = prepared ? QDir::toNativeSeparators(QFileInfo(prepared->destinationURL).absolutePath()) : QString();
    return QStringLiteral("Install and Relaunch quits Quorvel (you'll be asked to save any unsaved changes first), "
                          "replaces the app in ")
        + folder + QStringLiteral(" and opens the new version.");
}

QString UpdateSheetModel::bannerText() const
{
    const auto& prepared = m_checker.prepared();
    if (prepared && prepared->notInPlaceReason)
        return *prepared->notInPlaceReason;
    // Covers an update that is elsewhere without a recorded reason, which happens when only
    // isInDownloads is set.
    return QStringLiteral("The app can't replace itself where it is.");
}

QString UpdateSheetModel::downloadsText() const
{
    return QStringLiteral("The new version was downloaded and verified, and is in your Downloads folder (the file manager "
                          "shows it). To finish: quit Quorvel, move the new “Quorvel.app” in place of the one you run, "
                          "and open it.");
}

QString UpdateSheetModel::progressText() const
{
    // The fallback keeps the spinner labelled while the checker has no progress text to give.
    return m_checker.progressText().value_or(QStringLiteral("Downloading…"));
}

QString UpdateSheetModel::primaryTitle() const
{
    switch (state()) {
    case State::available:
        return QStringLiteral("Download & Install");
    case State::preparedInPlace:
        return QStringLiteral("Install and Relaunch");
    case State::preparedElsewhere:
        return QStringLiteral("Show in File Manager");
    case State::downloading:
        // No button exists in this state. Leaving the switch instead of using a default label lets
        // the compiler warn when a new state is added without a title.
        break;
    }
    return QString();
}

QString UpdateSheetModel::primarySymbol() const
{
    switch (state()) {
    case State::available:
        return QStringLiteral("arrow.down.circle");
    case State::preparedInPlace:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case State::preparedElsewhere:
        return QStringLiteral("folder");
    case State::downloading:
        break;
    }
    return QString();
}

bool UpdateSheetModel::primaryIsDefault() const
{
    // The file manager button is left out, so Return does nothing while an update is prepared
    // elsewhere.
    const State s = state();
    return s == State::available || s == State::preparedInPlace;
}

void UpdateSheetModel::remindMeLater()
{
    Q_EMIT dismissRequested();
}

void UpdateSheetModel::openInBrowser()
{
    m_checker.openInBrowser(m_update);
}

// Reads the state at the moment of the press, not the one last drawn. If a download began in
// between, the press falls into the downloading case and does nothing.
void UpdateSheetModel::primaryAction()
{
    switch (state()) {
    case State::available:
        startDownload();
        break;
    case State::preparedInPlace:
        m_checker.installAndRelaunch();
        break;
    case State::preparedElsewhere:
        m_checker.showInFinder();
        break;
    case State::downloading:
        break;
    }
}

// The result tells the caller whether the key was used. On false nothing was done, so the key can
// be handled elsewhere.
bool UpdateSheetModel::returnKey()
{
    if (!primaryIsDefault())
        return false;
    primaryAction();
    return true;
}

void UpdateSheetModel::startDownload()
{
    // Needed although primaryAction() already excludes this state, because this method is public
    // and can be called directly.
    if (m_checker.isDownloading())
        return;
    // The kind picks the path: an installer package is only downloaded for the user to install,
    // while other kinds are downloaded and prepared for Install and Relaunch.
    if (m_update.kind == UpdatePackageKind::pkg)
        m_checker.downloadInstallerPackage(m_update);
    else
        m_checker.downloadAndPrepare(m_update);
}

void UpdateSheetModel::handleDisappear()
{
    // Closing the sheet gives up a prepared update, so a later offer starts from a new download.
    // During a download the checker is left alone, and closing the sheet does not cancel it.
    if (!m_checker.isDownloading())
        m_checker.discardPrepared();
}

// ----- the software-update box -----------------------------------------------------------------

SoftwareUpdateBoxModel::SoftwareUpdateBoxModel(AppUpdateController& updater, QObject* parent)
    : QObject(parent), m_updater(updater)
{
    connect(&m_updater, &AppUpdateController::changed, this, &SoftwareUpdateBoxModel::changed);
}

QString SoftwareUpdateBoxModel::versionLine() const
{
    return QStringLiteral("Version ") + m_updater.checker().runningVersionText();
}

QString SoftwareUpdateBoxModel::lastCheckedLine() const
{
    const std::optional<QDateTime> last = m_updater.checker().lastAutoCheck();
    if (!last)
        return QStringLiteral("Not checked yet");
    const QLocale locale;
    // Converted once, before date and time are taken apart, so both belong to the same zone. A
    // check at 23:30 UTC on 4 March shows as 00:30 on 5 March for a user at UTC+1.
    const QDateTime local = last->toLocalTime();
    return QStringLiteral("Last checked ") + locale.toString(local.date(), QLocale::ShortFormat) + u' '
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString SoftwareUpdateBoxModel::switchText() const
{
    return QStringLiteral("Check for updates automatically (about once a month)");
}

bool SoftwareUpdateBoxModel::switchEnabled() const
{
    return m_updater.checker().isFeedConfigured();
}

bool SoftwareUpdateBoxModel::autoEnabled() const
{
    return m_updater.checker().autoEnabled();
}

void SoftwareUpdateBoxModel::setAutoEnabled(bool enabled)
{
    m_updater.checker().setAutoEnabled(enabled);
}

bool SoftwareUpdateBoxModel::isChecking() const
{
    return m_updater.checker().isChecking();
}

QString SoftwareUpdateBoxModel::buttonText() const
{
    return isChecking() ? QStringLiteral("Checking…") : QStringLiteral("Check Now");
}

void SoftwareUpdateBoxModel::checkNow()
{
    m_updater.checker().checkNow(true);
}

QString SoftwareUpdateBoxModel::explanation() const
{
    // Without a feed the whole text is replaced, so the sentence naming the download host is built
    // only when a feed is configured.
    if (!m_updater.checker().isFeedConfigured())
        return UpdateChecker::notSetUpText();
    return QStringLiteral("Updates come from ") + m_updater.checker().downloadHost()
        + QStringLiteral(", the same download as the website. The app never installs anything on its own — you choose "
                         "when to download and install.");
}

} // namespace qvl
