/*
 * Turns the chosen meet into lists of sessions and events to pick from, supplies the fixed menu
 * rows, and writes choices into the page's filter set. Reads go to the page on each call, so no
 * copy here can grow stale when the meet or the filters change. Writes all pass through edit,
 * which stores a changed copy of the whole set. Event numbers are kept as text; the tick methods
 * parse that text into a set of numbers and format it back.
 */
#include "views/reports/report_settings_events_model.h"

#include "model/localization.h"
#include "model/meet.h"
#include "model/team_database.h"

#include <algorithm>

namespace qvl {

// Runs the change on a copy and stores it with a single setFilters call. The change has finished
// before this returns, which is why the callers' lambdas may capture their arguments by reference.
void ReportSettingsEventsModel::edit(const std::function<void(ReportFilterSet&)>& change)
{
    ReportFilterSet f = m_page.filters();
    change(f);
    m_page.setFilters(f);
}

const Meet* ReportSettingsEventsModel::meet() const
{
    // An id that matches no meet of the database gives null, the same as no id. The result points
    // into the database's own list, so look it up again rather than keep it across changes to the
    // meets.
    const std::optional<QUuid>& id = m_page.meetID();
    if (!id)
        return nullptr;
    for (const Meet& meet : m_page.database().meets)
        if (meet.id == *id)
            return &meet;
    return nullptr;
}

std::vector<ReportChoice<qint64>> ReportSettingsEventsModel::sessionChoices() const
{
    const Meet* chosen = meet();
    if (!chosen)
        return {};
    // The set sorts the numbers and drops duplicates: sessions 1 and 2 with events in sessions 2
    // and 3 give 1, 2, 3.
    std::set<qint64> numbers;
    for (const Session& session : chosen->sessions)
        numbers.insert(session.number);
    for (const MeetEvent& event : chosen->events)
        if (event.session >= 1)
            numbers.insert(event.session);

    std::vector<ReportChoice<qint64>> choices;
    for (qint64 number : numbers) {
        // Event sessions below 1 were left out above; this drops such numbers when they come from
        // the meet's own sessions.
        if (number <= 0)
            continue;
        QString label = QStringLiteral("Session ") + QString::number(number);
        // The first session with this number decides the label. If it has no name, or the number
        // occurs only on events, the plain "Session N" stays.
        const auto first = std::find_if(chosen->sessions.begin(), chosen->sessions.end(),
                                        [number](const Session& s) { return s.number == number; });
        if (first != chosen->sessions.end() && !first->name.isEmpty())
            label = QString::number(number) + QStringLiteral(" \u00B7 ") + first->name;
        choices.push_back({number, label});
    }
    return choices;
}

std::vector<MeetEvent> ReportSettingsEventsModel::pickerEvents() const
{
    const Meet* chosen = meet();
    if (!chosen)
        return {};
    // Result events stand in only when there are no entry events at all; the two lists are never
    // mixed.
    std::vector<MeetEvent> events = chosen->entryEvents();
    if (events.empty())
        events = chosen->resultEvents();
    return events;
}

QString ReportSettingsEventsModel::eventLabel(const MeetEvent& event) const
{
    // The title follows the database's gender and open wording, so a label kept by a caller goes
    // out of date when those preferences change.
    const Preferences& preferences = m_page.database().preferences;
    return QStringLiteral("#") + QString::number(event.number) + event.letter + QStringLiteral("  ")
        + event.title(preferences.genderDesignation, preferences.openDesignation);
}

bool ReportSettingsEventsModel::isEventTicked(const MeetEvent& event) const
{
    // Compares the number and ignores the letter, so events 5A and 5B are ticked or unticked
    // together.
    return parseNumberRanges(m_page.filters().eventNumbers).count(event.number) > 0;
}

void ReportSettingsEventsModel::setEventTicked(const MeetEvent& event, bool ticked)
{
    edit([&](ReportFilterSet& f) {
        // Starts from the text as it stands, so numbers the meet doesn't have survive a tick. With
        // "1-3" stored, unticking event 2 leaves the set 1 and 3, which is then formatted anew in
        // place of the typed text.
        std::set<qint64> numbers = parseNumberRanges(f.eventNumbers);
        if (ticked)
            numbers.insert(event.number);
        else
            numbers.erase(event.number);
        f.eventNumbers = formatNumberRanges(numbers);
    });
}

void ReportSettingsEventsModel::selectAllEvents()
{
    // Starts from an empty set, unlike a single tick: numbers stored before that are not among the
    // picker's events are dropped. Events that differ only by letter add one number.
    std::set<qint64> numbers;
    for (const MeetEvent& event : pickerEvents())
        numbers.insert(event.number);
    edit([&](ReportFilterSet& f) { f.eventNumbers = formatNumberRanges(numbers); });
}

void ReportSettingsEventsModel::clearEventNumbers()
{
    // Empty text is what pickerHeaderText shows as "All events", so clearing widens the choice
    // instead of selecting nothing.
    setEventNumbers(QString());
}

void ReportSettingsEventsModel::setEventNumbers(const QString& text)
{
    // The text is not checked or parsed on the way in; that happens when the ticks are read or
    // changed.
    edit([&](ReportFilterSet& f) { f.eventNumbers = text; });
}

QString ReportSettingsEventsModel::pickerHeaderText() const
{
    const QString& text = m_page.filters().eventNumbers;
    return text.isEmpty() ? localized(QStringLiteral("All events")) : text;
}

const std::vector<ReportChoice<Stroke>>& ReportSettingsEventsModel::strokeChoices()
{
    // Built on the first call and shared from then on, so the returned reference stays valid. The
    // labels are stored without a localized call.
    static const std::vector<ReportChoice<Stroke>> choices{
        {Stroke::free, QStringLiteral("Freestyle")},          {Stroke::back, QStringLiteral("Backstroke")},
        {Stroke::breast, QStringLiteral("Breaststroke")},     {Stroke::fly, QStringLiteral("Butterfly")},
        {Stroke::im, QStringLiteral("IM / Medley Relay")}, {Stroke::diving, QStringLiteral("Diving")}};
    return choices;
}

const std::vector<ReportChoice<qint64>>& ReportSettingsEventsModel::distanceChoices()
{
    static const std::vector<ReportChoice<qint64>> choices = [] {
        std::vector<ReportChoice<qint64>> list;
        for (qint64 d : {25, 50, 100, 200, 400, 500, 800, 1000, 1500, 1650})
            list.push_back({d, QString::number(d)});
        return list;
    }();
    return choices;
}

const std::vector<ReportChoice<Round>>& ReportSettingsEventsModel::roundChoices()
{
    static const std::vector<ReportChoice<Round>> choices{
        {Round::final, QStringLiteral("Finals")},     {Round::prelim, QStringLiteral("Prelims")},
        {Round::semi, QStringLiteral("Semis")},       {Round::swimOff, QStringLiteral("Swim-Off")},
        {Round::timeTrial, QStringLiteral("Time Trial")}};
    return choices;
}

const std::vector<ReportChoice<Course>>& ReportSettingsEventsModel::courseChoices()
{
    static const std::vector<ReportChoice<Course>> choices{{Course::scy, QStringLiteral("Yards")},
                                                           {Course::scm, QStringLiteral("SC Meters")},
                                                           {Course::lcm, QStringLiteral("LC Meters")}};
    return choices;
}

const std::vector<std::pair<ReportRelayMode, QString>>& ReportSettingsEventsModel::relayModeRows()
{
    // The order matters: the view uses a row's position as its segment index, so relay is segment
    // 2. Labels are stored untranslated here and localized by the view.
    static const std::vector<std::pair<ReportRelayMode, QString>> rows{
        {ReportRelayMode::both, QStringLiteral("Individual & relays")},
        {ReportRelayMode::individual, QStringLiteral("Individual only")},
        {ReportRelayMode::relay, QStringLiteral("Relays only")}};
    return rows;
}

const std::vector<std::pair<ReportHeatParity, QString>>& ReportSettingsEventsModel::heatRows()
{
    static const std::vector<std::pair<ReportHeatParity, QString>> rows{
        {ReportHeatParity::all, QStringLiteral("All heats")},
        {ReportHeatParity::odd, QStringLiteral("Odd heats")},
        {ReportHeatParity::even, QStringLiteral("Even heats")}};
    return rows;
}

std::vector<std::pair<qint64, QString>> ReportSettingsEventsModel::placesRows()
{
    // Returned by value because the labels are localized on each call, unlike the static lists.
    // The value 0 stands for no limit, and six counts follow it.
    std::vector<std::pair<qint64, QString>> rows{{0, localized(QStringLiteral("All places"))}};
    for (qint64 n : {1, 3, 6, 8, 10, 16})
        rows.emplace_back(n, localized(QStringLiteral("Top %1 per event")).arg(n));
    return rows;
}

void ReportSettingsEventsModel::setSessions(const std::set<qint64>& sessions)
{
    // Replaces the whole set, so a caller must pass the sessions that stay chosen as well as the
    // new ones.
    edit([&](ReportFilterSet& f) { f.sessions = sessions; });
}

void ReportSettingsEventsModel::setStrokes(const std::set<Stroke>& strokes)
{
    edit([&](ReportFilterSet& f) { f.strokes = strokes; });
}

void ReportSettingsEventsModel::setDistances(const std::set<qint64>& distances)
{
    edit([&](ReportFilterSet& f) { f.distances = distances; });
}

void ReportSettingsEventsModel::setRounds(const std::set<Round>& rounds)
{
    edit([&](ReportFilterSet& f) { f.rounds = rounds; });
}

void ReportSettingsEventsModel::setResultCourses(const std::set<Course>& courses)
{
    edit([&](ReportFilterSet& f) { f.resultCourses = courses; });
}

void ReportSettingsEventsModel::setRelayMode(ReportRelayMode mode)
{
    edit([&](ReportFilterSet& f) { f.relayMode = mode; });
}

void ReportSettingsEventsModel::setHeatParity(ReportHeatParity parity)
{
    edit([&](ReportFilterSet& f) { f.heatParity = parity; });
}

void ReportSettingsEventsModel::setPlacesPerEvent(qint64 places)
{
    edit([&](ReportFilterSet& f) { f.placesPerEvent = places; });
}

} // namespace qvl
