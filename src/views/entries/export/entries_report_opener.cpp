/*
 * Keeps the one opener of the whole program in a function-local static, empty until the setter
 * replaces it; the getter hands it out by reference.
 */
#include "views/entries/export/entries_report_opener.h"

namespace qvl {

namespace entries_report_opener {
namespace {

EntriesReportOpener& opener()
{
    static EntriesReportOpener hook;
    return hook;
}

} // namespace
} // namespace entries_report_opener

void setEntriesReportOpener(EntriesReportOpener opener)
{
    entries_report_opener::opener() = std::move(opener);
}

const EntriesReportOpener& entriesReportOpener()
{
    return entries_report_opener::opener();
}

} // namespace qvl
