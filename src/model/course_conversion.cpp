/*
 * Converts a swim time between yards, short course metres and long course metres by one of four
 * sets of factors, and lists the published factors as rows of text. convertSwimTime first turns
 * away what has no conversion, then calls the helper of the set in force. The age group, NFHS and
 * NCAA helpers return no value when they cannot convert: the age group set then leaves the time as
 * it was, while the other two fall back on the standard conversion. The factor tables are built on
 * first use and only read afterwards.
 */
#include "model/course_conversion.h"

#include "model/preferences.h"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

namespace qvl {

namespace {

using EventTriple = std::tuple<Stroke, qint64, bool>;

// Both factors are multiplied by, never divided. They are rounded separately, so they are not
// exact inverses (1.116 * 0.8961 is about 1.00005), and a time converted there and back may differ
// slightly.
struct NfhsFactors {
    double yardsToMeters;
    double metersToYards;
};

struct NfhsRow {
    EventTriple event;
    NfhsFactors women;
    NfhsFactors men;
};

// One factor for each gender, from long course metres to yards; the opposite direction divides by
// the same number.
struct NcaaRow {
    EventTriple event;
    double women;
    double men;
};

// The individual 500 free row also serves the 400 in metres, which convertNfhs looks up under 500.
// That is why its factor is below 1 towards metres: the metric race is the shorter one.
const std::vector<NfhsRow>& nfhsRows()
{
    static const std::vector<NfhsRow> rows{
        {{Stroke::im, 200, true}, {1.116, 0.8961}, {1.115, 0.8969}},
        {{Stroke::free, 200, false}, {1.108, 0.9025}, {1.108, 0.9025}},
        {{Stroke::im, 200, false}, {1.11, 0.9009}, {1.111, 0.9001}},
        {{Stroke::free, 50, false}, {1.115, 0.8969}, {1.119, 0.8937}},
        {{Stroke::fly, 100, false}, {1.111, 0.9001}, {1.114, 0.8977}},
        {{Stroke::free, 100, false}, {1.112, 0.8993}, {1.111, 0.9001}},
        {{Stroke::free, 500, false}, {0.8772, 1.14}, {0.878, 1.139}},
        {{Stroke::free, 200, true}, {1.117, 0.8953}, {1.116, 0.8961}},
        {{Stroke::back, 100, false}, {1.111, 0.9001}, {1.111, 0.9001}},
        {{Stroke::breast, 100, false}, {1.112, 0.8993}, {1.11, 0.9009}},
        {{Stroke::free, 400, true}, {1.114, 0.8977}, {1.114, 0.8977}},
    };
    return rows;
}

// Individual freestyle is listed under metric distances only, so a yards distance such as 1650
// must pass through mappedDistance before the lookup.
const std::vector<NcaaRow>& ncaaLongCourseRows()
{
    static const std::vector<NcaaRow> rows{
        {{Stroke::free, 50, false}, 0.881, 0.87},
        {{Stroke::free, 100, false}, 0.884, 0.873},
        {{Stroke::free, 200, false}, 0.884, 0.875},
        {{Stroke::free, 400, false}, 1.122, 1.115},
        {{Stroke::free, 800, false}, 1.13, 1.115},
        {{Stroke::free, 1500, false}, 0.985, 0.975},
        {{Stroke::back, 100, false}, 0.863, 0.845},
        {{Stroke::back, 200, false}, 0.867, 0.859},
        {{Stroke::breast, 100, false}, 0.88, 0.866},
        {{Stroke::breast, 200, false}, 0.888, 0.868},
        {{Stroke::fly, 100, false}, 0.887, 0.878},
        {{Stroke::fly, 200, false}, 0.891, 0.876},
        {{Stroke::im, 200, false}, 0.877, 0.867},
        {{Stroke::im, 400, false}, 0.886, 0.875},
        {{Stroke::free, 200, true}, 0.881, 0.87},
        {{Stroke::free, 400, true}, 0.884, 0.873},
        {{Stroke::free, 800, true}, 0.884, 0.877},
        {{Stroke::im, 200, true}, 0.879, 0.868},
        {{Stroke::im, 400, true}, 0.878, 0.866},
    };
    return rows;
}

const std::map<EventTriple, NfhsRow>& nfhsTable()
{
    static const std::map<EventTriple, NfhsRow> table = [] {
        std::map<EventTriple, NfhsRow> m;
        // emplace keeps the first row of an event. A second row for the same event would still
        // appear in conversionFactorRows, which reads the list, but would not be used to convert.
        for (const NfhsRow& row : nfhsRows())
            m.emplace(row.event, row);
        return m;
    }();
    return table;
}

const std::map<EventTriple, NcaaRow>& ncaaLongCourseTable()
{
    static const std::map<EventTriple, NcaaRow> table = [] {
        std::map<EventTriple, NcaaRow> m;
        for (const NcaaRow& row : ncaaLongCourseRows())
            m.emplace(row.event, row);
        return m;
    }();
    return table;
}

double roundHundredths(double t)
{
    return std::round(t * 100.0) / 100.0; // std::round takes halves away from zero
}

bool freeIndividual(Stroke stroke, bool isRelay)
{
    return stroke == Stroke::free && !isRelay;
}

// Gives the metric partner of a yards distance and leaves other numbers alone, so a distance that
// is already metric passes through unchanged. It knows nothing of the stroke; callers decide
// whether the mapping applies.
qint64 mappedDistance(qint64 distance)
{
    switch (distance) {
    case 500: return 400;
    case 1000: return 800;
    case 1650: return 1500;
    default: return distance;
    }
}

// A factor taken from the document must be usable as a divisor or
// multiplier; anything else leaves the time unconverted.
bool usableFactor(double f)
{
    return std::isfinite(f) && f > 0;
}

// Works by way of short course metres and rounds only once, at the end. A 100 free of 60.00 from
// long course to yards is 60 / 1.02 = 58.824, then / 1.11 = 52.994, giving 52.99.
double convertStandard(double time, Course from, Course to, Stroke stroke, qint64 distance, bool isRelay)
{
    double t = from == Course::lcm ? time / 1.02 : time;
    // True when exactly one side is yards; between the two metre courses only the 1.02 steps
    // apply. An individual 500 free of 300.00 in yards takes 0.875 instead of 1.11 and becomes
    // 262.50.
    if ((from == Course::scy) != (to == Course::scy)) {
        double f = 1.11;
        if (freeIndividual(stroke, isRelay)) {
            const auto& factors = freeDistanceFactors();
            if (const auto it = factors.find(distance); it != factors.end())
                f = it->second;
        }
        t = from == Course::scy ? time * f : t / f;
    }
    if (to == Course::lcm)
        t *= 1.02;
    return roundHundredths(t);
}

double turnValue(Stroke stroke, const AgeGroupConversion& c)
{
    switch (stroke) {
    case Stroke::free: return c.turnFree;
    case Stroke::back: return c.turnBack;
    case Stroke::breast: return c.turnBreast;
    case Stroke::fly: return c.turnFly;
    default: return c.turnIM;
    }
}

// None when the database's factors cannot be used (zero, negative or not
// finite): the time then stays as it is rather than being divided by them.
std::optional<double> convertAgeGroup(double time, Course from, Course to, Stroke stroke, qint64 distance,
                                      bool isRelay, const AgeGroupConversion& c)
{
    const qint64 d = mappedDistance(distance);
    // The extra turns of a 25 pool over a 50 pool, in whole-number division: 200 gives 7 - 3 = 4.
    // The mapped distance is used, so a 500 counts as a 400 and gives 15 - 7 = 8.
    const double turns = double((d / 25 - 1) - (d / 50 - 1));
    const double turn = turnValue(stroke, c);

    double yardsFactor = c.yardsToSCM;
    // These tests use the distance as given, so both numbers of each pair are named. Relays and
    // other strokes keep the general yards factor whatever their distance.
    if (freeIndividual(stroke, isRelay)) {
        if (distance == 400 || distance == 500)
            yardsFactor = c.ld500to400;
        else if (distance == 800 || distance == 1000)
            yardsFactor = c.ld1000to800;
        else if (distance == 1500 || distance == 1650)
            yardsFactor = c.ld1650to1500;
    }
    const double straight = 1 + c.straightFactor;

    // To short-course metres first.
    const bool longCourse = from == Course::lcm || to == Course::lcm;
    // Only the settings this conversion will use are checked, so a bad yards factor does not stop
    // a metres to metres conversion. A turn value is added or subtracted and need only be finite;
    // the straight factor may become a divisor and must also be above zero.
    if (longCourse && (c.useTurnValues ? !std::isfinite(turn) : !usableFactor(straight)))
        return std::nullopt;
    const bool yards = from == Course::scy || to == Course::scy;
    if (yards && !usableFactor(yardsFactor))
        return std::nullopt;

    // To short-course metres first, then to the target course.
    double t = time;
    // At most one branch of each pair runs, and short course metres need neither. With a turn
    // value of 0.8 and a yards factor of 1.11, a 100 free of 60.00 from long course to yards
    // becomes 60 - 2 * 0.8 = 58.40, then / 1.11 = 52.61.
    if (from == Course::lcm)
        t = c.useTurnValues ? t - turns * turn : t / straight;
    else if (from == Course::scy)
        t = t * yardsFactor;
    if (to == Course::lcm)
        t = c.useTurnValues ? t + turns * turn : t * straight;
    else if (to == Course::scy)
        t = t / yardsFactor;
    // Finite settings can still overflow to infinity when multiplied or divided, so the result is
    // tested as well.
    if (!std::isfinite(t))
        return std::nullopt;
    return roundHundredths(t);
}

// There is no target course parameter: the caller must pass only conversions between yards and
// short course metres, because any start other than yards is taken as metres. A women's 500 free
// of 300.00 in yards gives 300 * 0.8772 = 263.16.
std::optional<double> convertNfhs(double time, Course from, Stroke stroke, qint64 distance, bool isRelay, Gender gender)
{
    const qint64 key = freeIndividual(stroke, isRelay) && distance == 400 ? 500 : distance;
    const auto& table = nfhsTable();
    const auto it = table.find({stroke, key, isRelay});
    if (it == table.end())
        return std::nullopt;
    const NfhsFactors& f = gender == Gender::female ? it->second.women : it->second.men;
    return roundHundredths(time * (from == Course::scy ? f.yardsToMeters : f.metersToYards));
}

// Whatever the pair of courses, f leads from metres to yards, so a start in yards divides by it
// and a start in metres multiplies. Metres to metres has no factor here and returns none. Once
// that is ruled out, exactly one side is yards, and the else branch below is always long course.
std::optional<double> convertNcaa(double time, Course from, Course to, Stroke stroke, qint64 distance, bool isRelay,
                                  Gender gender)
{
    const bool scmLcm = (from == Course::scm && to == Course::lcm) || (from == Course::lcm && to == Course::scm);
    if (scmLcm)
        return std::nullopt;
    double f = 0.906;
    const bool scyScm = (from == Course::scy && to == Course::scm) || (from == Course::scm && to == Course::scy);
    if (scyScm) {
        // Individual distance freestyle has factors above 1 because the yards race is longer than
        // its metric partner. A relay of 400 or 800 keeps 0.906.
        if (freeIndividual(stroke, isRelay)) {
            const qint64 d = mappedDistance(distance);
            if (d == 400 || d == 800)
                f = 1.153;
            else if (d == 1500)
                f = 1.013;
        }
    } else {
        const auto factor = ncaaLongCourseToYardsFactor(stroke, distance, isRelay, gender);
        if (!factor)
            return std::nullopt;
        f = *factor;
    }
    if (from == Course::scy)
        return roundHundredths(time / f);
    // Towards yards the time is cut down to hundredths, not rounded.
    const double thousandths = std::round(time * f * 100000.0) / 1000.0;
    return std::floor(thousandths) / 100.0;
}

// Up to six significant digits without trailing zeros, and always with a point whatever the
// locale. to_chars writes no terminating null, so the length is passed along.
QString formatG(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString relayLetter(bool isRelay)
{
    return isRelay ? QStringLiteral("R") : QStringLiteral("I");
}

ConversionEvent toEvent(const EventTriple& e)
{
    return ConversionEvent{std::get<0>(e), std::get<1>(e), std::get<2>(e)};
}

} // namespace

const std::map<qint64, double>& freeDistanceFactors()
{
    static const std::map<qint64, double> factors{
        {400, 0.875}, {500, 0.875}, {800, 0.875}, {1000, 0.875}, {1500, 0.997}, {1650, 0.997},
    };
    return factors;
}

std::optional<double> ncaaLongCourseToYardsFactor(Stroke stroke, qint64 distance, bool isRelay, Gender gender)
{
    // Only individual freestyle is mapped to its metric distance; other strokes and relays are
    // looked up under the distance as given.
    const qint64 d = freeIndividual(stroke, isRelay) ? mappedDistance(distance) : distance;
    const auto& table = ncaaLongCourseTable();
    const auto it = table.find({stroke, d, isRelay});
    if (it == table.end())
        return std::nullopt;
    return gender == Gender::female ? it->second.women : it->second.men;
}

ConvertedTime convertSwimTime(double time, Course from, Course to, Stroke stroke, qint64 distance, bool isRelay,
                              Gender gender, const Preferences& preferences)
{
    // Written as !(time > 0) so that NaN is turned away along with zero and negative times; time
    // <= 0 would let it through.
    if (!(time > 0) || !std::isfinite(time) || from == to || stroke == Stroke::diving)
        return {time, false};

    switch (preferences.effectiveConversionSet()) {
    case ConversionSet::ageGroup:
        if (const auto t = convertAgeGroup(time, from, to, stroke, distance, isRelay, preferences.ageGroupConversion))
            return {*t, true};
        return {time, false};
    case ConversionSet::nfhs: {
        // The NFHS factors join yards and short course metres only. A conversion to or from long
        // course, or an event without a row such as the 200 back, leaves the switch and gets the
        // standard conversion.
        const bool yardsAndShort = (from == Course::scy && to == Course::scm) || (from == Course::scm && to == Course::scy);
        if (yardsAndShort) {
            if (const auto t = convertNfhs(time, from, stroke, distance, isRelay, gender))
                return {*t, true};
        }
        break;
    }
    case ConversionSet::ncaa:
        if (const auto t = convertNcaa(time, from, to, stroke, distance, isRelay, gender))
            return {*t, true};
        break;
    case ConversionSet::standard:
        break;
    }
    return {convertStandard(time, from, to, stroke, distance, isRelay), true};
}

bool eventSortsBefore(const ConversionEvent& a, const ConversionEvent& b)
{
    auto key = [](const ConversionEvent& e) {
        // Packs the sort order into one number: with a stroke index of 2, an individual 200 gives
        // 30200 and a relay 200 gives 130200. The order holds while distances stay below 10000 and
        // stroke indexes below 10; beyond that the parts would run into each other.
        return qint64(caseIndex(e.stroke)) * 10000 + (e.isRelay ? 100000 : 0) + 10000 + e.distance;
    };
    return key(a) < key(b);
}

QString conversionSetName(ConversionSet set)
{
    switch (set) {
    case ConversionSet::standard: return QStringLiteral("Standard (Hy-Tek compatible)");
    case ConversionSet::ageGroup: return QStringLiteral("Age Group (turn values)");
    case ConversionSet::ncaa: return QStringLiteral("NCAA published factors (College)");
    case ConversionSet::nfhs: return QStringLiteral("NFHS published factors (High School)");
    }
    // Reached only by a value outside the enum, since the switch returns for each of its cases.
    return QStringLiteral("Standard (Hy-Tek compatible)");
}

// Lists women before men within each published set, and sorts the events in each block with
// eventSortsBefore.
std::vector<QStringList> conversionFactorRows()
{
    std::vector<QStringList> rows;

    // A copy, because the shared list is constant and sorting has to rearrange the rows.
    std::vector<NfhsRow> nfhs = nfhsRows();
    std::stable_sort(nfhs.begin(), nfhs.end(),
                     [](const NfhsRow& a, const NfhsRow& b) { return eventSortsBefore(toEvent(a.event), toEvent(b.event)); });
    auto nfhsEventText = [](const EventTriple& e) {
        const auto [stroke, distance, isRelay] = e;
        if (stroke == Stroke::free && distance == 500 && !isRelay)
            return QStringLiteral("500 Free / 400 Free");
        return eventDisplayName(stroke, distance, isRelay);
    };
    for (const bool women : {true, false}) {
        for (const NfhsRow& row : nfhs) {
            const NfhsFactors& f = women ? row.women : row.men;
            rows.push_back({QStringLiteral("NFHS"), women ? QStringLiteral("F") : QStringLiteral("M"),
                            relayLetter(std::get<2>(row.event)), nfhsEventText(row.event), formatG(f.yardsToMeters),
                            formatG(f.metersToYards)});
        }
    }

    std::vector<NcaaRow> ncaa = ncaaLongCourseRows();
    std::stable_sort(ncaa.begin(), ncaa.end(),
                     [](const NcaaRow& a, const NcaaRow& b) { return eventSortsBefore(toEvent(a.event), toEvent(b.event)); });
    for (const bool women : {true, false}) {
        for (const NcaaRow& row : ncaa) {
            const auto [stroke, distance, isRelay] = row.event;
            // The first factor column stays empty: the set has a single factor, towards yards, and
            // no separate one for the way back.
            rows.push_back({QStringLiteral("NCAA LCM"), women ? QStringLiteral("F") : QStringLiteral("M"),
                            relayLetter(isRelay), eventDisplayName(stroke, distance, isRelay), QString(),
                            formatG(women ? row.women : row.men)});
        }
    }

    // These three rows repeat the numbers written out in convertNcaa and are not read from a
    // table, so a changed factor has to be changed in both places. The last row has no relay
    // letter because its factor also covers relays.
    rows.push_back({QStringLiteral("NCAA SCM"), QString(), QStringLiteral("I"),
                    QStringLiteral("400 / 800 Free \u2192 500 / 1000"), QString(), formatG(1.153)});
    rows.push_back({QStringLiteral("NCAA SCM"), QString(), QStringLiteral("I"), QStringLiteral("1500 Free \u2192 1650"),
                    QString(), formatG(1.013)});
    rows.push_back({QStringLiteral("NCAA SCM"), QString(), QString(), QStringLiteral("All other events"), QString(),
                    formatG(0.906)});
    return rows;
}

} // namespace qvl
