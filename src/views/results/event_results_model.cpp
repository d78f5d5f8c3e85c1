/*
 * Lists, places, scores and adds the swims of one event and round. The free functions hold the
 * rules and work on the data they are given, while EventResultsModel supplies them with the
 * current meet, index and selection. Reads are computed afresh from the store on each call, so
 * nothing here needs refreshing after an edit. Edits go through the store's mutate: placing writes
 * to the listed swims, and additions pass through storeNewSwims, which first settles which result
 * event they belong to. The host's selection changes only after an addition was accepted, or when
 * the swim was already there.
 */
#include "views/results/event_results_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/meet_scoring_engine.h"
#include "analysis/relay_lead_offs.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "views/common/round_picker_row.h"
#include "views/common/view_lookups.h"
#include "views/results/results_event_list_model.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qvl {

namespace {

// A swim with a recorded time but another status, such as a disqualification, is not valid here.
// Listing and placing both rely on this test.
bool hasValidTime(const SwimResult& swim)
{
    return swim.time > 0 && swim.status == ResultStatus::ok;
}

// Two times this close count as one for placing.
constexpr double kTieWindow = 0.005;

} // namespace

// Example: among swims without a place, a valid 61.30 lists before a disqualified 58.10, because
// validity is compared before time. A place of 0 or less counts as none.
bool swimListsBefore(const SwimResult& a, const SwimResult& b)
{
    if (a.place != b.place) {
        if (a.place <= 0)
            return false;
        if (b.place <= 0)
            return true;
        return a.place < b.place;
    }
    const bool aValid = hasValidTime(a);
    const bool bValid = hasValidTime(b);
    if (aValid != bValid)
        return aValid;
    return a.time < b.time;
}

// A meet with no results in the index gives an empty list. Swims that compare equal keep their
// index order, so rows do not swap between two calls.
std::vector<SwimResult> eventSwims(const QUuid& meetID, const Meet& meet, const MeetEvent& event, Round round,
                                   const DatabaseIndex& index)
{
    std::vector<SwimResult> swims;
    const auto results = index.resultsByMeet.constFind(meetID);
    if (results == index.resultsByMeet.cend())
        return swims;
    for (const SwimResult& swim : *results) {
        if (swim.round == round && swimBelongsToEvent(swim, event, meet))
            swims.push_back(swim);
    }
    std::stable_sort(swims.begin(), swims.end(), swimListsBefore);
    return swims;
}

QString swimPlaceText(const SwimResult& swim)
{
    return swim.place >= 1 ? QString::number(swim.place) : QStringLiteral("—");
}

QString swimNameText(const SwimResult& swim, const DatabaseIndex& index)
{
    if (!swim.isRelay)
        return index.athleteName(swim.athleteID);
    return index.teamCode(swim.teamID) + QStringLiteral(" '") + swim.relayLetter + QLatin1Char('\'');
}

QString swimMarkText(const SwimResult& swim)
{
    if (swim.status != ResultStatus::ok)
        return resultStatusCode(swim.status);
    return displaySwimTime(swim.time);
}

// Entry p - 1 holds the points for place p, so a relay win earns 8, or 11 in the college table.
// Places past the end of a table earn nothing.
std::vector<double> dualMeetPoints(bool relay, bool college)
{
    if (relay)
        return college ? std::vector<double>{11, 4, 2, 0} : std::vector<double>{8, 4, 2, 0};
    return college ? std::vector<double>{9, 4, 3, 2, 1, 0} : std::vector<double>{6, 4, 3, 2, 1, 0};
}

// Works in three passes: collect the swims, give places by time, then give points from those
// places. The points depend on the places of the same run, so the order matters. IDs not found
// among the results are ignored.
void placeAndScoreSwims(TeamDatabase& database, const QSet<QUuid>& ids, bool placeExhibition, bool isFinal,
                        const Meet& meet, bool isRelay, const std::vector<double>& dualTable)
{
    // Looked up read-only, then made writable: the other results stay shared
    // with the undo snapshot.
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < database.results.size(); ++i) {
        if (ids.contains(database.results.at(i).id))
            positions.push_back(i);
    }
    std::vector<SwimResult*> group;
    // These pointers lead into the database itself, so nothing below may add or remove results
    // while they are in use.
    for (const qsizetype i : positions)
        group.push_back(&database.results[i]);

    std::vector<SwimResult*> candidates;
    for (SwimResult* swim : group) {
        if (hasValidTime(*swim) && (!swim->isExhibition || placeExhibition))
            candidates.push_back(swim);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SwimResult* a, const SwimResult* b) { return a->time < b->time; });

    // Each time is compared with the one just before it, so a chain of
    // near-equal times shares the first one's place.
    QHash<QUuid, qint64> places;
    // Counts how many swims hold each place, which later tells over how many places a tie is
    // shared.
    std::map<qint64, qint64> holders;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // The place comes from the position, so the places after a tie are skipped. Times 60.000,
        // 60.004, 60.008 and 61.000 get 1, 1, 1 and 4, although the third is 0.008 behind the
        // first.
        qint64 place = qint64(i) + 1;
        if (i > 0 && std::abs(candidates[i]->time - candidates[i - 1]->time) < kTieWindow)
            place = places.value(candidates[i - 1]->id);
        places.insert(candidates[i]->id, place);
        ++holders[place];
    }
    // Swims that were not candidates get 0, which also clears a place left from an earlier run.
    for (SwimResult* swim : group)
        swim->place = places.value(swim->id, 0);

    if (!isFinal) {
        for (SwimResult* swim : group)
            swim->points = 0;
        return;
    }
    if (meet.scoring) {
        // The copies are taken after the places were written, so the scoring engine receives the
        // new ones. A swim missing from its answer gets 0 points.
        QList<SwimResult> placed;
        for (const SwimResult* swim : group)
            placed.append(*swim);
        const QHash<QUuid, double> points = MeetScoringEngine::points(placed, isRelay, meet, *meet.scoring);
        for (SwimResult* swim : group)
            swim->points = points.value(swim->id, 0);
        return;
    }
    for (SwimResult* swim : group) {
        const auto place = places.constFind(swim->id);
        // Without a place there is nothing to score, and an exhibition swim earns 0 even if it was
        // placed.
        if (place == places.cend() || swim->isExhibition) {
            swim->points = 0;
            continue;
        }
        // A tie adds up the points of the places it covers and splits them evenly. With the table
        // 6, 4, 3, 2, 1, 0, two swims tied for first cover places 1 and 2 and get (6 + 4) / 2 = 5
        // each; the next swim is third and gets 3.
        const qint64 count = holders[*place];
        double sum = 0;
        for (qint64 p = *place; p < *place + count; ++p) {
            if (p >= 1 && p <= qint64(dualTable.size()))
                sum += dualTable[size_t(p - 1)];
        }
        swim->points = sum / double(count);
    }
}

// The event passed in must not refer to an element of this meet's own events: push_back may move
// those, and event.id is read again afterwards.
QUuid resolveResultEvent(const MeetEvent& event, const QUuid& meetID, TeamDatabase& database)
{
    if (event.kind == EventKind::result)
        return event.id;
    auto meet = std::find_if(database.meets.begin(), database.meets.end(),
                             [&](const Meet& m) { return m.id == meetID; });
    if (meet == database.meets.end())
        return event.id;
    std::optional<QUuid> resultID;
    for (const MeetEvent& candidate : meet->events) {
        // The first match wins, so repeated calls settle on the same result event as long as the
        // order of events stays the same.
        if (candidate.kind == EventKind::result && isSameEvent(candidate, event)) {
            resultID = candidate.id;
            break;
        }
    }
    if (!resultID) {
        // The copy needs its own ID, since the entry event stays in the meet beside it.
        MeetEvent copy = event;
        copy.id = QUuid::createUuid();
        copy.kind = EventKind::result;
        meet->events.push_back(copy);
        resultID = copy.id;
    }
    // Runs whether the result event was found or just made, so swims still stored under the entry
    // event join the new ones.
    database.results.changeWhere([&](const SwimResult& swim) { return swim.meetID == meetID && swim.eventID == event.id; },
                                 [&](SwimResult& swim) { swim.eventID = resultID; });
    return *resultID;
}

// Fills in what follows from the meet, event and round; athlete, team, relay letter and entry
// details are left to the caller. The event ID is provisional, as storeNewSwims replaces it with
// that of the result event.
SwimResult blankSwim(const QUuid& meetID, const Meet& meet, const MeetEvent& event, Round round)
{
    SwimResult swim;
    swim.meetID = meetID;
    swim.eventID = event.id;
    swim.eventNumber = event.number;
    swim.gender = event.gender;
    swim.stroke = event.stroke;
    swim.distance = event.distance;
    swim.lowAge = event.lowAge;
    swim.highAge = event.highAge;
    swim.isRelay = event.isRelay;
    swim.round = round;
    swim.course = meet.course();
    swim.swimDate = meet.startDate;
    return swim;
}

// Exhibition, heat and lane are overwritten in any case. The bonus flag and seed time are only
// ever set, so an entry without them leaves the swim's own values alone.
void takeOverEntry(SwimResult& swim, const MeetEntry& entry)
{
    swim.isExhibition = entry.isExhibition;
    swim.heat = entry.heat;
    swim.lane = entry.lane;
    if (entry.isBonus)
        swim.isBonus = true;
    if (entry.customTime && *entry.customTime > 0)
        swim.seedTime = *entry.customTime;
}

QString placedNoticeText(Round round)
{
    return roundPluralTitle(round) + QStringLiteral(" swims are placed but never score; only finals earn team points.");
}

EventResultsModel::EventResultsModel(StoreFace& store, const QUuid& meetID, const MeetEvent& event,
                                     KeyByEventState& state)
    : m_store(store), m_meetID(meetID), m_event(event), m_state(state)
{
    // A selection carried over from another meet or a diving event may name
    // swims this pane does not list; they must not be edited from here.
    pruneSelection();
}

Round EventResultsModel::round() const
{
    return m_state.round;
}

void EventResultsModel::setRound(Round round)
{
    m_state.round = round;
}

// Refers to the host's live state, so a caller that needs the old selection after a change must
// copy it first.
const QSet<QUuid>& EventResultsModel::selection() const
{
    return m_state.selection;
}

void EventResultsModel::setSelection(const QSet<QUuid>& selection)
{
    m_state.selection = selection;
}

Meet EventResultsModel::meet() const
{
    return lookupMeetForView(m_store, m_meetID);
}

std::vector<SwimResult> EventResultsModel::swims() const
{
    return eventSwims(m_meetID, meet(), m_event, m_state.round, m_store.index());
}

std::vector<QUuid> EventResultsModel::swimIDs() const
{
    std::vector<QUuid> ids;
    for (const SwimResult& swim : swims())
        ids.push_back(swim.id);
    return ids;
}

void EventResultsModel::pruneSelection()
{
    QSet<QUuid> listed;
    for (const QUuid& id : swimIDs())
        listed.insert(id);
    // What is kept is a subset of the selection, so equal sizes mean that nothing was dropped.
    const QSet<QUuid> kept = m_state.selection & listed;
    if (kept.size() != m_state.selection.size())
        m_state.selection = kept;
}

// Offers entries by what is swum, not by event ID, so an entry made for another event of the meet
// with the same gender, stroke, distance and relay kind is included. Age limits are not compared,
// so an entry for a different age group is offered too.
std::vector<MeetEntry> EventResultsModel::offeredEntries() const
{
    std::vector<MeetEntry> offered;
    const DatabaseIndex& index = m_store.index();
    const auto entries = index.entriesByMeet.constFind(m_meetID);
    if (entries == index.entriesByMeet.cend())
        return offered;
    const Meet current = meet();
    for (const MeetEntry& entry : *entries) {
        // An unset scratch flag counts as not scratched. Entries without an event cannot be
        // matched and are left out.
        if (entry.isScratched.value_or(false) || !entry.eventID || entry.isRelay != m_event.isRelay)
            continue;
        const auto own = std::find_if(current.events.begin(), current.events.end(),
                                      [&](const MeetEvent& e) { return e.id == *entry.eventID; });
        // The entry names an event that the meet no longer has.
        if (own == current.events.end())
            continue;
        if (own->gender == m_event.gender && own->stroke == m_event.stroke && own->distance == m_event.distance
            && own->isRelay == m_event.isRelay)
            offered.push_back(entry);
    }
    return offered;
}

QString EventResultsModel::fromEntriesLabel() const
{
    return QStringLiteral("From entries (") + QString::number(offeredEntries().size()) + QLatin1Char(')');
}

std::vector<EventResultsModel::RelayMenuItem> EventResultsModel::relayMenuItems() const
{
    std::vector<RelayMenuItem> items;
    for (const Team& team : m_store.db().teams)
        items.push_back({team.id, team.code + QStringLiteral(" relay")});
    return items;
}

std::optional<Gender> EventResultsModel::pickerGender() const
{
    if (m_event.gender == Gender::mixed)
        return std::nullopt;
    return m_event.gender;
}

QString EventResultsModel::title() const
{
    return m_event.title(m_store.db().preferences.genderDesignation, OpenDesignation::open);
}

// Gathers the listed swims and all settings before the edit begins, so the edit works from one
// consistent set of values.
void EventResultsModel::placeAndScore()
{
    QSet<QUuid> ids;
    for (const QUuid& id : swimIDs())
        ids.insert(id);
    const TeamDatabase& db = m_store.db();
    // The first team's type decides for the whole database; with no teams the non-college table
    // applies.
    const bool college = !db.teams.isEmpty() && db.teams.front().teamType == TeamType::college;
    const std::vector<double> table = dualMeetPoints(m_event.isRelay, college);
    const Meet current = meet();
    // Exhibition swims can take a place only if the meet has scoring settings that score them;
    // without settings they are never placed.
    const bool placeExhibition = current.scoring && current.scoring->scoreExhibition;
    const Round round = m_state.round;
    const bool isFinal = round == Round::final;
    const bool isRelay = m_event.isRelay;
    const bool made = m_store.mutate(QStringLiteral("Place & Score"), [&](TeamDatabase& database) {
        placeAndScoreSwims(database, ids, placeExhibition, isFinal, current, isRelay, table);
    });
    // The notice appears only when the edit went through, and explains why a round other than the
    // final shows places but 0 points.
    if (made && !isFinal)
        m_store.postMessage(QStringLiteral("Placed"), placedNoticeText(round));
}

// Adds at most one swim per athlete. With entries for A, B and A again, and B already listed, only
// the first entry of A produces a swim. Entries without an athlete are skipped.
void EventResultsModel::addSwimsFromEntries()
{
    const DatabaseIndex& index = m_store.index();
    const Meet current = meet();
    QSet<QUuid> taken;
    for (const SwimResult& swim : swims()) {
        if (swim.athleteID)
            taken.insert(*swim.athleteID);
    }
    std::vector<SwimResult> added;
    for (const MeetEntry& entry : offeredEntries()) {
        if (!entry.athleteID || taken.contains(*entry.athleteID))
            continue;
        // Marked at once, so a second entry of the same athlete later in the loop is skipped.
        taken.insert(*entry.athleteID);
        SwimResult swim = blankSwim(m_meetID, current, m_event, m_state.round);
        swim.athleteID = entry.athleteID;
        const Athlete* athlete = index.athlete(entry.athleteID);
        // The entry's team comes first; the athlete's own team is used only when the entry names
        // none, and an unknown athlete then leaves it empty.
        swim.teamID = entry.teamID ? entry.teamID : (athlete ? athlete->teamID : std::nullopt);
        takeOverEntry(swim, entry);
        if (athlete)
            swim.ageAtMeet = ageAtMeet(*athlete, current);
        added.push_back(std::move(swim));
    }
    // Returning here avoids an edit that would change nothing.
    if (added.empty())
        return;
    // The ID is read before the list is moved away. If the store refuses the edit, the selection
    // stays as it was.
    const QUuid first = added.front().id;
    if (!storeNewSwims(QStringLiteral("Add Swims from Entries"), std::move(added)))
        return;
    m_state.selection = {first};
}

// An athlete already listed in this round is only selected, without an edit, so no duplicate
// arises. Otherwise the new swim takes team and age from the athlete and details from the first
// matching entry, if there is one.
void EventResultsModel::addSwim(const QUuid& athleteID)
{
    for (const SwimResult& swim : swims()) {
        if (swim.athleteID == athleteID) {
            m_state.selection = {swim.id};
            return;
        }
    }
    const Meet current = meet();
    SwimResult swim = blankSwim(m_meetID, current, m_event, m_state.round);
    swim.athleteID = athleteID;
    if (const Athlete* athlete = m_store.index().athlete(athleteID)) {
        swim.teamID = athlete->teamID;
        swim.ageAtMeet = ageAtMeet(*athlete, current);
    }
    for (const MeetEntry& entry : offeredEntries()) {
        if (entry.athleteID == athleteID) {
            takeOverEntry(swim, entry);
            break;
        }
    }
    const QUuid id = swim.id;
    if (!storeNewSwims(QStringLiteral("Add Swim"), {std::move(swim)}))
        return;
    m_state.selection = {id};
}

// Prefers an entry of the team whose letter is still free. If the team already has relay A and
// entries for A and B, the entry for B supplies legs, letter and entry details. The letter from
// nextRelayLetter stands only when no such entry exists.
void EventResultsModel::addRelaySwim(const QUuid& teamID)
{
    SwimResult swim = blankSwim(m_meetID, meet(), m_event, m_state.round);
    swim.teamID = teamID;
    QSet<QString> used;
    for (const SwimResult& existing : swims()) {
        if (existing.teamID == teamID)
            used.insert(existing.relayLetter);
    }
    swim.relayLetter = nextRelayLetter(used);
    const std::vector<MeetEntry> offered = offeredEntries();
    const auto entry = std::find_if(offered.begin(), offered.end(), [&](const MeetEntry& e) {
        return e.teamID == teamID && !used.contains(e.relayLetter);
    });
    if (entry != offered.end()) {
        // Takes at most four legs, so an entry with six names gives its first four and one with
        // three gives three.
        swim.relayLegs.assign(entry->relayLegs.begin(),
                              entry->relayLegs.begin() + qsizetype(std::min<size_t>(entry->relayLegs.size(), 4)));
        swim.relayLetter = entry->relayLetter;
        takeOverEntry(swim, *entry);
    } else {
        // Without an entry the relay starts with four empty legs.
        swim.relayLegs.assign(4, std::nullopt);
    }
    const QUuid id = swim.id;
    if (!storeNewSwims(QStringLiteral("Add Relay Swim"), {std::move(swim)}))
        return;
    m_state.selection = {id};
}

// Finding or making the result event happens inside the same edit as adding the swims, so one undo
// takes back both. The new swims get the ID found there, whatever ID they came with.
bool EventResultsModel::storeNewSwims(const QString& actionName, std::vector<SwimResult> swims)
{
    const MeetEvent event = m_event;
    const QUuid meetID = m_meetID;
    return m_store.mutate(actionName, [&](TeamDatabase& database) {
        const QUuid resultID = resolveResultEvent(event, meetID, database);
        for (SwimResult& swim : swims) {
            swim.eventID = resultID;
            database.results.append(swim);
        }
    });
}

} // namespace qvl
