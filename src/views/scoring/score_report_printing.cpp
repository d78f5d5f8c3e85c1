#include "views/scoring/score_report_printing.h"

#include <utility>

namespace qvl {

namespace {

ScoreReportHooks& hooks()
{
    static ScoreReportHooks value;
    return value;
}

} // namespace

const ScoreReportHooks& scoreReportHooks()
{
    return hooks();
}

void setScoreReportHooks(ScoreReportHooks value)
{
    hooks() = std::move(value);
}

} // namespace qvl
