/*
 * Works out which events of a meet are listed, which one is chosen and which swims belong to an
 * event. The twin test isSameEvent() underlies all three: it hides entry events that have a result
 * event, moves the choice across and lets a swim tied to one twin count for the other. The choice
 * is kept as an ID and changed only through setEventID(), which also remembers it for the meet.
 * The meet is looked up in the store whenever it is needed, so a stored ID may no longer name an
 * event.
 */
#include "views/results/results_event_list_model.h"

#include "model/database_index.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "views/common/per_meet_memory.h"
#include "views/common/view_lookups.h"
#include "views/entries/entries_by_event_model.h"

#include <algorithm>

namespace qvl {

namespace {

const QString kPrefix = QString::fromLatin1(kResultsEventPrefix);

} // namespace

bool isSameEvent(const MeetEvent& a, const MeetEvent& b)
{
    return a.number == b.number && a.letter == b.letter && a.gender == b.gender && a.isRelay == b.isRelay
        && a.stroke == b.stroke;
}

MeetEvent resultEventMatching(const Meet& meet, const MeetEvent& event)
{
    if (event.kind == EventKind::result)
        return event;
    for (const MeetEvent& candidate : meet.resultEvents()) {
        if (isSameEvent(candidate, event))
            return candidate;
    }
    return event;
}

std::vector<MeetEvent> listedResultsEvents(const Meet& meet)
{
    const std::vector<MeetEvent> results = meet.resultEvents();
    std::vector<MeetEvent> combined = results;
    for (const MeetEvent& entry : meet.entryEvents()) {
        // Compared with the result events only, not with the growing list, so two equal entry
        // events without a result twin are both listed.
        const bool twinned = std::any_of(results.begin(), results.end(),
                                         [&](const MeetEvent& result) { return isSameEvent(result, entry); });
        if (!twinned)
            combined.push_back(entry);
    }
    std::vector<MeetEvent> listed;
    for (MeetEvent& event : combined) {
        if (!isBlankEvent(event))
            listed.push_back(std::move(event));
    }
    // The sort must be stable: result events were put in first, and this keeps a result event #5
    // ahead of an entry event #5 that differs only in gender.
    std::stable_sort(listed.begin(), listed.end(), [](const MeetEvent& a, const MeetEvent& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return a.letter < b.letter;
    });
    return listed;
}

bool swimBelongsToEvent(const SwimResult& swim, const MeetEvent& event, const Meet& meet)
{
    if (swim.isRelay != event.isRelay)
        return false;
    // An event ID found in the meet settles the matter, and the swim's own fields are not
    // consulted. A swim tied to entry event #12 thus also belongs to its result twin. An ID the
    // meet lacks falls through to the fields below.
    if (swim.eventID) {
        for (const MeetEvent& own : meet.events) {
            if (own.id == *swim.eventID)
                return own.id == event.id || isSameEvent(own, event);
        }
    }
    // Distance counts here, unlike in the twin test. A swim numbered 0 fits each event with these
    // fields, say both #3 and #15, while one numbered 3 fits only #3.
    return swim.stroke == event.stroke && swim.distance == event.distance && swim.gender == event.gender
        && (swim.eventNumber == 0 || swim.eventNumber == event.number);
}

ResultsEventListModel::ResultsEventListModel(StoreFace& store, const QUuid& meetID, UserDefaults& defaults)
    : m_store(store), m_defaults(defaults), m_meetID(meetID)
{
    m_eventCount = qsizetype(meet().events.size());
}

void ResultsEventListModel::setMeetID(const QUuid& meetID)
{
    if (meetID == m_meetID)
        return;
    // The chosen ID is left as it was, so selectedEvent() gives none if the new meet lacks it.
    // Call this before setEventID(), which remembers the choice under the current meet.
    m_meetID = meetID;
    m_eventCount = qsizetype(meet().events.size());
}

void ResultsEventListModel::setEventID(const std::optional<QUuid>& eventID)
{
    if (eventID == m_eventID)
        return;
    m_eventID = eventID;
    rememberEventID(eventID, kPrefix, m_meetID, m_defaults);
}

Meet ResultsEventListModel::meet() const
{
    return lookupMeetForView(m_store, m_meetID);
}

std::vector<MeetEvent> ResultsEventListModel::events() const
{
    return listedResultsEvents(meet());
}

std::optional<MeetEvent> ResultsEventListModel::selectedEvent() const
{
    if (!m_eventID)
        return std::nullopt;
    const Meet current = meet();
    for (const MeetEvent& event : current.events) {
        if (event.id == *m_eventID)
            return resultEventMatching(current, event);
    }
    return std::nullopt;
}

bool ResultsEventListModel::eventHasSwims(const MeetEvent& event) const
{
    const DatabaseIndex& index = m_store.index();
    const auto swims = index.resultsByMeet.constFind(m_meetID);
    if (swims == index.resultsByMeet.cend())
        return false;
    // Fetched once, since meet() returns a whole meet by value and the test below needs it for
    // each swim.
    const Meet current = meet();
    return std::any_of(swims->cbegin(), swims->cend(),
                       [&](const SwimResult& swim) { return swimBelongsToEvent(swim, event, current); });
}

void ResultsEventListModel::chooseInitialEvent()
{
    if (!m_eventID) {
        const std::vector<MeetEvent> listed = events();
        const std::optional<QUuid> remembered = listedEventID(rememberedEventID(kPrefix, m_meetID, m_defaults), listed);
        if (remembered)
            setEventID(remembered);
        else if (!listed.empty())
            setEventID(listed.front().id);
    }
    // Also runs when a choice already existed, because its result twin may have been added while
    // the view was off screen.
    adoptResultEvent();
}

void ResultsEventListModel::adoptResultEvent()
{
    const std::optional<MeetEvent> selected = selectedEvent();
    // The IDs differ only when selectedEvent() has put the result twin in place of the chosen
    // entry event. Otherwise nothing is stored.
    if (selected && selected->id != m_eventID)
        setEventID(selected->id);
}

void ResultsEventListModel::databaseChanged()
{
    const qsizetype count = qsizetype(meet().events.size());
    // The count stands for events added or removed. An edit that keeps it the same, such as a new
    // letter, does not move the choice here.
    if (count == m_eventCount)
        return;
    m_eventCount = count;
    adoptResultEvent();
}

ResultsDetailKind ResultsEventListModel::detailKind() const
{
    const std::optional<MeetEvent> selected = selectedEvent();
    if (!selected)
        return ResultsDetailKind::none;
    return selected->stroke == Stroke::diving ? ResultsDetailKind::diving : ResultsDetailKind::swims;
}

QString ResultsEventListModel::noEventMessage() const
{
    // Tests the listed events, so a meet holding only blank events gets the message too.
    if (!events().empty())
        return QString();
    return QStringLiteral(
        "This meet has no events. Add result events on the meet's Events tab or import a results file.");
}

} // namespace qvl
