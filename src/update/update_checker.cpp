/*
 * Checks the update feed, compares its record with the running copy, then downloads, verifies and
 * stages a newer version. A check ends at best in an offer held in m_availableUpdate. From there
 * the update goes either to the Downloads folder as a package, or through a private staging folder
 * into m_prepared, which installAndRelaunch hands to the installer. The steps are coroutines
 * spawned on one scheduler; hashing, unpacking and verification go to a pool thread. Failures of
 * awaited steps come back as values in shared objects, and the coroutines look at them after each
 * wait.
 */
#include "update/update_checker.h"

#include "platform/async/background.h"
#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "update/update_transport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <mutex>
#include <stdexcept>
#include <variant>

#ifndef QVL_UPDATE_FEED
#define QVL_UPDATE_FEED "https://UPDATELOCATIONADDADDADD/appcast.json"
#endif
#ifndef QVL_UPDATE_SITE
#define QVL_UPDATE_SITE "https://quorvel.app/"
#endif
#ifndef QVL_BUNDLE_ID
#define QVL_BUNDLE_ID "app.quorvel.Quorvel"
#endif
#ifndef QVL_UPDATE_PUBKEY
#define QVL_UPDATE_PUBKEY ""
#endif
#ifndef QVL_UPDATE_KEYID
#define QVL_UPDATE_KEYID ""
#endif
#ifndef QVL_BUILD_NUMBER
#define QVL_BUILD_NUMBER ""
#endif

namespace qvl {

namespace {

constexpr qint64 kAutomaticInterval = 2'592'000;  // 30 days, in seconds
constexpr std::chrono::seconds kFirstCheckDelay{20};

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString describe(const std::exception& error)
{
    // Error carries its text in detail(); other exceptions have only what(), which is read as
    // UTF-8.
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return e->detail();
    return QString::fromUtf8(error.what());
}

QString describeError(const std::exception_ptr& error)
{
    try {
        // Needs a non-null pointer. Rethrowing gives access to the exception's type; something
        // thrown that isn't a std::exception gets a fixed text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

// A piece of a minimum system version: an optional sign and digits within
// 64 bits, else 0.
qint64 versionPiece(const QString& piece)
{
    bool ok = false;
    // The conversion fails on letters and on values past 64 bits, so "x" and a 30-digit number
    // both count as 0.
    const qint64 value = piece.toLongLong(&ok, 10);
    if (!ok || piece.isEmpty() || piece.contains(u' '))
        return 0;
    return value;
}

std::vector<qint64> threeComponents(const QString& text)
{
    std::vector<qint64> out;
    for (const QString& piece : text.split(u'.', Qt::SkipEmptyParts)) {
        if (out.size() == 3)
            break;
        out.push_back(versionPiece(piece));
    }
    out.resize(3, 0);
    return out;
}

void removeTree(const QString& path)
{
    // QDir takes an empty path for the current folder, so without this test an unset path would
    // delete that folder.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

// What a step that may fail gave: its value or its exception. Steps are
// awaited through `attempt`, so a failure is a value the coroutine looks at.
//
// g++ 12 destroys a temporary passed to a coroutine's by-value parameter
// twice (a lambda, or a std::function made from one): every argument of a
// coroutine here is a named object, moved or copied in.
template <typename T>
struct Attempt {
    // After the wait one of the two is set, so callers test `error` before they touch `value`.
    std::optional<T> value;
    std::exception_ptr error;
};

// The result goes through a shared pointer because the waiting caller and this coroutine both hold
// on to the object until the task has ended.
template <typename T>
Task<void> attempt(Task<T> task, std::shared_ptr<Attempt<T>> out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
}

// A void step has no value to keep. Success leaves the pointer untouched, so the caller must pass
// in a null one to tell the two outcomes apart.
Task<void> attemptVoid(Task<void> task, std::shared_ptr<std::exception_ptr> error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

// Runs `job` on a pool thread (see runInBackground). The job is a named
// std::function: g++ 12 mishandles temporaries with destructors inside a
// co_await expression.
template <typename R>
Task<R> inBackground(std::function<R()> job)
{
    std::function<R()> named = std::move(job);
    co_return co_await runInBackground(std::move(named));
}

std::variant<Appcast, QString> readRecord(const QByteArray& body)
{
    // A record that can't be read becomes its problem text, so performCheck can branch on the
    // variant. Exceptions of other types pass through.
    try {
        return Appcast::read(body);
    } catch (const AppcastReadError& error) {
        return error.description();
    }
}

std::mutex& sharedMutex()
{
    // A local static is built on first use, so the lock is ready even for a call made during
    // static initialization elsewhere.
    static std::mutex mutex;
    return mutex;
}

std::optional<UpdateCheckerServices>& sharedServicesSlot()
{
    static std::optional<UpdateCheckerServices> services;
    return services;
}

} // namespace

namespace {

Task<void> firstAutomaticCheck(UpdateChecker* checker)
{
    // A cancelled wait goes on to the check all the same.
    co_await sleep(std::chrono::duration_cast<std::chrono::milliseconds>(kFirstCheckDelay));
    co_await checker->performCheck(false);
}

} // namespace

UpdateCheckerServices UpdateCheckerServices::builtIn()
{
    UpdateCheckerServices services;
    services.feedAddress = QStringLiteral(QVL_UPDATE_FEED);
    services.downloadSiteAddress = QStringLiteral(QVL_UPDATE_SITE);
    services.running.bundleIdentifier = QStringLiteral(QVL_BUNDLE_ID);
    // An empty version or build number becomes none, so later code sees it as missing and doesn't
    // try to compare an empty text.
    services.running.shortVersion = nonEmpty(QCoreApplication::applicationVersion());
    services.running.bundleVersion = nonEmpty(QStringLiteral(QVL_BUILD_NUMBER));
    services.key.publicKey = QByteArray::fromBase64(QByteArrayLiteral(QVL_UPDATE_PUBKEY));
    services.key.keyID = QStringLiteral(QVL_UPDATE_KEYID);
    services.programPath = QCoreApplication::applicationFilePath();
    services.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    services.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Left unset on other systems, which makes meetsMinimumSystemVersion accept any minimum there.
    if (QSysInfo::productType() == QLatin1String("debian"))
        services.debianVersion = QSysInfo::productVersion();
    return services;
}

UpdateChecker::UpdateChecker(UpdateCheckerServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (m_services.transport) {
        m_transport = m_services.transport;
    } else {
        // The default transport is a child of this object and is deleted with it. One passed in
        // through the services gets no owner here.
        auto* network = new NetworkUpdateTransport(this);
        m_transport = network;
    }
    m_installer = m_services.installer ? m_services.installer : &UpdateInstaller::shared();
}

UpdateChecker::~UpdateChecker() = default;

UpdateChecker& UpdateChecker::shared()
{
    // The lock covers both the services slot and the instance, so two threads can't each create a
    // checker.
    std::lock_guard lock(sharedMutex());
    static UpdateChecker* instance = nullptr;
    if (!instance) {
        auto& services = sharedServicesSlot();
        // The services are copied at the first call, and the checker then lives until the process
        // ends.
        instance = new UpdateChecker(services ? *services : UpdateCheckerServices::builtIn());
    }
    return *instance;
}

void UpdateChecker::setSharedServices(UpdateCheckerServices services)
{
    std::lock_guard lock(sharedMutex());
    // Has an effect only before the first call of shared(), since the checker keeps the services
    // it was built with.
    sharedServicesSlot() = std::move(services);
}

TaskScheduler& UpdateChecker::scheduler() const
{
    // Besides running the coroutines, the scheduler supplies the clock for the automatic interval,
    // so a replaced one governs both.
    return m_services.scheduler ? *m_services.scheduler : TaskScheduler::mainThread();
}

UserDefaults& UpdateChecker::defaults() const
{
    return m_services.defaults ? *m_services.defaults : UserDefaults::standard();
}

// ----- published state -------------------------------------------------------------------------

void UpdateChecker::setAvailableUpdate(std::optional<AvailableUpdate> update)
{
    // The value is stored before the signal goes out, so a directly connected slot reads the new
    // state. The setters from here to setPrepared keep this order.
    m_availableUpdate = std::move(update);
    Q_EMIT changed();
}

void UpdateChecker::setUserMessage(std::optional<QString> message)
{
    m_userMessage = std::move(message);
    Q_EMIT changed();
}

void UpdateChecker::setIsChecking(bool value)
{
    m_isChecking = value;
    Q_EMIT changed();
}

void UpdateChecker::setIsDownloading(bool value)
{
    m_isDownloading = value;
    Q_EMIT changed();
}

void UpdateChecker::setProgressText(std::optional<QString> text)
{
    m_progressText = std::move(text);
    Q_EMIT changed();
}

void UpdateChecker::setPrepared(std::optional<PreparedAppUpdate> prepared)
{
    m_prepared = std::move(prepared);
    Q_EMIT changed();
}

// ----- settings ----------------------------------------------------------------------------------

bool UpdateChecker::autoEnabled() const
{
    // Without a stored choice, automatic checks count as switched on.
    return isFeedConfigured() && defaults().boolValue(autoKey, true);
}

QString UpdateChecker::notSetUpText()
{
    return QStringLiteral("Updates aren't set up for this copy of Quorvel, so it never checks for or installs them. "
                          "Get a new version the way you got this one.");
}

void UpdateChecker::setAutoEnabled(bool enabled)
{
    Q_EMIT changed();
    defaults().setValue(autoKey, enabled);
}

std::optional<QDateTime> UpdateChecker::lastAutoCheck() const
{
    const QVariant value = defaults().value(lastCheckKey);
    // A stored value of another type, or an invalid date, reads as no check so far and leads to
    // the delayed first check.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

bool UpdateChecker::isFeedConfigured() const
{
    return !m_services.feedAddress.contains(QLatin1String("UPDATELOCATIONADDADDADD"))
        && m_services.feedAddress.startsWith(QLatin1String("https://"));
}

QString UpdateChecker::runningVersionText() const
{
    return UpdateVersions::runningVersionText(m_services.running);
}

QString UpdateChecker::downloadHost() const
{
    return QUrl(m_services.downloadSiteAddress).host();
}

// ----- checking ----------------------------------------------------------------------------------

void UpdateChecker::checkAutomatically()
{
    // Once the flag is set, further calls schedule nothing, however often they are made.
    if (!autoEnabled() || !isFeedConfigured() || m_autoCheckScheduled)
        return;
    const std::optional<QDateTime> last = lastAutoCheck();
    // With no recorded check the first one waits 20 seconds, which keeps it out of the program's
    // start. An overdue check further down is spawned without that wait.
    if (!last) {
        m_autoCheckScheduled = true;
        spawn(this, firstAutomaticCheck(this), scheduler());
        return;
    }
    // Both sides are in milliseconds. 30 days are 2,592,000,000, more than a signed 32-bit number
    // holds, hence the 64-bit constant. Exactly 30 days isn't enough yet; one millisecond more is.
    const qint64 elapsedMs = last->msecsTo(scheduler().currentDateTime());
    if (elapsedMs > kAutomaticInterval * 1000) {
        m_autoCheckScheduled = true;
        spawn(this, performCheck(false), scheduler());
    }
}

void UpdateChecker::checkNow(bool userInitiated)
{
    if (!isFeedConfigured()) {
        // Only a check the user asked for explains why nothing happens.
        if (userInitiated) {
            setUserMessage(notSetUpText());
        }
        return;
    }
    // A request made while a check is running is dropped, not queued.
    if (m_isChecking)
        return;
    spawn(this, performCheck(userInitiated), scheduler());
}

Task<void> UpdateChecker::performCheck(bool userInitiated)
{
    // Tested before the busy flag is raised, so this exit has nothing to reset. The returns
    // further down must each clear the flag, or checkNow would ignore later requests.
    const QUrl url(m_services.feedAddress, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        co_return;
    setIsChecking(true);
    // Failures and "up to date" stay silent in an automatic check. A newer version that is found
    // is offered in both cases.
    auto say = [this, userInitiated](const QString& message) {
        if (userInitiated)
            setUserMessage(message);
    };

    auto fetched = std::make_shared<Attempt<FeedResponse>>();
    // The task is a named object that is then moved in, for the reason given at Attempt. The same
    // pattern is used at the other awaited steps.
    Task<FeedResponse> fetch = m_transport->fetchFeed(url);
    co_await attempt(std::move(fetch), fetched);
    if (fetched->error) {
        say(QStringLiteral("Couldn't check for updates: ") + describeError(fetched->error));
        setIsChecking(false);
        co_return;
    }
    const FeedResponse& response = *fetched->value;
    // A status of 0 passes here, while a package download must answer 200 to 299.
    if (response.status != 0 && (response.status < 200 || response.status > 299)) {
        say(QStringLiteral("Couldn't check for updates: the update server answered ") + QString::number(response.status)
            + QStringLiteral(" for ") + url.toString(QUrl::FullyEncoded)
            + QStringLiteral(". The update information file (appcast.json) may be missing from that folder."));
        setIsChecking(false);
        co_return;
    }
    const std::variant<Appcast, QString> read = readRecord(response.body);
    if (const auto* problem = std::get_if<QString>(&read)) {
        say(QStringLiteral("Couldn't check for updates: ") + *problem);
        setIsChecking(false);
        co_return;
    }
    const Appcast record = std::get<Appcast>(read);

    // The time is stored as soon as a readable record has arrived, whatever the comparison then
    // says, and manual checks count too. A failed fetch keeps the old time, so it doesn't put off
    // the next automatic check by 30 days.
    defaults().setValue(lastCheckKey, scheduler().currentDateTime());
    Q_EMIT changed();

    const std::optional<qint64> runningBuild = UpdateVersions::runningBuild(m_services.running);
    if (!runningBuild) {
        say(QStringLiteral("Couldn't compare versions (this copy's build number isn't a number). The newest version is ")
            + record.version + QStringLiteral("; you're running ") + runningVersionText() + u'.');
        setIsChecking(false);
        co_return;
    }
    const int order = UpdateVersions::compareComponents(
        UpdateVersions::versionComponents(record.version),
        UpdateVersions::versionComponents(UpdateVersions::runningShortVersion(m_services.running)));
    // The version decides first and the build only breaks a tie. With 2.1 build 40 running, 2.1
    // build 41 is offered, but 2.0 build 99 is not.
    const bool newer = order > 0 || (order == 0 && *runningBuild < record.build);
    if (!newer) {
        say(QStringLiteral("You're up to date — ") + runningVersionText() + QStringLiteral(" is the newest version."));
        setIsChecking(false);
        co_return;
    }
    if (!meetsMinimumSystemVersion(record.minimumSystemVersion)) {
        say(QStringLiteral("Version ") + record.version + QStringLiteral(" needs Debian ")
            + record.minimumSystemVersion.value_or(QString())
            + QStringLiteral(" or later. Your current version keeps working."));
        setIsChecking(false);
        co_return;
    }
    const auto resolved = resolveDownload(record, m_services.downloadSiteAddress);
    // The result is either an address with its package kind or the refusal to show, so a refused
    // address never becomes an offer.
    if (const auto* refusal = std::get_if<UpdateFailure>(&resolved)) {
        say(refusal->message());
        setIsChecking(false);
        co_return;
    }
    const ResolvedDownload& download = std::get<ResolvedDownload>(resolved);
    // A prepared copy of the same build is kept, so checking again doesn't throw away a finished
    // download.
    if (!m_prepared || m_prepared->build != record.build)
        discardPrepared();
    // Each offer gets a fresh identifier, even when the same version was offered before.
    setAvailableUpdate(AvailableUpdate{QUuid::createUuid(), record, download.url, download.kind});
    setIsChecking(false);
}

bool UpdateChecker::meetsMinimumSystemVersion(const std::optional<QString>& minimum) const
{
    // A blank minimum is treated like none.
    if (!minimum || minimum->trimmed().isEmpty())
        return true;
    // Other systems have no version to compare with.
    if (!m_services.debianVersion)
        return true;
    const std::vector<qint64> needed = threeComponents(minimum->trimmed());
    const std::vector<qint64> running = threeComponents(*m_services.debianVersion);
    // With 12.4 running and 12.5 needed, 12, 4, 0 is compared with 12, 5, 0 and the update is
    // refused. A needed "12" passes, as its missing pieces are 0.
    return UpdateVersions::compareComponents(running, needed) >= 0;
}

// ----- the sheet's small actions -----------------------------------------------------------------

void UpdateChecker::discardPrepared()
{
    // An install the installer holds as pending still needs the staged app, so then neither the
    // files nor the state are touched. For a copy already in Downloads only the state is cleared
    // and the files stay for the user.
    const bool armed = m_installer->pending().has_value();
    if (m_prepared && !m_prepared->isInDownloads && !armed)
        removeTree(m_prepared->stagingFolder);
    if (!armed)
        setPrepared(std::nullopt);
}

void UpdateChecker::showInFinder()
{
    if (m_prepared && m_services.reveal)
        m_services.reveal(m_prepared->newAppURL);
}

void UpdateChecker::openInBrowser(const AvailableUpdate& update)
{
    // The address is tested again right before it leaves the program. If it fails, the offer is
    // withdrawn along with the message.
    if (isAllowedDownloadURL(update.downloadURL, m_services.downloadSiteAddress)) {
        if (m_services.openInBrowser)
            m_services.openInBrowser(update.downloadURL);
        return;
    }
    setAvailableUpdate(std::nullopt);
    setUserMessage(QStringLiteral("This update's download address isn't on the Quorvel download site, so it wasn't opened."));
}

void UpdateChecker::reportDownloadFailure(const std::exception_ptr& error, const AvailableUpdate& update)
{
    try {
        // Rethrown to reach the overload that takes the exception itself. The pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reportDownloadFailure(e, update);
    } catch (...) {
        reportDownloadFailure(std::runtime_error("an unknown error"), update);
    }
}

void UpdateChecker::reportDownloadFailure(const std::exception& error, const AvailableUpdate& update)
{
    // This clears m_availableUpdate while `update` is still read below, so callers must pass an
    // object of their own, not a reference into that member. The coroutines do so by taking the
    // update by value.
    setAvailableUpdate(std::nullopt);
    // An UpdateFailure already holds the text for the user. Other errors get a lead-in and the
    // direct address, so the user has another way to get the file.
    if (const auto* failure = dynamic_cast<const UpdateFailure*>(&error)) {
        setUserMessage(failure->message());
    } else {
        setUserMessage(QStringLiteral("The download failed: ") + describe(error)
                       + QStringLiteral(". You can also download the update directly: ")
                       + update.downloadURL.toString(QUrl::FullyEncoded));
    }
    setIsDownloading(false);
    setProgressText(std::nullopt);
}

// ----- downloading -------------------------------------------------------------------------------

QString sha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UpdateTransportError(file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    for (;;) {
        // Reading in pieces of 1 MiB keeps memory use flat for large packages.
        chunk = file.read(1024 * 1024);
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
    }
    // An empty chunk means either the end of the file or a failed read. Without this test, a read
    // error halfway would give the digest of the first half as if it were the whole file's.
    if (file.error() != QFileDevice::NoError)
        throw UpdateTransportError(file.errorString());
    return QString::fromLatin1(hash.result().toHex());
}

QString UpdateChecker::makeStagingFolder() const
{
    const QString base = m_services.cacheFolder.isEmpty() ? QDir::tempPath() : m_services.cacheFolder;
    const QString updates = QDir(base).filePath(QStringLiteral("updates"));
    const QFileDevice::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // mkpath accepts a folder that already exists. The permissions are set every time, so an
    // existing folder is narrowed to its owner as well.
    if (!QDir().mkpath(updates) || !QFile::setPermissions(updates, ownerOnly))
        throw Error(QStringLiteral("Software Update"), QStringLiteral("the folder %1 couldn't be made").arg(updates));
    const QString staging = QDir(updates).filePath(
        QStringLiteral("QuorvelUpdate-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Unlike mkpath, mkdir fails when the folder exists, so a returned staging folder is always
    // newly made.
    if (!QDir().mkdir(staging) || !QFile::setPermissions(staging, ownerOnly))
        throw Error(QStringLiteral("Software Update"), QStringLiteral("the folder %1 couldn't be made").arg(staging));
    return staging;
}

Task<void> UpdateChecker::downloadUpdateFile(AvailableUpdate update, std::shared_ptr<Staged> out)
{
    // Without a checksum nothing could be verified later, so this stops before a folder is made or
    // a byte is transferred.
    const std::optional<QString> expected = update.appcast.normalizedSHA256();
    if (!expected) {
        throw UpdateFailure(QStringLiteral(
            "This update can't be installed from inside the app because the update information has no \"sha256\" "
            "checksum for it. Please get the update from the website or contact support."));
    }
    // Made before the transfer: the download is written into it from the
    // start, never into a shared folder.
    out->stagingFolder = makeStagingFolder();
    out->file = QDir(out->stagingFolder).filePath(QStringLiteral("download.") + rawValue(update.kind));
    const QString site = m_services.downloadSiteAddress;
    auto transfer = std::make_shared<Attempt<DownloadResponse>>();
    // The site is captured by value, so the callback doesn't depend on this object's members
    // during the transfer.
    const std::function<bool(const QUrl&)> allowHop = [site](const QUrl& hop) { return isAllowedDownloadURL(hop, site); };
    const QUrl address = update.downloadURL;
    const QString target = out->file;
    Task<DownloadResponse> download = m_transport->download(address, target, maxDownloadBytes, allowHop);
    co_await attempt(std::move(download), transfer);
    // From here on the first failure is kept and the remaining checks are skipped. They all meet
    // at the cleanup below, the one place that deletes the folder.
    std::exception_ptr failure = transfer->error;
    if (!failure && (transfer->value->status < 200 || transfer->value->status > 299)) {
        failure = std::make_exception_ptr(UpdateFailure(
            QStringLiteral("The update file wasn't found on the server (error ") + QString::number(transfer->value->status)
            + QStringLiteral("). You can also download it directly: ") + update.downloadURL.toString(QUrl::FullyEncoded)));
    }
    // The callback judges the addresses met on the way; this judges the one where the transfer
    // ended.
    if (!failure && !transfer->value->finalURL.isEmpty() && !isAllowedDownloadURL(transfer->value->finalURL, site))
        failure = std::make_exception_ptr(UpdateFailure(offSiteMessage(site)));
    // Declared at the coroutine's own scope: g++ 12 destroys an object of a
    // nested block that spans a suspension twice.
    auto digest = std::make_shared<Attempt<QString>>();
    const QString file = out->file;
    // The path is copied into the job because the job runs on another thread.
    const std::function<QString()> job = [file] { return sha256Hex(file); };
    Task<QString> hashing = inBackground(job);
    if (!failure) {
        setProgressText(QStringLiteral("Checking the download…"));
        co_await attempt(std::move(hashing), digest);
        failure = digest->error;
        // The digest is lower-case hexadecimal and the comparison is exact, so the expected text
        // must have the same form.
        if (!failure && *digest->value != *expected) {
            failure = std::make_exception_ptr(UpdateFailure(QStringLiteral(
                "The downloaded update didn't match its published checksum, so it was deleted and not opened. Try "
                "again later, or download it from the website.")));
        }
    }
    if (failure) {
        // The folder is deleted before the exception goes on, so a caller that sees a failure has
        // nothing to clean up. After success the folder belongs to the caller.
        removeTree(out->stagingFolder);
        std::rethrow_exception(failure);
    }
}

void UpdateChecker::downloadInstallerPackage(const AvailableUpdate& update)
{
    // Set before the coroutine is spawned, so the busy state shows without waiting for its first
    // step.
    setIsDownloading(true);
    setProgressText(QStringLiteral("Downloading…"));
    spawn(this, runInstallerPackage(update), scheduler());
}

// Takes the update by value: the object behind the caller's reference may be gone when the
// coroutine resumes.
Task<void> UpdateChecker::runInstallerPackage(AvailableUpdate update)
{
    auto staged = std::make_shared<Staged>();
    auto failure = std::make_shared<std::exception_ptr>();
    Task<void> download = downloadUpdateFile(update, staged);
    co_await attemptVoid(std::move(download), failure);
    if (*failure) {
        reportDownloadFailure(*failure, update);
        co_return;
    }
    saveInstallerPackage(update, *staged);
}

void UpdateChecker::saveInstallerPackage(const AvailableUpdate& update, const Staged& staged)
{
    const QString folder = m_services.downloadsFolder.isEmpty() ? QDir::tempPath() : m_services.downloadsFolder;
    QDir().mkpath(folder);
    const QString name = QStringLiteral("Quorvel-") + fileNameSafe(update.appcast.version) + QStringLiteral(".pkg");
    // The test below must rule out links, because isDir follows them. For a link to a folder only
    // the link is removed, not the contents of the folder it points to.
    const QString target = QDir(folder).filePath(name);
    // A package of the same name from an earlier download is replaced.
    if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink())
        QDir(target).removeRecursively();
    else
        QFile::remove(target);
    QFile file(staged.file);
    // QFile falls back to copying when the target lies on another file system, so the cache and
    // Downloads may be on different disks.
    const bool moved = file.rename(target);
    const QString problem = file.errorString();
    // The staging folder goes in both outcomes. The error text was taken just before, while it
    // still described the move.
    removeTree(staged.stagingFolder);
    if (!moved) {
        reportDownloadFailure(std::make_exception_ptr(Error(QStringLiteral("Software Update"), problem)), update);
        return;
    }
    setAvailableUpdate(std::nullopt);
    if (m_services.reveal)
        m_services.reveal(target);
    // Never opened from here: the package is installed with the system's
    // own tools, by the user.
    setUserMessage(QStringLiteral("The update was downloaded but not opened, so you can keep working. When you're ready, "
                                  "save your database and open ")
                   + name + QStringLiteral(" in your Downloads folder."));
    setIsDownloading(false);
    setProgressText(std::nullopt);
}

void UpdateChecker::downloadAndPrepare(const AvailableUpdate& update)
{
    // Both values are what the downloaded app is verified against, so without them the download
    // isn't started.
    const std::optional<qint64> build = UpdateVersions::runningBuild(m_services.running);
    if (m_services.running.bundleIdentifier.isEmpty() || !build) {
        setUserMessage(QStringLiteral("This copy of Quorvel can't identify itself, so it can't install updates in place. "
                                      "Use Open in Browser to download the update."));
        return;
    }
    // An earlier prepared copy is dropped first, unless its install is already pending.
    discardPrepared();
    setIsDownloading(true);
    setProgressText(QStringLiteral("Downloading…"));
    spawn(this, runDownloadAndPrepare(update, m_services.running.bundleIdentifier, *build), scheduler());
}

Task<void> UpdateChecker::runDownloadAndPrepare(AvailableUpdate update, QString bundleIdentifier, qint64 ownBuild)
{
    auto staged = std::make_shared<Staged>();
    auto failure = std::make_shared<std::exception_ptr>();
    Task<void> download = downloadUpdateFile(update, staged);
    co_await attemptVoid(std::move(download), failure);
    if (*failure) {
        reportDownloadFailure(*failure, update);
        co_return;
    }
    setProgressText(QStringLiteral("Checking the app…"));
    // The job runs on a pool thread, so it works on copies taken here and not on members that may
    // change meanwhile.
    const UpdateSigningKey key = m_services.key;
    const QString shortVersion = UpdateVersions::runningShortVersion(m_services.running);
    const UpdatePackageKind kind = update.kind;
    const QString package = staged->file;
    const QString folder = staged->stagingFolder;
    auto verified = std::make_shared<Attempt<std::pair<QString, qint64>>>();
    using Verified = std::pair<QString, qint64>;
    const std::function<Verified()> job = [kind, package, folder, bundleIdentifier, ownBuild, shortVersion, key] {
        // The app is unpacked into the staging folder and verified there, before it can become a
        // prepared update. If either call throws, the exception ends up in `verified` and the
        // folder is deleted below.
        const QString app = UpdateInstaller::unpackApp(kind, package, folder);
        const qint64 build = UpdateInstaller::verifyApp(app, bundleIdentifier, ownBuild, shortVersion, key);
        return Verified(app, build);
    };
    Task<Verified> checking = inBackground(job);
    co_await attempt(std::move(checking), verified);
    if (verified->error) {
        removeTree(folder);
        reportDownloadFailure(verified->error, update);
        co_return;
    }
    // The unpacked app is what gets installed, so the package file is no longer needed.
    QFile::remove(package);
    const QString destination = UpdateInstaller::bundleOfProgram(m_services.programPath);
    // A reason means the running copy can't be replaced where it is. It is stored with the
    // prepared update, where installAndRelaunch takes it as a refusal.
    const std::optional<QString> reason =
        UpdateInstaller::replaceInPlaceProblem(destination, m_services.programPath, m_installer->services().probes);
    // Must come before moveToDownloads, which works on m_prepared. The last value says that the
    // app isn't in Downloads yet.
    setPrepared(PreparedAppUpdate{update.appcast.version, verified->value->second, folder, verified->value->first,
                                  destination, reason, false});
    if (reason)
        moveToDownloads();
    setIsDownloading(false);
    setProgressText(std::nullopt);
}

namespace {

// Moves a tree, copying it when it lies on another file system.
bool moveTree(const QString& from, const QString& to)
{
    // A rename moves the whole tree in one step. The rest is the slower way, entry by entry, for
    // when that fails.
    if (QDir().rename(from, to))
        return true;
    const QFileInfo source(from);
    // Links are tested first because isFile follows them. A link makes the move fail, so none is
    // copied.
    if (source.isSymLink())
        return false;
    if (source.isFile()) {
        if (!QFile::copy(from, to))
            return false;
        QFile::setPermissions(to, source.permissions());
        return QFile::remove(from);
    }
    // Fails when the folder already exists, so trees are not merged.
    if (!QDir().mkdir(to))
        return false;
    // Hidden and system entries must be asked for by name, or they would be left out of the copy
    // and then deleted with the source.
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!moveTree(entry.filePath(), QDir(to).filePath(entry.fileName())))
            return false;
    }
    // Set only after the contents are in place, since a folder its owner can't write to would
    // refuse its own entries.
    QFile::setPermissions(to, source.permissions());
    return QDir(from).removeRecursively();
}

} // namespace

void UpdateChecker::moveToDownloads()
{
    if (!m_prepared)
        return;
    // A copy, because setPrepared replaces the member further down while the old paths are still
    // in use.
    const PreparedAppUpdate current = *m_prepared;
    const QString base = m_services.downloadsFolder.isEmpty() ? QDir::tempPath() : m_services.downloadsFolder;
    const QString target = QDir(base).filePath(QStringLiteral("Quorvel ") + fileNameSafe(current.version));
    // A folder left by an earlier download of the same version is replaced, which also clears the
    // way for the move.
    QDir(target).removeRecursively();
    const QString moved = QDir(target).filePath(QFileInfo(current.newAppURL).fileName());
    // If the move fails, the user is shown the app at its staging path and m_prepared stays as it
    // was, reason included.
    if (!QDir().mkpath(target) || !moveTree(current.newAppURL, moved)) {
        if (m_services.reveal)
            m_services.reveal(current.newAppURL);
        return;
    }
    // Only after the move has succeeded, since the app was in this folder until then.
    removeTree(current.stagingFolder);
    PreparedAppUpdate next = current;
    // From now on the staging folder is the one in Downloads. isInDownloads must be set in the
    // same update, or discardPrepared would delete the user's copy.
    next.stagingFolder = target;
    next.newAppURL = moved;
    next.isInDownloads = true;
    setPrepared(next);
    if (m_services.reveal)
        m_services.reveal(moved);
}

// ----- installing --------------------------------------------------------------------------------

void UpdateChecker::installAndRelaunch()
{
    // Only an app that is still staged and may replace the running copy goes on. A copy in
    // Downloads is left for the user to install.
    if (!m_prepared || m_prepared->notInPlaceReason || m_prepared->isInDownloads)
        return;
    // The installer may report a problem later, so the callback holds a guarded pointer and does
    // nothing once this object is gone.
    QPointer<UpdateChecker> self(this);
    m_installer->prepareInstall(*m_prepared, m_services.programPath, [self](const QString& text) {
        if (self)
            self->reportInstallProblem(text);
    });
    // The offer is closed only when the installer has taken the install on. Otherwise it stays,
    // and the user can try again.
    if (m_installer->pending())
        setAvailableUpdate(std::nullopt);
}

void UpdateChecker::reportInstallProblem(const QString& text)
{
    setUserMessage(text);
}

// ----- controller --------------------------------------------------------------------------------

AppUpdateController::AppUpdateController(UpdateChecker& checker, QObject* parent)
    : QObject(parent), m_checker(checker)
{
    // The checker's one signal is passed on as it is, so a listener needs to connect only to the
    // controller. Qt ends the connection when either object is destroyed.
    connect(&checker, &UpdateChecker::changed, this, &AppUpdateController::changed);
}

AppUpdateController& AppUpdateController::shared()
{
    // Neither the controller nor the shared checker is deleted, so the reference between them
    // stays valid until the process ends.
    static AppUpdateController* instance = new AppUpdateController(UpdateChecker::shared());
    return *instance;
}

} // namespace qvl
