/*
 * Edits one meet's event list inside a database value, and on removal also the entries and results
 * that point to the removed events. The functions that take a database find the meet by its ID
 * first and do nothing when it is absent. A replaced event passes through applyDivingRule, and a
 * new one takes its number from nextEventNumber, which counts each kind separately.
 */
#include "views/meets/event_list_edits.h"

#include "model/saturating_arithmetic.h"
#include "model/team_database.h"
#include "store/edits/database_operations.h"
#include "store/edits/store_edits.h"

#include <algorithm>
#include <limits>

namespace qvl {

namespace event_list_edits {
namespace {

// The search reads through a const view and only the hit is indexed non-const, so a failed search
// does not detach shared data. The pointer must not be kept once the meets list changes.
Meet* findMeet(TeamDatabase& database, const QUuid& meetID)
{
    for (qsizetype i = 0; i < database.meets.size(); ++i) {
        if (std::as_const(database.meets)[i].id == meetID)
            return &database.meets[i];
    }
    return nullptr;
}

} // namespace
} // namespace event_list_edits

void applyDivingRule(MeetEvent& event)
{
    if (!event.isDiving())
        return;
    event.isRelay = false;
    event.distance = 0;
    // Only a missing count is filled in: 0 becomes 6, while 11 stays 11.
    if (event.numDives == 0)
        event.numDives = 6;
}

qint64 nextEventNumber(const Meet& meet, EventKind kind)
{
    // Optional rather than starting at 0, so negative numbers are continued too: a highest of -3
    // gives -2. With entry events 1, 2 and 5 and a result event 9, the next entry event is 6.
    std::optional<qint64> highest;
    for (const MeetEvent& event : meet.events) {
        if (event.kind == kind && (!highest || event.number > *highest))
            highest = event.number;
    }
    return highest ? saturatingAdd(*highest, 1) : 1;
}

void updateEvent(TeamDatabase& database, const MeetEvent& value, const QUuid& eventID, const QUuid& meetID)
{
    // Look before writing: `meets` detaches from the undo snapshot on the
    // first non-const access.
    const auto& meets = std::as_const(database.meets);
    const auto meetAt = std::find_if(meets.begin(), meets.end(), [&](const Meet& m) { return m.id == meetID; });
    if (meetAt == meets.end())
        return;
    const auto& events = meetAt->events;
    const auto eventAt
        = std::find_if(events.begin(), events.end(), [&](const MeetEvent& e) { return e.id == eventID; });
    if (eventAt == events.end())
        return;
    MeetEvent written = value;
    applyDivingRule(written);
    // Kept as an index because the non-const access below may detach the list, after which eventAt
    // points into the old copy and not into the one being written.
    const auto position = eventAt - events.begin();
    Meet& meet = database.meets[meetAt - meets.begin()];
    meet.events[size_t(position)] = written;
}

std::optional<QUuid> appendNewEvent(TeamDatabase& database, EventKind kind, const QUuid& meetID)
{
    Meet* meet = event_list_edits::findMeet(database, meetID);
    if (!meet)
        return std::nullopt;
    MeetEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.number = nextEventNumber(*meet, kind);
    event.letter.clear();
    event.gender = Gender::female;
    event.isRelay = false;
    event.stroke = Stroke::free;
    event.distance = 100;
    event.lowAge = 0;
    event.highAge = 109;
    event.session = 0;
    event.division.clear();
    event.fee = 0;
    event.numDives = 0;
    event.rounds = QStringLiteral("F");
    event.qualifying = QualifyingTimes{};
    event.maxEntriesPerTeam = 0;
    event.diveBoard.reset();
    meet->events.push_back(event);
    return event.id;
}

void appendEvents(TeamDatabase& database, const std::vector<MeetEvent>& events, const QUuid& meetID)
{
    if (events.empty())
        return;
    // The events go in as given: the caller provides fresh IDs, numbers and valid diving fields.
    if (Meet* meet = event_list_edits::findMeet(database, meetID))
        meet->events.insert(meet->events.end(), events.begin(), events.end());
}

void removeEvents(TeamDatabase& database, const QSet<QUuid>& eventIDs, const QUuid& meetID)
{
    if (eventIDs.isEmpty())
        return;
    Meet* meet = event_list_edits::findMeet(database, meetID);
    if (!meet)
        return;
    const auto held = [&](const MeetEvent& e) { return eventIDs.contains(e.id); };
    if (std::any_of(meet->events.begin(), meet->events.end(), held))
        std::erase_if(meet->events, held);
    // Generic because it tests entries and results alike. The link is checked before it is
    // dereferenced, since a record may have no event.
    const auto intoDeleted = [&](const auto& record) {
        return record.meetID == meetID && record.eventID && eventIDs.contains(*record.eventID);
    };
    removeWhere(database.entries, intoDeleted);
    changeWhere(database.results, intoDeleted, [](SwimResult& result) { result.eventID.reset(); });
}

} // namespace qvl
