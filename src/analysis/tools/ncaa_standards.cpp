/*
 * Holds the qualifying times as constant text and turns them into lists of event standards that
 * can be looked up. For a season, seasonTables picks a men's and a women's column, tableOf walks
 * the rows of a division, and standardOf splits the chosen cell and places each time in a field
 * according to its position, the division and whether the event is a relay. The finished tables
 * are function statics shared by all callers, and ncaaStandards hands out references into them.
 * Going the other way, parsedEvent reads stroke, distance and relay flag back out of an event
 * label.
 */
#include "analysis/tools/ncaa_standards.h"

#include <QHash>

#include <array>
#include <charconv>

namespace qvl {

namespace ncaa_standards {
namespace {

// A cell holds one to three times separated by " / ", and nothing in the row says what they mean:
// standardOf decides that from their position. The number of times must therefore fit the
// division: D1 has one, or two for relays; D2 has two, or one for relays; D3 has three, or two for
// relays.
struct TableRow {
    const char* event;
    std::array<const char*, 4> cells;
};

// Event, then the cells of men 2025-26, women 2025-26, men 2026-27, women 2026-27.
constexpr TableRow kD1Rows[] = {
    {"50 Freestyle", {"19.43", "22.28", "19.22", "22.26"}},
    {"100 Freestyle", {"42.55", "48.60", "42.33", "48.55"}},
    {"200 Freestyle", {"1:33.93", "1:45.53", "1:33.29", "1:45.39"}},
    {"500 Freestyle", {"4:18.07", "4:43.70", "4:16.64", "4:44.93"}},
    {"1650 Freestyle", {"15:06.60", "16:25.29", "15:03.96", "16:34.79"}},
    {"100 Butterfly", {"46.11", "52.52", "45.59", "52.60"}},
    {"200 Butterfly", {"1:43.79", "1:57.11", "1:43.10", "1:57.38"}},
    {"100 Backstroke", {"46.29", "52.65", "45.84", "52.59"}},
    {"200 Backstroke", {"1:42.14", "1:54.80", "1:41.11", "1:55.16"}},
    {"100 Breaststroke", {"52.58", "1:00.30", "52.18", "1:00.41"}},
    {"200 Breaststroke", {"1:54.95", "2:11.27", "1:54.08", "2:11.08"}},
    {"200 Individual Medley", {"1:44.13", "1:57.88", "1:43.99", "1:58.66"}},
    {"400 Individual Medley", {"3:46.19", "4:13.20", "3:44.39", "4:13.32"}},
    {"200 Freestyle Relay", {"1:16.23 / 1:16.91", "1:28.26 / 1:28.78", "1:16.02 / 1:16.59", "1:28.15 / 1:28.54"}},
    {"400 Freestyle Relay", {"2:49.36 / 2:50.42", "3:13.62 / 3:14.92", "2:48.73 / 2:49.67", "3:13.19 / 3:14.63"}},
    {"800 Freestyle Relay", {"6:14.67 / 6:16.79", "7:00.86 / 7:05.18", "6:13.33 / 6:15.80", "7:00.86 / 7:04.46"}},
    {"200 Medley Relay", {"1:23.61 / 1:23.85", "1:36.09 / 1:36.57", "1:23.52 / 1:23.62", "1:35.93 / 1:36.36"}},
    {"400 Medley Relay", {"3:04.96 / 3:06.20", "3:30.89 / 3:32.51", "3:04.30 / 3:05.25", "3:30.66 / 3:32.05"}},
};

// Event, then the cells of men 2025-26, women 2025-26, men 2026-27, women 2026-27.
constexpr TableRow kD2Rows[] = {
    {"50 Freestyle", {"19.39 / 20.36", "22.50 / 23.62", "19.39 / 20.36", "22.48 / 23.60"}},
    {"100 Freestyle", {"43.08 / 45.23", "49.47 / 51.94", "42.87 / 45.01", "49.44 / 51.91"}},
    {"200 Freestyle", {"1:34.74 / 1:39.48", "1:47.32 / 1:52.69", "1:34.19 / 1:38.90", "1:46.99 / 1:52.34"}},
    {"500 Freestyle", {"4:19.98 / 4:32.98", "4:49.42 / 5:03.89", "4:19.37 / 4:32.34", "4:49.28 / 5:03.74"}},
    {"1000 Freestyle", {"8:58.94 / 9:25.89", "9:52.78 / 10:22.42", "8:57.17 / 9:24.03", "9:52.78 / 10:22.42"}},
    {"1650 Freestyle", {"15:11.41 / 15:56.98", "16:31.17 / 17:20.73", "15:08.94 / 15:54.38", "16:31.17 / 17:20.73"}},
    {"100 Backstroke", {"46.32 / 48.64", "53.49 / 56.16", "46.29 / 48.60", "53.49 / 56.16"}},
    {"200 Backstroke", {"1:42.18 / 1:47.29", "1:57.00 / 2:02.85", "1:42.18 / 1:47.29", "1:57.00 / 2:02.85"}},
    {"100 Breaststroke", {"52.60 / 55.23", "1:01.03 / 1:04.08", "52.46 / 55.08", "1:01.03 / 1:04.08"}},
    {"200 Breaststroke", {"1:55.12 / 2:00.87", "2:13.06 / 2:19.71", "1:54.78 / 2:00.52", "2:12.90 / 2:19.54"}},
    {"100 Butterfly", {"46.17 / 48.48", "53.37 / 56.04", "46.17 / 48.48", "53.37 / 56.04"}},
    {"200 Butterfly", {"1:44.66 / 1:49.89", "1:58.97 / 2:04.92", "1:44.50 / 1:49.72", "1:58.81 / 2:04.75"}},
    {"200 Individual Medley", {"1:44.60 / 1:49.83", "1:59.39 / 2:05.36", "1:44.31 / 1:49.53", "1:59.39 / 2:05.36"}},
    {"400 Individual Medley", {"3:46.91 / 3:58.26", "4:16.33 / 4:29.14", "3:46.91 / 3:58.26", "4:16.33 / 4:29.14"}},
    {"200 Freestyle Relay", {"1:19.88", "1:33.14", "1:19.88", "1:33.14"}},
    {"400 Freestyle Relay", {"2:56.83", "3:24.60", "2:56.13", "3:24.22"}},
    {"800 Freestyle Relay", {"6:33.68", "7:27.03", "6:32.68", "7:26.89"}},
    {"200 Medley Relay", {"1:27.39", "1:42.20", "1:27.34", "1:42.09"}},
    {"400 Medley Relay", {"3:12.57", "3:44.86", "3:12.45", "3:44.78"}},
};

// Event, then the cells of men 2025-26, women 2025-26, men 2026-27, women 2026-27.
constexpr TableRow kD3Rows[] = {
    {"50 Freestyle", {"19.56 / 20.36 / 20.14", "22.46 / 23.53 / 23.40", "19.54 / 20.33 / 20.05", "22.35 / 23.50 / 23.45"}},
    {"100 Freestyle", {"43.15 / 44.97 / 44.44", "48.87 / 51.35 / 51.04", "42.94 / 44.81 / 44.33", "48.62 / 51.24 / 51.13"}},
    {"200 Freestyle", {"1:35.12 / 1:39.21 / 1:38.08", "1:46.12 / 1:52.06 / 1:51.54", "1:34.86 / 1:38.99 / 1:37.84", "1:45.61 / 1:51.92 / 1:51.81"}},
    {"500 Freestyle", {"4:21.39 / 4:31.24 / 4:27.59", "4:48.70 / 5:00.16 / 4:58.89", "4:22.02 / 4:31.03 / 4:28.72", "4:46.79 / 4:59.91 / 4:59.75"}},
    {"1650 Freestyle", {"15:17.12 / 15:50.88 / 15:37.60", "16:27.43 / 17:21.20 / 17:19.75", "15:13.27 / 15:50.88 / 15:40.80", "16:29.85 / 17:21.20 / 17:21.11"}},
    {"100 Backstroke", {"46.42 / 49.28 / 48.67", "53.60 / 56.58 / 56.18", "46.60 / 49.19 / 48.20", "53.70 / 56.48 / 56.34"}},
    {"200 Backstroke", {"1:42.91 / 1:48.83 / 1:47.09", "1:56.50 / 2:03.17 / 2:02.09", "1:43.27 / 1:48.48 / 1:47.17", "1:56.89 / 2:03.17 / 2:02.75"}},
    {"100 Breaststroke", {"52.44 / 55.19 / 54.49", "59.96 / 1:04.12 / 1:03.54", "52.09 / 54.98 / 54.36", "1:00.01 / 1:04.12 / 1:04.12"}},
    {"200 Breaststroke", {"1:54.89 / 2:00.92 / 1:59.71", "2:11.38 / 2:20.09 / 2:19.45", "1:55.12 / 2:00.83 / 1:59.20", "2:11.54 / 2:20.09 / 2:20.07"}},
    {"100 Butterfly", {"46.25 / 48.58 / 48.15", "53.69 / 55.86 / 55.52", "46.03 / 48.48 / 48.02", "53.67 / 55.79 / 55.83"}},
    {"200 Butterfly", {"1:43.50 / 1:49.64 / 1:48.12", "1:58.70 / 2:04.77 / 2:03.93", "1:43.18 / 1:49.36 / 1:48.05", "1:58.24 / 2:04.53 / 2:04.53"}},
    {"200 Individual Medley", {"1:44.71 / 1:50.08 / 1:48.95", "1:59.63 / 2:05.61 / 2:05.42", "1:44.53 / 1:49.88 / 1:48.57", "1:59.54 / 2:05.61 / 2:05.44"}},
    {"400 Individual Medley", {"3:50.06 / 3:58.49 / 3:54.62", "4:14.21 / 4:29.18 / 4:26.91", "3:49.48 / 3:58.49 / 3:54.83", "4:15.84 / 4:28.70 / 4:28.76"}},
    {"200 Freestyle Relay", {"1:21.31 / 1:20.86", "1:34.93 / 1:34.29", "1:21.10 / 1:20.49", "1:34.80 / 1:33.96"}},
    {"400 Freestyle Relay", {"3:00.68 / 2:59.71", "3:29.09 / 3:27.55", "3:00.23 / 2:58.82", "3:29.09 / 3:28.10"}},
    {"800 Freestyle Relay", {"6:39.86 / 6:36.90", "7:37.07 / 7:34.48", "6:38.55 / 6:35.85", "7:36.78 / 7:34.43"}},
    {"200 Medley Relay", {"1:29.45 / 1:28.38", "1:44.23 / 1:43.88", "1:29.14 / 1:28.24", "1:44.12 / 1:43.30"}},
    {"400 Medley Relay", {"3:17.69 / 3:15.93", "3:49.72 / 3:48.38", "3:17.11 / 3:15.77", "3:49.44 / 3:48.69"}},
};
// The values are used as indexes into TableRow::cells, so their order must match the order of the
// cells in every row. Moving one would silently give the times of another season or gender.
enum class Column { men2025, women2025, men2026, women2026 };

// The separator includes its spaces, so a cell typed as "19.39/20.36" would stay one text. A cell
// without a separator gives a list of one.
QStringList cellTimes(const char* cell)
{
    return QString::fromLatin1(cell).split(QStringLiteral(" / "));
}

// The ending decides how the times of a row are read: "400 Medley Relay" is a relay, "400
// Individual Medley" is not. A relay row labelled in another way would have its times put into the
// wrong fields.
bool isRelayLabel(const char* event)
{
    return QLatin1String(event).endsWith(QLatin1String(" Relay"));
}

NCAAEventStandard standardOf(NCAADivision division, const TableRow& row, Column column)
{
    const QStringList times = cellTimes(row.cells[size_t(column)]);
    // QStringList::value gives an empty text for an index past the end, so a cell with too few
    // times would yield a field that is present but empty. The rows have to carry every time that
    // the branches below ask for.
    const auto at = [&times](qsizetype i) { return std::optional<QString>(times.value(i)); };
    NCAAEventStandard s;
    s.event = QString::fromLatin1(row.event);
    const bool relay = isRelayLabel(row.event);
    switch (division) {
    case NCAADivision::d1:
        // An individual D1 event has one time and keeps the default kind, single. A relay has two:
        // "1:16.23 / 1:16.91" becomes standard 1:16.23 and provisional 1:16.91.
        s.standard = at(0);
        if (relay) {
            s.kind = NCAAStandardKind::relayQualProv;
            s.provisional = at(1);
        }
        break;
    case NCAADivision::d2:
    // D3 cells are laid out like those of D2 with the invite time added at the end, which is why
    // the two share a branch and the invite index differs: 1 after the lone relay cut, 2 after the
    // A and B cuts. "19.56 / 20.36 / 20.14" gives A 19.56, B 20.36 and invite 20.14.
    case NCAADivision::d3:
        if (relay) {
            s.kind = NCAAStandardKind::single;
            s.standard = at(0);
            // The prefix is what marks this single time as a B cut; the kind alone would make it
            // look like the plain standard of a D1 event.
            s.labelPrefix = QStringLiteral("B");
            if (division == NCAADivision::d3)
                s.inviteTime = at(1);
        } else {
            s.kind = NCAAStandardKind::aB;
            s.aStandard = at(0);
            s.bStandard = at(1);
            if (division == NCAADivision::d3)
                s.inviteTime = at(2);
        }
        break;
    }
    return s;
}

// Taking the array by reference lets the compiler supply N, so a row added to a table needs no
// count changed. The women flag sets the gender text and nothing else, so the caller must pass a
// column of the same gender.
template <size_t N>
NCAADivisionStandards tableOf(NCAADivision division, const TableRow (&rows)[N], Column column, bool women)
{
    NCAADivisionStandards table;
    table.division = rawValue(division);
    table.gender = women ? QStringLiteral("Women") : QStringLiteral("Men");
    // The standards keep the order of the rows, so the order of the table text is the order
    // callers see.
    table.standards.reserve(N);
    for (const TableRow& row : rows)
        table.standards.push_back(standardOf(division, row, column));
    return table;
}

// Each table pairs a column with its gender flag here. A season is added by giving the rows and
// Column two more entries and calling this with them.
std::vector<NCAADivisionStandards> seasonTables(Column men, Column women)
{
    return {
        tableOf(NCAADivision::d1, kD1Rows, men, false), tableOf(NCAADivision::d1, kD1Rows, women, true),
        tableOf(NCAADivision::d2, kD2Rows, men, false), tableOf(NCAADivision::d2, kD2Rows, women, true),
        tableOf(NCAADivision::d3, kD3Rows, men, false), tableOf(NCAADivision::d3, kD3Rows, women, true),
    };
}

// An optional sign and decimal digits, nothing else; none when it does not
// fit in 64 bits.
std::optional<qint64> wholeNumber(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars accepts a minus but not a plus, hence the step over it. Looking at the next
    // character refuses "+-5", which would otherwise read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Empty text fails with an error code, and text with something after the digits, such as
    // "50m", stops short of the end. Both give none, so a caller can tell them from a real 0.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    // toLatin1 turns characters outside Latin-1 into "?", which from_chars
    // refuses, so only ASCII digits get here.
    return value;
}

} // namespace
} // namespace ncaa_standards

std::optional<NCAAParsedEvent> NCAAEventStandard::parsedEvent() const
{
    // Skipping empty parts makes repeated or leading spaces harmless, so the first word is the
    // distance whatever the spacing.
    const QStringList words = event.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    const auto distance = ncaa_standards::wholeNumber(words.front());
    if (!distance)
        return std::nullopt;
    // The words are joined again with single spaces. A label that is just a distance leaves this
    // empty, matches no stroke below and gives none.
    const QString strokeText = words.mid(1).join(QLatin1Char(' '));
    NCAAParsedEvent parsed;
    parsed.distance = *distance;
    // The relay flag and the stroke are found separately, so a relay keeps its stroke: "200
    // Freestyle Relay" is free with the flag set. "400 Medley Relay" and "400 Individual Medley"
    // both come out as im, and the flag is what tells them apart.
    parsed.isRelay = strokeText.endsWith(QLatin1String("Relay"));
    if (strokeText.contains(QLatin1String("Freestyle")))
        parsed.stroke = Stroke::free;
    else if (strokeText.contains(QLatin1String("Backstroke")))
        parsed.stroke = Stroke::back;
    else if (strokeText.contains(QLatin1String("Breaststroke")))
        parsed.stroke = Stroke::breast;
    else if (strokeText.contains(QLatin1String("Butterfly")))
        parsed.stroke = Stroke::fly;
    else if (strokeText.contains(QLatin1String("Medley")))
        parsed.stroke = Stroke::im;
    else
        return std::nullopt;
    return parsed;
}

size_t qHash(const NCAAEventStandard& s, size_t seed) noexcept
{
    seed = qHashMulti(seed, s.event, rawValue(s.kind));
    // The loop goes over pointers so that the texts are not copied. The order of the fields is
    // part of the hash, so the same time held as aStandard or as bStandard feeds it differently.
    for (const std::optional<QString>* field :
         {&s.standard, &s.provisional, &s.aStandard, &s.bStandard, &s.inviteTime, &s.labelPrefix}) {
        // The presence flag goes in first for every field, including absent ones, so that an
        // absent field and an empty text do not feed the hash alike.
        seed = qHashMulti(seed, field->has_value());
        if (*field)
            seed = qHashMulti(seed, **field);
    }
    return seed;
}

const std::vector<NCAADivisionStandards>& ncaaTables2025_26()
{
    // A function static is built on the first call, and the language makes that happen once even
    // when several threads arrive together. Since it is const and lives until the program ends,
    // references into it stay good.
    static const std::vector<NCAADivisionStandards> tables =
        ncaa_standards::seasonTables(ncaa_standards::Column::men2025, ncaa_standards::Column::women2025);
    return tables;
}

const std::vector<NCAADivisionStandards>& ncaaTables2026_27()
{
    // Same build as for the other season but with the 2026 columns; the two seasons are separate
    // statics, so asking for one does not build the other.
    static const std::vector<NCAADivisionStandards> tables =
        ncaa_standards::seasonTables(ncaa_standards::Column::men2026, ncaa_standards::Column::women2026);
    return tables;
}

const std::vector<NCAAEventStandard>& ncaaStandards(NCAADivision division, bool women, const QString& season)
{
    // Both arms are references to the statics, so choosing a season copies no table. The match is
    // exact, so "2025-26 " with a trailing space falls to the later season.
    const auto& tables = season == QLatin1String("2025-26") ? ncaaTables2025_26() : ncaaTables2026_27();
    // These texts must be formed just as tableOf forms them, through rawValue and the same two
    // gender words, because the search compares text and does not rely on the order of the tables.
    const QString divisionText = rawValue(division);
    const QString genderText = women ? QStringLiteral("Women") : QStringLiteral("Men");
    for (const NCAADivisionStandards& table : tables) {
        if (table.division == divisionText && table.gender == genderText)
            return table.standards;
    }
    // The return type is a reference, so the empty list has to outlive the call; a local or
    // temporary vector would leave the caller with a dangling one.
    static const std::vector<NCAAEventStandard> none;
    return none;
}

} // namespace qvl
