/*
 * Copies events and sessions from one meet into another as a single store edit. The model first
 * takes a copy of the source meet and picks out the events of the chosen kind, then hands both to
 * copyEvents() inside the edit. That function adds what the target lacks and afterwards brings the
 * target's age group settings in line with any banded events it added.
 */
#include "views/meets/copy_events_sheet_model.h"

#include "analysis/meet_setup_edits.h"

#include "model/database_index.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "views/meets/event_templates_edits.h"

#include <algorithm>
#include <utility>

namespace qvl {

void copyEvents(TeamDatabase& database, const std::vector<MeetEvent>& events, EventKind kind, bool includeCuts,
                const Meet& source, const QUuid& targetMeetID)
{
    // The search uses a const view and the writable target is fetched by index, so a missing
    // target causes no writable access to the list.
    const auto& meets = std::as_const(database.meets);
    const auto at = std::find_if(meets.begin(), meets.end(), [&](const Meet& m) { return m.id == targetMeetID; });
    if (at == meets.end())
        return;
    Meet& target = database.meets[at - meets.begin()];
    // Must be read before the loop, which adds events to the target; both age group calls below
    // need to know how the target stood before the copy.
    const bool heldBands = hasBandedEvents(target);
    bool copiedBands = false;
    for (const MeetEvent& event : events) {
        MeetEvent copy = event;
        copy.id = QUuid::createUuid();
        copy.kind = kind;
        if (!includeCuts)
            copy.qualifying = QualifyingTimes{};
        // Compares with copy.kind, the kind the event will have in the target, not the kind it had
        // in the source. If the target holds 12 of that kind and the source offers 12 and 13, only
        // 13 is added.
        const bool present = std::any_of(target.events.begin(), target.events.end(), [&](const MeetEvent& other) {
            return other.kind == copy.kind && other.number == copy.number && other.letter == copy.letter;
        });
        if (!present) {
            // Set only for events really added, so when all the banded ones are skipped the
            // target's age group settings stay untouched.
            copiedBands = copiedBands || AgeRange::forEvent(copy.lowAge, copy.highAge) != AgeRange{};
            target.events.push_back(copy);
        }
    }
    // Banded events keep the system they were banded by.
    if (copiedBands && source.ageSettings)
        adoptAgeGroupSystem(target, source.ageSettings->systemID, heldBands);
    // Bands that came without a system still count.
    if (copiedBands)
        followEventBands(target, heldBands);
    // The number alone decides: a session 2 already in the target stays as it is, even if the
    // source's session 2 differs.
    for (const Session& session : source.sessions) {
        const bool present = std::any_of(target.sessions.begin(), target.sessions.end(),
                                         [&](const Session& other) { return other.number == session.number; });
        if (present)
            continue;
        Session copy = session;
        copy.id = QUuid::createUuid();
        target.sessions.push_back(copy);
    }
}

CopyEventsSheetModel::CopyEventsSheetModel(StoreFace& store, const QUuid& targetMeetID, EventKind kind)
    : m_store(store), m_targetMeetID(targetMeetID), m_kind(kind)
{
}

QList<Meet> CopyEventsSheetModel::offeredMeets() const
{
    QList<Meet> meets;
    for (const Meet& meet : m_store.db().meets) {
        if (meet.id != m_targetMeetID)
            meets.append(meet);
    }
    return meets;
}

bool CopyEventsSheetModel::copy()
{
    if (!m_sourceID)
        return false;
    const Meet* found = m_store.index().meet(m_sourceID);
    if (!found)
        return false;
    // The source is taken as it stands now; the edit works on its copy.
    const Meet source = *found;
    // The list may end up empty; the edit still runs and brings over the missing sessions.
    std::vector<MeetEvent> events;
    for (const MeetEvent& event : source.events) {
        if (event.kind == m_sourceKind)
            events.push_back(event);
    }
    const EventKind kind = m_kind;
    const bool includeCuts = m_includeCuts;
    const QUuid target = m_targetMeetID;
    return m_store.mutate(copyEventsActionName(), [&](TeamDatabase& database) {
        copyEvents(database, events, kind, includeCuts, source, target);
    });
}

} // namespace qvl
