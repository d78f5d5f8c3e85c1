// Records that arrive from the cloud enter the open database here, one
// dataset's batch at a time: what is plainly no change is settled in the
// ledger, the rest goes through the dataset's adapter, and its outcome
// becomes parked records, corrections of the pending changes, conflict
// copies and counters. Parked records are retried at every start.
// What fetches bring before the first merge waits in the join buffer and
// enters from there, dataset by dataset.

#include "sync/engine/incoming_changes.h"

#include "platform/async/background.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/adapter_support.h"
#include "sync/engine/adapter_calls.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/wire/payload_packing.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace qvl {

namespace incoming_changes {
namespace {

// Seven days: an upload by this computer within them counts as recent.
constexpr qint64 recentUploadSeconds = 604'800;

CloudRecordID recordID(SyncDataset dataset, const QString& key)
{
    return CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(dataset, key)};
}

// An arriving record kept as it came, to be placed again later: its
// payload and server fields untouched, so that placing it then is placing
// what arrived.
ParkedRecord parkedFrom(const IncomingRecord& record)
{
    ParkedRecord kept;
    kept.compressedPayload = record.compressedPayload;
    kept.systemFields = record.systemFields;
    kept.modifiedAt = record.modifiedAt;
    kept.serverModifiedAt = record.serverModifiedAt;
    kept.format = 1;
    return kept;
}

// How much of their payloads the records parked for one dataset keep. Past
// either bound a record is kept without its payload (its server fields,
// format and reason stay): a peer sending thousands of records this version
// cannot take holds no gigabytes here, and the cloud's copy of each stays
// as it is. Records that wait for another one are placed at the end of the
// fetch and are not counted.
constexpr qint64 parkedPayloadBytesPerDataset = 64LL * 1024 * 1024;
constexpr qsizetype parkedPayloadsPerDataset = 2000;

class ParkedBudget {
public:
    explicit ParkedBudget(const SyncLedger& ledger)
    {
        for (const auto& [key, record] : ledger.parked)
            count(record, +1);
    }

    void keep(SyncLedger& ledger, const QString& key, ParkedRecord record)
    {
        if (const auto old = ledger.parked.find(key); old != ledger.parked.end())
            count(old->second, -1);
        if (counts(record) && (m_payloads >= parkedPayloadsPerDataset
                               || m_bytes + qint64(record.compressedPayload->size()) > parkedPayloadBytesPerDataset)) {
            record.compressedPayload.reset();
            // Without its payload it can never be applied: it is told as set
            // aside, and holds back no edit made here, unless it is a newer
            // format's, whose record stays as the cloud holds it.
            if (record.format < 2 && !record.deleted.value_or(false) && !record.unreadable)
                record.unreadable = QStringLiteral("more records were set aside than are kept");
        }
        count(record, +1);
        ledger.parked[key] = std::move(record);
    }

private:
    static bool counts(const ParkedRecord& record) { return !record.awaiting && record.compressedPayload; }
    void count(const ParkedRecord& record, int sign)
    {
        if (!counts(record))
            return;
        m_payloads += sign;
        m_bytes += sign * qint64(record.compressedPayload->size());
    }

    qsizetype m_payloads = 0;
    qint64 m_bytes = 0;
};

std::optional<QByteArray> valueOrNone(const std::map<QString, QByteArray>& values, const QString& key)
{
    const auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<QByteArray>(it->second);
}

// This computer's own saves, as its ledger holds them, that arriving
// versions were made without although both were accepted: key -> the
// payload this computer sent. Only while the ledger still holds that save;
// once a later version has been taken here, the arrival is plain news.
std::map<QString, QByteArray> overlookedOwnSaves(const std::vector<IncomingRecord>& records, const SyncLedger& ledger)
{
    std::map<QString, QByteArray> out;
    for (const IncomingRecord& record : records) {
        if (!record.overlookedOwnTag)
            continue;
        const auto entry = ledger.entries.find(record.key);
        if (entry == ledger.entries.end() || !entry->second.systemFields)
            continue;
        const std::optional<CloudRecord> sent = decodeCloudSystemFields(*entry->second.systemFields);
        if (!sent || sent->changeTag() != *record.overlookedOwnTag)
            continue;
        if (std::optional<QByteArray> payload = unpackSyncPayload(entry->second.compressedPayload))
            out[record.key] = std::move(*payload);
    }
    return out;
}

// The version an arriving sibling and this computer's overlooked save of
// `key` were both made on: the own save the sibling was made on when the
// ledger still holds it, else the version the own saves started from. An
// older version than the true one would read this computer's earlier saves
// as edits the sibling undid.
std::optional<QByteArray> commonVersion(const std::vector<IncomingRecord>& records, const SyncLedger& ledger,
                                        const QString& key)
{
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&key](const IncomingRecord& r) { return r.key == key; });
    if (record != records.end() && record->ownTagMadeOn) {
        if (const auto saves = ledger.ownSaves.find(key); saves != ledger.ownSaves.end()) {
            for (const SyncOwnSave& save : saves->second) {
                if (save.tag == *record->ownTagMadeOn)
                    return save.compressedPayload;
            }
        }
    }
    const auto base = ledger.savedOn.find(key);
    if (base == ledger.savedOn.end())
        return std::nullopt;
    return base->second;
}

} // namespace

// This computer's own confirmed save that an arriving version replaced: the
// save, the version it was made on (when the ledger still holds it), and
// the arriving version.
struct LostSave {
    QByteArray own;
    std::optional<QByteArray> base;
    QByteArray winner;
};

// The arriving versions whose writer names this computer's latest confirmed
// save of the item as the version it replaced: that computer settled a
// conflict with it in its own favour. Only while the ledger's version of
// the item is still that save of this computer's.
std::map<QString, LostSave> ownSavesReplaced(const std::vector<IncomingRecord>& records, const SyncLedger& ledger)
{
    std::map<QString, LostSave> out;
    for (const IncomingRecord& record : records) {
        if (!record.replacedTag || !ledger.uploadedAt.contains(record.key))
            continue;
        const auto entry = ledger.entries.find(record.key);
        if (entry == ledger.entries.end() || !entry->second.systemFields)
            continue;
        const std::optional<CloudRecord> sent = decodeCloudSystemFields(*entry->second.systemFields);
        if (!sent || sent->changeTag().isEmpty() || sent->changeTag() != *record.replacedTag)
            continue;
        std::optional<QByteArray> own = unpackSyncPayload(entry->second.compressedPayload);
        if (!own)
            continue;
        LostSave lost{std::move(*own), std::nullopt, record.payload};
        if (const auto base = ledger.savedOn.find(record.key); base != ledger.savedOn.end())
            lost.base = unpackSyncPayload(base->second);
        out.emplace(record.key, std::move(lost));
    }
    return out;
}

// The change tag of an arriving version, from its system fields.
std::optional<QString> changeTagOf(const IncomingRecord& record)
{
    if (!record.systemFields)
        return std::nullopt;
    const std::optional<CloudRecord> fields = decodeCloudSystemFields(*record.systemFields);
    if (!fields || fields->changeTag().isEmpty())
        return std::nullopt;
    return fields->changeTag();
}

// A parked version as an arriving one; none for a removal, or for one
// whose payload no longer unpacks.
std::optional<IncomingRecord> incomingOf(const QString& key, const ParkedRecord& parked)
{
    if (parked.deleted.value_or(false) || !parked.compressedPayload)
        return std::nullopt;
    std::optional<QByteArray> payload = unpackSyncPayload(*parked.compressedPayload);
    if (!payload)
        return std::nullopt;
    IncomingRecord record;
    record.key = key;
    record.payload = std::move(*payload);
    record.compressedPayload = *parked.compressedPayload;
    record.systemFields = parked.systemFields;
    record.modifiedAt = parked.modifiedAt;
    record.serverModifiedAt = parked.serverModifiedAt;
    return record;
}

// The waiting versions of each dataset whose awaited record is in `names`
// (all of them for none).
std::map<SyncDataset, std::vector<IncomingRecord>> awaitingOf(const std::map<SyncDataset, SyncLedger>& ledgers,
                                                              const std::set<QString>* names)
{
    std::map<SyncDataset, std::vector<IncomingRecord>> out;
    for (const auto& [dataset, ledger] : ledgers) {
        for (const auto& [key, parked] : ledger.parked) {
            if (!parked.awaiting || (names && !names->contains(*parked.awaiting)))
                continue;
            if (std::optional<IncomingRecord> record = incomingOf(key, parked))
                out[dataset].push_back(std::move(*record));
        }
    }
    return out;
}

} // namespace incoming_changes


IncomingChanges::IncomingChanges(EngineContext& context, SavedState& saved, PartLink<OutgoingForIncoming> outgoing,
                                 PartLink<KeptForIncoming> kept)
    : m_context(context), m_saved(saved), m_outgoing(outgoing), m_kept(kept)
{
}

qint64 IncomingChanges::generation(SyncDataset dataset) const
{
    const auto it = m_generations.find(dataset);
    return it == m_generations.end() ? qint64(0) : it->second;
}

void IncomingChanges::noteWrittenHere(SyncDataset dataset)
{
    ++m_generations[dataset];
}

Task<void> IncomingChanges::apply(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                  std::map<QString, ParkedRecord> parked, SyncDataset dataset)
{
    if (m_standIn)
        return m_standIn->apply(std::move(records), std::move(deletions), std::move(parked), dataset);
    return applyHere(std::move(records), std::move(deletions), std::move(parked), dataset);
}

Task<void> IncomingChanges::retryParked()
{
    return m_standIn ? m_standIn->retryParked() : retryParkedHere();
}

void IncomingChanges::refreshParkedCount()
{
    if (m_standIn)
        m_standIn->refreshParkedCount();
    else
        refreshParkedCountHere();
}

// ----- ledgers ------------------------------------------------------------------------

SyncLedger IncomingChanges::ledger(SyncDataset dataset) const
{
    const auto it = m_saved.ledgers().find(dataset);
    return it == m_saved.ledgers().end() ? SyncLedger() : it->second;
}

bool IncomingChanges::commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 serial)
{
    if (!m_context.engine() || m_context.engine()->serial() != serial)
        return false;
    // Taken whole and the old one freed elsewhere: at tens of thousands of
    // entries either a copy or a free here stalls the window.
    auto replaced = std::make_shared<SyncLedger>(std::exchange(m_saved.ledgers()[dataset], std::move(ledger)));
    async_detail::startInPool([replaced = std::move(replaced)]() mutable { replaced.reset(); });
    m_saved.markLedgerUnsaved(dataset);
    m_saved.saveSoon();
    noteWrittenHere(dataset);
    return true;
}

void IncomingChanges::noteDatasetChanged(SyncDataset dataset)
{
    const QDateTime now = m_context.scheduler().currentDateTime();
    m_saved.meta().datasetChangedAt[dataset] = now;
    m_context.host().noteDatasetChangedAt(dataset, now);
    m_saved.setMetaUnsaved(true);
    m_saved.saveSoon();
}

void IncomingChanges::forgetServerCopy(SyncDataset dataset, const QString& key)
{
    const auto known = m_saved.ledgers().find(dataset);
    if (known == m_saved.ledgers().end())
        return;
    if (!known->second.entries.contains(key))
        return;
    SyncLedgerEntry& entry = known->second.entries[key];
    entry.systemFields.reset();
    entry.serverModifiedAt.reset();
    m_saved.markLedgerUnsaved(dataset);
    m_saved.saveSoon();
}

// ----- arrivals -----------------------------------------------------------------------

Task<void> IncomingChanges::applyHere(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                      std::map<QString, ParkedRecord> parked, SyncDataset dataset)
{
    using incoming_changes::recordID;
    using incoming_changes::valueOrNone;
    if (!m_context.engine())
        co_return;
    const quint64 serial = m_context.engineSerial();
    ZoneSyncEngine* engine = m_context.engine();
    auto adapterIt = m_context.adapters().find(dataset);
    if (adapterIt == m_context.adapters().end())
        co_return;
    std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;

    // This computer's own edits of the dataset go into the ledger before the
    // batch is compared with it.
    if (m_saved.meta().firstMergeDone
        && (m_saved.touchedAt().contains(dataset) || m_saved.meta().iCloudWins.contains(dataset))) {
        co_await m_outgoing->diffOwnEdits(dataset);
        if (m_context.engineSerial() != serial)
            co_return;
        adapterIt = m_context.adapters().find(dataset);
        if (adapterIt == m_context.adapters().end())
            co_return;
        adapter = adapterIt->second;
    }

    // A meet another computer removed is read here whole, before its
    // removal files its swims under holder meets, so that it can be put
    // back as it was.
    std::vector<MeetAboutToGo> leaving;
    if (dataset == SyncDataset::meets && !deletions.empty()) {
        leaving = co_await m_kept->meetsAboutToGo(deletions);
        if (m_context.engineSerial() != serial)
            co_return;
        adapterIt = m_context.adapters().find(dataset);
        if (adapterIt == m_context.adapters().end())
            co_return;
        adapter = adapterIt->second;
    }

    // A team another computer removed is read here too, to be kept and told
    // as a meet is.
    std::vector<TeamAboutToGo> teamsLeaving;
    if (dataset == SyncDataset::teams && !deletions.empty()) {
        teamsLeaving = co_await m_kept->teamsAboutToGo(deletions);
        if (m_context.engineSerial() != serial)
            co_return;
        adapterIt = m_context.adapters().find(dataset);
        if (adapterIt == m_context.adapters().end())
            co_return;
        adapter = adapterIt->second;
    }

    // Settled in place: a large dataset's ledger costs the interface thread
    // for every copy made of it.
    SyncLedger& working = m_saved.ledgers()[dataset];
    if (!parked.empty()) {
        incoming_changes::ParkedBudget budget(working);
        for (const auto& [key, record] : parked)
            budget.keep(working, key, record);
    }
    for (const IncomingRecord& record : records)
        working.parked.erase(record.key);
    for (const QString& key : deletions)
        working.parked.erase(key);
    std::vector<IncomingRecord> toApply;
    for (IncomingRecord& record : records) {
        const auto entry = working.entries.find(record.key);
        if (entry == working.entries.end() || entry->second.payloadHash != sha256Of(record.payload)) {
            toApply.push_back(std::move(record));
            continue;
        }
        // The same payload again: only the server's word about it may be
        // newer.
        if (!entry->second.serverModifiedAt
            || (record.serverModifiedAt && *record.serverModifiedAt >= *entry->second.serverModifiedAt)) {
            SyncLedgerEntry& known = working.entries[record.key];
            known.systemFields = record.systemFields;
            known.serverModifiedAt = record.serverModifiedAt;
            known.modifiedAt = record.modifiedAt;
        }
    }
    m_saved.markLedgerUnsaved(dataset);
    m_saved.saveSoon();
    if (toApply.empty() && deletions.empty()) {
        refreshParkedCount();
        co_return;
    }

    std::map<QString, incoming_changes::LostSave> lostHere =
        incoming_changes::ownSavesReplaced(toApply, working);

    // An own save that an accepted sibling replaced is the conflict a
    // refused save would have been, and goes the same way: the ledger gives
    // the adapter the version both saves were made on, so that this
    // computer's version reads as its edit of it, made when it was. Where that version is not
    // known, what this computer sent is kept after the apply.
    std::map<QString, QByteArray> overlookedOwn = incoming_changes::overlookedOwnSaves(toApply, working);
    for (auto it = overlookedOwn.begin(); it != overlookedOwn.end();) {
        const std::optional<QByteArray> base = incoming_changes::commonVersion(toApply, working, it->first);
        std::optional<QByteArray> basePayload;
        if (base)
            basePayload = unpackSyncPayload(*base);
        if (!basePayload) {
            ++it;
            continue;
        }
        SyncLedgerEntry& entry = working.entries[it->first];
        entry.compressedPayload = *base;
        entry.payloadHash = sha256Of(*basePayload);
        // A refused save would still be pending from when it was edited;
        // the dataset's latest edit here may be much later.
        if (!working.pendingSince.contains(it->first))
            working.pendingSince[it->first] = entry.modifiedAt;
        it = overlookedOwn.erase(it);
    }

    // Items deleted here whose deletion the cloud confirmed: one the apply
    // marks as being deleted again goes to the cloud again.
    std::set<QString> confirmedDeleted;
    for (const IncomingRecord& record : toApply) {
        if (working.deleted.contains(record.key))
            confirmedDeleted.insert(record.key);
    }

    const bool firstMergeWasDone = m_saved.meta().firstMergeDone;
    SyncApplyOptions options;
    options.firstMerge = !firstMergeWasDone;
    options.keepReplacedEdits = [] { return true; };
    options.localEditTime = [alive = std::weak_ptr<bool>(m_alive), this, dataset] {
        return alive.lock() ? m_saved.touchDate(dataset) : syncEpoch();
    };
    options.recentSince =
        m_context.scheduler().currentDateTime().addSecs(-incoming_changes::recentUploadSeconds);
    options.holdForAwaited = m_holdAwaited;
    options.commitLedger = [alive = std::weak_ptr<bool>(m_alive), this, dataset, serial](SyncLedger&& updated) {
        return alive.lock() && commitLedger(std::move(updated), dataset, serial);
    };
    auto adapterThrew = std::make_shared<bool>(false);
    ApplyOutcome outcome =
        co_await applyOrUnapplied(adapter, toApply, deletions, working, std::move(options), adapterThrew);
    if (m_context.engineSerial() != serial)
        co_return;
    // What this computer sent is kept as the version the incoming one
    // replaced, unless the apply kept a version of its own or this
    // computer's goes up again.
    for (const auto& [key, payload] : overlookedOwn) {
        if (outcome.unapplied.contains(key) || outcome.overwritten.contains(key) || outcome.resend.contains(key))
            continue;
        outcome.replacedOwn.erase(key);
        outcome.overwritten[key] = payload;
    }

    // A version that arrived supersedes whatever this computer's pending
    // save meant to name as replaced; one that lost to this computer's
    // newer edit is named by the save that goes out in its place.
    for (const IncomingRecord& record : toApply)
        m_outgoing->noteReplacedTag(syncRecordName(dataset, record.key), std::nullopt);
    for (const IncomingRecord& record : toApply) {
        if (!outcome.discardedRemote.contains(record.key) || !outcome.resend.contains(record.key))
            continue;
        if (const std::optional<QString> tag = incoming_changes::changeTagOf(record))
            m_outgoing->noteReplacedTag(syncRecordName(dataset, record.key), *tag);
    }
    // This computer's own save that the other computer's conflict replaced
    // is a replaced edit here too, not a copy kept just in case; unless it
    // stays (an edit here since) or was kept as one already.
    for (auto it = lostHere.begin(); it != lostHere.end();) {
        const QString& key = it->first;
        if (outcome.unapplied.contains(key) || outcome.resend.contains(key) || outcome.overwritten.contains(key)) {
            it = lostHere.erase(it);
            continue;
        }
        outcome.replacedOwn.erase(key);
        ++it;
    }

    // A meet kept whole needs no copy of its own, nor do its swims when
    // their removal follows; a meet that stays here (edited meanwhile, or
    // not applied) is not kept.
    std::erase_if(leaving, [&outcome](const MeetAboutToGo& meet) {
        return outcome.unapplied.contains(meet.key) || outcome.resend.contains(meet.key);
    });
    for (const MeetAboutToGo& meet : leaving)
        outcome.replacedOwn.erase(meet.key);
    std::erase_if(teamsLeaving, [&outcome](const TeamAboutToGo& team) {
        return outcome.unapplied.contains(team.key) || outcome.resend.contains(team.key);
    });
    for (const TeamAboutToGo& team : teamsLeaving)
        outcome.replacedOwn.erase(team.key);
    if (dataset == SyncDataset::swimResults && !m_swimsKeptWithMeets.empty()) {
        for (const QString& key : deletions) {
            if (!outcome.unapplied.contains(key) && m_swimsKeptWithMeets.erase(key) > 0)
                outcome.replacedOwn.erase(key);
        }
    }

    // A version taken from elsewhere: later own saves start from it.
    if (SyncLedger& taken = m_saved.ledgers()[dataset]; !taken.savedOn.empty() || !taken.ownSaves.empty()) {
        for (const IncomingRecord& record : toApply) {
            if (!outcome.unapplied.contains(record.key)) {
                taken.savedOn.erase(record.key);
                taken.ownSaves.erase(record.key);
            }
        }
        for (const QString& key : deletions) {
            taken.savedOn.erase(key);
            taken.ownSaves.erase(key);
        }
    }

    if (!outcome.unapplied.empty()) {
        SyncLedger after = ledger(dataset);
        incoming_changes::ParkedBudget budget(after);
        for (const IncomingRecord& record : toApply) {
            if (!outcome.unapplied.contains(record.key))
                continue;
            ParkedRecord kept = incoming_changes::parkedFrom(record);
            // The adapter read the payload and refused it: of a shape this
            // version does not take (a member of another type, an "id" that
            // is no identifier). An adapter that failed may take it later.
            if (!*adapterThrew)
                kept.unreadable = QStringLiteral("its contents are not of a shape this version reads");
            budget.keep(after, record.key, std::move(kept));
        }
        const QDateTime now = m_context.scheduler().currentDateTime();
        for (const QString& key : deletions) {
            if (!outcome.unapplied.contains(key))
                continue;
            ParkedRecord removal;
            removal.modifiedAt = now;
            removal.format = 1;
            removal.deleted = true;
            after.parked[key] = removal;
        }
        m_saved.ledgers()[dataset] = std::move(after);
        m_saved.markLedgerUnsaved(dataset);
        m_saved.saveSoon();
    }
    if (!outcome.awaiting.empty()) {
        // Kept as they came until what they name is here; the ledger is
        // changed in place (a copy of a large one costs the window).
        SyncLedger& waiting = m_saved.ledgers()[dataset];
        for (const IncomingRecord& record : toApply) {
            const auto awaited = outcome.awaiting.find(record.key);
            if (awaited == outcome.awaiting.end())
                continue;
            ParkedRecord kept = incoming_changes::parkedFrom(record);
            kept.awaiting = awaited->second;
            waiting.parked[record.key] = std::move(kept);
        }
        m_saved.markLedgerUnsaved(dataset);
        m_saved.saveSoon();
    }

    QList<PendingRecordZoneChange> removals;
    QList<PendingRecordZoneChange> additions;
    for (const QString& key : outcome.cancelPending) {
        removals.append({PendingRecordZoneChange::Kind::save, recordID(dataset, key)});
        removals.append({PendingRecordZoneChange::Kind::deleteRecord, recordID(dataset, key)});
    }
    for (const QString& key : outcome.resend) {
        removals.append({PendingRecordZoneChange::Kind::deleteRecord, recordID(dataset, key)});
        additions.append({PendingRecordZoneChange::Kind::save, recordID(dataset, key)});
    }
    if (!confirmedDeleted.empty()) {
        const SyncLedger& after = m_saved.ledgers()[dataset];
        for (const QString& key : confirmedDeleted) {
            if (after.deleting.contains(key) && !outcome.unapplied.contains(key) && !outcome.resend.contains(key))
                additions.append({PendingRecordZoneChange::Kind::deleteRecord, recordID(dataset, key)});
        }
    }
    if (!removals.isEmpty())
        engine->removePendingRecordZoneChanges(removals);
    if (!additions.isEmpty())
        engine->addPendingRecordZoneChanges(additions);

    for (const auto& [key, payload] : outcome.overwritten)
        m_kept->saveConflictCopy(dataset, key, payload, false, false, valueOrNone(outcome.copyBases, key),
                                 std::nullopt);
    for (const auto& [key, lost] : lostHere)
        m_kept->saveConflictCopy(dataset, key, lost.own, false, false, lost.base, lost.winner);
    for (const auto& [key, payload] : outcome.discardedRemote)
        m_kept->saveConflictCopy(dataset, key, payload, true, false, valueOrNone(outcome.copyBases, key), std::nullopt);
    for (const auto& [key, payload] : outcome.replacedOwn)
        m_kept->saveConflictCopy(dataset, key, payload, false, true, std::nullopt, std::nullopt);
    m_kept->keepRemovedMeets(leaving);
    if (!teamsLeaving.empty())
        m_kept->keepRemovedTeams(teamsLeaving);
    if (dataset == SyncDataset::meets && !toApply.empty())
        m_kept->giveBackWhatStaysHere();

    if (!firstMergeWasDone) {
        m_firstMergeAdded += outcome.added;
        m_firstMergeReplaced += outcome.replaced;
    }
    if (outcome.added + outcome.replaced + outcome.removed >= 1) {
        noteDatasetChanged(dataset);
        m_outgoing->refreshSyncedFileDate();
    }
    refreshParkedCount();
    m_context.host().updateStatus();

    // What waited for the records that came or went now has them (or
    // knows they are gone).
    if (dataset != SyncDataset::swimResults) {
        std::set<QString> arrived;
        for (const IncomingRecord& record : toApply) {
            if (!outcome.unapplied.contains(record.key) && !outcome.awaiting.contains(record.key))
                arrived.insert(syncRecordName(dataset, record.key));
        }
        std::set<QString> gone;
        for (const QString& key : deletions) {
            if (!outcome.unapplied.contains(key))
                gone.insert(syncRecordName(dataset, key));
        }
        if (!arrived.empty() || !gone.empty())
            co_await retryAwaiting(std::move(arrived), std::move(gone));
    }
}

// ----- parked and awaited records ---------------------------------------------------

Task<void> IncomingChanges::applyHeld(std::vector<IncomingRecord> records, SyncDataset dataset, bool holdAwaited)
{
    const bool held = std::exchange(m_holdAwaited, holdAwaited);
    co_await apply(std::move(records), {}, {}, dataset);
    m_holdAwaited = held;
}

Task<void> IncomingChanges::retryAwaiting(std::set<QString> arrived, std::set<QString> gone)
{
    const quint64 serial = m_context.engineSerial();
    for (const bool release : {false, true}) {
        const std::set<QString>& names = release ? gone : arrived;
        if (names.empty())
            continue;
        auto waiting = incoming_changes::awaitingOf(m_saved.ledgers(), &names);
        for (auto& [dataset, records] : waiting) {
            if (m_context.engineSerial() != serial)
                co_return;
            // What waited for a record that went is placed without it.
            co_await applyHeld(std::move(records), dataset, !release);
        }
    }
    if (m_context.engineSerial() != serial)
        co_return;
    const bool meetCame = std::any_of(arrived.begin(), arrived.end(), [](const QString& name) {
        const auto parsed = parseSyncRecordName(name);
        return parsed && parsed->dataset == SyncDataset::meets;
    });
    if (meetCame)
        placeKeptApart();
}

void IncomingChanges::placeKeptApart()
{
    const auto it = m_context.adapters().find(SyncDataset::swimResults);
    if (it == m_context.adapters().end())
        return;
    auto* extras = dynamic_cast<MacSyncAdapterExtras*>(it->second.get());
    if (!extras)
        return;
    qint64 written = 0;
    try {
        written = extras->placeKeptApart(m_saved.ledgers()[SyncDataset::swimResults]);
    } catch (...) {
        reportDiagnostic(QStringLiteral("placing swims kept apart into their meets failed in the swims' adapter"));
    }
    if (written > 0) {
        noteDatasetChanged(SyncDataset::swimResults);
        m_outgoing->refreshSyncedFileDate();
    }
}

Task<void> IncomingChanges::releaseAwaited(quint64 serial)
{
    if (!m_context.engine() || m_context.engineSerial() != serial || !m_saved.meta().firstMergeDone
        || m_awaitingCount == 0)
        co_return;
    // The backend still waits for files of changes a log names: what the
    // records wait for may be among them.
    if (m_context.host().backendAwaitsChanges())
        co_return;
    // Members bound by name, not lambdas: a coroutine frame may hold only
    // types with linkage.
    co_await m_context.exclusively(std::bind_front(&IncomingChanges::placeAwaitedWithout, this, serial));
}

Task<void> IncomingChanges::placeAwaitedWithout(quint64 serial)
{
    auto waiting = incoming_changes::awaitingOf(m_saved.ledgers(), nullptr);
    for (auto& [dataset, records] : waiting) {
        if (!m_context.engine() || m_context.engineSerial() != serial)
            co_return;
        co_await applyHeld(std::move(records), dataset, false);
    }
}

Task<void> IncomingChanges::retryParkedHere()
{
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        const auto it = m_saved.ledgers().find(dataset);
        if (it == m_saved.ledgers().end() || it->second.parked.empty())
            continue;
        std::vector<IncomingRecord> records;
        std::vector<QString> deletions;
        for (const auto& [key, parked] : it->second.parked) {
            if (parked.format >= 2)
                continue;
            if (parked.deleted.value_or(false)) {
                deletions.push_back(key);
                continue;
            }
            if (std::optional<IncomingRecord> record = incoming_changes::incomingOf(key, parked))
                records.push_back(std::move(*record));
        }
        if (records.empty() && deletions.empty())
            continue;
        co_await m_context.exclusively(std::bind_front(&IncomingChanges::apply, this, std::move(records),
                                                       std::move(deletions), std::map<QString, ParkedRecord>(), dataset));
    }
    refreshParkedCount();
}

void IncomingChanges::refreshParkedCountHere()
{
    // Versions that wait for another record of the other computer's are on
    // their way, not from a newer version: the status line tells of them.
    qint64 total = 0;
    qint64 awaiting = 0;
    // Records set aside as unreadable are told apart: nothing newer will
    // read them, and the coach's own edits go over them.
    std::map<SyncDataset, qint64> setAside;
    for (const auto& [dataset, ledger] : m_saved.ledgers()) {
        for (const auto& [key, parked] : ledger.parked) {
            // A removal held to the end of the fetch is no parked change.
            if (dataset == SyncDataset::swimResults && m_swimRemovalsOfFetch.contains(key))
                continue;
            if (parked.unreadable)
                ++setAside[dataset];
            else
                ++(parked.awaiting ? awaiting : total);
        }
    }
    m_context.host().noteParkedCount(total);
    m_context.host().noteSetAside(setAside);
    if (std::exchange(m_awaitingCount, awaiting) != awaiting)
        m_context.host().updateStatus();
}

// ----- fetched pages ------------------------------------------------------------------

void IncomingChanges::holdSwimRemovals(std::map<SyncDataset, ArrivingBatch>& batches)
{
    // A meet removed with its swims goes out after them, and a page of a
    // fetch holds only so many records: the swims' removals may come pages
    // before the meet's. Applied at once, they would take the swims out of
    // the meet before it is read whole to be kept, and each swim would be
    // kept on its own (within the copies' limit) instead. Applied at the end
    // of the fetch, after any meet removal it brings, they come as they do
    // within one page.
    const auto it = batches.find(SyncDataset::swimResults);
    if (it == batches.end() || it->second.deletions.empty())
        return;
    SyncLedger& working = m_saved.ledgers()[SyncDataset::swimResults];
    const QDateTime now = m_context.scheduler().currentDateTime();
    for (const QString& key : it->second.deletions) {
        ParkedRecord removal;
        removal.modifiedAt = now;
        removal.format = 1;
        removal.deleted = true;
        working.parked[key] = removal;
        m_swimRemovalsOfFetch.insert(key);
    }
    it->second.deletions.clear();
    m_saved.markLedgerUnsaved(SyncDataset::swimResults);
    m_saved.saveSoon();
}

Task<void> IncomingChanges::applyHeldSwimRemovals(quint64 serial)
{
    const std::set<QString> held = std::exchange(m_swimRemovalsOfFetch, {});
    if (!m_context.engine() || m_context.engineSerial() != serial)
        co_return;
    // A swim saved again in a later page of the fetch is no longer removed:
    // that save took its parked removal.
    std::vector<QString> deletions;
    const SyncLedger& ledger = m_saved.ledgers()[SyncDataset::swimResults];
    for (const QString& key : held) {
        const auto parked = ledger.parked.find(key);
        if (parked != ledger.parked.end() && parked->second.deleted.value_or(false))
            deletions.push_back(key);
    }
    if (!deletions.empty())
        co_await apply({}, std::move(deletions), {}, SyncDataset::swimResults);
}

Task<void> IncomingChanges::applyBatches(std::map<SyncDataset, ArrivingBatch> batches, quint64 serial)
{
    if (!m_context.engine() || m_context.engineSerial() != serial)
        co_return;
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        const auto it = batches.find(dataset);
        if (it == batches.end())
            continue;
        co_await apply(it->second.records, it->second.deletions, it->second.parked, dataset);
    }
}

// ----- the join buffer ---------------------------------------------------------------

Task<void> IncomingChanges::flushJoinBuffer(quint64 serial)
{
    while (!m_joinBuffer.empty() && m_context.engineSerial() == serial) {
        std::map<SyncDataset, ArrivingBatch> taken = m_joinBuffer.take();
        co_await m_context.exclusively(std::bind_front(&IncomingChanges::applyTaken, this, std::cref(taken), serial));
        // Freed on a worker: the buffer may hold many large records.
        async_detail::startInPool(
            [spent = std::make_shared<std::map<SyncDataset, ArrivingBatch>>(std::move(taken))]() mutable {
                spent.reset();
            });
    }
}

Task<void> IncomingChanges::applyTaken(const std::map<SyncDataset, ArrivingBatch>& taken, quint64 serial)
{
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        if (m_context.engineSerial() != serial)
            co_return;
        const auto it = taken.find(dataset);
        if (it == taken.end())
            continue;
        co_await apply(it->second.records, it->second.deletions, it->second.parked, dataset);
    }
}

void IncomingChanges::forgetJoin()
{
    m_firstMergeAdded = 0;
    m_firstMergeReplaced = 0;
    m_joinFetched = 0;
    m_joinBuffer.clear();
    m_joinFetchApplies = 0;
}

} // namespace qvl
