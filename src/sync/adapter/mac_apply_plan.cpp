/*
 * Splits the weighing of an incoming batch into work that threads can do ahead and bookkeeping
 * that follows record by record. Payload reading and the ledger entries and shadows are made in
 * parts, each part filling its own slots of a presized vector. What a record or deletion does is
 * noted in LedgerEdits and in the plan's outcome, changes and shadow drops, while the ledger the
 * batch came with stays unchanged as the one to compare with. finish() must come last: it turns
 * the noted edits and prepared shadows into the plan's final ledger and shadow updates.
 */
#include "sync/adapter/mac_apply_plan.h"

#include <algorithm>
#include <system_error>

namespace qvl {

namespace mac_apply_plan {
namespace {

constexpr size_t perPart = 64;
constexpr size_t mostParts = 4;

// The ranges of `count` items a batch's per-record work is split into: a
// part per 64 items, four at most.
std::vector<std::pair<size_t, size_t>> partsOf(size_t count)
{
    // Division rounds down, so 100 items stay one part, 130 make two and 1000 are held to four.
    // The lower bound of one keeps the next line from dividing by zero.
    const size_t parts = std::clamp<size_t>(count / perPart, 1, mostParts);
    // Rounded up so that the parts cover the whole count: 130 items in two parts give a step of
    // 65, the ranges 0 to 65 and 65 to 130. A count of zero gives a step of zero, but then the
    // loop below does not run and there are no ranges.
    const size_t step = (count + parts - 1) / parts;
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t from = 0; from < count; from += step)
        ranges.emplace_back(from, std::min(count, from + step));
    return ranges;
}

// work(from, to) over each part, on threads where they can be had, the
// first part here; the parts' futures, to be waited on.
template <typename Work>
std::vector<std::future<void>> startParts(size_t count, const Work& work, bool firstHere)
{
    std::vector<std::future<void>> running;
    const auto ranges = partsOf(count);
    for (size_t p = 0; p < ranges.size(); ++p) {
        const auto [from, to] = ranges[p];
        if (p == 0 && firstHere)
            continue;
        // std::async copies the work but not what it captures by reference or pointer, which must
        // outlive the futures.
        try {
            running.push_back(std::async(std::launch::async, work, from, to));
        } catch (const std::system_error&) {
            // No thread could be started: the part is deferred and runs on whichever thread first
            // waits on its future, so the work is late but not lost.
            running.push_back(std::async(std::launch::deferred, work, from, to));
        }
    }
    return running;
}

// work(from, to) over every part, back when all are done.
template <typename Work>
void inParts(size_t count, const Work& work)
{
    // Started before the first part runs here, so that this thread works alongside the others.
    // partsOf answers the same ranges for the same count, so the first range below is the one
    // startParts left out.
    std::vector<std::future<void>> running = startParts(count, work, true);
    const auto ranges = partsOf(count);
    if (!ranges.empty())
        work(ranges.front().first, ranges.front().second);
    // get() runs a deferred part now, and throws here what a part threw on its thread.
    for (std::future<void>& part : running)
        part.get();
}

} // namespace
} // namespace mac_apply_plan

// Each member keeps a reference to its map in `base`, not a copy: `base` must outlive the edits
// and stay unchanged while they are asked.
LedgerEdits::LedgerEdits(const SyncLedger& base)
    : entries(base.entries), pendingSince(base.pendingSince), pendingCopies(base.pendingCopies),
      deleting(base.deleting), uploadedAt(base.uploadedAt), deleted(base.deleted)
{
}

// Moves the noted values out, so it is good for one call. Keys the batch did not touch are left as
// `ledger` has them.
void LedgerEdits::applyTo(SyncLedger& ledger)
{
    entries.applyTo(ledger.entries);
    pendingSince.applyTo(ledger.pendingSince);
    pendingCopies.applyTo(ledger.pendingCopies);
    deleting.applyTo(ledger.deleting);
    uploadedAt.applyTo(ledger.uploadedAt);
    deleted.applyTo(ledger.deleted);
}

ApplyOutcome allUnapplied(const MacApplyInputs& inputs)
{
    ApplyOutcome failed;
    failed.ledger = inputs.ledger;
    // Keys go into a set, so a key that is both a record and a deletion is listed once.
    for (const IncomingRecord& record : inputs.records)
        failed.unapplied.insert(record.key);
    failed.unapplied.insert(inputs.deletions.begin(), inputs.deletions.end());
    return failed;
}

std::optional<WireJSON> shadowPayload(const SyncShadowStore::ShadowMap& shadows, const QString& key)
{
    const auto it = shadows.find(key);
    if (it == shadows.end())
        return std::nullopt;
    const auto bytes = it->second.payload();
    return bytes ? WireJSON::tryRead(*bytes) : std::nullopt;
}

void keepLastRecordOfEachKey(std::vector<IncomingRecord>& records)
{
    // Maps a key to its place in `kept`. Records A1, B1, A2 come out as A2, B1: the later record
    // takes over the whole slot, whatever the edit times say.
    std::map<QString, size_t> firstAt;
    std::vector<IncomingRecord> kept;
    for (IncomingRecord& record : records) {
        const auto it = firstAt.find(record.key);
        if (it == firstAt.end()) {
            // The key is copied into the map before the record is moved from on the next line.
            firstAt.emplace(record.key, kept.size());
            kept.push_back(std::move(record));
        } else {
            kept[it->second] = std::move(record);
        }
    }
    records = std::move(kept);
}

std::unique_ptr<SyncContext> makeApplyContext(bool changesOnly, const TeamDatabase& db, const SyncIDMap& ids,
                                              const SyncShadowStore::ShadowMap& shadows,
                                              const MacApplyInputs& inputs,
                                              const std::optional<PeerShadows>& peers)
{
    const SyncLedger& incoming = inputs.ledger;
    // This mapping may ask about any known key, so it gets the full set made from shadows and
    // ledger.
    if (!changesOnly)
        return std::make_unique<SyncContext>(db, ids, knownSyncKeys(shadows, incoming.entries), peers);
    // A key counts as known when either the shadows or the ledger hold it; of those, just the ones
    // this batch names are gathered.
    std::set<QString> batchKnown;
    const auto isKnown = [&](const QString& key) { return shadows.contains(key) || incoming.entries.contains(key); };
    for (const IncomingRecord& record : inputs.records) {
        if (isKnown(record.key))
            batchKnown.insert(record.key);
    }
    for (const QString& key : inputs.deletions) {
        if (isKnown(key))
            batchKnown.insert(key);
    }
    auto context = std::make_unique<SyncContext>(db, ids, std::move(batchKnown), peers);
    // The walks hold references to the shadows and the batch's ledger, not copies, so they may be
    // called just as long as both exist. The count passed with them is the larger map's size: 30
    // shadows and 20 entries give 30, though the two together may hold up to 50 different keys.
    context->readKnownKeysFrom(
        [&shadows, &incoming](const std::function<void(const QString&)>& take) {
            forEachKnownSyncKey(shadows, incoming.entries, take);
        },
        qsizetype(std::max(shadows.size(), incoming.entries.size())),
        [&shadows, &incoming](const QString& from, const QString& to, const std::function<void(const QString&)>& take) {
            forEachKnownSyncKeyIn(shadows, incoming.entries, from, to, take);
        });
    context->readKnownKeysIn({&shadows, &incoming.entries});
    return context;
}

std::unique_ptr<SyncContext> remadeApplyContext(const SyncContext& old, const TeamDatabase& db, const SyncIDMap& ids,
                                                const std::optional<PeerShadows>& peers)
{
    // The known set is copied because `old` is const and still the caller's. The walks and maps
    // are passed on where `old` has them, which for contexts made above means the changes-only
    // kind.
    auto remade = std::make_unique<SyncContext>(db, ids, old.known, peers);
    remade->takeResultPositionsOf(old);
    if (old.knownKeyWalk())
        remade->readKnownKeysFrom(old.knownKeyWalk(), old.knownKeyCount(), old.knownKeyRangeWalk());
    if (old.knownKeyMaps())
        remade->readKnownKeysIn(*old.knownKeyMaps());
    return remade;
}

// A key that appears more than once in the batch appears as often here.
std::vector<QString> batchKeysOf(const MacApplyInputs& inputs)
{
    std::vector<QString> keys;
    keys.reserve(inputs.records.size() + inputs.deletions.size());
    for (const IncomingRecord& record : inputs.records)
        keys.push_back(record.key);
    keys.insert(keys.end(), inputs.deletions.begin(), inputs.deletions.end());
    return keys;
}

std::vector<std::optional<WireJSON>> readBatchPayloads(const std::vector<IncomingRecord>& records)
{
    // Sized before the parts start, so no slot moves while threads write, and slot r answers for
    // record r. The parts' ranges do not overlap, so no lock is needed.
    std::vector<std::optional<WireJSON>> read(records.size());
    const auto readRange = [&records, &read](size_t from, size_t to) {
        for (size_t r = from; r < to; ++r) {
            if (!records[r].parsed)
                read[r] = WireJSON::tryRead(records[r].payload);
        }
    };
    mac_apply_plan::inParts(records.size(), readRange);
    return read;
}

std::future<std::vector<std::optional<WireJSON>>> startReadingBatchPayloads(const std::vector<IncomingRecord>& records)
{
    // Captures the records by reference: they must stay in place and unchanged until the future is
    // done. If no thread is to be had, the reading happens in the caller's get() instead.
    const auto read = [&records] { return readBatchPayloads(records); };
    try {
        return std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, read);
    }
}

MacApplyWeighing::MacApplyWeighing(MacApplyPlan& plan, const MacApplyInputs& inputs,
                                   const MacApplySettings& settings)
    : m_plan(plan), m_inputs(inputs), m_settings(settings), m_ledger(inputs.ledger)
{
    const std::vector<IncomingRecord>& records = inputs.records;
    // Must come before the parts start: they assign to elements by index, and a later resize could
    // move them.
    m_taken.resize(records.size());
    const auto takeRange = [this](size_t from, size_t to) {
        for (size_t r = from; r < to; ++r) {
            const IncomingRecord& record = m_inputs.records[r];
            m_taken[r] = Taken{SyncLedgerEntry::fromIncoming(record), SyncShadowStore::prepareShadow(record.payload)};
        }
    };
    // With `firstHere` false even the first part goes to a thread, so the constructor returns
    // while the entries and shadows are still being made.
    m_taking = mac_apply_plan::startParts(records.size(), takeRange, false);
}

MacApplyWeighing::~MacApplyWeighing()
{
    // The parts write into this object: none may outlive it.
    for (std::future<void>& part : m_taking) {
        // A part already collected by taken() is no longer valid. wait(), unlike get(), does not
        // throw a part's exception, which must not leave a destructor.
        if (part.valid())
            part.wait();
    }
}

// The first call waits for all parts, not just the one holding `r`; later calls find no futures
// left and go straight to the element.
MacApplyWeighing::Taken& MacApplyWeighing::taken(size_t r)
{
    for (std::future<void>& part : m_taking) {
        if (part.valid())
            part.get();
    }
    m_taking.clear();
    return m_taken.at(r);
}

bool MacApplyWeighing::settledByDeletion(size_t r)
{
    const SyncLedger& incoming = m_inputs.ledger;
    ApplyOutcome& out = m_plan.out;
    const IncomingRecord& record = m_inputs.records.at(r);
    const QString& key = record.key;
    const auto deleting = incoming.deleting.find(key);
    // Strictly later: a deletion at 10:05 settles a version of 10:00, while one at the same moment
    // does not. The `deleting` mark is left standing, so the deletion is still on its way.
    if (deleting != incoming.deleting.end() && deleting->second > record.modifiedAt) {
        if (const auto& entry = taken(r).entry)
            m_ledger.entries[key] = *entry;
        // A version that carries no edit time holds nobody's edit: no copy
        // of it is kept.
        if (record.modifiedAt > syncEpoch())
            out.discardedRemote[key] = record.payload;
        m_shadowUpdates[key] = r;
        return true;
    }
    // Deleted here and confirmed, then sent again by a computer that had
    // not seen the deletion: a version older than it is no edit made after
    // it, so the deletion goes again. One that carries no edit time holds
    // nobody's edit, and no copy of it is kept.
    const auto deleted = incoming.deleted.find(key);
    if (deleted != incoming.deleted.end() && deleted->second > record.modifiedAt) {
        // Without an entry nothing is changed and the record goes on to be weighed as usual. With
        // one, the key moves from `deleted` back to `deleting` under its first deletion time.
        if (const auto& entry = taken(r).entry) {
            m_ledger.entries[key] = *entry;
            m_ledger.deleting[key] = deleted->second;
            m_ledger.deleted.erase(key);
            if (record.modifiedAt > syncEpoch())
                out.discardedRemote[key] = record.payload;
            m_shadowUpdates[key] = r;
            return true;
        }
    }
    return false;
}

// Called before it is known which side wins. The entry becomes the incoming version even when the
// local one is kept, and the noting methods then settle the pending marks.
MacApplyWeighing::EditHere MacApplyWeighing::takeRecord(size_t r)
{
    const SyncLedger& incoming = m_inputs.ledger;
    const IncomingRecord& record = m_inputs.records.at(r);
    const QString& key = record.key;
    const auto pending = incoming.pendingSince.find(key);
    EditHere edit;
    // An item with no pending time of its own is weighed with the dataset's latest edit here.
    // Equal times do not count as newer, so a tie goes to the incoming version.
    edit.time = pending != incoming.pendingSince.end() ? pending->second : m_settings.localEditTime;
    edit.newer = edit.time > record.modifiedAt;

    if (const auto& entry = taken(r).entry)
        m_ledger.entries[key] = *entry;
    m_ledger.deleting.erase(key);
    m_ledger.deleted.erase(key);
    m_shadowUpdates[key] = r;
    return edit;
}

void MacApplyWeighing::noteMerged(const IncomingRecord& record, const SyncMergeResult& merged, bool sameAsRemote,
                                  const std::optional<QByteArray>& localCopy, const EditHere& edit)
{
    ApplyOutcome& out = m_plan.out;
    const QString& key = record.key;
    m_plan.changes.push_back(MacSyncChange::upsert(key, merged.merged));
    m_ledger.uploadedAt.erase(key);
    // The base goes with a kept copy, and is left out when it holds a number that is not finite.
    const auto keepBase = [&out, &key, &merged] {
        if (merged.copyBase && !holdsNonFiniteNumber(*merged.copyBase))
            out.copyBases[key] = merged.copyBase->write();
    };
    if (merged.droppedLocal && localCopy) {
        out.overwritten[key] = *localCopy;
        keepBase();
    }
    // The merge came out as what the cloud already has, so there is nothing to send.
    if (sameAsRemote) {
        m_ledger.pendingSince.erase(key);
        m_ledger.pendingCopies.erase(key);
        out.cancelPending.insert(key);
    } else {
        if (merged.droppedRemote) {
            out.discardedRemote[key] = record.payload;
            keepBase();
        }
        // The later of the two times: an edit of 10:00 merged with a version of 10:05 is pending
        // since 10:05, so the merge is not dated before a version it contains.
        m_ledger.pendingSince[key] = edit.newer ? edit.time : record.modifiedAt;
        m_ledger.pendingCopies.erase(key);
        out.resend.insert(key);
    }
}

void MacApplyWeighing::noteWeighed(const IncomingRecord& record, const WireJSON& remote, WireJSON* ownRemote,
                                   bool hasLocal, bool same, bool edited, const std::optional<QByteArray>& localCopy,
                                   const EditHere& edit)
{
    ApplyOutcome& out = m_plan.out;
    const QString& key = record.key;
    if (hasLocal && same) {
        m_ledger.pendingSince.erase(key);
        m_ledger.pendingCopies.erase(key);
        out.cancelPending.insert(key);
        return;
    }
    // The local version stands just when there is one, this is not the first merge, and it was
    // edited here later than the incoming version.
    const bool remoteWins = !hasLocal || m_settings.firstMerge || !edited || !edit.newer;
    if (!remoteWins) {
        out.discardedRemote[key] = record.payload;
        // A pending time the ledger already holds is kept; otherwise the edit would take the later
        // time of some other item's edit.
        if (!m_ledger.pendingSince.contains(key))
            m_ledger.pendingSince[key] = m_settings.localEditTime;
        out.resend.insert(key);
        return;
    }
    if (!hasLocal) {
        ++out.added;
    } else {
        // Only an edit made here since the version last agreed on is kept.
        // A version that replaces what this computer sent, unedited since,
        // was made on it: the other computer changed the item, this one
        // did not, and nothing of this one's is lost. (One made without
        // this computer's save is a conflict the backend tells: a refused
        // save, or a folder's version that overlooked it, kept by the
        // engine as a replaced edit.)
        if (edited && localCopy && !(m_settings.firstMerge && !m_settings.keep))
            out.overwritten[key] = *localCopy;
        ++out.replaced;
    }
    // `remote` points at the same payload as `ownRemote`, so neither may be read after the move.
    if (ownRemote)
        m_plan.changes.push_back(MacSyncChange::upsert(key, std::move(*ownRemote)));
    else
        m_plan.changes.push_back(MacSyncChange::upsert(key, remote));
    m_ledger.pendingSince.erase(key);
    m_ledger.pendingCopies.erase(key);
    m_ledger.uploadedAt.erase(key);
    out.cancelPending.insert(key);
}

// Leaves the record of confirmed deletions, `deleted`, as it is.
void MacApplyWeighing::forgetEverywhere(const QString& key)
{
    m_ledger.entries.erase(key);
    m_ledger.deleting.erase(key);
    m_ledger.uploadedAt.erase(key);
    m_ledger.pendingSince.erase(key);
    m_ledger.pendingCopies.erase(key);
}

void MacApplyWeighing::noteDeletionOfNothing(const QString& key)
{
    forgetEverywhere(key);
    m_plan.out.cancelPending.insert(key);
    m_plan.shadowDrops.insert(key);
}

// The entry goes, so the item counts as never agreed on, but the shadow is not dropped: its
// payload can still serve as the base when the item is encoded.
void MacApplyWeighing::noteDeletionHeldByEdit(const QString& key)
{
    m_ledger.entries.erase(key);
    m_ledger.deleting.erase(key);
    if (!m_ledger.pendingSince.contains(key))
        m_ledger.pendingSince[key] = m_settings.localEditTime;
    m_plan.out.resend.insert(key);
}

bool MacApplyWeighing::keepsOwnVersion(const QString& key) const
{
    if (m_settings.firstMerge)
        return false;
    // Read from the ledger the batch came with, so an upload time erased while weighing the
    // batch's records still counts. The limit is inclusive.
    const SharedMap<QString, QDateTime>& uploaded = m_inputs.ledger.uploadedAt;
    const auto it = uploaded.find(key);
    return it != uploaded.end() && it->second >= m_settings.recentSince;
}

void MacApplyWeighing::noteDeletionTaken(const QString& key, const std::optional<QByteArray>& ownCopy)
{
    if (ownCopy)
        m_plan.out.replacedOwn[key] = *ownCopy;
    m_plan.changes.push_back(MacSyncChange::remove(key));
    ++m_plan.out.removed;
    forgetEverywhere(key);
    m_plan.out.cancelPending.insert(key);
    m_plan.shadowDrops.insert(key);
}

void MacApplyWeighing::finish()
{
    // A key that was both taken and deleted in the batch is left out, so the drop wins. Both maps
    // are in key order, which makes the end the right hint. The shadows are moved out, so this
    // runs once.
    for (const auto& [key, r] : m_shadowUpdates) {
        if (!m_plan.shadowDrops.contains(key))
            m_plan.shadowUpdates.emplace_hint(m_plan.shadowUpdates.end(), key, std::move(taken(r).shadow));
    }
    // A copy of the ledger shares all of it; the edits then copy only the
    // parts of its large maps they change.
    m_plan.out.ledger = m_inputs.ledger;
    m_ledger.applyTo(m_plan.out.ledger);
}

} // namespace qvl
