#pragma once

// The competition formats a dive list is written for, and the fixed rules of
// each: how many dives, how many voluntary, which groups they must cover and
// whether a dive number may come back in another position.

#include "model/enums.h"
#include "model/json_coding.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

enum class DiveListFormat { nfhs11, nfhs6, ncaa6, ncaa11, fina6, fina5, open };

template <>
struct EnumTraits<DiveListFormat> {
    static constexpr const char* typeName = "DiveListFormat";
    static constexpr std::array<EnumCase<DiveListFormat>, 7> cases{{
        {DiveListFormat::nfhs11, "nfhs11"},
        {DiveListFormat::nfhs6, "nfhs6"},
        {DiveListFormat::ncaa6, "ncaa6"},
        {DiveListFormat::ncaa11, "ncaa11"},
        {DiveListFormat::fina6, "fina6"},
        {DiveListFormat::fina5, "fina5"},
        {DiveListFormat::open, "open"},
    }};
};

// How many voluntary dives the positions `first` to `last` (1-based,
// inclusive) must hold, exactly.
struct DiveRoundRule {
    int first = 0;
    int last = 0;
    int voluntary = 0;

    auto operator<=>(const DiveRoundRule&) const = default;
};

struct DiveListRules {
    QString name;
    int numDives = 0; // 0: no fixed number
    bool usesVoluntaries = false;
    int voluntaryCount = 0;
    bool voluntaryOnePerGroup = false;
    std::optional<double> voluntaryDDCap;
    int minGroupsInOptionals = 0;
    int minGroupsOverall = 0;
    int minPerGroup = 0;
    int maxPerGroup = 0; // 0: no limit
    std::vector<DiveRoundRule> roundRules;
    bool allowSameNumberDifferentPosition = false;
    QString note; // the rules in words

    bool operator==(const DiveListRules&) const = default;
};

// The rules of a format, made anew on each call.
DiveListRules diveListRules(DiveListFormat format);

// The format an event's number of dives suggests: 5 fina5; 6 ncaa6 for a
// college team, nfhs6 for a high-school team, fina6 otherwise; 11 ncaa11 for
// a college team, nfhs11 otherwise; anything else open.
DiveListFormat suggestedDiveListFormat(qint64 numDives, TeamType teamType);

// "Dives 9–11", or "Dive 4" when both ends are the same.
QString diveRangeText(int first, int last);

} // namespace qvl
