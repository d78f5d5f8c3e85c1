#pragma once

// How the attendance pages open a printable report: the report window lives
// in a library above them, so the executable sets the opener at start-up
// and every request opens a new window. While none is set the pages' print
// buttons are left out. Tests set one that records the requests. Main thread
// only.

#include <functional>

namespace qvl {

class HTMLReport;
struct TeamDatabase;

// Opens the report for the database it was built from (its name and
// preferences finish the page).
using AttendanceReportOpener = std::function<void(const HTMLReport& report, const TeamDatabase& db)>;

const AttendanceReportOpener& attendanceReportOpener();
void setAttendanceReportOpener(AttendanceReportOpener opener);

} // namespace qvl
