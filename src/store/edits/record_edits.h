#pragma once

// The named edits of the roster, meet, entry, result, standard and record
// pages: the change each makes and the undo action name it carries. The pages
// run them through the store (`edits::updateEntries`, `edits::updateResults`
// in store_edits.h, or `StoreFace::mutate` with the database-level
// bodies below).

#include "model/team_database.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// ----- entries -------------------------------------------------------------------

// "Scratch Entry", "Scratch Entries": scratched.
void scratchEntry(MeetEntry& entry);
// "Unscratch Entry", "Unscratch Entries": no scratch value at all (not false).
void unscratchEntry(MeetEntry& entry);

// The three flags an entry page marks, clears or toggles.
enum class EntryFlag { exhibition, alternate, bonus };

// "Exhibition", "Alternate", "Bonus".
QString entryFlagLabel(EntryFlag flag);
// "Mark " or "Clear " followed by the flag's label ("Mark Exhibition").
// Results use the same names for their exhibition flag.
QString markFlagActionName(EntryFlag flag, bool set);
// "Toggle " followed by the flag's label.
QString toggleFlagActionName(EntryFlag flag);
void setEntryFlag(MeetEntry& entry, EntryFlag flag, bool set);
void toggleEntryFlag(MeetEntry& entry, EntryFlag flag);

// ----- results -------------------------------------------------------------------

// The toggle of one result's exhibition flag: "Clear Exhibition" and false for
// an exhibition swim, else "Mark Exhibition" and true.
struct ExhibitionToggle {
    QString actionName;
    bool isExhibition = false;
};
ExhibitionToggle exhibitionToggle(const SwimResult& result);

// "Set Status " followed by the status code ("Set Status OK", "Set Status DQ").
QString setStatusActionName(ResultStatus status);

// ----- athletes and coaches ---------------------------------------------------------

// "Mark Inactive" (true) or "Mark Active" (false).
QString markInactiveActionName(bool inactive);
// Sets `isInactive` on the athletes with these IDs; `lastUpdated` moves to now
// only on those whose flag actually changed.
void setAthletesInactive(TeamDatabase& db, const QSet<QUuid>& ids, bool inactive);
// "Set Group": the group code of the athletes with these IDs (empty clears it).
void setAthletesGroup(TeamDatabase& db, const QSet<QUuid>& ids, const QString& groupCode);
// "Move to Team": the primary team of the athletes with these IDs. Their
// second and third teams and `lastUpdated` stay as they are.
void moveAthletes(TeamDatabase& db, const QSet<QUuid>& ids, const QUuid& teamID);

// "Remove Coach", "Remove Coaches".
void removeCoaches(TeamDatabase& db, const QSet<QUuid>& ids);

// ----- record sets ------------------------------------------------------------------

// The key under which two record rows count as the same record: gender,
// stroke, distance, relay flag, ages, the time in hundredths (rounded half
// away from zero), holder and relay names (both in lower case), joined by
// "|". A time whose hundredths are not finite or do not fit a 64-bit integer
// gives "?" in place of the hundredths, so such rows of the same event and
// holder are taken for one another instead of never matching.
QString recordRowDuplicateKey(const RecordRow& row);

// "Remove Duplicate Records": in each record set with one of these IDs, every
// row whose key an earlier row of the same set already had is dropped.
// Returns the number of rows dropped over all sets.
qint64 removeDuplicateRecords(TeamDatabase& db, const QSet<QUuid>& recordSetIDs);

} // namespace qvl
