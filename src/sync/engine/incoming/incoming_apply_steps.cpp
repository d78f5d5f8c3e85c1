// One dataset's arriving batch, step by step: the rules that settle it (see
// incoming_apply_steps.h) and IncomingChanges' steps around the adapter's
// apply. Every change of a ledger or the meta is marked as it is made, and
// none is split from its mark by a wait.

#include "sync/engine/incoming/incoming_apply_steps.h"

#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/adapter_calls.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/saved_state.h"
#include "sync/wire/payload_packing.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qvl {

namespace incoming_apply {
namespace {

// Seven days: an upload by this computer within them counts as recent.
constexpr qint64 recentUploadSeconds = 604'800;

CloudRecordID recordID(SyncDataset dataset, const QString& key)
{
    return CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(dataset, key)};
}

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

std::vector<IncomingRecord> settleWhatIsNoChange(SyncLedger& ledger, std::vector<IncomingRecord> records,
                                                 const std::vector<QString>& deletions,
                                                 const std::map<QString, ParkedRecord>& parked)
{
    if (!parked.empty()) {
        ParkedBudget budget(ledger);
        for (const auto& [key, record] : parked)
            budget.keep(ledger, key, record);
    }
    for (const IncomingRecord& record : records)
        ledger.parked.erase(record.key);
    for (const QString& key : deletions)
        ledger.parked.erase(key);
    std::vector<IncomingRecord> toApply;
    for (IncomingRecord& record : records) {
        const auto entry = ledger.entries.find(record.key);
        if (entry == ledger.entries.end() || entry->second.payloadHash != sha256Of(record.payload)) {
            toApply.push_back(std::move(record));
            continue;
        }
        // The same payload again: only the server's word about it may be
        // newer.
        if (!entry->second.serverModifiedAt
            || (record.serverModifiedAt && *record.serverModifiedAt >= *entry->second.serverModifiedAt)) {
            SyncLedgerEntry& known = ledger.entries[record.key];
            known.systemFields = record.systemFields;
            known.serverModifiedAt = record.serverModifiedAt;
            known.modifiedAt = record.modifiedAt;
        }
    }
    return toApply;
}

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

std::map<QString, QByteArray> startOverlookedFromCommonVersion(SyncLedger& ledger,
                                                               const std::vector<IncomingRecord>& records)
{
    // An own save that an accepted sibling replaced is the conflict a
    // refused save would have been, and goes the same way: the ledger gives
    // the adapter the version both saves were made on, so that this
    // computer's version reads as its edit of it, made when it was. Where
    // that version is not known, what this computer sent is kept after the
    // apply.
    std::map<QString, QByteArray> overlookedOwn = overlookedOwnSaves(records, ledger);
    for (auto it = overlookedOwn.begin(); it != overlookedOwn.end();) {
        const std::optional<QByteArray> base = commonVersion(records, ledger, it->first);
        std::optional<QByteArray> basePayload;
        if (base)
            basePayload = unpackSyncPayload(*base);
        if (!basePayload) {
            ++it;
            continue;
        }
        SyncLedgerEntry& entry = ledger.entries[it->first];
        entry.compressedPayload = *base;
        entry.payloadHash = sha256Of(*basePayload);
        // A refused save would still be pending from when it was edited;
        // the dataset's latest edit here may be much later.
        if (!ledger.pendingSince.contains(it->first))
            ledger.pendingSince[it->first] = entry.modifiedAt;
        it = overlookedOwn.erase(it);
    }
    return overlookedOwn;
}

std::set<QString> confirmedDeletedAmong(const std::vector<IncomingRecord>& records, const SyncLedger& ledger)
{
    std::set<QString> confirmed;
    for (const IncomingRecord& record : records) {
        if (ledger.deleted.contains(record.key))
            confirmed.insert(record.key);
    }
    return confirmed;
}

void settleWhatTheApplyKept(ApplyOutcome& outcome, const std::map<QString, QByteArray>& overlookedOwn,
                            std::map<QString, LostSave>& lostHere, std::vector<MeetAboutToGo>& meetsLeaving,
                            std::vector<TeamAboutToGo>& teamsLeaving)
{
    const auto staysHere = [&outcome](const QString& key) {
        return outcome.unapplied.contains(key) || outcome.resend.contains(key);
    };
    // What this computer sent is kept as the version the incoming one
    // replaced.
    for (const auto& [key, payload] : overlookedOwn) {
        if (staysHere(key) || outcome.overwritten.contains(key))
            continue;
        outcome.replacedOwn.erase(key);
        outcome.overwritten[key] = payload;
    }
    // This computer's own save that the other computer's conflict replaced
    // is a replaced edit here too, not a copy kept just in case; unless it
    // stays (an edit here since) or was kept as one already.
    for (auto it = lostHere.begin(); it != lostHere.end();) {
        if (staysHere(it->first) || outcome.overwritten.contains(it->first)) {
            it = lostHere.erase(it);
            continue;
        }
        outcome.replacedOwn.erase(it->first);
        ++it;
    }
    // A meet kept whole needs no copy of its own; a meet that stays here
    // (edited meanwhile, or not applied) is not kept. Teams the same.
    std::erase_if(meetsLeaving, [&staysHere](const MeetAboutToGo& meet) { return staysHere(meet.key); });
    for (const MeetAboutToGo& meet : meetsLeaving)
        outcome.replacedOwn.erase(meet.key);
    std::erase_if(teamsLeaving, [&staysHere](const TeamAboutToGo& team) { return staysHere(team.key); });
    for (const TeamAboutToGo& team : teamsLeaving)
        outcome.replacedOwn.erase(team.key);
}

PendingCorrections pendingCorrections(SyncDataset dataset, const ApplyOutcome& outcome,
                                      const std::set<QString>& confirmedDeleted, const SyncLedger& after)
{
    using Kind = PendingRecordZoneChange::Kind;
    PendingCorrections corrections;
    for (const QString& key : outcome.cancelPending) {
        corrections.removals.append({Kind::save, recordID(dataset, key)});
        corrections.removals.append({Kind::deleteRecord, recordID(dataset, key)});
    }
    for (const QString& key : outcome.resend) {
        corrections.removals.append({Kind::deleteRecord, recordID(dataset, key)});
        corrections.additions.append({Kind::save, recordID(dataset, key)});
    }
    for (const QString& key : confirmedDeleted) {
        if (after.deleting.contains(key) && !outcome.unapplied.contains(key) && !outcome.resend.contains(key))
            corrections.additions.append({Kind::deleteRecord, recordID(dataset, key)});
    }
    return corrections;
}

std::optional<QString> changeTagOf(const IncomingRecord& record)
{
    if (!record.systemFields)
        return std::nullopt;
    const std::optional<CloudRecord> fields = decodeCloudSystemFields(*record.systemFields);
    if (!fields || fields->changeTag().isEmpty())
        return std::nullopt;
    return fields->changeTag();
}

} // namespace incoming_apply

// What is known of the batch before the adapter applies it.
struct IncomingChanges::BeforeApply {
    std::map<QString, incoming_apply::LostSave> lostHere;
    std::map<QString, QByteArray> overlookedOwn;
    std::set<QString> confirmedDeleted;
};

Task<void> IncomingChanges::applyArrivingHere(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                      std::map<QString, ParkedRecord> parked, SyncDataset dataset)
{
    if (!m_context.engine())
        co_return;
    const quint64 serial = m_context.engineSerial();
    ZoneSyncEngine* engine = m_context.engine();
    std::shared_ptr<CloudSyncAdapter> adapter = adapterAfterWait(dataset, serial);
    if (!adapter)
        co_return;

    // This computer's own edits of the dataset go into the ledger before the
    // batch is compared with it.
    if (ownEditsGoFirst(dataset)) {
        co_await m_outgoing->diffOwnEdits(dataset);
        if (!(adapter = adapterAfterWait(dataset, serial)))
            co_return;
    }
    // A meet another computer removed is read here whole, before its
    // removal files its swims under holder meets, so that it can be put
    // back as it was.
    std::vector<MeetAboutToGo> meetsLeaving;
    if (dataset == SyncDataset::meets && !deletions.empty()) {
        meetsLeaving = co_await m_kept->meetsAboutToGo(deletions);
        if (!(adapter = adapterAfterWait(dataset, serial)))
            co_return;
    }
    // A team another computer removed is read here too, to be kept and told
    // as a meet is.
    std::vector<TeamAboutToGo> teamsLeaving;
    if (dataset == SyncDataset::teams && !deletions.empty()) {
        teamsLeaving = co_await m_kept->teamsAboutToGo(deletions);
        if (!(adapter = adapterAfterWait(dataset, serial)))
            co_return;
    }

    std::vector<IncomingRecord> toApply = settleArrivals(dataset, std::move(records), deletions, parked);
    if (toApply.empty() && deletions.empty()) {
        refreshParkedCount();
        co_return;
    }
    m_kept->noteAthletesRemovedHere();
    BeforeApply before = prepareOwnSaves(dataset, toApply);
    const bool firstMergeWasDone = m_saved.meta().firstMergeDone;
    auto adapterThrew = std::make_shared<bool>(false);
    ApplyOutcome outcome = co_await applyOrUnapplied(adapter, toApply, deletions, *m_saved.ledger(dataset),
                                                     applyOptions(dataset, serial, firstMergeWasDone), adapterThrew);
    if (m_context.engineSerial() != serial)
        co_return;

    incoming_apply::settleWhatTheApplyKept(outcome, before.overlookedOwn, before.lostHere, meetsLeaving, teamsLeaving);
    renameReplacedTags(dataset, toApply, outcome);
    settleSwimsKeptWithMeets(dataset, deletions, outcome);
    forgetBasesOfTaken(dataset, toApply, deletions, outcome);
    parkUnapplied(dataset, toApply, deletions, outcome, *adapterThrew);
    parkAwaiting(dataset, toApply, outcome);
    correctPending(*engine, dataset, outcome, before.confirmedDeleted);
    m_kept->forgetCopiesTakenByRemovedTeams(dataset, toApply, outcome.replacedOwn);
    keepLosingVersions(dataset, toApply, outcome, before.lostHere, meetsLeaving, teamsLeaving, !toApply.empty());
    countAndTell(dataset, outcome, firstMergeWasDone);

    // What waited for the records that came or went now has them (or
    // knows they are gone).
    if (dataset != SyncDataset::swimResults) {
        auto [arrived, gone] = cameAndWent(dataset, toApply, deletions, outcome);
        if (!arrived.empty() || !gone.empty())
            co_await retryAwaiting(std::move(arrived), std::move(gone));
    }
}

std::shared_ptr<CloudSyncAdapter> IncomingChanges::adapterAfterWait(SyncDataset dataset, quint64 serial) const
{
    if (m_context.engineSerial() != serial)
        return nullptr;
    const auto it = m_context.adapters().find(dataset);
    return it == m_context.adapters().end() ? nullptr : it->second;
}

bool IncomingChanges::ownEditsGoFirst(SyncDataset dataset) const
{
    const SyncMeta& meta = std::as_const(m_saved).meta();
    return meta.firstMergeDone && (m_saved.touchedAt().contains(dataset) || meta.iCloudWins.contains(dataset));
}

std::vector<IncomingRecord> IncomingChanges::settleArrivals(SyncDataset dataset, std::vector<IncomingRecord> records,
                                                            const std::vector<QString>& deletions,
                                                            const std::map<QString, ParkedRecord>& parked)
{
    // Settled in place: a large dataset's ledger costs the interface thread
    // for every copy made of it.
    std::vector<IncomingRecord> toApply = m_saved.changeLedger(dataset, [&](SyncLedger& ledger) {
        return incoming_apply::settleWhatIsNoChange(ledger, std::move(records), deletions, parked);
    });
    m_saved.scheduleStateSave();
    return toApply;
}

IncomingChanges::BeforeApply IncomingChanges::prepareOwnSaves(SyncDataset dataset,
                                                              const std::vector<IncomingRecord>& toApply)
{
    return m_saved.changeLedger(dataset, [&toApply](SyncLedger& ledger) {
        BeforeApply before;
        before.lostHere = incoming_apply::ownSavesReplaced(toApply, ledger);
        before.overlookedOwn = incoming_apply::startOverlookedFromCommonVersion(ledger, toApply);
        // Items deleted here whose deletion the cloud confirmed: one the
        // apply marks as being deleted again goes to the cloud again.
        before.confirmedDeleted = incoming_apply::confirmedDeletedAmong(toApply, ledger);
        return before;
    });
}

SyncApplyOptions IncomingChanges::applyOptions(SyncDataset dataset, quint64 serial, bool firstMergeWasDone)
{
    SyncApplyOptions options;
    options.firstMerge = !firstMergeWasDone;
    options.keepReplacedEdits = [] { return true; };
    options.localEditTime = [alive = std::weak_ptr<bool>(m_alive), this, dataset] {
        return alive.lock() ? m_saved.touchDate(dataset) : syncEpoch();
    };
    options.recentSince = m_context.scheduler().currentDateTime().addSecs(-incoming_apply::recentUploadSeconds);
    options.holdForAwaited = m_holdAwaited;
    options.commitLedger = [alive = std::weak_ptr<bool>(m_alive), this, dataset, serial](SyncLedger&& updated) {
        return alive.lock() && commitLedger(std::move(updated), dataset, serial);
    };
    return options;
}

void IncomingChanges::renameReplacedTags(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                                         const ApplyOutcome& outcome)
{
    // A version that arrived supersedes whatever this computer's pending
    // save meant to name as replaced; one that lost to this computer's
    // newer edit is named by the save that goes out in its place.
    for (const IncomingRecord& record : toApply)
        m_outgoing->noteReplacedTag(syncRecordName(dataset, record.key), std::nullopt);
    for (const IncomingRecord& record : toApply) {
        if (!outcome.discardedRemote.contains(record.key) || !outcome.resend.contains(record.key))
            continue;
        if (const std::optional<QString> tag = incoming_apply::changeTagOf(record))
            m_outgoing->noteReplacedTag(syncRecordName(dataset, record.key), *tag);
    }
}

void IncomingChanges::settleSwimsKeptWithMeets(SyncDataset dataset, const std::vector<QString>& deletions,
                                               ApplyOutcome& outcome)
{
    // A swim kept with its whole meet keeps no copy of its own when its
    // removal follows.
    if (dataset != SyncDataset::swimResults || m_swimsKeptWithMeets.empty())
        return;
    for (const QString& key : deletions) {
        if (!outcome.unapplied.contains(key) && m_swimsKeptWithMeets.erase(key) > 0)
            outcome.replacedOwn.erase(key);
    }
}

void IncomingChanges::forgetBasesOfTaken(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                                         const std::vector<QString>& deletions, const ApplyOutcome& outcome)
{
    // A version taken from elsewhere: later own saves start from it.
    const SyncLedger* now = m_saved.ledger(dataset);
    if (!now || (now->savedOn.empty() && now->ownSaves.empty()))
        return;
    m_saved.changeLedger(dataset, [&](SyncLedger& taken) {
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
    });
}

void IncomingChanges::parkUnapplied(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                                    const std::vector<QString>& deletions, const ApplyOutcome& outcome,
                                    bool adapterThrew)
{
    if (outcome.unapplied.empty())
        return;
    SyncLedger after = ledger(dataset);
    incoming_apply::ParkedBudget budget(after);
    for (const IncomingRecord& record : toApply) {
        if (!outcome.unapplied.contains(record.key))
            continue;
        ParkedRecord kept = incoming_apply::parkedFrom(record);
        // The adapter read the payload and refused it: of a shape this
        // version does not take (a member of another type, an "id" that is
        // no identifier). An adapter that failed may take it later.
        if (!adapterThrew)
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
    m_saved.replaceLedger(dataset, std::move(after));
    m_saved.scheduleStateSave();
}

void IncomingChanges::parkAwaiting(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                                   const ApplyOutcome& outcome)
{
    if (outcome.awaiting.empty())
        return;
    // Kept as they came until what they name is here; the ledger is changed
    // in place (a copy of a large one costs the window).
    m_saved.changeLedger(dataset, [&](SyncLedger& waiting) {
        for (const IncomingRecord& record : toApply) {
            const auto awaited = outcome.awaiting.find(record.key);
            if (awaited == outcome.awaiting.end())
                continue;
            ParkedRecord kept = incoming_apply::parkedFrom(record);
            kept.awaiting = awaited->second;
            waiting.parked[record.key] = std::move(kept);
        }
    });
    m_saved.scheduleStateSave();
}

void IncomingChanges::correctPending(ZoneSyncEngine& engine, SyncDataset dataset, const ApplyOutcome& outcome,
                                     const std::set<QString>& confirmedDeleted)
{
    static const SyncLedger none;
    const SyncLedger* after = m_saved.ledger(dataset);
    const incoming_apply::PendingCorrections corrections =
        incoming_apply::pendingCorrections(dataset, outcome, confirmedDeleted, after ? *after : none);
    if (!corrections.removals.isEmpty())
        engine.removePendingRecordZoneChanges(corrections.removals);
    if (!corrections.additions.isEmpty())
        engine.addPendingRecordZoneChanges(corrections.additions);
}

void IncomingChanges::keepLosingVersions(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                                         const ApplyOutcome& outcome,
                                         const std::map<QString, incoming_apply::LostSave>& lostHere,
                                         const std::vector<MeetAboutToGo>& meetsLeaving,
                                         const std::vector<TeamAboutToGo>& teamsLeaving, bool recordsCame)
{
    using incoming_apply::valueOrNone;
    // When each arriving version was edited on its device: the copy says how
    // old the version kept (or the one set aside) is.
    std::map<QString, QDateTime> editedThere;
    for (const IncomingRecord& record : toApply) {
        if (record.modifiedAt.isValid() && record.modifiedAt != coachItemDistantPast())
            editedThere[record.key] = record.modifiedAt;
    }
    const auto editedAt = [&editedThere](const QString& key) -> std::optional<QDateTime> {
        const auto it = editedThere.find(key);
        return it == editedThere.end() ? std::nullopt : std::optional<QDateTime>(it->second);
    };
    for (const auto& [key, payload] : outcome.overwritten)
        m_kept->saveConflictCopy(dataset, key, payload, false, false, valueOrNone(outcome.copyBases, key),
                                 std::nullopt, editedAt(key));
    for (const auto& [key, lost] : lostHere)
        m_kept->saveConflictCopy(dataset, key, lost.own, false, false, lost.base, lost.winner, editedAt(key));
    for (const auto& [key, payload] : outcome.discardedRemote)
        m_kept->saveConflictCopy(dataset, key, payload, true, false, valueOrNone(outcome.copyBases, key), std::nullopt,
                                 editedAt(key));
    for (const auto& [key, payload] : outcome.replacedOwn)
        m_kept->saveConflictCopy(dataset, key, payload, false, true, std::nullopt, std::nullopt);
    m_kept->keepRemovedMeets(meetsLeaving);
    if (!teamsLeaving.empty())
        m_kept->keepRemovedTeams(teamsLeaving);
    if (dataset == SyncDataset::meets && recordsCame)
        m_kept->giveBackWhatStaysHere();
    if (dataset == SyncDataset::swimResults || dataset == SyncDataset::meets)
        m_kept->settleAthletesOfRemovedTeams();
}

void IncomingChanges::countAndTell(SyncDataset dataset, const ApplyOutcome& outcome, bool firstMergeWasDone)
{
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
}

std::pair<std::set<QString>, std::set<QString>> IncomingChanges::cameAndWent(SyncDataset dataset,
                                                                             const std::vector<IncomingRecord>& toApply,
                                                                             const std::vector<QString>& deletions,
                                                                             const ApplyOutcome& outcome)
{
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
    return {std::move(arrived), std::move(gone)};
}

} // namespace qvl
