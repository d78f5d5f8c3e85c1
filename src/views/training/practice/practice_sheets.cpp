/*
 * Keeps the registered makers in a single table keyed by sheet, where registering again replaces
 * the earlier maker.
 */
#include "views/training/practice/practice_sheets.h"

#include <map>

namespace qvl {

namespace practice_sheets {
namespace {

// A function-local static is built on first use, so a maker registered during another file's
// static initialization still finds a constructed table.
std::map<PracticeSheet, PracticeSheetMaker>& makers()
{
    static std::map<PracticeSheet, PracticeSheetMaker> table;
    return table;
}

} // namespace
} // namespace practice_sheets

PracticeSheet practiceSheetKind(const PracticeSheetRequest& request)
{
    // The variant's alternatives follow the enumeration's order.
    return PracticeSheet(request.index());
}

void setPracticeSheetMaker(PracticeSheet sheet, PracticeSheetMaker maker)
{
    if (maker)
        practice_sheets::makers()[sheet] = std::move(maker);
    else
        practice_sheets::makers().erase(sheet);
}

PracticeSheetMaker practiceSheetMaker(PracticeSheet sheet)
{
    const auto found = practice_sheets::makers().find(sheet);
    return found == practice_sheets::makers().end() ? PracticeSheetMaker() : found->second;
}

} // namespace qvl
