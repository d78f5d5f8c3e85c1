#pragma once

// The attendance codes of a database: the factory list standing in while a
// database has none of its own, the lookups every attendance page goes
// through, the edits of the list (which keep at least one visible code that
// counts as present and one that counts as an absence), and points as text.
// Tokens are matched without regard to case; marks keep them as written.
// The session, statistics and grid operations reopen this namespace in
// analysis/attendance.

#include "model/team_database.h"

#include <QHash>

#include <optional>
#include <vector>

namespace qvl {

// The outcome of a change of the attendance codes. A refusal keeps at least
// one visible code that counts as present and one that counts as an absence.
enum class AttendanceCodeMutationResult {
    ok,
    wouldRemoveLastPresent,
    wouldRemoveLastAbsent,
    // The store refused the edit while another database was put in place.
    editRefused,
};

struct AttendanceCodeTypeCounts {
    qint64 present = 0;
    qint64 absent = 0;

    bool operator==(const AttendanceCodeTypeCounts&) const = default;
};

// Attendance operations on a database. Those taking the database for change
// edit it in place and are run inside a store edit by their callers.
namespace AttendanceEngine {

// The database's codes, or the factory codes while it has none.
std::vector<AttendanceCode> effectiveCodes(const TeamDatabase& db);
// The visible codes of the effective list, in list order.
std::vector<AttendanceCode> activeCodes(const TeamDatabase& db);
// The effective list, hidden codes included, by lower-cased token; of two
// codes sharing a lower-cased token the first in the list.
QHash<QString, AttendanceCode> codesByToken(const TeamDatabase& db);
// The token written for "present": the visible code "P" (any case), else the
// visible code with the most points that is no absence (the first of equals),
// else "P".
QString defaultPresentToken(const TeamDatabase& db);
// The token written for "absent": the visible code "AU" (any case), else the
// first visible code that counts as an absence, else "AU".
QString defaultAbsentToken(const TeamDatabase& db);
// The visible present-type and absent-type codes of the effective list, not
// counting the code with the given id.
AttendanceCodeTypeCounts codeTypeCounts(const TeamDatabase& db, const std::optional<QUuid>& excluding);

// The edits below store the factory list first while the database has no
// codes, so the first edit leaves the whole list plus the change.

// Appends the code, its token and label trimmed of spaces and tabs (line
// breaks are kept). No duplicate check: the code editor makes it.
void addCode(AttendanceCode code, TeamDatabase& db);
// Replaces the code of the same id (none: nothing happens), token and label
// trimmed as in addCode; a new token (other than in case) is written into
// every mark that used the old one.
void updateCode(AttendanceCode code, TeamDatabase& db);
// Writes `to` into every mark whose token equals `from` ignoring case and
// stamps the sessions changed; the number of marks changed. Tokens equal but
// for case change nothing.
qint64 renameToken(const QString& from, const QString& to, TeamDatabase& db);
// Deletes a code (every code with its id). A visible code is refused when
// no other visible code of its kind (absence or present) would remain; a
// hidden code is never refused. Marks that use the code's token keep it.
// Nothing changes on a refusal.
AttendanceCodeMutationResult deleteCode(const AttendanceCode& code, TeamDatabase& db);
// Hides or shows the stored code with the code's id (none: ok, no change).
// Hiding a visible code is refused as deleting it would be, its kind judged
// by the code passed in; showing is never refused. Nothing changes on a
// refusal.
AttendanceCodeMutationResult setHidden(bool hidden, const AttendanceCode& code, TeamDatabase& db);

// Points for display: whole numbers plainly, common fractions as their
// vulgar-fraction characters (1½, ⅓, -¾), anything else to four decimals
// ("%g"); "—" for a value that is not finite.
QString pointsText(double points);
// Points as plain decimal text for exports and editing: to eight decimals,
// trailing zeros dropped ("1", "0.5", "0.66666667"); "—" for a value that is
// not finite.
QString pointsDecimalText(double points);
// Points as a coach types them: a plain decimal number ("0.5", "0,5"), a
// fraction character alone or after a number ("½", "1½", "1 ½") or one
// number over another ("1/3"). None for anything else, for a zero divisor
// and for a value that is not finite ("1e999", "nan", "inf", hex forms).
std::optional<double> parsePoints(const QString& text);

} // namespace AttendanceEngine

} // namespace qvl
