/*
 * Maps each scoring format to its points by place and its per-team scorer caps, reads and writes a
 * meet's scoring settings, and shortens a points table to text. The scoringFormat functions know
 * only the fixed formats and return none for custom. pointsTable() and scorerCap() choose between
 * those functions and the custom fields, so they are the calls that give the right answer for any
 * meet. In every table index 0 is first place.
 */
#include "model/meet_scoring_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qvl {

namespace {

const std::vector<double>& places16Individual()
{
    // The table is built on the first call, so it is ready even when settings are created while
    // other static objects are still being initialized. Callers share this one object by
    // reference, and functions that return a vector by value copy it.
    static const std::vector<double> table{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1};
    return table;
}

const std::vector<double>& places16Relay()
{
    // Each relay value is twice the individual value for the same place, such as 40 for 20 and 18
    // for 9. A change to one table has to be made in the other to keep this.
    static const std::vector<double> table{40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2};
    return table;
}

const std::vector<double>& places20Individual()
{
    static const std::vector<double> table{24, 21, 20, 19, 18, 17, 16, 15, 14, 13, 11, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    return table;
}

const std::vector<double>& places20Relay()
{
    // These are also double the individual values place by place, from 48 for 24 down to 2 for 1.
    static const std::vector<double> table{48, 42, 40, 38, 36, 34, 32, 30, 28, 26, 22, 18, 16, 14, 12, 10, 8, 6, 4, 2};
    return table;
}

// The larger championship formats score only the first 20 places but list
// the remaining places with 0 points.
std::vector<double> paddedToPlaces(const std::vector<double>& table, size_t places)
{
    std::vector<double> out = table;
    // resize() would cut the table if places were smaller than its length. The callers pass 24 and
    // 30 for tables of 20, which adds 4 or 10 zeros.
    out.resize(places, 0.0);
    return out;
}

// Whole points are written without decimals and others with one, always with
// a point as the decimal mark, whatever the user's locale.
QString pointText(double points)
{
    // This comes first because NaN is not equal to its own truncation; it would skip the
    // whole-number branch and be written as "nan".
    if (!std::isfinite(points))
        return QStringLiteral("0");
    if (std::trunc(points) == points) {
        // 2^63 is the first whole double that no longer fits a signed 64-bit
        // integer.
        constexpr double limit = 9223372036854775808.0;
        // Casting a double outside the integer's range is undefined behaviour. The lower test is
        // strict because -2^63 itself still fits.
        if (points >= limit || points < -limit)
            return QStringLiteral("0");
        return QString::number(static_cast<qint64>(points));
    }
    char buffer[400];
    // One decimal means rounding: 3.26 becomes "3.3", and 2.96 becomes "3.0" with its decimal
    // kept.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, points, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    // to_chars writes no terminating null, so the length has to come from the end pointer it
    // returns.
    return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
}

} // namespace

MeetScoringSettings defaultMeetScoring(ScoringFormat format)
{
    MeetScoringSettings scoring;
    scoring.format = format;
    // The custom tables are filled for every format, although pointsTable() ignores them until the
    // format is custom. A meet switched to custom later therefore starts from these values instead
    // of from empty tables.
    scoring.customIndividual = places16Individual();
    scoring.customRelay = places16Relay();
    scoring.customMaxIndividualScorers = 0;
    scoring.customMaxRelayScorers = 0;
    scoring.scoreDiving = true;
    scoring.scoreExhibition = false;
    scoring.combineGenders = false;
    scoring.teamIDs.clear();
    return scoring;
}

// Both scorer caps depend on this test, so a format added here also gets the caps of 3 individual
// swims and 2 relays.
bool scoringFormatIsDual(ScoringFormat format)
{
    return format == ScoringFormat::ncaaDual || format == ScoringFormat::nfhsDual;
}

std::optional<qint64> scoringFormatMaxIndividualScorers(ScoringFormat format)
{
    if (scoringFormatIsDual(format))
        return 3;
    return std::nullopt;
}

std::optional<qint64> scoringFormatMaxRelayScorers(ScoringFormat format)
{
    if (scoringFormatIsDual(format))
        return 2;
    return std::nullopt;
}

std::optional<std::vector<double>> scoringFormatIndividualPoints(ScoringFormat format)
{
    switch (format) {
    case ScoringFormat::ncaaChampionship16:
    case ScoringFormat::nfhsChampionship16:
    case ScoringFormat::usaSwimming16:
        return places16Individual();
    case ScoringFormat::ncaaChampionship20:
        return places20Individual();
    case ScoringFormat::ncaaChampionship24:
        return paddedToPlaces(places20Individual(), 24);
    case ScoringFormat::ncaaChampionship30:
        return paddedToPlaces(places20Individual(), 30);
    case ScoringFormat::ncaaDual:
        // The closing 0 is a listed place that earns nothing, so the table's length is 6 although
        // only five places bring points.
        return std::vector<double>{9, 4, 3, 2, 1, 0};
    case ScoringFormat::nfhsDual:
        return std::vector<double>{6, 4, 3, 2, 1, 0};
    case ScoringFormat::usaSwimming8:
        return std::vector<double>{9, 7, 6, 5, 4, 3, 2, 1};
    case ScoringFormat::custom:
        break;
    }
    // Custom ends up here, as would a value outside the enumeration.
    return std::nullopt;
}

std::optional<std::vector<double>> scoringFormatRelayPoints(ScoringFormat format)
{
    switch (format) {
    case ScoringFormat::ncaaChampionship16:
    case ScoringFormat::nfhsChampionship16:
    case ScoringFormat::usaSwimming16:
        return places16Relay();
    case ScoringFormat::ncaaChampionship20:
        return places20Relay();
    case ScoringFormat::ncaaChampionship24:
        return paddedToPlaces(places20Relay(), 24);
    case ScoringFormat::ncaaChampionship30:
        return paddedToPlaces(places20Relay(), 30);
    case ScoringFormat::ncaaDual:
        return std::vector<double>{11, 4, 2, 0};
    case ScoringFormat::nfhsDual:
        return std::vector<double>{8, 4, 2, 0};
    case ScoringFormat::usaSwimming8:
        return std::vector<double>{18, 14, 12, 10, 8, 6, 4, 2};
    case ScoringFormat::custom:
        break;
    }
    return std::nullopt;
}

std::vector<double> MeetScoringSettings::pointsTable(bool relay) const
{
    if (format == ScoringFormat::custom)
        return relay ? customRelay : customIndividual;
    auto table = relay ? scoringFormatRelayPoints(format) : scoringFormatIndividualPoints(format);
    // A format without a table gives an empty one, so callers must check the size before indexing.
    // The move avoids copying the vector out of the local optional.
    return table ? std::move(*table) : std::vector<double>{};
}

qint64 MeetScoringSettings::scorerCap(bool relay) const
{
    if (format == ScoringFormat::custom)
        return relay ? customMaxRelayScorers : customMaxIndividualScorers;
    const auto cap = relay ? scoringFormatMaxRelayScorers(format) : scoringFormatMaxIndividualScorers(format);
    // Turns "none" into the 0 that the custom fields use for no cap: a relay gives 2 under
    // nfhsDual and 0 under usaSwimming16.
    return cap.value_or(0);
}

MeetScoringSettings MeetScoringSettings::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "MeetScoringSettings");
    MeetScoringSettings s;
    s.format = r.required<ScoringFormat>("format");
    // The custom tables and caps must be present even when the format is a fixed one, matching
    // toJson(), which writes them for every format.
    s.customIndividual = r.required<std::vector<double>>("customIndividual");
    s.customRelay = r.required<std::vector<double>>("customRelay");
    s.customMaxIndividualScorers = r.required<qint64>("customMaxIndividualScorers");
    s.customMaxRelayScorers = r.required<qint64>("customMaxRelayScorers");
    s.scoreDiving = r.required<bool>("scoreDiving");
    s.scoreExhibition = r.required<bool>("scoreExhibition");
    s.combineGenders = r.required<bool>("combineGenders");
    s.teamIDs = r.required<std::vector<QUuid>>("teamIDs");
    return s;
}

QJsonValue MeetScoringSettings::toJson() const
{
    JsonObjectWriter w("MeetScoringSettings");
    w.write("format", format);
    w.write("customIndividual", customIndividual);
    w.write("customRelay", customRelay);
    w.write("customMaxIndividualScorers", customMaxIndividualScorers);
    w.write("customMaxRelayScorers", customMaxRelayScorers);
    w.write("scoreDiving", scoreDiving);
    w.write("scoreExhibition", scoreExhibition);
    w.write("combineGenders", combineGenders);
    w.write("teamIDs", teamIDs);
    return w;
}

QString scoringPointsText(const std::vector<double>& table, qint64 limit)
{
    // Clamping comes before the cast, since a negative limit converted to size_t would become a
    // huge count and show the whole table.
    const size_t count = size_t(std::max<qint64>(limit, 0));
    const size_t taken = std::min(count, table.size());
    QStringList parts;
    parts.reserve(qsizetype(taken));
    for (size_t i = 0; i < taken; ++i)
        parts.append(pointText(table[i]));
    QString text = parts.join(QLatin1Char('-'));
    // The 16-place individual table with limit 3 gives "20-17-16" and the ellipsis; limit 16 gives
    // all points without it, and limit 0 the ellipsis alone.
    if (count < table.size())
        text += QChar(0x2026);
    return text;
}

} // namespace qvl
