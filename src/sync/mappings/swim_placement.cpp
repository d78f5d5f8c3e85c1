// Where arriving swims go: pairing fresh phone swims with local swims that
// were never synced (prepareIDs), and placing a batch of them into a meet
// and one of its events, or into a holder meet (applyChangesFound). Each is
// a run of named steps; the payload side of the mapping is in
// swim_payload.cpp.

#include "sync/mappings/swims_sync_mapping.h"

#include "sync/mappings/meet_fold.h"
#include "sync/mappings/meet_fold_cache.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/swims_mapping_detail.h"
#include "sync/mappings/teams_sync_mapping.h"
#include "sync/state/wire_id_keys.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_text.h"

#include <algorithm>
#include <array>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

namespace swim_placement {
namespace {

using swims_sync_mapping::inParts;

std::optional<QUuid> uuidInWireForm(QStringView text)
{
    if (const auto id = wireOrderIDIn(text))
        return id->uuid();
    return std::nullopt;
}

// ----- pairing fresh swims with local ones ---------------------------------

// The known keys that are swim IDs in wire form, in order. A local swim is
// skipped when the text of its ID is a known or fresh key. Only keys in the
// form wireUuidText writes can be such a text, so those are kept as IDs, and
// a swim is asked about by its ID: tens of thousands of ID texts looked up
// among as many keys took longer than the rest of the batch. The known keys
// are walked in parts on several threads, each part by the first digit of
// the text; as those texts sort as their IDs' bytes do, the parts put
// together are in order, and a swim is looked for in them by its first
// digits.
WireIDSet knownSwimIDs(SyncContext& context)
{
    static const QString firstDigits[] = {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"),
                                          QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("A"),
                                          QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("G")};
    constexpr qsizetype parts = std::size(firstDigits) - 1;
    const bool split = context.knownKeyCount() >= 4096;
    std::vector<std::vector<WireOrderID>> found = inParts(split ? parts : 1, [&](qsizetype part) {
        std::vector<WireOrderID> ids;
        context.forEachKnownKeyIn(split ? firstDigits[part] : firstDigits[0],
                                  split ? firstDigits[part + 1] : firstDigits[parts], [&ids](const QString& key) {
                                      if (const auto id = wireOrderIDIn(key))
                                          ids.push_back(*id);
                                  });
        return ids;
    });
    size_t total = 0;
    for (const auto& part : found)
        total += part.size();
    std::vector<WireOrderID> knownIDs;
    knownIDs.reserve(total);
    for (const auto& part : found)
        knownIDs.insert(knownIDs.end(), part.begin(), part.end());
    // A walk that does not hand the keys over in order costs a sort.
    if (!std::is_sorted(knownIDs.begin(), knownIDs.end()))
        std::sort(knownIDs.begin(), knownIDs.end());
    return WireIDSet(std::move(knownIDs));
}

// The shadows' keys that are swim IDs in wire form, walked in parts by the
// first digit as above.
WireIDSet shadowSwimIDs(const SyncShadowStore::ShadowMap& shadows)
{
    static const QString firstDigits[] = {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8"),
                                          QStringLiteral("C"), QStringLiteral("G")};
    constexpr qsizetype parts = std::size(firstDigits) - 1;
    std::vector<std::vector<WireOrderID>> found = inParts(parts, [&](qsizetype part) {
        std::vector<WireOrderID> ids;
        const auto end = part + 1 == parts ? shadows.end() : shadows.lower_bound(firstDigits[part + 1]);
        for (auto it = part == 0 ? shadows.begin() : shadows.lower_bound(firstDigits[part]); it != end; ++it) {
            if (const auto id = wireOrderIDIn(it->first))
                ids.push_back(*id);
        }
        return ids;
    });
    std::vector<WireOrderID> ids;
    for (const auto& part : found)
        ids.insert(ids.end(), part.begin(), part.end());
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    return WireIDSet(std::move(ids));
}

// What tells a known swim: its ID among the known keys read as IDs, or,
// where the batch handed over its maps, its text among the shadows' keys,
// asked only of the swims the rest leaves open. The ledger's keys are read
// through what is kept of them between batches; the shadows are asked
// about the few swims neither known by the ledger nor linked (after a first
// sync, none or a handful) rather than read whole for every batch.
struct KnownSwims {
    WireIDSet ids;
    const SyncShadowStore::ShadowMap* shadows = nullptr;
};

KnownSwims knownSwims(SyncContext& context)
{
    const auto& maps = context.knownKeyMaps();
    if (!maps || !maps->entries || !maps->shadows)
        return KnownSwims{knownSwimIDs(context), nullptr};
    return KnownSwims{WireIDSet(wireIDKeysOf(*maps->entries)), maps->shadows->empty() ? nullptr : maps->shadows};
}

// The open swims (positions in `results`, per part) whose ID's text is a
// shadow's key left out. Each is looked up by its text while they are few
// against the shadows; when they are many (a ledger set aside while the
// shadows stayed), the shadows' keys are read as IDs instead.
template <typename Results>
void dropShadowed(std::vector<std::vector<qsizetype>>& open, const Results& results,
                  const SyncShadowStore::ShadowMap& shadows)
{
    size_t count = 0;
    for (const auto& part : open)
        count += part.size();
    if (count == 0)
        return;
    std::optional<WireIDSet> shadowIDs;
    if (count * 16 > shadows.size())
        shadowIDs = shadowSwimIDs(shadows);
    const auto shadowed = [&](const QUuid& id) {
        return shadowIDs ? shadowIDs->contains(WireOrderID::of(id)) : shadows.contains(wireUuidText(id));
    };
    (void)inParts(qsizetype(open.size()), [&](qsizetype p) {
        std::vector<qsizetype>& part = open[size_t(p)];
        part.erase(std::remove_if(part.begin(), part.end(), [&](qsizetype i) { return shadowed(results.at(i).id); }),
                   part.end());
        return true;
    });
}

// What the fresh records can be paired by: their IDs, and the signatures of
// the swims they hold.
struct FreshSwims {
    // The keys of every fresh change that are swim IDs in wire form.
    QSet<QUuid> keys;
    QSet<QUuid> ids;
    // Per change, the signature of its swim; none for what holds no swim.
    std::vector<std::optional<QString>> signatures;
    QSet<QString> signaturesWanted;
    // A local swim pairs by signature only with a fresh swim of the same
    // mark (the signature ends in the mark and the status, neither of which
    // holds a bar), and by derived ID only when some fresh ID has the bits
    // every derived ID has. Most local swims are passed over by their mark
    // alone, before a signature and its hash are made for them.
    QSet<qint64> marks;
    bool anyDerivedForm = false;
};

FreshSwims readFreshSwims(const std::vector<MacSyncChange>& fresh)
{
    FreshSwims out;
    out.keys.reserve(qsizetype(fresh.size()));
    for (const MacSyncChange& change : fresh) {
        if (const auto id = uuidInWireForm(change.key))
            out.keys.insert(*id);
    }
    out.signatures.resize(fresh.size());
    std::vector<qint64> marks(fresh.size());
    // Reading each swim for its mark and signature is most of the cost, and
    // reads only its own record: done in parts, on several threads for a
    // large batch, into each record's own slot.
    const qsizetype parts = std::clamp<qsizetype>(qsizetype(fresh.size()) / 128, 1, 4);
    (void)inParts(parts, [&](qsizetype part) {
        const size_t from = size_t(part) * fresh.size() / size_t(parts);
        const size_t to = size_t(part + 1) * fresh.size() / size_t(parts);
        for (size_t f = from; f < to; ++f) {
            const MacSyncChange& change = fresh[f];
            if (!change.isUpsert() || !change.remote.ifObject() || !wireUuid(change.key))
                continue;
            // Only read for its mark and signature, neither of which holds
            // its IDs: no random ones are drawn for it.
            SwimResult incomingSwim = SwimsSyncMapping::emptySwim(QUuid(), QUuid());
            SwimsSyncMapping::readSwimFields(change.remote, incomingSwim);
            marks[f] = swims_sync_mapping::markOf(incomingSwim);
            out.signatures[f] = SwimsSyncMapping::swimSignature(incomingSwim);
        }
        return true;
    });
    for (size_t f = 0; f < fresh.size(); ++f) {
        if (!out.signatures[f])
            continue;
        const QUuid remote = *wireUuid(fresh[f].key);
        out.ids.insert(remote);
        out.anyDerivedForm = out.anyDerivedForm || swims_sync_mapping::hasDerivedForm(remote);
        out.marks.insert(marks[f]);
        out.signaturesWanted.insert(*out.signatures[f]);
    }
    return out;
}

// The never-synced local swims a fresh record can be paired with, by
// derived ID and by signature, as positions in the results.
struct LocalCandidates {
    QHash<QUuid, qsizetype> byID;
    QHash<QString, std::vector<qsizetype>> bySignature;
};

// Each local swim is read as item() would find it under its ID's text,
// without the copy of the swim item() makes. The signatures and their
// hashes, most of the work, are made on several threads; everything they
// read is made first and only read by them. None when no local swim can be
// paired at all.
std::optional<LocalCandidates> pairingCandidates(SyncContext& context, const FreshSwims& fresh,
                                                 const KnownSwims& known)
{
    const auto skipped = [&known, &fresh](const QUuid& id) {
        return known.ids.contains(WireOrderID::of(id)) || fresh.keys.contains(id);
    };
    const SyncIDMap& links = context.ids;
    const auto& results = context.db.results;
    constexpr qsizetype perThread = 4096;
    const qsizetype scanParts = std::clamp<qsizetype>(results.size() / perThread, 1, 8);
    const auto partOf = [&results, scanParts](qsizetype part) {
        const qsizetype n = results.size();
        return std::pair(part * (n / scanParts), part + 1 == scanParts ? n : (part + 1) * (n / scanParts));
    };
    // First the swims neither known nor linked, which after a first sync
    // are none or a few: the rest of the work, and the table of every
    // swim's position, only when there are any.
    std::vector<std::vector<qsizetype>> open = inParts(scanParts, [&](qsizetype part) {
        std::vector<qsizetype> positions;
        const auto [from, to] = partOf(part);
        for (qsizetype i = from; i < to; ++i) {
            const SwimResult& result = results.at(i);
            if (!skipped(result.id) && !idTableHasEntry(result.id, links.swims.toRemote))
                positions.push_back(i);
        }
        return positions;
    });
    if (known.shadows)
        dropShadowed(open, results, *known.shadows);
    if (std::all_of(open.begin(), open.end(), [](const auto& part) { return part.empty(); }))
        return std::nullopt;

    const auto& index = context.resultIndex();
    // The meet part of a derived ID, per meet (the first of an ID, as
    // context.meet() answers); only read when derived IDs are made.
    QHash<QUuid, QString> meetTexts;
    for (const Meet& meet : context.db.meets) {
        if (fresh.anyDerivedForm && !meetTexts.contains(meet.id))
            meetTexts.insert(meet.id, SwimsSyncMapping::isSyncedMeet(meet, links)
                                          ? wireUuidText(links.meets.remoteID(meet.id))
                                          : QString());
    }
    // A derived ID has the bits every derived ID has: with no fresh ID of
    // that form, none can be a fresh ID, and the hash it is made by (most
    // of what a candidate costs) is left out.
    struct Candidate {
        qsizetype position;
        QString signature;
        std::optional<QUuid> derived;
    };
    struct Scan {
        std::vector<Candidate> kept;
        bool any = false;
    };
    std::vector<Scan> scans = inParts(scanParts, [&](qsizetype part) {
        Scan out;
        for (const qsizetype i : open[size_t(part)]) {
            const SwimResult& result = results.at(i);
            const auto found = index.constFind(links.swims.localID(result.id));
            if (found == index.cend())
                continue;
            const SwimResult& stored = results.at(*found);
            if (links.swims.remoteID(stored.id) != result.id)
                continue;
            out.any = true;
            if (!fresh.anyDerivedForm && !fresh.marks.contains(swims_sync_mapping::markOf(stored)))
                continue;
            std::optional<QUuid> athlete;
            if (stored.athleteID)
                athlete = links.athletes.remoteID(*stored.athleteID);
            std::optional<QUuid> team;
            if (stored.teamID)
                team = links.teams.remoteID(*stored.teamID);
            QString signature = swims_sync_mapping::swimSignature(stored, athlete, team);
            std::optional<QUuid> derived;
            if (fresh.anyDerivedForm)
                derived = swims_sync_mapping::derivedSwimID(signature, meetTexts.value(stored.meetID));
            if ((derived && fresh.ids.contains(*derived)) || fresh.signaturesWanted.contains(signature))
                out.kept.push_back(Candidate{i, std::move(signature), derived});
        }
        return out;
    });
    LocalCandidates candidates;
    bool anyCandidate = false;
    for (Scan& part : scans) {
        anyCandidate = anyCandidate || part.any;
        for (Candidate& c : part.kept) {
            if (c.derived && fresh.ids.contains(*c.derived) && !candidates.byID.contains(*c.derived))
                candidates.byID.insert(*c.derived, c.position);
            if (fresh.signaturesWanted.contains(c.signature))
                candidates.bySignature[std::move(c.signature)].push_back(c.position);
        }
    }
    if (!anyCandidate)
        return std::nullopt;
    return candidates;
}

// Links each fresh swim to the first unused candidate of its derived ID,
// else of its signature; true when it linked any.
bool linkFreshSwims(const std::vector<MacSyncChange>& fresh, const FreshSwims& facts,
                    const LocalCandidates& candidates, const SharedList<SwimResult>& results, SyncIDMap& ids)
{
    std::set<qsizetype> used;
    bool linked = false;
    const auto link = [&](const QUuid& remote, qsizetype position) {
        used.insert(position);
        ids.swims.link(remote, results.at(position).id);
        linked = true;
    };
    for (size_t f = 0; f < fresh.size(); ++f) {
        if (!facts.signatures[f])
            continue;
        const QUuid remote = *wireUuid(fresh[f].key);
        if (const auto it = candidates.byID.constFind(remote); it != candidates.byID.cend() && !used.contains(*it)) {
            link(remote, *it);
            continue;
        }
        const auto same = candidates.bySignature.constFind(*facts.signatures[f]);
        if (same == candidates.bySignature.cend())
            continue;
        for (const qsizetype position : *same) {
            if (!used.contains(position)) {
                link(remote, position);
                break;
            }
        }
    }
    return linked;
}

// ----- placing a batch ---------------------------------------------------------

// Meet IDs to positions; kept up to date as holder meets are added.
struct MeetPositions {
    QHash<QUuid, qsizetype> byID;

    explicit MeetPositions(const TeamDatabase& db)
    {
        const auto& meets = db.meets;
        for (qsizetype i = 0; i < meets.size(); ++i) {
            if (!byID.contains(meets.at(i).id))
                byID.insert(meets.at(i).id, i);
        }
    }
    std::optional<qsizetype> find(const QUuid& id) const
    {
        const auto it = byID.constFind(id);
        return it == byID.cend() ? std::nullopt : std::optional<qsizetype>(*it);
    }
};

bool hasEvent(const Meet& meet, const std::optional<QUuid>& eventID)
{
    if (!eventID)
        return false;
    return std::any_of(meet.events.begin(), meet.events.end(), [&](const MeetEvent& e) { return e.id == *eventID; });
}

bool isMacHolder(const Meet& meet, const SyncIDMap& ids)
{
    if (!ids.containerMeets.empty() && ids.containerMeets.contains(wireUuidText(meet.id)))
        return true;
    return holderMeetNames().contains(meet.name)
        && (ids.cloudMeets.empty() || !ids.cloudMeets.contains(wireUuidText(meet.id)));
}

// The first position of each result the batch can name: the local ID each
// change maps to, and its remote ID, which names the swim once a removal
// earlier in the batch dropped the link. Taken from what the context found;
// the rest in one pass over the results, with no table of all of them.
QHash<QUuid, qsizetype> batchPositions(const std::vector<MacSyncChange>& changes, const TeamDatabase& db,
                                       const SyncIDMap& ids, const SyncContext* found)
{
    QHash<QUuid, qsizetype> positions;
    positions.reserve(qsizetype(2 * changes.size()));
    QSet<QUuid> named;
    const auto name = [&](const QUuid& id) {
        const auto place = found ? found->knownResultPosition(id) : std::nullopt;
        if (!place)
            named.insert(id);
        else if (*place)
            positions.insert(id, **place);
    };
    for (const MacSyncChange& change : changes) {
        if (const auto remote = wireUuid(change.key)) {
            name(*remote);
            name(ids.swims.localID(*remote));
        }
    }
    if (!named.isEmpty()) {
        const UuidSieve sieve(named);
        qsizetype i = 0;
        for (const SwimResult& result : db.results) {
            if (sieve.contains(result.id) && !positions.contains(result.id))
                positions.insert(result.id, i);
            ++i;
        }
    }
    return positions;
}

// One batch being placed: what its swims have found so far, kept up as
// they add holder meets, events and result-event pairs.
class BatchPlacement {
public:
    BatchPlacement(const SwimsSyncMapping& mapping, const std::vector<MacSyncChange>& changes, TeamDatabase& db,
                   SyncIDMap& ids, const std::set<QString>& known, const SyncContext* found)
        : m_mapping(mapping), m_db(db), m_ids(ids), m_known(known),
          m_positions(batchPositions(changes, std::as_const(db), ids, found)), m_meets(db)
    {
    }

    void place(const MacSyncChange& change)
    {
        const auto remote = wireUuid(change.key);
        if (!remote)
            return;
        if (change.isUpsert())
            placeUpsert(change, *remote);
        else
            noteRemoval(*remote);
    }

    // A holder meet only holds swims: one the removals leave empty goes with
    // them (the swims of a meet removed elsewhere reach here after the meet
    // did, which had filed them in a holder), as does one whose swims all
    // went to their own meet.
    void settleRemovalsAndHolders()
    {
        if (m_removals.isEmpty() && m_leftHolders.isEmpty())
            return;
        QSet<QUuid> holders = m_leftHolders;
        if (!m_removals.isEmpty()) {
            for (const SwimResult& r : std::as_const(m_db.results)) {
                if (m_removals.contains(r.id) && m_ids.containerMeets.contains(wireUuidText(r.meetID)))
                    holders.insert(r.meetID);
            }
            m_db.results.removeIf([this](const SwimResult& r) { return m_removals.contains(r.id); });
            // An athlete kept on its team for its swims goes with the last.
            TeamsSyncMapping::settleAthletesKeptForRecords(m_db, m_ids);
        }
        if (holders.isEmpty())
            return;
        for (const SwimResult& r : std::as_const(m_db.results))
            holders.remove(r.meetID);
        for (const MeetEntry& entry : std::as_const(m_db.entries))
            holders.remove(entry.meetID);
        for (const QUuid& holder : std::as_const(holders))
            m_ids.containerMeets.erase(wireUuidText(holder));
        m_db.meets.removeIf([&holders](const Meet& m) { return holders.contains(m.id); });
    }

private:
    void noteRemoval(const QUuid& remote)
    {
        const QUuid local = m_ids.swims.localID(remote);
        const auto at = m_positions.constFind(local);
        if (at != m_positions.cend() && m_ids.swims.remoteID(std::as_const(m_db.results).at(*at).id) == remote)
            m_removals.insert(local);
        m_ids.swims.unlinkRemote(remote);
    }

    void placeUpsert(const MacSyncChange& change, const QUuid& remote)
    {
        const QUuid local = m_ids.swims.localID(remote);
        const auto at = m_positions.constFind(local);
        std::optional<SwimResult> existing;
        if (at != m_positions.cend())
            existing = std::as_const(m_db.results).at(*at);
        const bool adopted = existing && local != remote && !m_known.contains(change.key);

        SwimResult swim = readSwim(change, local, existing);
        bool keepLocalEvent = false;
        const qsizetype chosen = chooseMeet(change, swim, existing, adopted, keepLocalEvent);
        const QUuid meetID = std::as_const(m_db.meets).at(chosen).id;
        swim.meetID = meetID;
        swim.eventID = chooseEvent(change, swim, existing, chosen, keepLocalEvent);
        if (existing && existing->meetID != swim.meetID
            && m_ids.containerMeets.contains(wireUuidText(existing->meetID)))
            m_leftHolders.insert(existing->meetID);

        if (at != m_positions.cend()) {
            m_db.results[*at] = std::move(swim);
        } else {
            m_db.results.append(std::move(swim));
            m_positions.insert(local, m_db.results.size() - 1);
        }
    }

    // The swim as the payload has it over what is here, its IDs local. Its
    // meet is chosen next, before anything reads it.
    SwimResult readSwim(const MacSyncChange& change, const QUuid& local, const std::optional<SwimResult>& existing) const
    {
        SwimResult swim = existing ? *existing : SwimsSyncMapping::emptySwim(local, QUuid());
        swim.id = local;
        SwimsSyncMapping::readSwimFields(change.remote, swim);
        if (swim.athleteID)
            swim.athleteID = m_ids.athletes.localID(*swim.athleteID);
        if (swim.teamID)
            swim.teamID = m_ids.teams.localID(*swim.teamID);
        for (auto& leg : swim.relayLegs) {
            if (leg)
                leg = m_ids.athletes.localID(*leg);
        }
        return swim;
    }

    // The meet's position: the synced meet the payload names; else, for an
    // adopted swim or one in a holder here, the meet it is in; else the
    // holder meet of its day. `keepLocalEvent` tells an adopted swim that
    // stays where it is although the payload names another meet.
    qsizetype chooseMeet(const MacSyncChange& change, const SwimResult& swim, const std::optional<SwimResult>& existing,
                         bool adopted, bool& keepLocalEvent)
    {
        std::optional<qsizetype> payloadMeet;
        if (const auto remoteMeet = change.remote.uuidForKey(u"meetID"))
            payloadMeet = m_meets.find(m_ids.meets.localID(*remoteMeet));
        const std::optional<qsizetype> existingMeet = existing ? m_meets.find(existing->meetID) : std::nullopt;
        std::optional<qsizetype> chosen;
        if (payloadMeet && SwimsSyncMapping::isSyncedMeet(std::as_const(m_db.meets).at(*payloadMeet), m_ids)) {
            chosen = payloadMeet;
        } else if (existingMeet) {
            // An adopted swim keeps this computer's placement.
            if (adopted)
                chosen = existingMeet;
            else if (isMacHolder(std::as_const(m_db.meets).at(*existingMeet), m_ids)) {
                chosen = existingMeet;
            }
        }
        if (!chosen) {
            const qsizetype before = m_db.meets.size();
            if (!m_holderMeets)
                m_holderMeets.emplace(m_db, m_ids);
            // The clock is read only for a swim without a date.
            chosen = m_holderMeets->holderIndex(swim.swimDate ? *swim.swimDate : syncNow(m_mapping.clock), m_db, m_ids);
            if (m_db.meets.size() > before)
                m_meets.byID.insert(std::as_const(m_db.meets).at(*chosen).id, *chosen);
        }
        if (adopted && existingMeet && *chosen == *existingMeet && payloadMeet != existingMeet)
            keepLocalEvent = true;
        return *chosen;
    }

    // The event of the swim in the chosen meet: the local one an adopted
    // swim keeps, the one the sender names as it stores it, the event of
    // the phone's slot, or one found or added; none for a relay leg's own
    // split in a shared meet.
    std::optional<QUuid> chooseEvent(const MacSyncChange& change, const SwimResult& swim,
                                     const std::optional<SwimResult>& existing, qsizetype chosen, bool keepLocalEvent)
    {
        const Meet& meet = std::as_const(m_db.meets).at(chosen);
        const QUuid meetID = meet.id;
        std::optional<QUuid> eventID;
        if (keepLocalEvent && existing && hasEvent(meet, existing->eventID))
            eventID = existing->eventID;
        const auto phoneEvent = change.remote.uuidForKey(u"eventID");
        // The event the sending computer names, where this one holds it:
        // the phone event can stand for several of them.
        if (!eventID && SwimsSyncMapping::isSyncedMeet(meet, m_ids)) {
            if (const auto stored = SwimsSyncMapping::eventAsStored(change.remote)) {
                for (const MeetEvent& e : meet.events) {
                    if (e.kind == EventKind::result ? e.id == *stored : m_ids.events.remoteID(e.id) == *stored) {
                        eventID = e.id;
                        break;
                    }
                }
            }
        }
        if (!eventID && SwimsSyncMapping::isSyncedMeet(meet, m_ids) && phoneEvent)
            eventID = eventOfPhoneSlot(swim, chosen, *phoneEvent);
        // A relay leg's own split in a meet both sides share, or a swim its
        // sender says it keeps in no event, sits in no event on the
        // computer that sent it; giving it one here would be a change to
        // send back.
        const bool eventless = !eventID && !phoneEvent
            && (swim.legType != LegType::actual || SwimsSyncMapping::keptInNoEvent(change.remote))
            && SwimsSyncMapping::isSyncedMeet(std::as_const(m_db.meets).at(chosen), m_ids);
        if (!eventID && !eventless) {
            if (existing && existing->meetID == meetID
                && hasEvent(std::as_const(m_db.meets).at(chosen), existing->eventID))
                eventID = existing->eventID;
            else if (isMacHolder(std::as_const(m_db.meets).at(chosen), m_ids)) {
                eventID = MeetsSyncMapping::holderEvent(swim, chosen, m_db);
            } else {
                eventID = MeetsSyncMapping::findOrAddEvent(swim, chosen, swim.eventNumber, m_db);
                m_folds.erase(meetID);
            }
        }
        return eventID;
    }

    // The event of a synced meet that stands for the phone event: of the
    // result events of its slot, the one of the swim's number and ages;
    // made from the slot's entry event, or found or added, when the slot
    // has no result event of its own.
    QUuid eventOfPhoneSlot(const SwimResult& swim, qsizetype chosen, const QUuid& phoneEvent)
    {
        const Meet& meet = std::as_const(m_db.meets).at(chosen);
        const QUuid meetID = meet.id;
        auto fold = m_folds.find(meetID);
        if (fold == m_folds.end()) {
            if (!m_pairing)
                m_pairing.emplace(m_ids.resultEvents);
            fold = m_folds.emplace(meetID, MeetFold::buildSlots(meet, m_ids, *m_pairing)).first;
        }
        const MeetFoldSlot* slot = nullptr;
        for (const MeetFoldSlot& s : fold->second) {
            if (s.remoteID == phoneEvent) {
                slot = &s;
                break;
            }
        }
        if (slot && !slot->resultEvents.empty()) {
            // Of the events of the swim's number, the one of its ages: one
            // number can be several age groups' races.
            auto fit = std::find_if(slot->resultEvents.begin(), slot->resultEvents.end(), [&](const MeetEvent& e) {
                return e.number == swim.eventNumber && e.lowAge == swim.lowAge && e.highAge == swim.highAge;
            });
            if (fit == slot->resultEvents.end())
                fit = std::find_if(slot->resultEvents.begin(), slot->resultEvents.end(), [&](const MeetEvent& e) {
                    return swim.eventNumber <= 0 || e.number == swim.eventNumber;
                });
            if (fit != slot->resultEvents.end())
                return fit->id;
            // The sender keeps events of one shape and ages but another
            // number apart and shows them to the phone as one: the swim's
            // own number gets its event here too, which folds the same way.
            MeetEvent resultEvent = slot->resultEvents.front();
            resultEvent.id = QUuid::createUuid();
            resultEvent.number = swim.eventNumber;
            const QUuid made = resultEvent.id;
            m_db.meets[chosen].events.push_back(std::move(resultEvent));
            m_folds.erase(meetID);
            return made;
        }
        if (slot && slot->entryEvent) {
            MeetEvent resultEvent = *slot->entryEvent;
            resultEvent.id = QUuid::createUuid();
            resultEvent.kind = EventKind::result;
            const QUuid made = resultEvent.id;
            m_db.meets[chosen].events.push_back(std::move(resultEvent));
            pairResultEvent(wireUuidText(phoneEvent), wireUuidText(made));
            m_folds.erase(meetID);
            return made;
        }
        const QUuid event = MeetsSyncMapping::findOrAddEvent(swim, chosen, swim.eventNumber, m_db);
        if (!m_ids.resultEventID(event))
            pairResultEvent(wireUuidText(phoneEvent), wireUuidText(event));
        m_folds.erase(meetID);
        return event;
    }

    void pairResultEvent(const QString& remoteKey, const QString& localText)
    {
        const auto before = m_ids.resultEvents.find(remoteKey);
        const std::optional<QString> previous =
            before == m_ids.resultEvents.end() ? std::nullopt : std::optional<QString>(before->second);
        m_ids.resultEvents[remoteKey] = localText;
        if (m_pairing)
            m_pairing->noteSet(m_ids.resultEvents, remoteKey, previous, localText);
    }

    const SwimsSyncMapping& m_mapping;
    TeamDatabase& m_db;
    SyncIDMap& m_ids;
    const std::set<QString>& m_known;
    QHash<QUuid, qsizetype> m_positions;
    MeetPositions m_meets;
    // Folds of the meets this batch placed swims in; dropped when the meet's
    // events or the result-event links change.
    std::map<QUuid, std::vector<MeetFoldSlot>> m_folds;
    // Made at the first fold and kept up with the pairs this batch adds.
    std::optional<ResultEventPairing> m_pairing;
    // Found at the first swim filed in a holder: finding them walks every meet.
    std::optional<MeetsSyncMapping::HolderMeets> m_holderMeets;
    QSet<QUuid> m_removals;
    // Holders that swims moved out of: into their meet, once it was here.
    QSet<QUuid> m_leftHolders;
};

} // namespace
} // namespace swim_placement

bool SwimsSyncMapping::prepareIDs(const std::vector<MacSyncChange>& fresh, SyncContext& context, SyncIDMap& ids) const
{
    using namespace swim_placement;
    // The fresh swims are read while the known keys are: neither needs the other.
    std::future<FreshSwims> reading;
    const auto read = [&fresh] { return readFreshSwims(fresh); };
    try {
        reading = std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        reading = std::async(std::launch::deferred, read);
    }
    const KnownSwims known = knownSwims(context);
    const FreshSwims facts = reading.get();
    const std::optional<LocalCandidates> candidates = pairingCandidates(context, facts, known);
    if (!candidates)
        return false;
    return linkFreshSwims(fresh, facts, *candidates, context.db.results, ids);
}

void SwimsSyncMapping::applyChangesFound(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                                         const std::set<QString>& known, const SyncContext* found) const
{
    swim_placement::BatchPlacement batch(*this, changes, db, ids, known, found);
    for (const MacSyncChange& change : changes)
        batch.place(change);
    batch.settleRemovalsAndHolders();
}

} // namespace qvl
