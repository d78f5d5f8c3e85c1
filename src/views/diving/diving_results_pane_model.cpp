/*
 * Filters the store's results and entries down to the diving ones of one meet, event and round,
 * formats them for the pane and turns its actions into store edits. The results list is the base:
 * the row IDs, the entries still on offer, the check before bulk adding and the placing all start
 * from it, so each depends on the current round. New divers are first built as complete results
 * from their entries, then stored together in one mutation that also settles which event they
 * belong to. The selection changes after an add or a confirmed delete only when the store accepted
 * the edit.
 */
#include "views/diving/diving_results_pane_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/diving/dive_list_validator.h"
#include "analysis/diving/diving_placement.h"
#include "model/dd_column.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "ui/list_commands.h"
#include "views/common/view_lookups.h"
#include "views/results/event_results_model.h"
#include "views/results/results_event_list_model.h"
#include "views/results/swim_batch_actions.h"

#include <QKeySequence>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// Every new diver's sheet starts with five awards per dive; the score sheet
// resizes them when its panel changes.
constexpr int kNewSheetAwards = 5;

// Whole awards lose their decimal and others keep one: 7.0 gives "7", 6.5 gives "6.5". The
// comparison with the floor picks the number of decimals.
QString awardText(double award)
{
    return fixedNumberText(award, award == std::floor(award) ? 0 : 1);
}

} // namespace

// The question is held as a callable, so confirmAndDelete() works the same whether the alert or a
// function given to setConfirm() answers it.
DivingResultsPaneModel::DivingResultsPaneModel(StoreFace& store, const QUuid& meetID, const QUuid& eventID)
    : m_store(store), m_meetID(meetID), m_eventID(eventID),
      m_confirm([](const QString& message, const QString& informativeText, const QString& confirmTitle) {
          return runConfirmAlert(message, informativeText, confirmTitle);
      })
{
}

bool DivingResultsPaneModel::setEventID(const QUuid& eventID)
{
    if (eventID == m_eventID)
        return false;
    // The old event must be looked up before m_eventID changes, because event() reads that member.
    // Taken afterwards, both sides of the comparison would be the new event and the state would
    // never start afresh.
    const MeetEvent before = event();
    m_eventID = eventID;
    // The result twin of the shown entry event (made when the first diver is
    // added) is the same event: the pane's state stays.
    if (isSameEvent(before, event()))
        return false;
    m_round = Round::final;
    m_selection.clear();
    return true;
}

// This lookup and the one for the event run anew on each call and return by value. A caller that
// needs several fields, or needs them to outlast an edit, takes one copy first.
Meet DivingResultsPaneModel::meet() const { return lookupMeetForView(m_store, m_meetID); }

MeetEvent DivingResultsPaneModel::event() const { return lookupMeetEventForView(m_store, m_meetID, m_eventID); }

std::vector<SwimResult> DivingResultsPaneModel::results() const
{
    std::vector<SwimResult> out;
    const DatabaseIndex& index = m_store.index();
    const auto found = index.resultsByMeet.constFind(m_meetID);
    if (found == index.resultsByMeet.constEnd())
        return out;
    const MeetEvent theEvent = event();
    for (const SwimResult& r : *found) {
        if (r.stroke != Stroke::diving || r.isRelay || r.round != m_round)
            continue;
        // A result belongs directly when it is filed under the event's own ID. Otherwise its
        // gender must match and its event number must be equal or 0, and then its own event
        // decides: with no event ID it is accepted, with one that event must exist in the index
        // and carry the same number. So a result numbered 0 but filed under event 12 does not show
        // up in event 14.
        bool member = r.eventID == theEvent.id;
        if (!member && (r.eventNumber == 0 || r.eventNumber == theEvent.number) && r.gender == theEvent.gender) {
            if (!r.eventID) {
                member = true;
            } else {
                const auto twin = index.events.constFind(*r.eventID);
                member = twin != index.events.constEnd() && twin->number == theEvent.number;
            }
        }
        if (member)
            out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const SwimResult& a, const SwimResult& b) {
        // Place 0 means not placed and goes behind every placed diver, so places 2, 0, 1 come out
        // as 1, 2, 0. Both zero cases need handling before the plain comparison, which would
        // otherwise put 0 first.
        if (a.place != b.place) {
            if (a.place == 0)
                return false;
            return b.place == 0 || a.place < b.place;
        }
        // Equal places, including two unplaced divers, fall through to here: a valid mark goes
        // first, then the higher total. Full ties keep the order of the index because the sort is
        // stable.
        const bool aValid = a.hasValidMark();
        const bool bValid = b.hasValidMark();
        if (aValid != bValid)
            return aValid;
        return a.divePointsTotal > b.divePointsTotal;
    });
    return out;
}

std::vector<QUuid> DivingResultsPaneModel::resultIDs() const
{
    std::vector<QUuid> ids;
    for (const SwimResult& r : results())
        ids.push_back(r.id);
    return ids;
}

// ----- texts -----

QString DivingResultsPaneModel::title() const
{
    return event().title(m_store.db().preferences.genderDesignation, OpenDesignation::open);
}

const std::vector<Round>& DivingResultsPaneModel::rounds()
{
    static const std::vector<Round> offered{Round::final, Round::prelim, Round::semi};
    return offered;
}

QString DivingResultsPaneModel::placeText(const SwimResult& result)
{
    return result.place < 1 ? QStringLiteral("\u2014") : QString::number(result.place);
}

QString DivingResultsPaneModel::nameText(const SwimResult& result) const
{
    return m_store.index().athleteName(result.athleteID);
}

QString DivingResultsPaneModel::captionText(const SwimResult& result) const
{
    // A result without a score sheet counts as 0 dives, the same as one with an empty sheet.
    const qint64 dives = result.diveSheet ? static_cast<qint64>(result.diveSheet->size()) : 0;
    return m_store.index().teamCode(result.teamID) + QStringLiteral(" \u00B7 ") + QString::number(dives)
        + QStringLiteral(" dives");
}

QString DivingResultsPaneModel::totalText(const SwimResult& result)
{
    // Any status other than ok replaces the total, even when points are recorded.
    if (result.status != ResultStatus::ok)
        return resultStatusCode(result.status);
    return fixedNumberText(result.divePointsTotal, 2);
}

// ----- detail -----

DivingDetailKind DivingResultsPaneModel::detailKind() const
{
    // Several is decided by the size of the selection alone, while one also needs the result to
    // exist. A single selected ID that has left the database, for example after an undone add,
    // therefore gives none.
    if (m_selection.size() > 1)
        return DivingDetailKind::several;
    return selectedResult() ? DivingDetailKind::one : DivingDetailKind::none;
}

std::optional<SwimResult> DivingResultsPaneModel::selectedResult() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_selection.cbegin();
    // The whole database, not just the listed round: a selection kept across
    // a round switch still shows its diver.
    for (const SwimResult& r : std::as_const(m_store.db().results)) {
        if (r.id == id)
            return r;
    }
    return std::nullopt;
}

QString DivingResultsPaneModel::detailSubtitle(const SwimResult& result) const
{
    return m_store.index().teamCode(result.teamID) + QStringLiteral(" \u00B7 total ")
        + fixedNumberText(result.divePointsTotal, 2);
}

std::vector<DivingDetailLine> DivingResultsPaneModel::detailLines(const SwimResult& result)
{
    std::vector<DivingDetailLine> lines;
    if (!result.diveSheet)
        return lines;
    qint64 number = 0;
    for (const DiveScore& dive : *result.diveSheet) {
        DivingDetailLine line;
        // Numbered by position in the sheet, starting at 1; failed dives take a number too.
        line.number = QString::number(++number);
        line.code = dive.code;
        line.dd = fixedNumberText(dive.dd, 1);
        line.failed = dive.isFailed;
        if (dive.isFailed) {
            // The awards of a failed dive are not listed, but its points below are still asked of
            // the dive itself.
            line.awards = QStringLiteral("failed");
        } else {
            QStringList awards;
            for (double award : dive.awards)
                awards << awardText(award);
            line.awards = awards.join(QLatin1Char(' '));
        }
        line.points = fixedNumberText(dive.points(), 2);
        lines.push_back(line);
    }
    return lines;
}

QString DivingResultsPaneModel::severalTitle() const
{
    return QString::number(m_selection.size()) + QStringLiteral(" divers selected");
}

// ----- adding divers -----

std::vector<MeetEntry> DivingResultsPaneModel::entries() const
{
    std::vector<MeetEntry> out;
    const auto found = m_store.index().entriesByMeet.constFind(m_meetID);
    if (found == m_store.index().entriesByMeet.constEnd())
        return out;
    const Meet theMeet = meet();
    const MeetEvent theEvent = event();
    for (const MeetEntry& e : *found) {
        // Later code dereferences athleteID without checking, in offeredEntries() and
        // addDiversFromEntries(), and relies on this filter having removed entries without one.
        if (e.isRelay || e.isScratched.value_or(false) || !e.athleteID || !e.eventID)
            continue;
        // Matching by number and gender rather than by ID keeps the entries in view when the pane
        // shows the result twin, whose ID the entries do not carry.
        const bool ofEvent = std::any_of(theMeet.events.begin(), theMeet.events.end(), [&](const MeetEvent& ev) {
            return ev.id == *e.eventID && ev.stroke == Stroke::diving && ev.number == theEvent.number
                && ev.gender == theEvent.gender;
        });
        if (ofEvent)
            out.push_back(e);
    }
    return out;
}

std::vector<MeetEntry> DivingResultsPaneModel::offeredEntries() const
{
    // Only results of the current round count, so a diver with a prelim result is still offered
    // while the final is shown.
    QSet<QUuid> entered;
    for (const SwimResult& r : results()) {
        if (r.athleteID)
            entered.insert(*r.athleteID);
    }
    std::vector<MeetEntry> out;
    for (const MeetEntry& e : entries()) {
        if (!entered.contains(*e.athleteID))
            out.push_back(e);
    }
    return out;
}

QString DivingResultsPaneModel::fromEntriesLabel() const
{
    return QStringLiteral("From entries (") + QString::number(offeredEntries().size()) + QLatin1Char(')');
}

QString DivingResultsPaneModel::entryMenuTitle(const MeetEntry& entry) const
{
    QString name = m_store.index().athleteName(entry.athleteID);
    // In a Qt menu title a single "&" marks the shortcut letter and is not drawn, so "A & B" has
    // to be passed as "A && B".
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Builds the result without storing it. The event ID set here is provisional: storeNewResults()
// replaces it with the one resolved inside the edit.
SwimResult DivingResultsPaneModel::newDiverResult(const MeetEntry& entry) const
{
    const TeamDatabase& db = m_store.db();
    const Meet theMeet = meet();
    const MeetEvent theEvent = event();
    const Athlete* athlete = m_store.index().athlete(entry.athleteID);

    SwimResult r;
    r.meetID = m_meetID;
    r.eventID = theEvent.id;
    r.eventNumber = theEvent.number;
    r.athleteID = entry.athleteID;
    // The entry's team wins, then the athlete's own team; with neither, the result has no team.
    r.teamID = entry.teamID ? entry.teamID : (athlete ? athlete->teamID : std::nullopt);
    r.isRelay = false;
    r.gender = theEvent.gender;
    r.stroke = Stroke::diving;
    r.distance = theEvent.distance;
    r.lowAge = theEvent.lowAge;
    r.highAge = theEvent.highAge;
    r.round = m_round;
    r.course = theMeet.course();
    r.swimDate = theMeet.startDate;
    r.isExhibition = entry.isExhibition;
    r.heat = entry.heat;
    r.lane = entry.lane;
    r.ageAtMeet = athlete ? ageAtMeet(*athlete, theMeet) : 0;
    r.diveBoard = theEvent.diveBoard;

    // Only spaces and tabs go: a code holding a line break stays as the
    // entry has it, for the coach to see.
    QStringList codes;
    for (const QString& code : entry.diveList.value_or(QStringList())) {
        const QString trimmed = trimmedSpacesAndTabs(code);
        if (!trimmed.isEmpty())
            codes << trimmed;
    }
    // Codes of " 101B", a lone tab and "103B" reach this call as two codes. Each dive of the sheet
    // then gets five awards of 0.
    std::vector<DiveScore> sheet = DiveListValidator::scoreSheet(codes, ddColumnForBoard(theEvent.diveBoard, db));
    for (DiveScore& dive : sheet)
        dive.awards.assign(kNewSheetAwards, 0.0);
    r.diveSheet = std::move(sheet);
    return r;
}

bool DivingResultsPaneModel::storeNewResults(const QString& actionName, const std::vector<SwimResult>& results)
{
    const MeetEvent theEvent = event();
    const QUuid meetID = m_meetID;
    return m_store.mutate(actionName, [&](TeamDatabase& db) {
        // An entry event gets its result twin here, and the meet's results
        // still filed under the entry event move to it, in the same step.
        const QUuid resultEventID = resolveResultEvent(theEvent, meetID, db);
        // Copied by value because the event ID is overwritten. The result's own ID is untouched,
        // which lets the callers select the new diver by the ID they already hold.
        for (SwimResult r : results) {
            r.eventID = resultEventID;
            db.results.append(r);
        }
    });
}

bool DivingResultsPaneModel::addDiversFromEntries()
{
    QSet<QUuid> seen;
    for (const SwimResult& r : results()) {
        if (r.athleteID)
            seen.insert(*r.athleteID);
    }
    std::vector<SwimResult> made;
    for (const MeetEntry& e : entries()) {
        if (seen.contains(*e.athleteID))
            continue;
        // Recording each athlete as they are taken makes a second entry of the same athlete drop
        // out: entries of A, B, A with no results yet give two new results, A's from the first
        // entry.
        seen.insert(*e.athleteID);
        made.push_back(newDiverResult(e));
    }
    if (made.empty())
        return false;
    if (!storeNewResults(QStringLiteral("Add Divers"), made))
        return false;
    m_selection = {made.front().id};
    return true;
}

void DivingResultsPaneModel::addDiver(const MeetEntry& entry)
{
    // The result is kept in a local so that its ID is still at hand for the selection after
    // storing. A refused edit leaves the selection as it was.
    const SwimResult made = newDiverResult(entry);
    if (!storeNewResults(QStringLiteral("Add Diver"), {made}))
        return;
    m_selection = {made.id};
}

// ----- placing -----

void DivingResultsPaneModel::placeAndScore()
{
    const std::vector<QUuid> ids = resultIDs();
    if (ids.empty())
        return;
    // A refusal has been reported by the store or by the placing itself.
    (void)DivingPlacement::placeDivers(m_store, QList<QUuid>(ids.begin(), ids.end()), m_round == Round::final,
                                       m_meetID);
}

// ----- exhibition and removal -----

void DivingResultsPaneModel::markExhibition(const QSet<QUuid>& ids) { SwimBatchActions(m_store).markExhibition(ids); }

void DivingResultsPaneModel::clearExhibition(const QSet<QUuid>& ids)
{
    SwimBatchActions(m_store).clearExhibition(ids);
}

void DivingResultsPaneModel::toggleExhibition(const QUuid& id)
{
    // The current mark is read from the database and handed on with the ID. An ID that no result
    // has changes nothing.
    for (const SwimResult& r : std::as_const(m_store.db().results)) {
        if (r.id == id) {
            SwimBatchActions(m_store).toggleExhibition(id, r.isExhibition);
            return;
        }
    }
}

void DivingResultsPaneModel::deleteDiver(const QUuid& id) { SwimBatchActions(m_store).deleteSwim(id, m_selection); }

// The endings follow the count: 1 gives "The diver's score sheet is removed", 3 gives "The divers'
// score sheets are removed". The undo shortcut is spelled the way the platform writes it.
QString DivingResultsPaneModel::deleteDetail(qint64 count)
{
    const bool one = count == 1;
    return QStringLiteral("The diver") + (one ? QStringLiteral("'s") : QStringLiteral("s'"))
        + QStringLiteral(" score sheet") + (one ? QStringLiteral(" is") : QStringLiteral("s are"))
        + QStringLiteral(" removed from this event. This can be undone with ")
        + QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText) + QLatin1Char('.');
}

bool DivingResultsPaneModel::confirmAndDelete(const QSet<QUuid>& ids)
{
    const qint64 count = ids.size();
    const auto texts =
        deleteConfirmationTexts(count, QStringLiteral("diver"), QStringLiteral("divers"), deleteDetail(count));
    // Without texts there is nothing to ask, and the delete stops here just as it does when the
    // question is declined.
    if (!texts || !m_confirm(texts->first, texts->second, QStringLiteral("Delete")))
        return false;
    if (!edits::deleteResults(m_store, StoreFace::deleteActionName(QStringLiteral("Swim"), count), ids))
        return false;
    // Only the removed IDs leave the selection; other selected divers stay selected.
    m_selection.subtract(ids);
    return true;
}

std::optional<QUuid> DivingResultsPaneModel::sheetTarget(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    // A QSet has no fixed order, so its first element could differ from run to run; the smallest
    // ID does not.
    return *std::min_element(ids.cbegin(), ids.cend());
}

std::optional<QUuid> DivingResultsPaneModel::returnTarget() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    // Unlike selectedResult(), this does not check that the result still exists.
    return *m_selection.cbegin();
}

} // namespace qvl
