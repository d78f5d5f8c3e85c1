/*
 * Turns a click or a menu choice on a grid cell into a change of the meet's entries. A cell is a
 * snapshot and may be older than the database, so where an entry's fields are needed the entry is
 * found again by its id. New entries, from a plain click or with a custom time, start in
 * newEntry() and get their bonus mark and lane in prepareNewEntry() before they are stored.
 * Changes go through the store's mutate() or the shared edits, and the static helpers work on the
 * database they are given.
 */
#include "views/entries/grid/entries_grid_actions.h"

#include "analysis/entry_time.h"
#include "analysis/heat_lane_assignment.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "views/entries/individual_entry_model.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace entries_grid_actions {
namespace {

// There is no default case; the last return only serves a value outside the three courses.
QString courseName(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    return QStringLiteral("SCY");
}

QString longName(const MeetEvent& event)
{
    return eventDisplayName(event.stroke, event.distance, event.isRelay);
}

// Found read-only first, so that only the entry written is copied.
qsizetype indexOf(const TeamDatabase& database, const QUuid& id)
{
    const auto& entries = database.entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).id == id)
            return i;
    }
    return -1;
}

// One routine serves all three marks through a pointer to the member. The flag is read inside the
// change, so what gets reversed is the stored value and not the one the cell showed. An id that is
// gone changes nothing.
void flip(StoreFace& store, const QString& name, const QUuid& id, bool MeetEntry::*field)
{
    (void)store.mutate(name, [&](TeamDatabase& db) {
        EntriesGridActions::updateEntry(id, db, [field](MeetEntry& e) { e.*field = !(e.*field); });
    });
}

} // namespace
} // namespace entries_grid_actions

// An empty prompt is replaced by the standard alert, which is why promptCustomTime() can call
// m_prompt without testing it.
EntriesGridActions::EntriesGridActions(StoreFace& store, Prompt prompt)
    : m_store(store), m_prompt(prompt ? std::move(prompt) : Prompt(&runTextPromptAlert))
{
}

// Null for a missing id as well as for one no longer in the database. The pointer leads into the
// store's own list, so it must not be kept across a change of the store.
const MeetEntry* EntriesGridActions::findEntry(const std::optional<QUuid>& id) const
{
    if (!id)
        return nullptr;
    const auto& entries = m_store.db().entries;
    const auto it = std::find_if(entries.cbegin(), entries.cend(), [&](const MeetEntry& e) { return e.id == *id; });
    return it == entries.cend() ? nullptr : &*it;
}

MeetEntry EntriesGridActions::newEntry(const Athlete& athlete, const MeetEvent& event, const Meet& meet) const
{
    MeetEntry entry;
    entry.meetID = meet.id;
    entry.eventID = event.id;
    entry.athleteID = athlete.id;
    // The team set on this object wins over the athlete's own, which is used only when none is
    // set.
    entry.teamID = m_teamID ? m_teamID : athlete.teamID;
    entry.isRelay = false;
    entry.relayLetter = QStringLiteral("A");
    return entry;
}

// The order of the tests is the rule. The modifier comes first and so skips the eligibility, cut
// and no-time checks; next, a filled cell is emptied; only an empty cell goes on to the checks,
// and the first that fails decides the message and the outcome.
GridClickOutcome EntriesGridActions::cellTapped(const EntriesGridCell& cell, const EntriesGridRowData& row,
                                                const MeetEvent& event, const Meet& meet, bool customTimeModifier)
{
    using namespace entries_grid_actions;
    if (customTimeModifier) {
        promptCustomTime(cell, row, event, meet);
        return GridClickOutcome::prompted;
    }
    if (cell.entryID) {
        removeEntry(*cell.entryID);
        return GridClickOutcome::removed;
    }
    const QString name = row.athlete.displayName();
    if (!cell.eligible) {
        m_store.postMessage(QStringLiteral("Not eligible"),
                            name + QStringLiteral(" isn't eligible for ") + longName(event)
                                + QStringLiteral(" (gender or age). Turn on Swim up to allow younger athletes."));
        return GridClickOutcome::notEligible;
    }
    // All three must hold: the meet enforces cuts, the event has qualifying times, and the cell is
    // marked as below them. With the meet's switch off, a swimmer below the cut goes on to the
    // next test.
    if (meet.eligibility.enforceQualifyingTimes && hasQualifyingTimes(event.qualifying) && cell.belowCut) {
        m_store.showError(QStringLiteral("Doesn't meet the qualifying time"),
                          name + QStringLiteral(" hasn't met the cut for this event. Turn off \"Enforce qualifying "
                                                "times\" on the meet's Eligibility tab, or Shift-click to enter with "
                                                "a custom time."));
        return GridClickOutcome::belowCut;
    }
    // A seed time of 0 means no time. It is let in only when the meet allows NT, while a seed of
    // 58.21 passes either way.
    if (meet.eligibility.allowNoTimes || cell.seedTime > 0) {
        MeetEntry entry = newEntry(row.athlete, event, meet);
        // The bonus mark and the lane are set before the save, so they are stored together with
        // the entry. The save can still turn the entry down, which is reported as refused.
        prepareNewEntry(entry, event, row.athlete, meet, m_store.db(), m_store.index());
        return edits::saveEntry(m_store, entry) ? GridClickOutcome::added : GridClickOutcome::refused;
    }
    m_store.showError(QStringLiteral("No time"),
                      name + QStringLiteral(" has no time for this event and the meet doesn't allow NT entries. "
                                            "Shift-click to enter with a custom time."));
    return GridClickOutcome::noTime;
}

std::vector<GridMenuItem> EntriesGridActions::cellMenu(const EntriesGridCell& cell) const
{
    // The stored entry decides which menu appears, not the cell: if the entry has been removed
    // meanwhile, the cell gets the menu of an empty one. The labels also follow the stored marks.
    if (const MeetEntry* entry = findEntry(cell.entryID)) {
        std::vector<GridMenuItem> items{
            {entry->isExhibition ? QStringLiteral("Clear Exhibition") : QStringLiteral("Mark Exhibition"),
             GridMenuAction::toggleExhibition},
            {entry->isBonus ? QStringLiteral("Clear Bonus") : QStringLiteral("Mark Bonus"), GridMenuAction::toggleBonus},
            {entry->isAlternate ? QStringLiteral("Clear Alternate") : QStringLiteral("Mark Alternate"),
             GridMenuAction::toggleAlternate},
            {QStringLiteral("Set Custom Time\u2026"), GridMenuAction::setCustomTime, true, false, true},
        };
        // Offered only when there is a custom time to drop, since otherwise the best time is in
        // use already.
        if (entry->customTime)
            items.push_back({QStringLiteral("Use Best Time"), GridMenuAction::useBestTime});
        items.push_back({QStringLiteral("Remove Entry"), GridMenuAction::remove, true, true, true});
        return items;
    }
    // Plain entering needs an eligible athlete, but entering with a custom time does not, just as
    // in cellTapped().
    return {
        {QStringLiteral("Enter"), GridMenuAction::enter, cell.eligible},
        {QStringLiteral("Enter with Custom Time\u2026"), GridMenuAction::enterWithCustomTime},
    };
}

void EntriesGridActions::runMenuAction(GridMenuAction action, const EntriesGridCell& cell,
                                       const EntriesGridRowData& row, const MeetEvent& event, const Meet& meet)
{
    // The actions on an existing entry do nothing for a cell without an id, because reading an
    // empty optional is undefined.
    switch (action) {
    case GridMenuAction::toggleExhibition:
        if (cell.entryID)
            toggleExhibition(*cell.entryID);
        return;
    case GridMenuAction::toggleBonus:
        if (cell.entryID)
            toggleBonus(*cell.entryID);
        return;
    case GridMenuAction::toggleAlternate:
        if (cell.entryID)
            toggleAlternate(*cell.entryID);
        return;
    case GridMenuAction::useBestTime:
        if (cell.entryID)
            clearCustomTime(*cell.entryID);
        return;
    case GridMenuAction::remove:
        if (cell.entryID)
            removeEntry(*cell.entryID);
        return;
    case GridMenuAction::setCustomTime:
    // Both actions share one path, as promptCustomTime() finds out for itself whether there is an
    // entry to change.
    case GridMenuAction::enterWithCustomTime:
        promptCustomTime(cell, row, event, meet);
        return;
    case GridMenuAction::enter: {
        // The menu's "Enter" is the click without the modifier; the entry
        // the cell showed may be gone, so the click's removal step is
        // skipped for it.
        EntriesGridCell unentered = cell;
        if (!findEntry(cell.entryID))
            unentered.entryID.reset();
        cellTapped(unentered, row, event, meet, false);
        return;
    }
    }
}

QString EntriesGridActions::promptInformativeText(const Athlete& athlete, const MeetEvent& event, const Meet& meet)
{
    using namespace entries_grid_actions;
    // For event 12 with the letter A in a short course yards meet, the name is followed by "#12A",
    // the event's long name and "(SCY)".
    return athlete.displayName() + QStringLiteral(" \u2014 #") + QString::number(event.number) + event.letter + u' '
           + longName(event) + QStringLiteral(" (") + courseName(meet.course())
           + QStringLiteral("). Leave blank to use the best time.");
}

QString EntriesGridActions::promptInitialText(const EntriesGridCell& cell, bool decimalComma) const
{
    // The entry's custom time comes first, then the cell's seed. With a custom time of 62.50 and a
    // seed of 61.00 the field starts at 62.50; with neither it starts blank, which if accepted
    // means the best time.
    double time = 0;
    if (const MeetEntry* entry = findEntry(cell.entryID); entry && entry->customTime && *entry->customTime > 0)
        time = *entry->customTime;
    else if (cell.seedTime > 0)
        time = cell.seedTime;
    if (time <= 0)
        return {};
    QString text = formatSwimTime(time);
    // The field follows the user's decimal sign, so 1:05.32 is offered as 1:05,32.
    if (decimalComma)
        text.replace(u'.', u',');
    return text;
}

// Asks for a time and then creates, changes or resets the entry. False when the user cancels, when
// the text is not a time, or when the store does not take the change.
bool EntriesGridActions::promptCustomTime(const EntriesGridCell& cell, const EntriesGridRowData& row,
                                          const MeetEvent& event, const Meet& meet)
{
    const MeetEntry* existing = findEntry(cell.entryID);
    // Only the id is carried past the prompt. The database may change while the prompt is open,
    // which would leave the pointer dangling; applyEntryTime() searches again by this id.
    const std::optional<QUuid> existingID = existing ? std::optional<QUuid>(existing->id) : std::nullopt;
    const std::optional<QString> answer
        = m_prompt(QStringLiteral("Custom entry time"), promptInformativeText(row.athlete, event, meet),
                   promptInitialText(cell, usesDecimalComma()));
    // No answer means cancelled and changes nothing, unlike an empty answer, which asks for the
    // best time.
    if (!answer)
        return false;
    // Stays 0 for a blank answer, and applyEntryTime() reads 0 as "no custom time".
    double time = 0;
    // A seed swum in another course says so as files write it ("1:05.30Y").
    std::optional<Course> typedCourse;
    if (!answer->trimmed().isEmpty()) {
        const std::optional<double> parsed = parseTypedSwimTime(*answer, &typedCourse);
        // A typo must not pass for a blank (that would silently throw the
        // entry's custom time away), nor for a time ("1:05.3x").
        if (!parsed) {
            m_store.showError(QStringLiteral("Not a time"),
                              QStringLiteral("\"") + *answer
                                  + QStringLiteral("\" isn't a time. Type a time such as 1:05.32, or leave it blank "
                                                   "to use the best time."));
            return false;
        }
        // Times are kept to the hundredth, so a typed 65.324 becomes 65.32.
        time = roundedToHundredths(*parsed);
    }
    MeetEntry entry = newEntry(row.athlete, event, meet);
    if (time > 0) {
        entry.customTime = time;
        // A course typed with the time wins; without one the time counts as swum in the meet's
        // course.
        entry.customCourse = typedCourse.value_or(meet.course());
        // Comes after the custom time is set, because the cut is judged by that time. An existing
        // entry is left out, so it keeps the bonus mark and the lane it has.
        if (!existingID)
            prepareNewEntry(entry, event, row.athlete, meet, m_store.db(), m_store.index());
    }
    return m_store.mutate(QStringLiteral("Set Entry Time"),
                          [&](TeamDatabase& db) { applyEntryTime(db, existingID, meet, entry, time); });
}

void EntriesGridActions::toggleExhibition(const QUuid& entryID)
{
    entries_grid_actions::flip(m_store, QStringLiteral("Toggle Exhibition"), entryID, &MeetEntry::isExhibition);
}

void EntriesGridActions::toggleBonus(const QUuid& entryID)
{
    entries_grid_actions::flip(m_store, QStringLiteral("Toggle Bonus"), entryID, &MeetEntry::isBonus);
}

void EntriesGridActions::toggleAlternate(const QUuid& entryID)
{
    entries_grid_actions::flip(m_store, QStringLiteral("Toggle Alternate"), entryID, &MeetEntry::isAlternate);
}

void EntriesGridActions::clearCustomTime(const QUuid& entryID)
{
    (void)m_store.mutate(QStringLiteral("Clear Custom Time"), [&](TeamDatabase& db) {
        updateEntry(entryID, db, [](MeetEntry& e) {
            // Time and course are a pair: a course left behind would describe a time that no
            // longer exists.
            e.customTime.reset();
            e.customCourse.reset();
        });
    });
}

void EntriesGridActions::removeEntry(const QUuid& entryID)
{
    (void)edits::deleteEntries(m_store, QSet<QUuid>{entryID});
}

// Completes an entry that is not stored yet: marks it as a bonus swim where the meet's rule asks
// for it, then gives it a heat and lane. Call it after a custom time is set and before the entry
// is saved.
void EntriesGridActions::prepareNewEntry(MeetEntry& entry, const MeetEvent& event, const Athlete& athlete,
                                         const Meet& meet, const TeamDatabase& database, const DatabaseIndex& index)
{
    if (meet.bonusRule && meet.bonusRule->isOn && !event.isRelay && event.stroke != Stroke::diving) {
        // A custom time is judged in place of the athlete's own best. Without one null is passed,
        // as the unfinished entry has no time to offer.
        const MeetEntry* own = entry.customTime ? &entry : nullptr;
        const EntryTime time = entryTime(athlete, event, meet, own, database, index);
        // Only a clear miss sets the mark; any other result of the check leaves it as it was.
        if (bonusCutCheck(time, event, athlete, meet, database).kind() == CutCheck::Kind::misses)
            entry.isBonus = true;
    }
    // The index does not hold the new entry yet, so the list passed here has only the entries
    // stored before it.
    if (meet.laneConfig)
        assignHeatAndLane(entry, meet, index.entriesByMeet.value(meet.id));
}

// Four cases follow from `existing` and `time`. An entry with 65.32 takes that time, and an entry
// with 0 loses its custom time. Without an entry, 65.32 appends the new one and 0 adds nothing.
void EntriesGridActions::applyEntryTime(TeamDatabase& database, const std::optional<QUuid>& existing,
                                        const Meet& meet, const MeetEntry& newEntry, double time)
{
    if (existing) {
        // An entry deleted since the id was taken is not found; the code then goes on as if there
        // had been none, and a time above 0 appends the new entry.
        if (const qsizetype at = entries_grid_actions::indexOf(database, *existing); at >= 0) {
            MeetEntry& entry = database.entries[at];
            if (time > 0) {
                entry.customTime = time;
                entry.customCourse = newEntry.customCourse.value_or(meet.course());
            } else {
                entry.customTime.reset();
                entry.customCourse.reset();
            }
            return;
        }
    }
    if (time > 0)
        database.entries.append(newEntry);
}

// Runs the change on the stored entry itself, so `change` must not add or remove entries, which
// could move it. An unknown id is passed over silently.
void EntriesGridActions::updateEntry(const QUuid& id, TeamDatabase& database,
                                     const std::function<void(MeetEntry&)>& change)
{
    if (const qsizetype at = entries_grid_actions::indexOf(database, id); at >= 0)
        change(database.entries[at]);
}

} // namespace qvl
