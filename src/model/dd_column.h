#pragma once

// The board whose degrees of difficulty (DDs) a database or a diving event
// uses, and how a database and an event choose it.

#include "model/json_coding.h"

#include <QString>

#include <array>
#include <optional>

namespace qvl {

struct TeamDatabase;

enum class DDColumn { oneMeter, threeMeter, fiveMeter, sevenMeter, tenMeter, highSchool };

template <>
struct EnumTraits<DDColumn> {
    static constexpr const char* typeName = "DDColumn";
    static constexpr std::array<EnumCase<DDColumn>, 6> cases{{
        {DDColumn::oneMeter, "oneMeter"},
        {DDColumn::threeMeter, "threeMeter"},
        {DDColumn::fiveMeter, "fiveMeter"},
        {DDColumn::sevenMeter, "sevenMeter"},
        {DDColumn::tenMeter, "tenMeter"},
        {DDColumn::highSchool, "highSchool"},
    }};
};

// "1 Meter", "3 Meter", "5 Meter Platform", "7.5 Meter Platform",
// "10 Meter Platform" or "High School (1M)".
QString ddColumnTitle(DDColumn column);

// The database's preferred column when its preference names one; otherwise
// the high-school column for a high-school team (the first team, or the
// default team type when there is none), else the 1 m column.
DDColumn defaultDDColumn(const TeamDatabase& database);

// The column of a diving event on that board: 3, 5, 7 and 10 m pick their
// own; 1 m, any other height and no board use the database's default.
DDColumn ddColumnForBoard(const std::optional<qint64>& diveBoard, const TeamDatabase& database);

} // namespace qvl
