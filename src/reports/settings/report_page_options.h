#pragma once

// The page layout a user picks for reports (orientation, text size, newspaper
// columns, header and footer parts, shading, logo) and the style sheet those
// choices add after a report's base style sheet.

#include "model/json_coding.h"

#include <QJsonValue>
#include <QString>

#include <array>

namespace qvl {

enum class ReportOrientation { automatic, portrait, landscape };
enum class ReportTextSize { small, normal, large, extraLarge };

template <>
struct EnumTraits<ReportOrientation> {
    static constexpr const char* typeName = "ReportOrientation";
    static constexpr std::array<EnumCase<ReportOrientation>, 3> cases{{
        {ReportOrientation::automatic, "automatic"},
        {ReportOrientation::portrait, "portrait"},
        {ReportOrientation::landscape, "landscape"},
    }};
};

template <>
struct EnumTraits<ReportTextSize> {
    static constexpr const char* typeName = "ReportTextSize";
    static constexpr std::array<EnumCase<ReportTextSize>, 4> cases{{
        {ReportTextSize::small, "small"},
        {ReportTextSize::normal, "normal"},
        {ReportTextSize::large, "large"},
        {ReportTextSize::extraLarge, "extraLarge"},
    }};
};

// "Automatic", "Portrait", "Landscape".
QString displayName(ReportOrientation orientation);
// "Small", "Normal", "Large", "Extra large".
QString displayName(ReportTextSize size);
// The factor applied to the style sheet's font sizes.
double scale(ReportTextSize size);

struct ReportPageOptions {
    ReportOrientation orientation = ReportOrientation::automatic;
    ReportTextSize textSize = ReportTextSize::normal;
    // 1 is a single column; 2 or 3 lay the body out in newspaper columns.
    // Decoding keeps it within 1...3; a value held in memory may be anything
    // and the style sheet then uses at most 3.
    qint64 columns = 1;
    bool showHeaderBand = true;
    bool showTeamLine = true;
    bool showSubtitle = true;
    bool showPrintDate = true;
    bool showFooter = true;
    bool shadedRows = true;
    bool showLogo = false;

    bool operator==(const ReportPageOptions&) const = default;

    QJsonValue toJson() const;
    // Lenient, key by key: a missing, null or unreadable key keeps its
    // default. Throws JsonReadError only when `value` is not an object.
    static ReportPageOptions fromJson(const QJsonValue& value);

    // Never empty: the logo and plain-header rules are always present.
    QString styleSheet() const;
};

} // namespace qvl
