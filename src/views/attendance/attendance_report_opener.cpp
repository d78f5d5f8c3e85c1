/*
 * Keeps one opener for the whole process in a function-local static: empty at first, replaced by
 * the setter, and handed out by reference.
 */
#include "views/attendance/attendance_report_opener.h"

namespace qvl {

namespace attendance_report_opener {
namespace {

AttendanceReportOpener& opener()
{
    static AttendanceReportOpener installed;
    return installed;
}

} // namespace
} // namespace attendance_report_opener

const AttendanceReportOpener& attendanceReportOpener()
{
    return attendance_report_opener::opener();
}

void setAttendanceReportOpener(AttendanceReportOpener opener)
{
    attendance_report_opener::opener() = std::move(opener);
}

} // namespace qvl
