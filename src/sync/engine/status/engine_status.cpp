#include "sync/engine/status/engine_status.h"

#include "sync/engine/sync_display_texts.h"

namespace qvl {

namespace engine_status {
namespace {

using Kind = SyncStatus::Kind;

// The statuses under which sync works: a text on them is what the backend
// waits for.
bool working(Kind kind)
{
    return kind == Kind::upToDate || kind == Kind::receiving || kind == Kind::sending || kind == Kind::pending
        || kind == Kind::starting;
}

// "1 team from the other computer could not be read; kept aside", or
// "3 items …" when they are of several datasets.
QString setAsideText(const std::map<SyncDataset, qint64>& setAside, bool throughFolder)
{
    qint64 count = 0;
    for (const auto& [dataset, n] : setAside)
        count += n;
    const QString what = setAside.size() == 1 ? noun(setAside.begin()->first, count)
                                              : QLatin1String(count == 1 ? "item" : "items");
    const QString& from = serviceWordsThroughFolder(throughFolder).fromElsewhere;
    return QStringLiteral("%1 %2 %3 could not be read; kept aside").arg(count).arg(what, from);
}

} // namespace
} // namespace engine_status

SyncStatus EngineStatus::decide(const SyncStatusInputs& in)
{
    using Kind = SyncStatus::Kind;
    using Source = SyncProblemSource;
    SyncStatus next = SyncStatus::of(Kind::upToDate);
    const auto hasProblem = [&in](Source source) { return in.problems && in.problems->contains(source); };
    if (!in.enabled && in.working)
        next = SyncStatus::of(Kind::turningOn);
    else if (!in.enabled)
        next = SyncStatus::of(Kind::off);
    else if (in.setupProblem)
        next = SyncStatus::withText(Kind::notSetUp, *in.setupProblem);
    else if (!in.activeForOpenDatabase)
        next = SyncStatus::paused(in.pauseReason ? in.pauseReason() : SyncPauseReason::notSaved);
    else if (in.waitingForSignIn)
        next = SyncStatus::of(Kind::signInToResume);
    else if (in.accountMissing)
        next = SyncStatus::of(Kind::noAccount);
    else if (in.offline)
        next = SyncStatus::of(Kind::offline);
    else if (hasProblem(Source::account) || hasProblem(Source::send) || hasProblem(Source::fetch)
             || hasProblem(Source::other)) {
        for (Source source : {Source::account, Source::send, Source::fetch, Source::other}) {
            if (const auto it = in.problems->find(source); it != in.problems->end()) {
                next = SyncStatus::withText(Kind::problem, it->second);
                break;
            }
        }
    } else if (!in.joined)
        next = SyncStatus::of(Kind::starting);
    else if (in.fetching)
        next = SyncStatus::of(Kind::receiving);
    else if (in.sending)
        next = SyncStatus::withCount(Kind::sending, in.pending);
    else if (in.pending > 0)
        next = SyncStatus::withCount(Kind::pending, in.pending);
    // While the backend waits (for another computer's turn with the shared
    // folder), the status line says so rather than "Up to date".
    if (in.backendWaiting && engine_status::working(next.kind)) {
        if (const std::optional<QString> waiting = in.backendWaiting())
            next.text = *waiting;
    }
    // Changes the server asked to wait (or whose answer it broke) say so
    // and when they go again, by themselves: not that iCloud cannot be
    // reached.
    if (in.serverWaitUntil && next.kind == Kind::pending && next.text.isEmpty()) {
        const QString what = next.count == 1 ? QStringLiteral("1 change waiting to upload")
                                             : QStringLiteral("%1 changes waiting to upload").arg(next.count);
        const QString when = syncTimestampText(*in.serverWaitUntil, in.now.isValid() ? in.now : *in.serverWaitUntil);
        const SyncServiceWords& words = serviceWordsThroughFolder(in.throughFolder);
        next.text = what + (in.serverNamedWait ? words.askedToWaitUntil : words.didNotAnswerRight) + when;
    }
    // Changes a send round passed over are tried again by themselves; the
    // line says so and when, never that they wait for the folder or the
    // network to come back.
    if (in.notSentUntil && next.kind == Kind::pending && next.text.isEmpty()) {
        const QString what = next.count == 1 ? QStringLiteral("1 change waiting to upload")
                                             : QStringLiteral("%1 changes waiting to upload").arg(next.count);
        const QString when = syncTimestampText(*in.notSentUntil, in.now.isValid() ? in.now : *in.notSentUntil);
        next.text = what + serviceWordsThroughFolder(in.notSentThroughFolder).notSentTo + in.notSentPlace
            + QStringLiteral(" in the last try, will be tried again at ") + when;
    }
    // A change held back for a long while stays pending and says which
    // item waits and why, until it is sent or no longer pending.
    if (in.heldBackText && next.text.isEmpty()
        && (next.kind == Kind::upToDate || next.kind == Kind::receiving || next.kind == Kind::sending
            || next.kind == Kind::pending)) {
        next.text = *in.heldBackText;
        if (const qsizetype more = in.heldBackCount - 1; more > 0)
            next.text += more == 1 ? QStringLiteral(" 1 more change waits the same way.")
                                   : QStringLiteral(" %1 more changes wait the same way.").arg(more);
    }
    // Records that wait for another one (a swim for its meet) are changes
    // still on their way: never "Up to date" while they wait.
    if (next.kind == Kind::upToDate && next.text.isEmpty() && in.awaitingCount > 0) {
        const QString from = QLatin1Char(' ') + serviceWordsThroughFolder(in.throughFolder).fromElsewhere;
        next.text = in.awaitingCount == 1 ? QStringLiteral("Waiting for 1 change") + from
                                          : QStringLiteral("Waiting for %1 changes").arg(in.awaitingCount) + from;
    }
    // Nor while a record from elsewhere could not be read: it is kept aside,
    // and the coach hears of it.
    if (next.kind == Kind::upToDate && next.text.isEmpty() && !in.setAside.empty())
        next.text = engine_status::setAsideText(in.setAside, in.throughFolder);
    return next;
}

bool EngineStatus::setStatus(const SyncStatus& status)
{
    if (m_status == status)
        return false;
    m_status = status;
    return true;
}

bool EngineStatus::showNotice(const std::optional<SyncNotice>& notice, std::optional<SyncNotice>& previous)
{
    if (m_notice == notice)
        return false;
    previous = m_notice;
    m_notice = notice;
    return true;
}

bool EngineStatus::noticeDidChange(const std::optional<SyncNotice>& previous)
{
    if (!m_notice)
        return false;
    // The same notice shown again with new words is not a new one.
    if (previous && previous->id == m_notice->id)
        return false;
    record(*m_notice);
    return true;
}

void EngineStatus::record(const SyncNotice& notice)
{
    m_recentNotices.prepend(notice);
    while (m_recentNotices.size() > maxRecentNotices)
        m_recentNotices.removeLast();
}

bool EngineStatus::clearHistory()
{
    if (m_recentNotices.isEmpty())
        return false;
    m_recentNotices.clear();
    return true;
}

QString EngineStatus::text(const SyncStatusTextInputs& in) const
{
    using Kind = SyncStatus::Kind;
    const SyncServiceWords& words = in.words ? *in.words : folderServiceWords();
    // A text on a working status is what the backend waits for.
    if (!m_status.text.isEmpty() && engine_status::working(m_status.kind))
        return m_status.text;
    switch (m_status.kind) {
    case Kind::sending:
        if (m_status.count == 1)
            return QStringLiteral("Sending 1 change\u2026");
        if (m_status.count >= 2)
            return QStringLiteral("Sending ") + QString::number(m_status.count) + QStringLiteral(" changes\u2026");
        return QStringLiteral("Sending\u2026");
    case Kind::pending:
        if (m_status.count == 1)
            return QStringLiteral("1 change waiting to upload");
        return QString::number(m_status.count) + QStringLiteral(" changes waiting to upload");
    case Kind::paused:
        return QStringLiteral("Paused");
    case Kind::notSetUp:
        return QStringLiteral("Not set up for ") + words.place;
    case Kind::problem:
        return QStringLiteral("Needs attention");
    case Kind::off:
        return QStringLiteral("Off");
    case Kind::turningOn:
        return QStringLiteral("Turning on\u2026");
    case Kind::starting:
        return QStringLiteral("Joining ") + words.place + QStringLiteral("\u2026");
    case Kind::receiving:
        return QStringLiteral("Receiving\u2026");
    case Kind::upToDate:
        if (in.lastSyncedAt)
            return QStringLiteral("Up to date \u2014 last synced ") + syncTimestampText(*in.lastSyncedAt, in.now);
        return QStringLiteral("Up to date");
    case Kind::offline:
        return QStringLiteral("Offline");
    case Kind::noAccount:
        return words.noAccountStatus;
    case Kind::signInToResume:
        return QStringLiteral("Sign in to resume");
    }
    return QStringLiteral("Off");
}

std::optional<QString> EngineStatus::detail(const SyncStatusTextInputs& in) const
{
    using Kind = SyncStatus::Kind;
    using PauseReason = SyncPauseReason;
    const QString name = in.syncedDatabasePath.value_or(QStringLiteral("the synced database"));
    const SyncServiceWords& words = in.words ? *in.words : folderServiceWords();
    switch (m_status.kind) {
    case Kind::sending:
    case Kind::receiving:
        return lastSyncedText(in);
    case Kind::upToDate:
        // The status text already ends with the time of the last sync.
        return std::nullopt;
    case Kind::pending:
        // A line of its own says what they wait for.
        if (!m_status.text.isEmpty())
            return QStringLiteral("They go by themselves; nothing is lost meanwhile.");
        return words.pendingDetail;
    case Kind::paused:
        switch (m_status.pauseReason) {
        case PauseReason::notSaved:
            return QStringLiteral("The open database isn't saved to a file. Sync runs only while the database that "
                                  "syncs (")
                + name + QStringLiteral(") is open.");
        case PauseReason::otherDatabase:
            return QStringLiteral("Another database is open. Sync runs only while the database that syncs (") + name
                + QStringLiteral(") is open; its changes wait in ") + words.place + QStringLiteral(" meanwhile.");
        case PauseReason::copyOfSyncedDatabase:
            return QStringLiteral("This is a copy of the database that syncs (") + name
                + QStringLiteral("), not the file itself. Open that file to sync, or choose Sync This Database to make "
                                 "this copy the one that syncs.");
        }
        return std::nullopt;
    case Kind::notSetUp:
    case Kind::problem:
        return m_status.text;
    case Kind::off:
        return QStringLiteral("Your data stays on this computer only.");
    case Kind::turningOn:
        return QStringLiteral("Making a backup, then joining ") + words.place + QLatin1Char('.');
    case Kind::starting:
        return QStringLiteral("Getting what's already in ") + words.place + QLatin1Char('.');
    case Kind::offline:
        return words.offlineDetail;
    case Kind::noAccount:
        return words.noAccountDetail;
    case Kind::signInToResume:
        return words.signInToResumeDetail;
    }
    return std::nullopt;
}

QString EngineStatus::symbolName() const
{
    using Kind = SyncStatus::Kind;
    switch (m_status.kind) {
    case Kind::sending:
    case Kind::pending:
    case Kind::turningOn:
        return QStringLiteral("icloud.and.arrow.up");
    case Kind::starting:
    case Kind::receiving:
        return QStringLiteral("icloud.and.arrow.down");
    case Kind::upToDate:
        return QStringLiteral("checkmark.icloud");
    case Kind::paused:
        return QStringLiteral("pause.circle");
    case Kind::notSetUp:
    case Kind::problem:
        return QStringLiteral("exclamationmark.icloud");
    case Kind::off:
    case Kind::offline:
        return QStringLiteral("icloud.slash");
    case Kind::noAccount:
    case Kind::signInToResume:
        return QStringLiteral("person.crop.circle.badge.exclamationmark");
    }
    return QStringLiteral("icloud.slash");
}

std::optional<QString> EngineStatus::lastSyncedText(const SyncStatusTextInputs& in)
{
    if (!in.lastSyncedAt)
        return std::nullopt;
    return QStringLiteral("Last synced ") + syncTimestampText(*in.lastSyncedAt, in.now);
}

bool EngineStatus::needsAttention(const SyncStatusTextInputs& in) const
{
    using Kind = SyncStatus::Kind;
    switch (m_status.kind) {
    case Kind::paused:
    case Kind::notSetUp:
    case Kind::problem:
    case Kind::offline:
    case Kind::noAccount:
    case Kind::signInToResume:
        return true;
    default:
        break;
    }
    // A waiting notice, conflict copies and unreadable data alone do not.
    return in.heldDeletion || in.unlinkedDatasets;
}

} // namespace qvl
