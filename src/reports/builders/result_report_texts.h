#pragma once

// The small texts both the meet result reports and the season reports show:
// the separators, a two-decimal number and a swim time with its course.

#include "model/json_coding.h"
#include "model/swim_result.h"
#include "model/swim_time.h"

#include <QString>

namespace qvl::result_report_texts {

inline const QString kDot = QStringLiteral(" \u00B7 ");
inline const QString kDash = QStringLiteral("\u2014");

// "%.2f", with a decimal comma where times are shown with one.
inline QString twoDecimals(double value)
{
    QString text = QString::asprintf("%.2f", value);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// A swim time with its course letter, "NT" without a time.
inline QString timeWithCourse(const SwimResult& r)
{
    if (!(r.time > 0))
        return QStringLiteral("NT");
    return displaySwimTime(r.time) + rawValue(r.course);
}

} // namespace qvl::result_report_texts
