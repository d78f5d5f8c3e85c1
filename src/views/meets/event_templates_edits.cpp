/*
 * Produces ready-made event lists and adds them to a meet. The quick lists start as rows of
 * stroke, distance, relay flag and dives, which templateEvent turns into full events while
 * Numbering hands out the numbers; the preset lists come from makePresetMeetEvents. Both add
 * functions follow one order: find the meet, number the new events after the highest of their
 * kind, note whether the meet already has banded events, append, then adopt an age-group system if
 * the list names one. Copying entry events to result events works on the meet's own list and keeps
 * the numbers.
 */
#include "views/meets/event_templates_edits.h"

#include "analysis/meet_setup_edits.h"
#include "model/meet_scoring_settings.h"
#include "model/saturating_arithmetic.h"
#include "model/team_database.h"
#include "views/meets/event_list_edits.h"
#include "store/edits/store_edits.h"

#include <algorithm>
#include <utility>

namespace qvl {

namespace event_templates_edits {
namespace {

// One row of a quick list; a row with dives is a diving event.
struct Row {
    Stroke stroke;
    qint64 distance;
    bool relay = false;
    qint64 dives = 0;
};

// The running order for one gender, 12 rows; quickTemplateEvents goes through it once for female
// and once for male. The order of the rows decides the event numbers.
const std::vector<Row>& highSchoolDualRows()
{
    static const std::vector<Row> rows{
        {Stroke::im, 200, true},      {Stroke::free, 200},   {Stroke::im, 200},    {Stroke::free, 50},
        {Stroke::diving, 0, false, 6}, {Stroke::fly, 100},   {Stroke::free, 100},  {Stroke::free, 500},
        {Stroke::free, 200, true},    {Stroke::back, 100},   {Stroke::breast, 100}, {Stroke::free, 400, true},
    };
    return rows;
}

// The running order for one gender, 16 rows. Diving appears twice, once with 6 and once with 11
// dives.
const std::vector<Row>& collegeDualRows()
{
    static const std::vector<Row> rows{
        {Stroke::im, 400, true},  {Stroke::free, 1000}, {Stroke::free, 200},   {Stroke::free, 100},
        {Stroke::back, 200},      {Stroke::breast, 200}, {Stroke::fly, 200},   {Stroke::free, 50},
        {Stroke::diving, 0, false, 6}, {Stroke::free, 500}, {Stroke::fly, 100}, {Stroke::im, 200},
        {Stroke::back, 100},      {Stroke::breast, 100}, {Stroke::diving, 0, false, 11}, {Stroke::free, 400, true},
    };
    return rows;
}

// Numbers handed out one after the other, stopping at the 64-bit limit.
class Numbering {
public:
    explicit Numbering(qint64 first) : m_next(first) {}
    // Returns the current number and moves on: starting at 7, three calls give 7, 8 and 9. At the
    // 64-bit limit further calls repeat the last number.
    qint64 take()
    {
        const qint64 number = m_next;
        m_next = saturatingAdd(m_next, 1);
        return number;
    }

private:
    qint64 m_next;
};

MeetEvent templateEvent(const Row& row, EventKind kind, qint64 number, Gender gender, qint64 lowAge, qint64 highAge)
{
    MeetEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.number = number;
    event.letter.clear();
    event.gender = gender;
    event.isRelay = row.relay;
    event.stroke = row.stroke;
    event.distance = row.distance;
    event.numDives = row.dives;
    // The dive count decides, not the row's stroke: any row with dives comes out as individual
    // diving without a distance, in line with applyDivingRule, which is not run on these events.
    if (row.dives > 0) {
        event.stroke = Stroke::diving;
        event.distance = 0;
        event.isRelay = false;
    }
    event.lowAge = lowAge;
    event.highAge = highAge;
    event.session = 0;
    event.division.clear();
    event.fee = 0;
    event.rounds = QStringLiteral("F");
    event.qualifying = QualifyingTimes{};
    event.maxEntriesPerTeam = 0;
    event.diveBoard.reset();
    return event;
}

// The pointer leads into the database's own list, so it is good only until that list is next
// changed.
Meet* findMeet(TeamDatabase& database, const QUuid& meetID)
{
    // Look before writing: `meets` detaches from the undo snapshot on the
    // first non-const access.
    const auto& meets = std::as_const(database.meets);
    for (qsizetype i = 0; i < meets.size(); ++i) {
        if (meets[i].id == meetID)
            return &database.meets[i];
    }
    return nullptr;
}

} // namespace
} // namespace event_templates_edits

// The menu adds its items in this order.
const std::array<QuickEventTemplate, 3>& allQuickEventTemplates()
{
    static const std::array<QuickEventTemplate, 3> lists{
        QuickEventTemplate::highSchoolDual, QuickEventTemplate::collegeDual, QuickEventTemplate::ageGroup};
    return lists;
}

QString quickEventTemplateTitle(QuickEventTemplate list)
{
    // Titles are returned untranslated and the menu localizes them. There is no default case, so a
    // compiler can warn about an enumerator left out; a value outside the enumeration gives an
    // empty string.
    switch (list) {
    case QuickEventTemplate::highSchoolDual:
        return QStringLiteral("High school dual (12 events)");
    case QuickEventTemplate::collegeDual:
        return QStringLiteral("College dual (16 events)");
    case QuickEventTemplate::ageGroup:
        return QStringLiteral("Age group (10&U\u219215-O, per age group)");
    }
    return {};
}

// One Numbering runs through the whole list, so numbers carry on across genders and age groups.
// From 1, the high school list gives female events 1 to 12 and male events 13 to 24.
std::vector<MeetEvent> quickTemplateEvents(QuickEventTemplate list, EventKind kind, qint64 firstNumber)
{
    std::vector<MeetEvent> events;
    event_templates_edits::Numbering numbers(firstNumber);
    const Gender genders[] = {Gender::female, Gender::male};
    if (list == QuickEventTemplate::ageGroup) {
        // Both ends are inclusive. 0 and 109 stand for the open ends, the same bounds that the
        // dual lists use for events open to all ages.
        const std::pair<qint64, qint64> groups[] = {{0, 10}, {11, 12}, {13, 14}, {15, 109}};
        for (const auto& [low, high] : groups) {
            // True only for the 0 to 10 group, which swims 25, 50 and 100 of each stroke; the
            // older groups swim 50, 100 and 200.
            const bool youth = high < 11;
            const qint64 distances[] = {youth ? 25 : 50, youth ? 50 : 100, youth ? 100 : 200};
            std::vector<event_templates_edits::Row> rows;
            for (Stroke stroke : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly}) {
                for (qint64 distance : distances)
                    rows.push_back({stroke, distance});
            }
            // With the 12 stroke rows above, the IM and the two relays make 15 rows per gender, so
            // 30 events per age group and 120 in all. From 1, the 11 to 12 group begins at 31.
            rows.push_back({Stroke::im, youth ? 100 : 200});
            rows.push_back({Stroke::im, 200, true});
            rows.push_back({Stroke::free, 200, true});
            for (Gender gender : genders) {
                for (const event_templates_edits::Row& row : rows)
                    events.push_back(
                        event_templates_edits::templateEvent(row, kind, numbers.take(), gender, low, high));
            }
        }
        return events;
    }
    // The age-group list has returned already, so what is not the high school list here is the
    // college one.
    const std::vector<event_templates_edits::Row>& rows = list == QuickEventTemplate::highSchoolDual
        ? event_templates_edits::highSchoolDualRows()
        : event_templates_edits::collegeDualRows();
    for (Gender gender : genders) {
        for (const event_templates_edits::Row& row : rows)
            events.push_back(event_templates_edits::templateEvent(row, kind, numbers.take(), gender, 0, 109));
    }
    return events;
}

QString presetTemplateHelp(PresetMeetTemplate preset)
{
    switch (preset) {
    case PresetMeetTemplate::nfhsDual:
        return QStringLiteral("Standard 12-event high school dual meet (200 MR, 200 FR, 200 IM, 50 FR, Diving, 100 "
                              "FLY, 100 FR, 500 FR, 200 FR Relay, 100 BA, 100 BR, 400 FR Relay)");
    case PresetMeetTemplate::nfhsChampionship:
        return QStringLiteral("NFHS championship format with prelims and finals. Same 12 events.");
    case PresetMeetTemplate::ncaaDualShort:
        return QStringLiteral(
            "NCAA 16-event dual meet \u2014 short order (starts with 200 MR, ends with 400 FR Relay)");
    case PresetMeetTemplate::ncaaDualLong:
        return QStringLiteral("NCAA 17-event dual meet \u2014 long order (includes 1650 Free)");
    case PresetMeetTemplate::ncaaChampionship:
        return QStringLiteral(
            "NCAA Championship format \u2014 21 events including 1650 Free, 400 IM, 3 m and platform diving.");
    case PresetMeetTemplate::usaSwimmingAgeGroup:
        return QStringLiteral("Age-group timed finals: 10 & Under, 11-12, 13-14 and 15 & Over events per gender "
                              "(free, back, breast, fly, IM, medley and free relays).");
    case PresetMeetTemplate::summerLeague:
        return QStringLiteral("Summer / rec league: 6 & Under through 15-18 age groups, 25s for the youngest, 50s "
                              "and 100 IM for the rest, relays per age group.");
    case PresetMeetTemplate::masters:
        return QStringLiteral(
            "Masters timed-finals order (age groups are applied at results): 500 Free through 1650 Free with relays.");
    }
    return {};
}

// None means that addPresetEvents leaves a meet without scoring settings as it is.
std::optional<ScoringFormat> presetTemplateScoringFormat(PresetMeetTemplate preset)
{
    switch (preset) {
    case PresetMeetTemplate::nfhsDual:
        return ScoringFormat::nfhsDual;
    case PresetMeetTemplate::nfhsChampionship:
        return ScoringFormat::nfhsChampionship16;
    case PresetMeetTemplate::ncaaDualShort:
    case PresetMeetTemplate::ncaaDualLong:
        return ScoringFormat::ncaaDual;
    case PresetMeetTemplate::ncaaChampionship:
        return ScoringFormat::ncaaChampionship16;
    case PresetMeetTemplate::usaSwimmingAgeGroup:
        return ScoringFormat::usaSwimming16;
    case PresetMeetTemplate::summerLeague:
    case PresetMeetTemplate::masters:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> presetTemplateAgeSystemID(PresetMeetTemplate preset)
{
    switch (preset) {
    case PresetMeetTemplate::usaSwimmingAgeGroup:
        return QStringLiteral("usa-swimming");
    case PresetMeetTemplate::summerLeague:
        return QStringLiteral("summer-league");
    case PresetMeetTemplate::masters:
        return QStringLiteral("us-masters");
    // Listed one by one instead of under a default, so that a new preset has to be placed on one
    // side or the other.
    case PresetMeetTemplate::nfhsDual:
    case PresetMeetTemplate::nfhsChampionship:
    case PresetMeetTemplate::ncaaDualShort:
    case PresetMeetTemplate::ncaaDualLong:
    case PresetMeetTemplate::ncaaChampionship:
        break;
    }
    return std::nullopt;
}

std::optional<QString> quickTemplateAgeSystemID(QuickEventTemplate list)
{
    if (list == QuickEventTemplate::ageGroup)
        return QStringLiteral("usa-swimming");
    return std::nullopt;
}

QString quickTemplateActionName()
{
    return QStringLiteral("Add Event Template");
}

QString presetActionName(PresetMeetTemplate preset)
{
    // The raw value doubles as the shown name: the menu label and the meet's template name use it
    // too.
    return QStringLiteral("Add ") + rawValue(preset) + QStringLiteral(" Events");
}

QString copyEventsActionName()
{
    return QStringLiteral("Copy Events");
}

void addQuickTemplateEvents(TeamDatabase& database, QuickEventTemplate list, EventKind kind, const QUuid& meetID)
{
    Meet* meet = event_templates_edits::findMeet(database, meetID);
    if (!meet)
        return;
    // Built before the insert, because the first number depends on the events the meet holds now.
    // If its highest entry number is 12, a list added as entry events starts at 13.
    const std::vector<MeetEvent> events = quickTemplateEvents(list, kind, nextEventNumber(*meet, kind));
    // Must be read before the insert; afterwards the new events would count as bands the meet
    // already had.
    const bool heldBands = hasBandedEvents(*meet);
    meet->events.insert(meet->events.end(), events.begin(), events.end());
    // The dual lists name no system, so they leave the meet's age-group setting alone.
    if (const auto system = quickTemplateAgeSystemID(list))
        adoptAgeGroupSystem(*meet, *system, heldBands);
}

void addPresetEvents(TeamDatabase& database, PresetMeetTemplate preset, EventKind kind, const QUuid& meetID)
{
    Meet* meet = event_templates_edits::findMeet(database, meetID);
    if (!meet)
        return;
    const std::vector<MeetEvent> events
        = makePresetMeetEvents(preset, {Gender::female, Gender::male}, kind, nextEventNumber(*meet, kind));
    // Read ahead of the insert for the same reason as in addQuickTemplateEvents: it has to
    // describe the meet without the new events.
    const bool heldBands = hasBandedEvents(*meet);
    meet->events.insert(meet->events.end(), events.begin(), events.end());
    // The bands on the events are what the meet's lists, reports and files
    // go by: a meet left on "every event is open" would take any age into
    // them.
    if (const auto system = presetTemplateAgeSystemID(preset))
        adoptAgeGroupSystem(*meet, *system, heldBands);
    // Overwritten each time, while scoring is only filled in when absent. After nfhsDual and then
    // masters, the name is that of masters and the scoring is still the one from nfhsDual.
    meet->templateName = rawValue(preset);
    if (!meet->scoring) {
        if (const auto format = presetTemplateScoringFormat(preset))
            meet->scoring = defaultMeetScoring(*format);
    }
}

void copyEntryEventsToResultEvents(TeamDatabase& database, const QUuid& meetID)
{
    Meet* meet = event_templates_edits::findMeet(database, meetID);
    if (!meet)
        return;
    // A copy, because push_back below may reallocate the list and would invalidate a loop running
    // over it.
    const std::vector<MeetEvent> before = meet->events;
    for (const MeetEvent& event : before) {
        if (event.kind != EventKind::entry)
            continue;
        // Searches the live list and not the copy, so results added in this run count as well: two
        // entry events both numbered 12A give one result event 12A, made from the first. This also
        // makes a second run add nothing.
        const bool present = std::any_of(meet->events.begin(), meet->events.end(), [&](const MeetEvent& other) {
            return other.kind == EventKind::result && other.number == event.number && other.letter == event.letter;
        });
        if (present)
            continue;
        MeetEvent copy = event;
        // The copy needs its own ID, since entries and results refer to events by ID and the entry
        // event stays in the same list.
        copy.id = QUuid::createUuid();
        copy.kind = EventKind::result;
        meet->events.push_back(copy);
    }
}

} // namespace qvl
