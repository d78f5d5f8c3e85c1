/*
 * Reads and edits one relay entry by its ID and works out what the card shows and offers. Setters
 * send a small change function through the shared entry writers, and readers look the entry, event
 * and meet up afresh, so no copy can go stale between calls. Candidates pass from the eligibility
 * check through a sort by the slot's stroke into picker rows or the keyboard's list. Commands from
 * the keyboard grid end in the same setters as the mouse.
 */
#include "views/entries/relay_card_model.h"

#include "model/pluralized_count.h"
#include "analysis/eligibility_engine.h"
#include "analysis/relay_seed.h"
#include "analysis/relay_summary.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/keyboard_flow_coordinator.h"
#include "views/common/view_lookups.h"
#include "views/entries/individual_entry_model.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace {

const QString kDash = QStringLiteral("\u2014");

// Sorting key for a candidate without a time in the slot's stroke: after
// every real time, never shown.
constexpr double kNoTime = 9e9;

// Guards writes to the six slots. Reading in legAthlete checks against the stored list instead,
// which may be shorter.
bool validSlot(qsizetype slot)
{
    return slot >= 0 && slot < kRelaySlotCount;
}

} // namespace

RelayCardModel::RelayCardModel(StoreFace& store, const QUuid& meetID, const QUuid& eventID, const QUuid& entryID)
    : m_store(store), m_meetID(meetID), m_eventID(eventID), m_entryID(entryID)
{
}

Meet RelayCardModel::meet() const
{
    return lookupMeetForView(m_store, m_meetID);
}

MeetEvent RelayCardModel::event() const
{
    return lookupMeetEventForView(m_store, m_meetID, m_eventID);
}

// ----- the entry -----

MeetEntry RelayCardModel::entry() const
{
    // Returns a copy, so changing the result does not touch the store. An edit has to go through
    // one of the setters.
    for (const MeetEntry& e : m_store.db().entries) {
        if (e.id == m_entryID)
            return e;
    }
    MeetEntry placeholder;
    placeholder.meetID = m_meetID;
    placeholder.relayLetter = QStringLiteral("A");
    return placeholder;
}

// The placeholder from entry() looks like a real relay, so this is the way to tell whether the
// entry is still there.
bool RelayCardModel::exists() const
{
    const auto& entries = m_store.db().entries;
    return std::any_of(entries.cbegin(), entries.cend(), [this](const MeetEntry& e) { return e.id == m_entryID; });
}

void RelayCardModel::writeEntry(const MeetEntry& changed)
{
    // The shared write drops edits of a missing entry: reaching the store
    // would empty the redo stack, so an undone "Add Entry" could not be
    // redone after a late write from a card still on screen.
    writeEntryEdit(m_store, m_entryID, [&changed](MeetEntry& stored) {
        // The ID is kept across the overwrite, so a changed copy that carries another ID cannot
        // cut the stored entry loose from this card.
        const QUuid id = stored.id;
        stored = changed;
        stored.id = id;
    });
}

// Like the other single-field setters, it changes the stored entry in place. Fields edited
// elsewhere in the meantime survive, which writing back a whole copy would not ensure.
void RelayCardModel::setLetter(const QString& letter)
{
    writeEntryEdit(m_store, m_entryID, [&letter](MeetEntry& e) { e.relayLetter = letter; });
}

void RelayCardModel::setSeed(const std::optional<double>& seconds, const std::optional<Course>& course)
{
    writeEntryCustomTime(m_store, m_entryID, seconds, course);
}

void RelayCardModel::setExhibition(bool on)
{
    writeEntryEdit(m_store, m_entryID, [on](MeetEntry& e) { e.isExhibition = on; });
}

void RelayCardModel::setHeat(qint64 heat)
{
    writeEntryEdit(m_store, m_entryID, [heat](MeetEntry& e) { e.heat = heat; });
}

void RelayCardModel::setLane(qint64 lane)
{
    writeEntryEdit(m_store, m_entryID, [lane](MeetEntry& e) { e.lane = lane; });
}

// The stored list can be shorter than six: a relay from addRelay starts with four slots, so asking
// for slot 4 or 5 gives no athlete until the list has grown.
std::optional<QUuid> RelayCardModel::legAthlete(qsizetype slot) const
{
    const MeetEntry e = entry();
    if (slot < 0 || slot >= qsizetype(e.relayLegs.size()))
        return std::nullopt;
    return e.relayLegs[size_t(slot)];
}

void RelayCardModel::setLegAthlete(const std::optional<QUuid>& athleteID, qsizetype slot)
{
    if (!validSlot(slot))
        return;
    writeEntryEdit(m_store, m_entryID, [&athleteID, slot](MeetEntry& e) {
        // Has to come before the write at the slot's index, or an alternate in a four-slot list
        // would lie past its end. A longer list is not cut.
        if (e.relayLegs.size() < size_t(kRelaySlotCount))
            e.relayLegs.resize(size_t(kRelaySlotCount));
        // With X in slot 0 and Y in slot 1, choosing X for slot 2 first empties slot 0 and then
        // gives empty, Y, X. Choosing none skips this search.
        if (athleteID) {
            // One athlete holds at most one slot: choosing them elsewhere
            // moves them.
            for (auto& held : e.relayLegs) {
                if (held == athleteID)
                    held.reset();
            }
        }
        // Assigned after the search, which would otherwise empty the new slot as well.
        e.relayLegs[size_t(slot)] = athleteID;
    });
}

void RelayCardModel::deleteRelay()
{
    (void)edits::deleteEntries(m_store, {m_entryID});
}

// ----- texts -----

QString RelayCardModel::title() const
{
    const MeetEntry e = entry();
    return m_store.index().teamCode(e.teamID) + QStringLiteral(" '") + e.relayLetter + QLatin1Char('\'');
}

// Counts the legs with an athlete and those with a best time in one pass, then reports the first
// thing that is missing. With three legs assigned and two timed it speaks of the one unassigned
// leg. With four assigned and three timed it speaks of the one leg without a time.
QString RelayCardModel::aggregateText() const
{
    const MeetEntry e = entry();
    double sum = 0;
    int assigned = 0;
    int timed = 0;
    for (qsizetype leg = 0; leg < kRelayLegCount; ++leg) {
        // The size is tested first, so a short list counts as unassigned legs and is not read past
        // its end.
        if (leg >= qsizetype(e.relayLegs.size()) || !e.relayLegs[size_t(leg)])
            continue;
        ++assigned;
        if (const auto time = legBestTime(*e.relayLegs[size_t(leg)], leg)) {
            sum += *time;
            ++timed;
        }
    }
    if (assigned < kRelayLegCount)
        return pluralizedCount(kRelayLegCount - assigned, QStringLiteral("leg")) + QStringLiteral(" unassigned");
    // Every leg has its swimmer; what is missing is a time to add up.
    if (timed < kRelayLegCount)
        return pluralizedCount(kRelayLegCount - timed, QStringLiteral("leg")) + QStringLiteral(" without a best time");
    return QStringLiteral("aggregate ") + shownSwimTime(sum, usesDecimalComma());
}

QString RelayCardModel::legLabel(qsizetype slot) const
{
    return relayLegLabel(event(), slot);
}

QStringList RelayCardModel::letters()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
            QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H")};
}

// ----- keyboard -----

void RelayCardModel::apply(const FlowCommand& command)
{
    // Each card may be offered the same command, and the row ID picks out the one it is meant for.
    if (command.cell.row != m_entryID)
        return;
    const qint64 column = command.cell.column;
    if (column == RelayCardColumn::exhibition) {
        // The new value is the opposite of the stored one, so it needs a real entry. The
        // placeholder's flag would be no basis for it.
        if (command.action.kind == FlowAction::Kind::toggle && exists())
            setExhibition(!entry().isExhibition);
        return;
    }
    if (column < RelayCardColumn::firstLeg || column > RelayCardColumn::lastAlternate)
        return;
    const qsizetype slot = qsizetype(column - RelayCardColumn::firstLeg);
    // The switch only settles on a choice, and the single write follows it. A case that finds
    // nothing leaves the choice equal to the current one.
    const std::optional<QUuid> current = legAthlete(slot);
    std::optional<QUuid> chosen = current;
    switch (command.action.kind) {
    case FlowAction::Kind::step: {
        const RelayKeyboardOptions options = keyboardOptions(slot);
        // Two levels of optional: the outer one says that there is a current choice, the inner one
        // may itself be the empty choice. An empty result means there is nowhere to step to.
        if (const auto next = flowChoiceStep(options.ids, std::optional<std::optional<QUuid>>(current),
                                             command.action.step))
            chosen = *next;
        break;
    }
    case FlowAction::Kind::type: {
        const RelayKeyboardOptions options = keyboardOptions(slot);
        // The typed text is matched against the names, and the index found is used on the parallel
        // list of IDs.
        if (const auto index = flowChoiceIndex(command.action.typed, options.names))
            chosen = options.ids[size_t(*index)];
        break;
    }
    case FlowAction::Kind::clear:
        chosen.reset();
        break;
    case FlowAction::Kind::toggle:
        break;
    }
    // Skipping an unchanged choice keeps a step at the end of the list, or clearing an empty slot,
    // from reaching the store.
    if (chosen != current)
        setLegAthlete(chosen, slot);
}

// ----- what the slots offer -----

QList<RelayCandidate> RelayCardModel::candidates() const
{
    const Meet m = meet();
    const MeetEvent ev = event();
    const TeamDatabase& db = m_store.db();
    // Uses the entry's own team, and the lookup leaves out inactive athletes. One already in a
    // slot can therefore be absent here, which missingAthleteRow makes up for.
    const QList<Athlete> athletes =
        EligibilityEngine::eligibleAthletes(ev, m, entry().teamID, db, /*swimUp*/ false, /*includeInactive*/ false, {});
    // Cards always count flying-start splits; the pane's switch only steers
    // the lineups it builds.
    return relayCandidates(ev, athletes, m, db, m_store.index(), /*useNonLeadOff*/ true);
}

// Alternates have no stroke of their own and count as freestyle, which also decides how their
// pickers are sorted.
Stroke RelayCardModel::legStroke(qsizetype slot) const
{
    if (slot < 0 || slot >= kRelayLegCount)
        return Stroke::free;
    return relayLegStroke(event().stroke, slot);
}

qint64 RelayCardModel::legDistance() const
{
    return relayLegDistance(event().distance);
}

// Candidates timed 25.10, none and 24.80 come out as 24.80, 25.10, none. The stable sort keeps the
// incoming order among equal times and among the untimed, who all share the same key.
QList<RelayCandidate> RelayCardModel::sortedCandidates(const QList<RelayCandidate>& candidates, qsizetype slot) const
{
    const Stroke stroke = legStroke(slot);
    const auto timeOf = [stroke](const RelayCandidate& c) {
        const auto it = c.times.find(stroke);
        return it == c.times.end() ? kNoTime : it->second;
    };
    QList<RelayCandidate> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&timeOf](const RelayCandidate& a, const RelayCandidate& b) { return timeOf(a) < timeOf(b); });
    return sorted;
}

QString RelayCardModel::candidateLabel(const RelayCandidate& candidate, qsizetype slot) const
{
    const Stroke stroke = legStroke(slot);
    const auto time = candidate.times.find(stroke);
    if (time == candidate.times.end())
        return candidate.name;
    QString label = candidate.name + QStringLiteral("  (") + shownSwimTime(time->second, usesDecimalComma());
    // The raised s marks a time from a flying start. It goes on before the closing bracket, so it
    // stands directly after the time.
    const auto legType = candidate.legTypes.find(stroke);
    if (legType != candidate.legTypes.end() && legType->second == LegType::nonLeadOff)
        label += QStringLiteral("\u02E2");
    return label + QLatin1Char(')');
}

// Without this row, fillPicker would find no match for the held athlete and show the dash, as if
// the slot were empty.
std::optional<RelaySlotOption> RelayCardModel::missingAthleteRow(qsizetype slot,
                                                                 const QList<RelayCandidate>& candidates) const
{
    const std::optional<QUuid> held = legAthlete(slot);
    if (!held)
        return std::nullopt;
    for (const RelayCandidate& c : candidates) {
        if (c.athleteID == *held)
            return std::nullopt;
    }
    const DatabaseIndex& index = m_store.index();
    const Athlete* athlete = index.athlete(held);
    // An athlete missing from the database gives null here and is marked as not eligible, the same
    // as an active one who is no longer offered.
    const QString mark = athlete && athlete->isInactive ? QStringLiteral(" (inactive)") : QStringLiteral(" (not eligible)");
    return RelaySlotOption{held, index.athleteName(held) + mark};
}

std::vector<RelaySlotOption> RelayCardModel::legOptions(qsizetype slot, const QList<RelayCandidate>& candidates) const
{
    // The empty choice has to come first, because fillPicker falls back to row 0 when no row
    // matches.
    std::vector<RelaySlotOption> options{{std::nullopt, kDash}};
    for (const RelayCandidate& c : sortedCandidates(candidates, slot))
        options.push_back({c.athleteID, candidateLabel(c, slot)});
    if (auto missing = missingAthleteRow(slot, candidates))
        options.push_back(*missing);
    return options;
}

// Differs from legOptions only in the text. The order still follows freestyle times, although they
// are not shown.
std::vector<RelaySlotOption> RelayCardModel::alternateOptions(qsizetype slot,
                                                              const QList<RelayCandidate>& candidates) const
{
    std::vector<RelaySlotOption> options{{std::nullopt, kDash}};
    for (const RelayCandidate& c : sortedCandidates(candidates, slot))
        options.push_back({c.athleteID, c.name});
    if (auto missing = missingAthleteRow(slot, candidates))
        options.push_back(*missing);
    return options;
}

std::vector<RelaySlotOption> RelayCardModel::slotOptions(qsizetype slot, const QList<RelayCandidate>& candidates) const
{
    return slot < kRelayLegCount ? legOptions(slot, candidates) : alternateOptions(slot, candidates);
}

// Leaving out athletes held elsewhere means that stepping through a slot cannot pull a swimmer out
// of another leg on the way. The pickers do offer them, and choosing one there moves the athlete.
RelayKeyboardOptions RelayCardModel::keyboardOptions(qsizetype slot) const
{
    const MeetEntry e = entry();
    const std::optional<QUuid> current = legAthlete(slot);
    QSet<QUuid> held;
    for (size_t i = 0; i < e.relayLegs.size(); ++i) {
        // The slot's own athlete is not counted as held, so the current choice keeps its place in
        // the sorted list and stepping goes on from there.
        if (qsizetype(i) != slot && e.relayLegs[i])
            held.insert(*e.relayLegs[i]);
    }
    RelayKeyboardOptions options;
    // IDs and names are always added in pairs. An entry in only one list would make typed names
    // select the wrong athlete.
    options.ids.push_back(std::nullopt);
    options.names << QString();
    for (const RelayCandidate& c : sortedCandidates(candidates(), slot)) {
        if (held.contains(c.athleteID))
            continue;
        options.ids.push_back(c.athleteID);
        options.names << c.name;
    }
    // A current athlete who is no longer a candidate is put last, so that stepping has a position
    // to start from.
    if (current && std::find(options.ids.cbegin(), options.ids.cend(), current) == options.ids.cend()) {
        options.ids.push_back(current);
        options.names << m_store.index().athleteName(current);
    }
    return options;
}

std::optional<double> RelayCardModel::legBestTime(const QUuid& athleteID, qsizetype leg) const
{
    const auto best = relayLegBest(athleteID, leg, event(), meet(), m_store.db(), m_store.index());
    if (!best)
        return std::nullopt;
    return best->time;
}

} // namespace qvl
