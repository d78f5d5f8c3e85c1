#pragma once

// The attendance and practice files of the phone app's backup: bare JSON
// arrays of the database's own records, team and athlete IDs the phone
// app's.

#include "model/attendance.h"
#include "model/practice_calendar_entry.h"
#include "model/practice_group.h"
#include "sync/backup/hrn_backup_writer.h"

#include <QByteArray>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl::HRNInterop {

// Entries and groups without a team or of a chosen team, in database order.
std::vector<PracticeCalendarEntry> practiceEntriesForTeams(const QList<PracticeCalendarEntry>& entries,
                                                           const QSet<QUuid>& teamIDs);
std::vector<PracticeGroup> practiceGroupsForTeams(const QList<PracticeGroup>& groups, const QSet<QUuid>& teamIDs);

AttendanceMark exportAttendanceMark(const AttendanceMark& mark, const ExportContext& context);
PracticeCalendarEntry exportPracticeEntry(const PracticeCalendarEntry& entry, const ExportContext& context);
PracticeGroup exportPracticeGroup(const PracticeGroup& group, const ExportContext& context);

struct PracticeFiles {
    std::optional<QByteArray> sessions;  // "Attendance/sessions.json"
    std::optional<QByteArray> codes;     // "Attendance/codes.json"
    std::optional<QByteArray> entries;   // "PracticeManager/entries.json"
    std::optional<QByteArray> groups;    // "practice_groups.json"
};

// Each file whose condition holds, whole but for records that cannot be
// written, which are left out alone and named.
PracticeFiles practiceFiles(ExportContext& context, const QSet<QUuid>& teamIDs);

} // namespace qvl::HRNInterop
