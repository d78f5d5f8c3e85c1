/*
 * Guards the deletion of an attendance code: the checks run first, and the database is written
 * only once they pass.
 */
#include "store/attendance_engine.h"

#include "store/database_operations.h"

#include <algorithm>

namespace qvl {

AttendanceCodeMutationResult AttendanceEngine::deleteCode(const AttendanceCode& code, TeamDatabase& db)
{
    if (!code.isHidden) {
        qint64 present = 0;
        qint64 absent = 0;
        const auto count = [&](const AttendanceCode& c) {
            // Codes sharing the id are removed together, so none of them counts as remaining.
            if (c.isHidden || c.id == code.id)
                return;
            if (c.countsAsAbsence)
                ++absent;
            else
                ++present;
        };
        if (db.attendanceCodes.isEmpty())
            std::for_each(AttendanceCode::factoryDefaults().cbegin(), AttendanceCode::factoryDefaults().cend(), count);
        else
            std::for_each(db.attendanceCodes.cbegin(), db.attendanceCodes.cend(), count);
        if (code.countsAsAbsence && absent < 1)
            return AttendanceCodeMutationResult::wouldRemoveLastAbsent;
        if (!code.countsAsAbsence && present < 1)
            return AttendanceCodeMutationResult::wouldRemoveLastPresent;
    }
    // Deleting from an empty list would remove nothing, and the factory codes would go on standing
    // for it, so they are stored first. Doing this after the checks keeps a refusal free of
    // changes.
    if (db.attendanceCodes.isEmpty()) {
        const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
        db.attendanceCodes = QList<AttendanceCode>(factory.cbegin(), factory.cend());
    }
    removeWhere(db.attendanceCodes, [&](const AttendanceCode& c) { return c.id == code.id; });
    return AttendanceCodeMutationResult::ok;
}

} // namespace qvl
