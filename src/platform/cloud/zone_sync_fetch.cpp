#include "platform/cloud/zone_sync_engine.h"
#include "platform/cloud/zone_sync_engine_helpers.h"
#include "platform/cloud/zone_sync_gate.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

namespace zone_sync_fetch {
namespace {

// The most zones one fetch of several asks for: enough that a folder of
// thousands is looked at a few times per round, few enough that a send
// behind the round is not held long.
constexpr qsizetype zonesPerFetch = 256;

// Continuations seen in a round are kept by digest: a server handing out
// megabytes of token with every page must not fill memory with them.
QByteArray tokenDigest(const QByteArray& token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

// What a page cost, as the backend counted it, or else as the size of what
// it holds.
qint64 pageBytes(const CloudDatabaseChanges& changes)
{
    return changes.token.size() + 64 * (changes.changedZones.size() + changes.deletions.size());
}

qint64 pageBytes(const CloudZoneChanges& changes)
{
    if (changes.receivedBytes >= 0)
        return changes.receivedBytes;
    qint64 total = changes.token.size() + 64 * changes.deletedIDs.size();
    for (const CloudRecord& record : changes.records) {
        total += 256;
        for (const CloudField& field : record.fields()) {
            total += field.name.size();
            if (const auto* bytes = std::get_if<QByteArray>(&field.value))
                total += bytes->size();
            else if (const auto* text = std::get_if<QString>(&field.value))
                total += text->size() * 2;
            else if (const auto* asset = std::get_if<CloudAsset>(&field.value))
                total += std::max<qint64>(0, QFileInfo(asset->filePath).size());
            else
                total += 8;
        }
    }
    return total;
}

// The records as far as releasing their downloads looks at them: their
// files and nothing else, so that a page's payloads go with the event that
// hands them over, not with this round's frame.
QList<CloudRecord> downloadsOf(const QList<CloudRecord>& records)
{
    QList<CloudRecord> files;
    for (const CloudRecord& record : records) {
        CloudRecord kept(record.recordID(), record.recordType());
        for (const CloudField& field : record.fields()) {
            if (std::holds_alternative<CloudAsset>(field.value))
                kept.setField(field.name, field.value);
        }
        if (!kept.fields().isEmpty())
            files << std::move(kept);
    }
    return files;
}
} // namespace
} // namespace zone_sync_fetch

void ZoneSyncEngine::checkFetchProgress(const QByteArray& token, bool moreComing, std::set<QByteArray>& seen,
                                        int pages, FetchRoundUse& round, qint64 pageBytes) const
{
    // The words name where the changes are: a shared folder is read, not
    // sent from.
    const bool folder = m_database.keptInFolder();
    if (token.size() > zoneSyncTokenMaxBytes)
        throw CloudError(CloudErrorCode::serverRejectedRequest,
                         (folder ? QStringLiteral("Reading the sync folder gave a sync token of %1 KB, far longer than "
                                                  "any real one, so getting changes stopped. Try again later.")
                                 : QStringLiteral("The server sent a sync token of %1 KB, far longer than any real "
                                                  "one, so getting changes stopped. Try again later."))
                             .arg(token.size() / 1024));
    round.bytes += std::max<qint64>(0, pageBytes);
    if (!moreComing)
        return;
    if (!seen.insert(zone_sync_fetch::tokenDigest(token)).second)
        throw CloudError(CloudErrorCode::serverRejectedRequest,
                         folder ? QStringLiteral("Reading the sync folder gave the same changes again and again, so "
                                                 "getting changes stopped. Try again later.")
                                : QStringLiteral("The server sent the same changes again and again, so getting "
                                                 "changes stopped. Try again later."));
    if (pages >= m_fetchPageLimit)
        throw CloudError(CloudErrorCode::limitExceeded,
                         (folder ? QStringLiteral("The sync folder holds more changes than one sync can take (%1 "
                                                  "pages), so getting changes stopped. Try again later.")
                                 : QStringLiteral("The server kept sending more changes than one sync can take (%1 "
                                                  "pages), so getting changes stopped. Try again later."))
                             .arg(m_fetchPageLimit));
    if (round.bytes > m_fetchRoundBytes)
        throw CloudError(CloudErrorCode::limitExceeded,
                         (folder ? QStringLiteral("The sync folder holds more than one sync takes (%1 MB), so getting "
                                                  "changes stopped for now; the next sync goes on from there.")
                                 : QStringLiteral("The server sent more than one sync takes (%1 MB), so getting "
                                                  "changes stopped for now; the next sync goes on from there."))
                             .arg(m_fetchRoundBytes / (1024 * 1024)));
    if (m_scheduler.elapsed() - round.startedAt > m_fetchRoundDuration)
        throw CloudError(CloudErrorCode::limitExceeded,
                         QStringLiteral("Getting changes took longer than one sync may (%1 minutes), so it stopped "
                                        "for now; the next sync goes on from there.")
                             .arg(m_fetchRoundDuration.count() / 60'000));
}

Task<void> ZoneSyncEngine::letSendsThrough()
{
    if (!m_gate->handToSend())
        co_return;
    co_await m_gate->enterFirst();
}

template <typename T>
Task<T> ZoneSyncEngine::whileLendingToSends(Task<T> request)
{
    if (!m_database.sendsWhileFetching())
        co_return co_await std::move(request);
    m_gate->lendToSends();
    std::optional<T> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await m_gate->takeBack();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*answer);
}

Task<void> ZoneSyncEngine::fetchChanges()
{
    co_await m_gate->enter(false);
    std::exception_ptr failure;
    try {
        co_await fetchRound(m_generation);
    } catch (...) {
        failure = std::current_exception();
    }
    m_gate->leave();
    if (failure)
        std::rethrow_exception(failure);
}

Task<void> ZoneSyncEngine::fetchZone(quint64 generation, CloudZoneID zone, std::optional<CloudZoneFetchAnswer> first,
                                     FetchRoundUse& round, bool& stateOwed)
{
    ZoneSyncEvent will = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::willFetchRecordZoneChanges);
    will.zone = zone;
    co_await deliver(std::move(will));
    std::optional<CloudError> zoneError;
    std::set<QByteArray> zoneTokens{
        zone_sync_fetch::tokenDigest(m_state.zoneTokens.count(zone) ? m_state.zoneTokens[zone] : QByteArray())};
    for (int pages = 1;; ++pages) {
        const auto token = m_state.zoneTokens.count(zone) ? m_state.zoneTokens[zone] : QByteArray();
        CloudZoneChanges changes;
        try {
            if (pages == 1 && first && first->error)
                throw *first->error;
            if (pages == 1 && first && first->changes)
                changes = std::move(*first->changes);
            else
                changes = co_await whileLendingToSends(m_database.fetchZoneChanges(zone, token, 400));
            checkFetchProgress(changes.token, changes.moreComing, zoneTokens, pages, round,
                               zone_sync_fetch::pageBytes(changes));
        } catch (const CloudError& error) {
            zoneError = error;
            // What came with a page that is not taken goes at once.
            m_database.releaseDownloads(changes.records);
        }
        throwIfCancelled(generation);
        if (zoneError)
            break;
        m_state.zoneTokens[zone] = changes.token;
        if (!changes.records.isEmpty() || !changes.deletedIDs.isEmpty() || !changes.lostOwnSaves.isEmpty()) {
            ZoneSyncEvent e = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
            const QList<CloudRecord> downloads = zone_sync_fetch::downloadsOf(changes.records);
            e.modifications = std::move(changes.records);
            e.deletions = changes.deletedIDs;
            e.lostOwnSaves = changes.lostOwnSaves;
            std::exception_ptr handling;
            try {
                co_await deliver(std::move(e));
            } catch (...) {
                handling = std::current_exception();
            }
            // The delegate has taken what it needs of the records
            // (or refused them); their downloaded files may go.
            m_database.releaseDownloads(downloads);
            if (handling)
                std::rethrow_exception(handling);
            co_await deliverState();
            stateOwed = false;
        } else if (changes.token != token) {
            stateOwed = true;
        }
        if (!changes.moreComing)
            break;
        co_await letSendsThrough();
        throwIfCancelled(generation);
    }
    if (zoneError && zoneError->code() == CloudErrorCode::zoneNotFound)
        m_state.zoneTokens.erase(zone);
    ZoneSyncEvent did = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::didFetchRecordZoneChanges);
    did.zone = zone;
    did.error = zoneError;
    co_await deliver(std::move(did));
    if (zoneError && zoneError->code() != CloudErrorCode::zoneNotFound)
        throw *zoneError;
}

Task<void> ZoneSyncEngine::fetchRound(quint64 generation)
{
    co_await checkAccount();
    throwIfCancelled(generation);
    if (m_waitingForSignIn)
        throw CloudError(CloudErrorCode::accountTemporarilyUnavailable,
                         QStringLiteral("The account needs signing in again before sync can go on."));
    if (!m_state.lastAccount)
        throw CloudError(CloudErrorCode::notAuthenticated, QStringLiteral("No account is signed in."));

    ZoneSyncEvent willFetch = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::willFetchChanges);
    co_await deliver(std::move(willFetch));
    std::exception_ptr failure;
    // A zone's page that brought nothing moves only its token: the state
    // (every zone's token and every pending change) is handed over once for
    // all such pages, at the round's end or with the next page that brings
    // news, not once per zone of a folder of thousands.
    bool stateOwed = false;
    try {
        // Database changes: which zones appeared or went away.
        std::set<CloudZoneID> zones;
        for (const auto& [zone, token] : m_state.zoneTokens)
            zones.insert(zone);
        // The zones the zone list names are fetched whatever else is said.
        std::set<CloudZoneID> named;
        FetchRoundUse round{m_scheduler.elapsed(), 0};
        std::set<QByteArray> databaseTokens{zone_sync_fetch::tokenDigest(m_state.databaseToken)};
        for (int pages = 1;; ++pages) {
            const CloudDatabaseChanges changes =
                co_await whileLendingToSends(m_database.fetchDatabaseChanges(m_state.databaseToken));
            throwIfCancelled(generation);
            checkFetchProgress(changes.token, changes.moreComing, databaseTokens, pages, round,
                               zone_sync_fetch::pageBytes(changes));
            for (const auto& zone : changes.changedZones) {
                zones.insert(zone);
                named.insert(zone);
            }
            for (const auto& deletion : changes.deletions) {
                zones.erase(deletion.zone);
                named.erase(deletion.zone);
                m_state.zoneTokens.erase(deletion.zone);
            }
            m_state.databaseToken = changes.token;
            if (!changes.changedZones.isEmpty() || !changes.deletions.isEmpty()) {
                ZoneSyncEvent e = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::fetchedDatabaseChanges);
                e.modifiedZones = changes.changedZones;
                e.zoneDeletions = changes.deletions;
                co_await deliver(std::move(e));
            }
            co_await deliverState();
            if (!changes.moreComing)
                break;
            co_await letSendsThrough();
            throwIfCancelled(generation);
        }

        // Only the zones the delegate keeps, when it named them: what a
        // peer put in others costs this round nothing.
        if (m_fetchedZones) {
            std::erase_if(zones, [this](const CloudZoneID& zone) { return !m_fetchedZones->count(zone); });
            std::erase_if(m_state.zoneTokens,
                          [this](const auto& entry) { return !m_fetchedZones->count(entry.first); });
        }

        // Of the others, those the database says may have news: a round
        // over thousands of zones fetches what changed. One that cannot
        // tell, or fails to, has every zone fetched. A zone without news is
        // reported fetched with nothing new, as a fetch of it would be.
        std::set<CloudZoneID> quiet;
        std::map<CloudZoneID, QByteArray> asked;
        for (const CloudZoneID& zone : zones) {
            if (!named.count(zone))
                asked[zone] = m_state.zoneTokens.count(zone) ? m_state.zoneTokens[zone] : QByteArray();
        }
        if (!asked.empty()) {
            std::optional<std::set<CloudZoneID>> news;
            try {
                news = co_await whileLendingToSends(m_database.zonesWithNews(asked));
            } catch (const CloudError&) {
            }
            throwIfCancelled(generation);
            if (news) {
                for (const auto& [zone, token] : asked) {
                    if (!news->count(zone))
                        quiet.insert(zone);
                }
            }
        }

        // The zones with news are asked for many at a time (a folder answers
        // them all under one look at it, where each alone would cost that
        // look), each zone's events still in the round's order.
        const std::vector<CloudZoneID> ordered(zones.begin(), zones.end());
        for (std::size_t at = 0; at < ordered.size();) {
            const CloudZoneID zone = ordered[at];
            if (quiet.count(zone)) {
                ZoneSyncEvent will = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::willFetchRecordZoneChanges);
                will.zone = zone;
                co_await deliver(std::move(will));
                ZoneSyncEvent did = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::didFetchRecordZoneChanges);
                did.zone = zone;
                co_await deliver(std::move(did));
                ++at;
                continue;
            }
            QList<CloudZoneFetch> asking;
            for (std::size_t next = at;
                 next < ordered.size() && !quiet.count(ordered[next]) && asking.size() < zone_sync_fetch::zonesPerFetch; ++next) {
                const auto token = m_state.zoneTokens.find(ordered[next]);
                asking.push_back(
                    CloudZoneFetch{ordered[next], token == m_state.zoneTokens.end() ? QByteArray() : token->second});
            }
            if (asking.size() == 1) {
                std::optional<CloudZoneFetchAnswer> none;
                co_await fetchZone(generation, zone, std::move(none), round, stateOwed);
                ++at;
                continue;
            }
            QList<CloudZoneFetchAnswer> answers;
            std::optional<CloudError> callError;
            try {
                answers = co_await whileLendingToSends(m_database.fetchZonesChanges(asking, 400));
            } catch (const CloudError& error) {
                callError = error;
            }
            throwIfCancelled(generation);
            // The answers go with the zones asked, in their order; a call
            // that failed is the first zone's failure, as its fetch alone
            // would have been.
            if (callError) {
                std::optional<CloudZoneFetchAnswer> failed = CloudZoneFetchAnswer{zone, std::nullopt, *callError};
                co_await fetchZone(generation, zone, std::move(failed), round, stateOwed);
                ++at;
                continue;
            }
            std::size_t answered = 0;
            for (CloudZoneFetchAnswer& answer : answers) {
                if (answered >= std::size_t(asking.size()) || !(answer.zone == asking[qsizetype(answered)].zone))
                    break;
                const CloudZoneID answeredZone = answer.zone;
                std::optional<CloudZoneFetchAnswer> page = std::move(answer);
                co_await fetchZone(generation, answeredZone, std::move(page), round, stateOwed);
                ++answered;
            }
            // What came with answers past the ones taken goes at once; their
            // zones are asked for again.
            for (qsizetype left = qsizetype(answered); left < answers.size(); ++left) {
                if (answers[left].changes)
                    m_database.releaseDownloads(answers[left].changes->records);
            }
            if (answered == 0) {
                std::optional<CloudZoneFetchAnswer> none;
                co_await fetchZone(generation, zone, std::move(none), round, stateOwed);
                answered = 1;
            }
            at += answered;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Not for a round cancelled: what it moved is not this engine's to keep.
    if (stateOwed && generation == m_generation)
        co_await deliverState();
    ZoneSyncEvent didFetch = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::didFetchChanges);
    didFetch.error = zone_sync_engine::cloudErrorOf(failure);
    co_await deliver(std::move(didFetch));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qvl
