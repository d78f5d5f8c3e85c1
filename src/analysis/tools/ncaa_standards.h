#pragma once

// The NCAA championship qualifying standards of two seasons, built into the
// program: three divisions, men and women, all in short course yards. The
// tables are built once, on first use, and never change.

#include "model/enums.h"
#include "model/ncaa_division.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvl {

// Which fields of a standard carry times.
enum class NCAAStandardKind {
    // `standard` (and in D3 `inviteTime`): the plain standard, or with a
    // `labelPrefix` the cut that the prefix names (the "B" of D2 and D3 relays).
    single,
    // `aStandard` and `bStandard` (and in D3 `inviteTime`).
    aB,
    // `standard` (qualifying) and `provisional`: D1 relays.
    relayQualProv,
};

template <>
struct EnumTraits<NCAAStandardKind> {
    static constexpr const char* typeName = "NCAAStandardKind";
    static constexpr std::array<EnumCase<NCAAStandardKind>, 3> cases{{
        {NCAAStandardKind::single, "single"},
        {NCAAStandardKind::aB, "aB"},
        {NCAAStandardKind::relayQualProv, "relayQualProv"},
    }};
};

struct NCAAParsedEvent {
    Stroke stroke = Stroke::free;
    qint64 distance = 0;
    bool isRelay = false;

    bool operator==(const NCAAParsedEvent&) const = default;
};

// One event's standards. Times are texts as the tables print them ("19.43",
// "1:00.30"); a field the kind does not use is absent, never empty.
struct NCAAEventStandard {
    // "50 Freestyle", "400 Medley Relay": unique within a table.
    QString event;
    NCAAStandardKind kind = NCAAStandardKind::single;
    std::optional<QString> standard;
    std::optional<QString> provisional;
    std::optional<QString> aStandard;
    std::optional<QString> bStandard;
    std::optional<QString> inviteTime;
    std::optional<QString> labelPrefix;

    bool operator==(const NCAAEventStandard&) const = default;

    // Stroke, distance and relay flag read from the label: the first word is
    // the distance (an optional sign and decimal digits), the rest names the
    // stroke ("Freestyle", "Backstroke", "Breaststroke", "Butterfly",
    // "Medley", tested in that order, case-sensitively); a relay ends in
    // "Relay". None when the label does not read so.
    std::optional<NCAAParsedEvent> parsedEvent() const;
};

size_t qHash(const NCAAEventStandard& standard, size_t seed = 0) noexcept;

// The standards of one division and gender.
struct NCAADivisionStandards {
    // "D1", "D2", "D3".
    QString division;
    // "Men" or "Women".
    QString gender;
    std::vector<NCAAEventStandard> standards;
};

// The six tables of a season in the order D1 Men, D1 Women, D2 Men, D2 Women,
// D3 Men, D3 Women.
const std::vector<NCAADivisionStandards>& ncaaTables2025_26();
const std::vector<NCAADivisionStandards>& ncaaTables2026_27();

// The table of a division and gender: the 2025-26 season when `season` is
// exactly "2025-26", the 2026-27 season for any other text. The list is the
// shared table itself, valid for the life of the process; empty when the
// season has no table for the division and gender.
const std::vector<NCAAEventStandard>& ncaaStandards(NCAADivision division, bool women, const QString& season);

} // namespace qvl
