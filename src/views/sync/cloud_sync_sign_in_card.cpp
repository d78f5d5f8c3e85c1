/*
 * Builds the iCloud fields from the stored settings and the live sign-in, and runs signing in,
 * signing out and taking a pasted address as tasks. `bind` attaches the card to the backend in use
 * and must come before the sign-in can be used, so `signIn` and `signOut` call it themselves.
 * `fields` is also the gate: an action starts only if the fields built at that moment offer it.
 * The busy flag lets one action run at a time. Each task holds its own reference to the sign-in
 * and, after waiting, touches the card only if that sign-in is still the bound one.
 */
#include "views/sync/cloud_sync_sign_in_card.h"

#include "platform/cloud/cloudkit_web/cloudkit_sign_in.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "ui/url_opener.h"

#include <QUrl>

#include <exception>

namespace qvl {

namespace cloud_sync_sign_in_card {
namespace {

// A container the service can know: Harnel's begin "iCloud.".
bool isContainerIdentifier(const QString& identifier)
{
    // The prefix has seven characters, so "iCloud." alone fails and "iCloud.a", with eight,
    // passes.
    return identifier.startsWith(QLatin1String("iCloud.")) && identifier.size() > 7;
}

QString callbackAddress(const CloudBackendSettings& settings)
{
    return CloudKitSignInListener::callbackAddress(quint16(settings.signInPort)).toString();
}

} // namespace
} // namespace cloud_sync_sign_in_card

CloudSyncSignInCard::CloudSyncSignInCard(CloudSyncSource& source, QObject* parent)
    : QObject(parent), m_source(source)
{
}

CloudSyncSignInCard::~CloudSyncSignInCard() = default;

std::optional<CloudSyncICloudFields> CloudSyncSignInCard::fields(const CloudBackendSettings& settings,
                                                                 bool locked) const
{
    // The actions below take this empty answer as "not offered" and do nothing.
    if (settings.backend != QLatin1String(cloudKitWebBackendName))
        return std::nullopt;
    CloudSyncICloudFields fields;
    fields.containerLabel = QStringLiteral("Container");
    fields.containerIdentifier = settings.containerIdentifier;
    fields.containerPlaceholder = QStringLiteral("iCloud.\u2026");
    fields.environmentLabel = QStringLiteral("Environment");
    fields.environments = {QStringLiteral("Production"), QStringLiteral("Development")};
    // Any other stored value, an empty one included, shows as Production.
    fields.environment = settings.environment == QLatin1String("Development") ? QStringLiteral("Development")
                                                                               : QStringLiteral("Production");
    fields.environmentHelp = QStringLiteral("Harnel from the App Store and TestFlight uses Production.");
    fields.apiTokenLabel = QStringLiteral("API token");
    fields.apiToken = settings.apiToken;
    fields.fieldsEnabled = !locked;

    // The guarded pointer turns null when the backend is destroyed, and the card then shows as not
    // signed in.
    const CloudKitWebDatabase::SignInState state =
        m_webDatabase ? m_webDatabase->signInState() : CloudKitWebDatabase::SignInState::notSignedIn;
    // An expired sign-in is offered a new one.
    fields.signedIn = state == CloudKitWebDatabase::SignInState::signedIn
                      || state == CloudKitWebDatabase::SignInState::signedInUntilQuit;
    fields.signInLine = CloudKitWebDatabase::signInStateText(state);
    fields.signIn = syncButton(QStringLiteral("Sign In\u2026"));
    // Both are needed: "iCloud.a" with an empty token leaves the button disabled and gives it the
    // help text below.
    const bool setUp = cloud_sync_sign_in_card::isContainerIdentifier(settings.containerIdentifier)
                       && !settings.apiToken.isEmpty();
    // Signing in stays open while sync is on: sync waits for it.
    fields.signIn.enabled = setUp && m_signIn && !m_signInBusy;
    if (!setUp)
        fields.signIn.help = QStringLiteral("Enter the container and the API token first.");
    fields.signOut = syncButton(QStringLiteral("Sign Out"));
    fields.signOut.enabled = !locked && m_signIn && !m_signInBusy;

    const CloudKitWebSignIn::Step step = m_signIn ? m_signIn->step() : CloudKitWebSignIn::Step::idle;
    // A message is shown only in these three steps and only while nobody is signed in, so text
    // left from an earlier step does not linger. Waiting for the browser is information; the other
    // two count as problems.
    if (!fields.signedIn && m_signIn && !m_signIn->message().isEmpty()
        && (step == CloudKitWebSignIn::Step::waitingForBrowser || step == CloudKitWebSignIn::Step::portTaken
            || step == CloudKitWebSignIn::Step::failed)) {
        fields.signInMessage = m_signIn->message();
        fields.signInMessageIsProblem = step != CloudKitWebSignIn::Step::waitingForBrowser;
    }
    // Pasting is the way round a taken port, so the field appears in that step alone.
    fields.pasteShown = !fields.signedIn && step == CloudKitWebSignIn::Step::portTaken;
    fields.pasteLabel = QStringLiteral("Address the browser shows");
    fields.pastePlaceholder =
        cloud_sync_sign_in_card::callbackAddress(settings) + QStringLiteral("?ckWebAuthToken=\u2026");
    fields.pastedAddress = m_pastedAddress;
    fields.usePasted = syncButton(QStringLiteral("Use This Address"));
    // Spaces alone do not enable the button. The trimming serves this test only; the address is
    // handed on as typed.
    fields.usePasted.enabled = !m_pastedAddress.trimmed().isEmpty() && !m_signInBusy;
    fields.pasteProblem = m_pasteProblem;
    return fields;
}

QString CloudSyncSignInCard::setupNote(const CloudBackendSettings& settings)
{
    return QStringLiteral("Ask Harnel's maker for the container identifier and an API token of that container whose "
                          "sign-in callback is ")
        + cloud_sync_sign_in_card::callbackAddress(settings)
        + QStringLiteral(", enter them here, then choose Sign In\u2026");
}

void CloudSyncSignInCard::bind()
{
    CloudKitWebDatabase* database = m_source.cloudKitWebDatabase();
    // Nothing to do when this backend already has its sign-in, or when there was no backend and
    // still is none. Rebinding regardless would drop a sign-in under way each time a button is
    // pressed.
    if (database == m_webDatabase.data() && (m_signIn || !database))
        return;
    if (m_webDatabase)
        disconnect(m_webDatabase, nullptr, this, nullptr);
    m_signIn.reset();
    // The replaced task will not clear this flag, because it finds itself no longer bound; left
    // set, it would keep the new backend's buttons disabled.
    m_signInBusy = false;
    m_pastedAddress.clear();
    m_pasteProblem.reset();
    m_webDatabase = database;
    if (!database)
        return;
    m_signIn = std::make_shared<CloudKitWebSignIn>(
        *database, [](const QUrl& address) { return openUrl(address); }, m_source.taskScheduler());
    // A plain pointer, used only for comparing. Capturing the shared one in a connection of the
    // same object would keep that object alive for good.
    CloudKitWebSignIn* bound = m_signIn.get();
    connect(bound, &CloudKitWebSignIn::stepChanged, this, [this, bound] {
        // A replaced sign-in still finishing its step says nothing here.
        if (bound == m_signIn.get())
            signInStepChanged();
    });
    // A sign-in the service no longer takes is forgotten by the backend.
    connect(database, &CloudDatabase::accountChanged, this, &CloudSyncSignInCard::changed);
    (void)spawn(this, loadWebToken(database), m_source.taskScheduler());
}

Task<void> CloudSyncSignInCard::loadWebToken(QPointer<CloudKitWebDatabase> database)
{
    if (!database)
        co_return;
    co_await database->loadToken();
    // The backend may have been replaced while the token loaded; only the bound one has anything
    // to show.
    if (database == m_webDatabase)
        Q_EMIT changed();
}

void CloudSyncSignInCard::signInStepChanged()
{
    if (m_signIn && m_signIn->step() == CloudKitWebSignIn::Step::signedIn) {
        // Once signed in, the pasted address and its problem are spent, whether the browser or the
        // paste brought the sign-in.
        m_pastedAddress.clear();
        m_pasteProblem.reset();
        // The account line follows the new sign-in.
        m_source.recheckSetup();
    }
    Q_EMIT changed();
}

void CloudSyncSignInCard::signIn()
{
    // Must come first, so that the fields below describe the backend of the current settings and
    // not the one bound before.
    bind();
    // Whether sync is on changes nothing of "Sign In…".
    const std::optional<CloudSyncICloudFields> shown = fields(m_source.backendSettings(), false);
    // An expired sign-in does not count as signed in, so it passes here and can be renewed.
    if (!shown || !shown->signIn.enabled || shown->signedIn)
        return;
    // Set before the task is spawned, so a second click already finds the button disabled.
    m_signInBusy = true;
    m_pasteProblem.reset();
    Q_EMIT changed();
    (void)spawn(this, runSignIn(), m_source.taskScheduler());
}

Task<void> CloudSyncSignInCard::runSignIn()
{
    // This copy keeps the sign-in alive during the wait even if `bind` replaces the member.
    const std::shared_ptr<CloudKitWebSignIn> signIn = m_signIn;
    if (!signIn)
        co_return;
    // A failure is held back until the card is usable again, then passed on; rethrowing at once
    // would leave the buttons disabled.
    std::exception_ptr failure;
    try {
        co_await signIn->signIn();
    } catch (...) {
        failure = std::current_exception();
    }
    // The backend may have been replaced meanwhile (and its sign-in with it).
    if (signIn == m_signIn) {
        m_signInBusy = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CloudSyncSignInCard::signOut(bool locked)
{
    bind();
    // With `locked` set the fields disable "Sign Out", so this one check also covers sync being
    // on.
    const std::optional<CloudSyncICloudFields> shown = fields(m_source.backendSettings(), locked);
    if (!shown || !shown->signOut.enabled)
        return;
    m_signInBusy = true;
    Q_EMIT changed();
    (void)spawn(this, runSignOut(), m_source.taskScheduler());
}

Task<void> CloudSyncSignInCard::runSignOut()
{
    const std::shared_ptr<CloudKitWebSignIn> signIn = m_signIn;
    if (!signIn)
        co_return;
    std::exception_ptr failure;
    try {
        co_await signIn->signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (signIn == m_signIn) {
        m_signInBusy = false;
        // Done after a failed sign-out too, since the sign-in may have changed before the failure.
        // The busy flag is cleared first, so whoever reads the fields during the check finds the
        // buttons usable.
        m_source.recheckSetup();
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CloudSyncSignInCard::setPastedAddress(const QString& address)
{
    // Setting the same text again sends no signal and keeps the problem shown; only a real edit
    // clears it.
    if (address == m_pastedAddress)
        return;
    m_pastedAddress = address;
    m_pasteProblem.reset();
    Q_EMIT changed();
}

void CloudSyncSignInCard::usePastedAddress()
{
    // Whether sync is on changes nothing of a pasted address.
    const std::optional<CloudSyncICloudFields> shown = fields(m_source.backendSettings(), false);
    // Without a bound sign-in the step counts as idle and pasting is not shown, so an address is
    // taken only in the port-taken step.
    if (!shown || !shown->pasteShown || !shown->usePasted.enabled || !m_signIn)
        return;
    m_signInBusy = true;
    Q_EMIT changed();
    (void)spawn(this, runPastedAddress(m_pastedAddress), m_source.taskScheduler());
}

// The address comes by value because the user may edit the field while the service is asked.
Task<void> CloudSyncSignInCard::runPastedAddress(QString address)
{
    const std::shared_ptr<CloudKitWebSignIn> signIn = m_signIn;
    if (!signIn)
        co_return;
    bool taken = false;
    std::exception_ptr failure;
    try {
        taken = co_await signIn->acceptPastedAddress(address);
    } catch (...) {
        failure = std::current_exception();
    }
    // The busy flag and the paste problem now belong to the new backend's sign-in, so neither is
    // touched; a failure is still passed on.
    if (signIn != m_signIn) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    m_signInBusy = false;
    // A failure says nothing about the address itself, so no paste problem is set for it.
    if (failure) {
        Q_EMIT changed();
        std::rethrow_exception(failure);
    }
    // Only an answer of "not taken" blames the address. A taken one is cleared by
    // `signInStepChanged` when the step reaches signed in.
    if (!taken)
        m_pasteProblem = QStringLiteral("This address holds no sign-in for this computer. Copy the whole address "
                                        "the browser shows after signing in.");
    Q_EMIT changed();
}

} // namespace qvl
