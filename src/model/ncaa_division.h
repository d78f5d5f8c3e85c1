#pragma once

#include "model/json_coding.h"

namespace qvl {

// The NCAA divisions. The database keeps the default division as the raw
// value text ("D1", "D2", "D3") in its preferences.
enum class NCAADivision { d1, d2, d3 };

template <>
struct EnumTraits<NCAADivision> {
    static constexpr const char* typeName = "NCAADivision";
    static constexpr std::array<EnumCase<NCAADivision>, 3> cases{{
        {NCAADivision::d1, "D1"},
        {NCAADivision::d2, "D2"},
        {NCAADivision::d3, "D3"},
    }};
};

// The long name the preferences and the standards page show:
// "Division I", "Division II", "Division III".
inline QString ncaaDivisionTitle(NCAADivision division)
{
    switch (division) {
    case NCAADivision::d1: return QStringLiteral("Division I");
    case NCAADivision::d2: return QStringLiteral("Division II");
    case NCAADivision::d3: return QStringLiteral("Division III");
    }
    return {};
}

} // namespace qvl
