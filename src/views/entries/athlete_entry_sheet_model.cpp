/*
 * Supplies the texts, rows and edits of one athlete's entry sheet. eventRows() returns a snapshot
 * in which each row holds copies of the event, the athlete's entry and its seed. Callers hand such
 * a row back to menu, setEntered, perform or toggleScratch, which decide by what the row says and
 * then write to the store by entry ID. A row does not follow later edits, so rows have to be
 * fetched again after a change. Relays and the relay-only marker are read separately, since they
 * have no event row.
 */
#include "views/entries/athlete_entry_sheet_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/bonus_entry_engine.h"
#include "analysis/eligibility_engine.h"
#include "analysis/heat_lane_assignment.h"
#include "model/database_index.h"
#include "model/event_key.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "views/common/view_lookups.h"
#include "views/entries/entries_by_event_model.h"

#include <QSet>

namespace qvl {

namespace athlete_entry_sheet_model {
namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Shares the index's records; const, so that loops over it read them.
const SharedList<MeetEntry> meetEntries(StoreFace& store, const QUuid& meetID)
{
    // value() gives an empty list for a meet the index doesn't hold, so callers can loop over the
    // result without a check.
    return store.index().entriesByMeet.value(meetID);
}

// Answers the zero-based position of the athlete's first appearance in the legs, or none. Slots 0
// to 3 are the swimming legs and higher ones are alternates, so slot 2 is worded "leg 3" and slot
// 4 "alternate" by relayLegDescription.
std::optional<qsizetype> slotOf(const RelayLegs& legs, const QUuid& athleteID)
{
    for (qsizetype i = 0; i < qsizetype(legs.size()); ++i) {
        if (legs[size_t(i)] == athleteID)
            return i;
    }
    return std::nullopt;
}

} // namespace
} // namespace athlete_entry_sheet_model

AthleteEntrySheetModel::AthleteEntrySheetModel(StoreFace& store, const QUuid& meetID, const Athlete& athlete)
    : m_store(store), m_meetID(meetID), m_athlete(athlete)
{
}

Meet AthleteEntrySheetModel::meet() const
{
    return lookupMeetForView(m_store, m_meetID);
}

QString AthleteEntrySheetModel::name() const
{
    return localized(m_athlete.displayName());
}

QString AthleteEntrySheetModel::countsLine() const
{
    const Meet m = meet();
    const auto counts = EligibilityEngine::entryCounts(m_athlete.id, m_meetID, std::nullopt, m_store.index());
    const qint64 age = ageAtMeet(m_athlete, m);
    // An age below 1 is dropped together with its dot, so the line then starts with the counts, as
    // in "3 individual, 1 relay entries".
    QString text = (age >= 1 ? QStringLiteral("age ") + QString::number(age) + QStringLiteral(" at this meet")
                                   + athlete_entry_sheet_model::kDot
                             : QString())
        + QString::number(counts.individual) + QStringLiteral(" individual, ")
        + QString::number(counts.relay) + QStringLiteral(" relay entries");
    if (m.eligibility.maxIndividualEntries > 0) {
        text += athlete_entry_sheet_model::kDot + QStringLiteral("limit ")
            + QString::number(m.eligibility.maxIndividualEntries) + QStringLiteral("i/")
            + QString::number(m.eligibility.maxRelayEntries) + QLatin1Char('r');
    }
    return text;
}

// Asks for the counts with the same arguments as countsLine, so the warning colour and the numbers
// beside it agree. Any status other than "over" answers false.
bool AthleteEntrySheetModel::countsOver() const
{
    const Meet m = meet();
    const auto counts = EligibilityEngine::entryCounts(m_athlete.id, m_meetID, std::nullopt, m_store.index());
    return EligibilityEngine::entryLimitStatus(counts.individual, counts.relay, m, nullptr) == QLatin1String("over");
}

bool AthleteEntrySheetModel::bonusRuleIsOn() const
{
    const Meet m = meet();
    return m.bonusRule && m.bonusRule->isOn;
}

QString AthleteEntrySheetModel::bonusLine() const
{
    if (!bonusRuleIsOn())
        return {};
    const BonusStatus status = BonusEntryEngine::bonusStatus(m_athlete.id, m_meetID, m_store.db(), m_store.index());
    QString text = status.summary();
    // Using up the allowance is still within it: 2 used of 2 allowed adds nothing, 3 of 2 adds the
    // suffix. bonusOver makes the same comparison, so change both together or the colour and the
    // text will disagree.
    if (status.bonusUsed > status.bonusAllowed)
        text += QStringLiteral(" \u2014 over the limit");
    return text;
}

bool AthleteEntrySheetModel::bonusOver() const
{
    if (!bonusRuleIsOn())
        return false;
    const BonusStatus status = BonusEntryEngine::bonusStatus(m_athlete.id, m_meetID, m_store.db(), m_store.index());
    return status.bonusUsed > status.bonusAllowed;
}

// Builds the rows in the order of the meet's entry events, leaving relays out. An event the
// athlete may not swim still gets a row, marked as not eligible, so that an entry already made
// there stays visible and can be taken out.
std::vector<AthleteEntryEventRow> AthleteEntrySheetModel::eventRows() const
{
    const Meet m = meet();
    const SharedList<MeetEntry> entries = athlete_entry_sheet_model::meetEntries(m_store, m_meetID);
    std::vector<AthleteEntryEventRow> rows;
    for (const MeetEvent& event : m.entryEvents()) {
        if (event.isRelay)
            continue;
        AthleteEntryEventRow row;
        row.event = event;
        // The first match wins: if the athlete had two entries for one event, the row would carry
        // the one that comes first in the list. The entry is copied, so the row stays usable after
        // the store has changed.
        for (const MeetEntry& entry : entries) {
            if (entry.eventID == event.id && entry.athleteID == m_athlete.id) {
                row.entry = entry;
                break;
            }
        }
        row.eligible = EligibilityEngine::genderMatches(m_athlete, event)
                       && EligibilityEngine::isAgeEligible(m_athlete, event, m, false);
        // The seed is worked out after the entry is found, because a custom time belongs to the
        // entry. Without an entry a null pointer is passed.
        row.seed = entryTime(m_athlete, event, m, row.entry ? &*row.entry : nullptr, m_store.db(), m_store.index());
        rows.push_back(std::move(row));
    }
    return rows;
}

QString AthleteEntrySheetModel::eventTitle(const MeetEvent& event) const
{
    return event.title(m_store.db().preferences.genderDesignation, OpenDesignation::open);
}

// An event without qualifying times has no cut to miss, so its rows are not marked, whatever
// meetsCut says.
bool AthleteEntrySheetModel::isBelowCut(const AthleteEntryEventRow& row)
{
    return hasQualifyingTimes(row.event.qualifying) && !row.seed.meetsCut;
}

QString AthleteEntrySheetModel::seedText(const AthleteEntryEventRow& row, bool decimalComma)
{
    return entryTimeSeedText(row.seed, decimalComma);
}

// The common base for an individual entry and for the relay-only marker. The event is left unset
// here: setEntered fills it in, setRelayOnly does not.
MeetEntry AthleteEntrySheetModel::newEntry() const
{
    MeetEntry entry;
    entry.meetID = m_meetID;
    entry.athleteID = m_athlete.id;
    entry.teamID = m_athlete.teamID;
    entry.isRelay = false;
    entry.relayLetter = QStringLiteral("A");
    entry.relayLegs = {};
    return entry;
}

void AthleteEntrySheetModel::setEntered(const AthleteEntryEventRow& row, bool entered)
{
    // Taking out comes before the eligibility test below. With the two swapped, an athlete who is
    // no longer eligible could not be removed from the event.
    if (!entered) {
        if (row.entry)
            (void)edits::deleteEntries(m_store, {row.entry->id});
        return;
    }
    // The row decides here, not the store: a row fetched before the entry was made would pass this
    // test, so it needs to be current.
    if (row.entry || !row.eligible)
        return;
    const Meet m = meet();
    MeetEntry entry = newEntry();
    entry.eventID = row.event.id;
    // The bonus test looks at the time the new entry itself would be seeded
    // with: the best time, as it has no custom time yet.
    const EntryTime time = entryTime(m_athlete, row.event, m, &entry, m_store.db(), m_store.index());
    // Only an outright miss of the cut makes the new entry a bonus one; every other result of the
    // check leaves it a regular entry.
    entry.isBonus = bonusCutCheck(time, row.event, m_athlete, m, m_store.db()).kind() == CutCheck::Kind::misses;
    // Heat and lane are settled before the save, against the entries stored so far, which don't
    // yet include the new one. A meet without a lane configuration skips this step.
    if (m.laneConfig)
        assignHeatAndLane(entry, m, athlete_entry_sheet_model::meetEntries(m_store, m_meetID));
    (void)edits::saveEntry(m_store, entry);
}

// Without an entry the menu has the single item "Enter", shown disabled when the athlete isn't
// eligible. With one, the first two titles follow the row's state, so a scratched exhibition entry
// offers "Unscratch" and "Clear Exhibition".
std::vector<EntryMenuItem> AthleteEntrySheetModel::menu(const AthleteEntryEventRow& row)
{
    if (!row.entry) {
        EntryMenuItem enter{QStringLiteral("Enter"), EntryRowAction::enter};
        enter.enabled = row.eligible;
        return {enter};
    }
    const MeetEntry& e = *row.entry;
    // The scratch flag is optional, and an unset one counts as not scratched. toggleScratch reads
    // it the same way, so the title and the effect match.
    const bool scratched = e.isScratched.value_or(false);
    return {
        {scratched ? QStringLiteral("Unscratch") : QStringLiteral("Scratch"),
         scratched ? EntryRowAction::unscratch : EntryRowAction::scratch},
        {e.isExhibition ? QStringLiteral("Clear Exhibition") : QStringLiteral("Mark Exhibition"),
         EntryRowAction::toggleExhibition},
        {QStringLiteral("Remove Entry"), EntryRowAction::remove, true, true},
    };
}

void AthleteEntrySheetModel::perform(const AthleteEntryEventRow& row, EntryRowAction action)
{
    switch (action) {
    case EntryRowAction::enter:
        setEntered(row, true);
        return;
    // Both actions end in the same toggle, which looks at the row and not at the action. The row
    // passed must therefore be the one the menu was made from: unscratch with an unscratched row
    // would scratch the entry.
    case EntryRowAction::scratch:
    case EntryRowAction::unscratch:
        toggleScratch(row);
        return;
    case EntryRowAction::toggleExhibition:
        if (row.entry)
            toggleStoredEntryFlag(m_store, row.entry->id, EntryFlag::exhibition);
        return;
    case EntryRowAction::remove:
        setEntered(row, false);
        return;
    case EntryRowAction::toggleBonus:
    case EntryRowAction::toggleAlternate:
        // The sheet's menu offers neither.
        return;
    }
}

void AthleteEntrySheetModel::toggleScratch(const AthleteEntryEventRow& row)
{
    // Writes a definite value taken from the row instead of flipping the stored one. If a row
    // drawn as unscratched is used twice, true is written both times and the entry stays
    // scratched.
    if (row.entry)
        writeEntryScratched(m_store, row.entry->id, !row.entry->isScratched.value_or(false));
}

bool AthleteEntrySheetModel::flag(const QUuid& entryID, EntryFlag which) const
{
    // Reads the database by entry ID, so the answer is current even when the caller's row is
    // older.
    return storedEntryFlag(m_store.db(), entryID, which);
}

void AthleteEntrySheetModel::setFlag(const QUuid& entryID, EntryFlag which, bool value)
{
    writeEntryFlag(m_store, entryID, which, value);
}

void AthleteEntrySheetModel::setCustomTime(const QUuid& entryID, const std::optional<double>& seconds,
                                           const std::optional<Course>& course)
{
    writeEntryCustomTime(m_store, entryID, seconds, course);
}

std::vector<MeetEntry> AthleteEntrySheetModel::relayEntries() const
{
    std::vector<MeetEntry> out;
    for (const MeetEntry& entry : athlete_entry_sheet_model::meetEntries(m_store, m_meetID)) {
        if (!entry.isRelay)
            continue;
        // One condition covers both line-ups, so an athlete who swims in the prelims and in the
        // final gets the relay listed once. Prelims legs are optional and are looked at only when
        // present.
        if (athlete_entry_sheet_model::slotOf(entry.relayLegs, m_athlete.id)
            || (entry.prelimRelayLegs && athlete_entry_sheet_model::slotOf(*entry.prelimRelayLegs, m_athlete.id)))
            out.push_back(entry);
    }
    return out;
}

QString AthleteEntrySheetModel::relayRowText(const MeetEntry& entry) const
{
    const Meet m = meet();
    // Looks through all of the meet's events, not just those open for entry. The event's letter
    // follows its number directly, so number 14 with letter A reads "#14A".
    for (const MeetEvent& event : m.events) {
        if (entry.eventID != event.id)
            continue;
        const EventKey key{event.stroke, event.distance, event.isRelay};
        return QLatin1Char('#') + QString::number(event.number) + event.letter + QLatin1Char(' ')
               + localizeSwimTerms(key.displayName()) + QStringLiteral(" '") + entry.relayLetter
               + QStringLiteral("' \u2014 ") + relayLegDescription(entry);
    }
    return {};
}

// Describes the final line-up first, then the prelims one. Slot 1 in the legs and slot 4 in the
// prelims legs give "leg 2 · prelims alternate": 1 + 1 is the leg number, and 4 is above 3. The
// plain "relay" is for an entry with the athlete in neither, which relayEntries doesn't return.
QString AthleteEntrySheetModel::relayLegDescription(const MeetEntry& entry) const
{
    QStringList parts;
    if (const auto p = athlete_entry_sheet_model::slotOf(entry.relayLegs, m_athlete.id))
        parts << (*p > 3 ? QStringLiteral("alternate") : QStringLiteral("leg ") + QString::number(*p + 1));
    if (entry.prelimRelayLegs) {
        if (const auto q = athlete_entry_sheet_model::slotOf(*entry.prelimRelayLegs, m_athlete.id))
            parts << (*q > 3 ? QStringLiteral("prelims alternate") : QStringLiteral("prelims leg ") + QString::number(*q + 1));
    }
    return parts.isEmpty() ? QStringLiteral("relay") : parts.join(athlete_entry_sheet_model::kDot);
}

// One marker is enough for the switch to show as on. The marker is an entry of its own, apart from
// the athlete's other entries at the meet.
bool AthleteEntrySheetModel::isRelayOnly() const
{
    for (const MeetEntry& entry : m_store.db().entries) {
        if (entry.meetID == m_meetID && entry.athleteID == m_athlete.id && entry.isRelayOnly)
            return true;
    }
    return false;
}

void AthleteEntrySheetModel::setRelayOnly(bool on)
{
    if (on) {
        // The marker is an entry with the athlete, meet and team but no event set, which keeps it
        // from being taken for an entry in one of the event rows.
        MeetEntry marker = newEntry();
        marker.isRelayOnly = true;
        (void)edits::saveEntry(m_store, marker);
        return;
    }
    // Collects all of the athlete's markers at this meet, so that one deletion clears the switch
    // even if several were stored. The athlete's other entries are left alone.
    QSet<QUuid> ids;
    for (const MeetEntry& entry : m_store.db().entries) {
        if (entry.meetID == m_meetID && entry.athleteID == m_athlete.id && entry.isRelayOnly)
            ids.insert(entry.id);
    }
    // Switching off without a marker makes no edit at all.
    if (!ids.isEmpty())
        (void)edits::deleteEntries(m_store, ids);
}

} // namespace qvl
