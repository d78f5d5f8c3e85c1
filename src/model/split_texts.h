#pragma once

// A swim's splits as report and page texts, in the style the user picks per
// report: the time at each split, each lap's own time, or both. Times are in
// their display form (decimal comma when the user has it).

#include "model/json_coding.h"
#include "model/report_cell.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

enum class ReportSplitStyle { cumulative, subtractive, both };

template <>
struct EnumTraits<ReportSplitStyle> {
    static constexpr const char* typeName = "ReportSplitStyle";
    static constexpr std::array<EnumCase<ReportSplitStyle>, 3> cases{{
        {ReportSplitStyle::cumulative, "cumulative"},
        {ReportSplitStyle::subtractive, "subtractive"},
        {ReportSplitStyle::both, "both"},
    }};
};

// Split times joined by two spaces:
//  - cumulative: every valid split ("30.50  1:03.25  1:36.00");
//  - both: every valid split with its lap in brackets where the lap is known
//    ("30.50  1:03.25 (32.75)  1:36.00 (32.75)");
//  - subtractive: the laps, with the final time fitted in as the finish, an
//    unknown lap as an em dash, unknown laps at the end left out
//    ("30.50  32.75  32.75").
// The final time itself is added only in the subtractive style. "" when a
// final time is given and the swim has no splits beyond it, or when nothing
// is left to show.
QString splitsText(const std::vector<double>& splits, std::optional<double> finalTime, ReportSplitStyle style);

// The same as HTML: escaped, and in the style `both` every bracketed lap in
// bold.
QString splitsHTML(const std::vector<double>& splits, std::optional<double> finalTime, ReportSplitStyle style);

// The report table cell: the plain text, or for the style `both` the HTML
// (a markup cell; an empty plain cell when there is nothing to show).
ReportCell splitsCell(const std::vector<double>& splits, std::optional<double> finalTime, ReportSplitStyle style);

} // namespace qvl
