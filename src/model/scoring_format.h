/*
 * Defines the scoring formats and the table that ties each one to its text.
 */
#pragma once

#include "model/json_coding.h"

namespace qvl {

// The scoring formats a meet or a team can use; stored as the display text.
enum class ScoringFormat {
    ncaaChampionship16,
    ncaaChampionship20,
    ncaaChampionship24,
    ncaaChampionship30,
    ncaaDual,
    nfhsChampionship16,
    nfhsDual,
    usaSwimming16,
    usaSwimming8,
    custom,
};

template <>
struct EnumTraits<ScoringFormat> {
    static constexpr const char* typeName = "ScoringFormat";
    // The count is part of the array's type, so a new format needs both a row here and a higher
    // count. The texts are the stored form: changing one changes what is written and matched. The
    // dash is U+2013, so the same text with a plain hyphen is a different string.
    static constexpr std::array<EnumCase<ScoringFormat>, 10> cases{{
        {ScoringFormat::ncaaChampionship16, "NCAA Championship \u2013 16 Place"},
        {ScoringFormat::ncaaChampionship20, "NCAA Championship \u2013 20 Place"},
        {ScoringFormat::ncaaChampionship24, "NCAA Championship \u2013 24 Place"},
        {ScoringFormat::ncaaChampionship30, "NCAA Championship \u2013 30 Place"},
        {ScoringFormat::ncaaDual, "NCAA Dual Meet"},
        {ScoringFormat::nfhsChampionship16, "NFHS Championship \u2013 16 Place"},
        {ScoringFormat::nfhsDual, "NFHS Dual Meet"},
        {ScoringFormat::usaSwimming16, "USA Swimming \u2013 16 Place"},
        {ScoringFormat::usaSwimming8, "USA Swimming \u2013 8 Place"},
        {ScoringFormat::custom, "Custom"},
    }};
};

} // namespace qvl
