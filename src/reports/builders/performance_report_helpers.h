#pragma once

// The separator and the small look-ups the top times, performance and
// record and standard set reports share.

#include "reports/context/report_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvl::performance_report_helpers {

inline const QString kDot = QStringLiteral(" \u00B7 ");

inline Course reportCourse(const ReportContext& context)
{
    return context.course.value_or(Course::scy);
}

inline std::vector<EventKey> individualEventKeys(const ReportContext& context)
{
    std::vector<EventKey> keys;
    for (const EventKey& key : context.resultEventKeys())
        if (!key.isRelay)
            keys.push_back(key);
    return keys;
}

inline QString teamCodeOf(const ReportContext& context, const std::optional<QUuid>& teamID)
{
    const Team* team = context.index.team(teamID);
    return team ? team->code : QString();
}

} // namespace qvl::performance_report_helpers
