#include "sync/mappings/meet_fold.h"

#include <QString>

#include <algorithm>
#include <map>

namespace qvl {

namespace meet_fold {

std::optional<QUuid> uuidFromText(const QString& text)
{
    return parseUuidText(text);
}

QString idText(const QUuid& id)
{
    return uuidText(id);
}

// MeetFoldSlot::leadEvent without the copy, for the matching of every result
// event against every slot.
const MeetEvent& leadOf(const MeetFoldSlot& slot)
{
    static const MeetEvent none;
    if (slot.entryEvent)
        return *slot.entryEvent;
    if (!slot.resultEvents.empty())
        return slot.resultEvents.front();
    return none;
}

bool sameShape(const MeetEvent& a, const MeetEvent& b)
{
    return a.stroke == b.stroke && a.distance == b.distance && a.isRelay == b.isRelay && a.gender == b.gender;
}

bool sameAges(const MeetEvent& a, const MeetEvent& b)
{
    return a.lowAge == b.lowAge && a.highAge == b.highAge;
}

// The same race: shape, number, letter and ages.
bool sameRace(const MeetEvent& lead, const MeetEvent& result)
{
    return sameShape(lead, result) && lead.number == result.number && lead.letter == result.letter
        && sameAges(lead, result);
}

// The same shape (stroke, distance, relay flag and gender), and either the
// same number and letter or the same ages and letter. A number the meet's
// result events use for several age groups ("one number for 8 & under, 9-10
// and 11-12") joins by ages alone, and a lettered event (10A beside 10) only
// an event of its letter: folded into another, its swims would show on the
// phone as the other's.
bool leadMatches(const MeetEvent& lead, const MeetEvent& result, bool numberShared)
{
    if (!sameShape(lead, result))
        return false;
    if (lead.number == result.number && lead.letter == result.letter && !numberShared)
        return true;
    return sameAges(lead, result) && lead.letter == result.letter;
}

// Whether the result events hold one number and letter of this shape for
// more than one age group.
bool numberShared(const MeetEvent& result, const std::vector<MeetEvent>& results)
{
    return std::any_of(results.begin(), results.end(), [&result](const MeetEvent& other) {
        return sameShape(other, result) && other.number == result.number && other.letter == result.letter
            && !sameAges(other, result);
    });
}

// Code-point order of the composed texts (UTF-16 order would put the
// characters beyond the Basic Multilingual Plane before U+E000-U+FFFF).
int compareLetters(const QString& a, const QString& b)
{
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    const auto [ia, ib] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    if (ia == x.end())
        return ib == y.end() ? 0 : -1;
    if (ib == y.end())
        return 1;
    return *ia < *ib ? -1 : 1;
}

} // namespace meet_fold

MeetEvent MeetFoldSlot::leadEvent() const
{
    if (entryEvent)
        return *entryEvent;
    if (!resultEvents.empty())
        return resultEvents.front();
    return MeetEvent();
}

ResultEventPairing::ResultEventPairing(const std::map<QString, QString>& resultEvents)
{
    rebuild(resultEvents);
}

ResultEventPairing::ResultEventPairing(const std::map<QString, QString>& resultEvents,
                                       const std::set<QString>& localTexts)
{
    for (const auto& [remoteText, localText] : resultEvents) {
        if (!localTexts.contains(localText) || m_paired.contains(localText))
            continue;
        if (const auto remote = meet_fold::uuidFromText(remoteText))
            m_paired.emplace(localText, std::pair(remoteText, *remote));
    }
}

void ResultEventPairing::rebuild(const std::map<QString, QString>& resultEvents)
{
    m_paired.clear();
    // Walked in key order: the first entry of a result event stays.
    for (const auto& [remoteText, localText] : resultEvents) {
        if (m_paired.contains(localText))
            continue;
        if (const auto remote = meet_fold::uuidFromText(remoteText))
            m_paired.emplace(localText, std::pair(remoteText, *remote));
    }
}

std::optional<QUuid> ResultEventPairing::remoteFor(const QString& localText) const
{
    const auto it = m_paired.find(localText);
    if (it == m_paired.end())
        return std::nullopt;
    return it->second.second;
}

void ResultEventPairing::noteSet(const std::map<QString, QString>& resultEvents, const QString& remoteKey,
                                 const std::optional<QString>& previous, const QString& localText)
{
    if (previous == localText)
        return;
    if (previous) {
        // The key no longer names its old result event, which may now pair
        // with another key: rare enough to read the whole map again.
        const auto old = m_paired.find(*previous);
        if (old != m_paired.end() && old->second.first == remoteKey) {
            rebuild(resultEvents);
            return;
        }
    }
    const auto remote = meet_fold::uuidFromText(remoteKey);
    if (!remote)
        return;
    const auto it = m_paired.find(localText);
    if (it == m_paired.end())
        m_paired.emplace(localText, std::pair(remoteKey, *remote));
    else if (remoteKey < it->second.first)
        it->second = std::pair(remoteKey, *remote);
}

std::vector<MeetFoldSlot> MeetFold::buildSlots(const Meet& meet, const SyncIDMap& idMap)
{
    return buildSlots(meet, idMap, ResultEventPairing(idMap.resultEvents));
}

std::vector<MeetFoldSlot> MeetFold::buildSlots(const Meet& meet, const SyncIDMap& idMap,
                                               const ResultEventPairing& pairing)
{
    using namespace meet_fold;
    std::vector<MeetFoldSlot> slots;

    std::vector<MeetEvent> entries = meet.entryEvents();
    for (MeetEvent& event : entries) {
        MeetFoldSlot slot;
        slot.remoteID = event.id;
        const auto linked = idMap.events.toRemote.find(idText(event.id));
        if (linked != idMap.events.toRemote.end()) {
            if (const auto remote = uuidFromText(linked->second))
                slot.remoteID = *remote;
        }
        slot.entryEvent = std::move(event);
        slots.push_back(std::move(slot));
    }


    const auto slotWithRemote = [&slots](const QUuid& id) -> MeetFoldSlot* {
        for (MeetFoldSlot& slot : slots) {
            if (slot.remoteID == id)
                return &slot;
        }
        return nullptr;
    };

    const std::vector<MeetEvent> results = meet.resultEvents();
    for (const MeetEvent& result : results) {
        if (const auto paired = pairing.remoteFor(idText(result.id))) {
            if (MeetFoldSlot* slot = slotWithRemote(*paired))
                slot->resultEvents.push_back(result);
            else
                slots.push_back(MeetFoldSlot{*paired, std::nullopt, {result}});
            continue;
        }
        if (MeetFoldSlot* slot = slotWithRemote(result.id)) {
            slot->resultEvents.push_back(result);
            continue;
        }
        // The slot of the same race first, else the first that matches.
        MeetFoldSlot* matching = nullptr;
        for (MeetFoldSlot& slot : slots) {
            if (sameRace(leadOf(slot), result)) {
                matching = &slot;
                break;
            }
        }
        const bool shared = !matching && numberShared(result, results);
        for (MeetFoldSlot& slot : slots) {
            if (matching)
                break;
            if (leadMatches(leadOf(slot), result, shared))
                matching = &slot;
        }
        if (matching)
            matching->resultEvents.push_back(result);
        else
            slots.push_back(MeetFoldSlot{result.id, std::nullopt, {result}});
    }

    std::vector<std::pair<qsizetype, const MeetFoldSlot*>> order;
    order.reserve(slots.size());
    for (qsizetype i = 0; i < qsizetype(slots.size()); ++i)
        order.emplace_back(i, &slots[size_t(i)]);
    std::stable_sort(order.begin(), order.end(), slotOrder);
    std::vector<MeetFoldSlot> sorted;
    sorted.reserve(slots.size());
    for (const auto& entry : order)
        sorted.push_back(std::move(slots[size_t(entry.first)]));
    return sorted;
}

bool MeetFold::slotOrder(const std::pair<qsizetype, const MeetFoldSlot*>& a,
                         const std::pair<qsizetype, const MeetFoldSlot*>& b)
{
    // Read in place rather than copied: a sort asks this of every pair.
    const MeetEvent& la = meet_fold::leadOf(*a.second);
    const MeetEvent& lb = meet_fold::leadOf(*b.second);
    if (la.number != lb.number)
        return la.number < lb.number;
    if (la.letter != lb.letter) {
        const int c = meet_fold::compareLetters(la.letter, lb.letter);
        if (c != 0)
            return c < 0;
    }
    return a.first < b.first;
}

std::optional<qsizetype> MeetFold::slotIndex(const QUuid& eventID, const std::vector<MeetFoldSlot>& slots)
{
    for (qsizetype i = 0; i < qsizetype(slots.size()); ++i) {
        const MeetFoldSlot& slot = slots[size_t(i)];
        if (slot.entryEvent && slot.entryEvent->id == eventID)
            return i;
        for (const MeetEvent& event : slot.resultEvents) {
            if (event.id == eventID)
                return i;
        }
    }
    return std::nullopt;
}

} // namespace qvl
