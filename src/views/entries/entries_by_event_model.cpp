/*
 * Answers questions about a meet's entry events from plain values, so each function returns a
 * result and keeps nothing between calls. The blank events are dropped first, and the resulting
 * list is what selection, stepping and navigation take as input. Those three locate the current
 * event by ID through one linear search, so a selection that has left the list is treated exactly
 * like no selection.
 */
#include "views/entries/entries_by_event_model.h"

#include "model/database_index.h"
#include "model/localization.h"
#include "views/common/entry_team.h"

namespace qvl {

namespace {

std::optional<qsizetype> positionOf(const std::vector<MeetEvent>& listed, const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].id == *id)
            return qsizetype(i);
    }
    return std::nullopt;
}

} // namespace

bool isBlankEvent(const MeetEvent& event)
{
    // All the tests must hold together: an event numbered 0 with distance 100 is not blank and
    // stays listed.
    return event.number == 0 && event.distance == 0 && event.stroke == Stroke::free && !event.isRelay
        && event.numDives == 0 && !event.diveBoard && event.letter.isEmpty();
}

std::vector<MeetEvent> listedEntryEvents(const Meet& meet)
{
    std::vector<MeetEvent> listed;
    for (MeetEvent& event : meet.entryEvents()) {
        if (!isBlankEvent(event))
            listed.push_back(std::move(event));
    }
    return listed;
}

qint64 teamEntryCount(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID, const DatabaseIndex& index)
{
    const auto entries = index.entriesByMeet.constFind(meetID);
    if (entries == index.entriesByMeet.cend())
        return 0;
    qint64 count = 0;
    for (const MeetEntry& entry : *entries) {
        // The team comes from entryTeamID, the same helper the page's counts line uses, so the two
        // agree on which team an entry belongs to.
        if (entry.eventID == eventID && entryTeamID(entry, index) == teamID)
            ++count;
    }
    return count;
}

std::optional<QUuid> initialEventID(const std::vector<MeetEvent>& listed, const std::optional<QUuid>& remembered)
{
    if (positionOf(listed, remembered))
        return remembered;
    if (listed.empty())
        return std::nullopt;
    return listed.front().id;
}

std::optional<QUuid> steppedEventID(const std::vector<MeetEvent>& listed, const std::optional<QUuid>& current,
                                    int delta)
{
    if (listed.empty())
        return std::nullopt;
    const auto position = positionOf(listed, current);
    if (!position)
        return listed.front().id;
    // Signed arithmetic lets a step before the start show as a negative number. With three events,
    // position 0 and −1 give −1, position 2 and +1 give 3, and both return none.
    const qsizetype next = *position + delta;
    if (next < 0 || next >= qsizetype(listed.size()))
        return std::nullopt;
    return listed[size_t(next)].id;
}

EntryPaneKind entryPaneKind(const std::optional<MeetEvent>& event)
{
    if (!event)
        return EntryPaneKind::none;
    // Diving is tested before the relay flag; the other way round a diving relay would get the
    // relay pane.
    if (event->stroke == Stroke::diving)
        return EntryPaneKind::diving;
    if (event->isRelay)
        return EntryPaneKind::relay;
    return EntryPaneKind::individual;
}

QString eventNumberText(const MeetEvent& event)
{
    return QLatin1Char('#') + QString::number(event.number) + event.letter;
}

EventNavigation eventNavigation(const std::vector<MeetEvent>& listed, const std::optional<QUuid>& current)
{
    EventNavigation nav;
    nav.position = positionOf(listed, current);
    nav.previousEnabled = nav.position && *nav.position > 0;
    // Without a position Next stays enabled, since steppedEventID then selects the first event.
    // That would also enable it for an empty list, so the next test turns it off. At position 11
    // of 12, 11 < 11 fails and Next is disabled.
    nav.nextEnabled = !nav.position || *nav.position < qsizetype(listed.size()) - 1;
    if (listed.empty())
        nav.nextEnabled = false;
    if (nav.position)
        nav.counter = localized(QStringLiteral("Event %1 of %2"))
                          .arg(QString::number(*nav.position + 1), QString::number(listed.size()));
    return nav;
}

} // namespace qvl
