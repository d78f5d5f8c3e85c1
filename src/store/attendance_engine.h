#pragma once

#include "model/team_database.h"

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

// Attendance operations on a database. They change the database passed in and
// are run inside a store edit by their callers.
class AttendanceEngine {
public:
    // Deletes a code (every code with its id). A visible code is refused when
    // no other visible code of its kind (absence or present) would remain; a
    // hidden code is never refused. While the database holds no codes the
    // factory list stands for them, and it is stored before the deletion.
    // Marks that use the code's token keep it. Nothing changes on a refusal.
    static AttendanceCodeMutationResult deleteCode(const AttendanceCode& code, TeamDatabase& db);
};

} // namespace qvl
