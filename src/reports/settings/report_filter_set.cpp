/*
 * Saves and restores a report's filter set as JSON and does the work behind several of its fields:
 * display labels, the split style of a report, the order of athletes and the text form of number
 * ranges. `toJson` and `fromJson` are tied together by their key names, and reading starts from a
 * default set and takes each key by itself, so one unreadable value costs only its own field.
 * Athletes are sorted by keys computed beforehand, first into a base order and then by the chosen
 * field. `parseNumberRanges` and `formatNumberRanges` are counterparts that turn typed text into a
 * set of numbers and back.
 */
#include "reports/settings/report_filter_set.h"

#include "model/database_index.h"
#include "model/json_set_coding.h"
#include "model/text_fields.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>

namespace qvl {

// These labels are for display only. The saved filters hold `rawValue`, so rewording a label does
// not affect stored data.
QString displayName(ReportRelayMode mode)
{
    switch (mode) {
    case ReportRelayMode::both: return QStringLiteral("Individual & relays");
    case ReportRelayMode::individual: return QStringLiteral("Individual only");
    case ReportRelayMode::relay: return QStringLiteral("Relays only");
    }
    return {};
}

QString displayName(ReportHeatParity parity)
{
    switch (parity) {
    case ReportHeatParity::all: return QStringLiteral("All heats");
    case ReportHeatParity::odd: return QStringLiteral("Odd heats");
    case ReportHeatParity::even: return QStringLiteral("Even heats");
    }
    return {};
}

QString displayName(ReportAthleteSort sort)
{
    switch (sort) {
    case ReportAthleteSort::lastName: return QStringLiteral("Last name");
    case ReportAthleteSort::firstName: return QStringLiteral("First name");
    case ReportAthleteSort::ageYoungest: return QStringLiteral("Age (youngest first)");
    case ReportAthleteSort::ageOldest: return QStringLiteral("Age (oldest first)");
    case ReportAthleteSort::team: return QStringLiteral("Team, then name");
    case ReportAthleteSort::group: return QStringLiteral("Group, then name");
    case ReportAthleteSort::gender: return QStringLiteral("Gender, then name");
    }
    return {};
}

namespace {

// Reads one key; a missing, null or unreadable value leaves `field` alone.
template <typename T>
void readLeniently(const QJsonObject& o, const char* key, T& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return;
    // The assignment happens only after the read has returned, so a read that throws leaves the
    // default in `field`. Only `JsonReadError` is absorbed; any other exception passes through.
    try {
        field = JsonCoder<T>::read(v);
    } catch (const JsonReadError&) {
    }
}

// Chosen over the general template for optional fields because it is more specialised. It reads
// the inner type, so a missing or null key leaves a fresh optional empty.
template <typename T>
void readLeniently(const QJsonObject& o, const char* key, std::optional<T>& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return;
    try {
        field = JsonCoder<T>::read(v);
    } catch (const JsonReadError&) {
    }
}

template <typename T>
void readSet(const QJsonObject& o, const char* key, std::set<T>& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return;
    try {
        // Replaces the whole set in one step, so a read that throws leaves the earlier values
        // complete.
        field = SetJson<T>::fromJson(v).values;
    } catch (const JsonReadError&) {
    }
}

// An empty optional writes no key at all, which the reader takes as "leave the field empty", so
// the state survives a round trip.
template <typename T>
void writeOptional(QJsonObject& o, const char* key, const std::optional<T>& field)
{
    if (field)
        o.insert(QLatin1String(key), JsonCoder<T>::write(*field));
}

template <typename T>
QJsonArray setArray(const std::set<T>& values)
{
    // A `std::set` iterates in ascending order, so equal sets give equal arrays.
    QJsonArray a;
    for (const T& v : values)
        a.append(JsonCoder<T>::write(v));
    return a;
}

} // namespace

// Each key here must match the one read in `fromJson`; a key spelled differently would be ignored
// on reading and the field would silently return to its default. The order of the inserts does not
// matter, as `QJsonObject` keeps its keys sorted.
QJsonValue ReportFilterSet::toJson() const
{
    QJsonObject o;
    QJsonArray teams;
    for (const QUuid& id : teamIDs)
        teams.append(JsonCoder<QUuid>::write(id));
    o.insert(QStringLiteral("teamIDs"), teams);
    writeOptional(o, "gender", gender);
    o.insert(QStringLiteral("group"), group);
    o.insert(QStringLiteral("lowAge"), lowAge);
    o.insert(QStringLiteral("highAge"), highAge);
    o.insert(QStringLiteral("includeInactive"), includeInactive);
    o.insert(QStringLiteral("athleteSort"), rawValue(athleteSort));
    o.insert(QStringLiteral("eventNumbers"), eventNumbers);
    o.insert(QStringLiteral("sessions"), setArray(sessions));
    o.insert(QStringLiteral("rounds"), setArray(rounds));
    o.insert(QStringLiteral("strokes"), setArray(strokes));
    o.insert(QStringLiteral("distances"), setArray(distances));
    o.insert(QStringLiteral("relayMode"), rawValue(relayMode));
    o.insert(QStringLiteral("resultCourses"), setArray(resultCourses));
    o.insert(QStringLiteral("includeExhibition"), includeExhibition);
    o.insert(QStringLiteral("includeDQ"), includeDQ);
    o.insert(QStringLiteral("includeNoShows"), includeNoShows);
    o.insert(QStringLiteral("includeDNF"), includeDNF);
    o.insert(QStringLiteral("includeAlternates"), includeAlternates);
    o.insert(QStringLiteral("includeScratched"), includeScratched);
    o.insert(QStringLiteral("includeBonus"), includeBonus);
    o.insert(QStringLiteral("includeSplits"), includeSplits);
    o.insert(QStringLiteral("showConverted"), showConverted);
    o.insert(QStringLiteral("heatParity"), rawValue(heatParity));
    o.insert(QStringLiteral("placesPerEvent"), placesPerEvent);
    o.insert(QStringLiteral("course"), rawValue(course));
    writeOptional(o, "standardID", standardID);
    writeOptional(o, "recordSetID", recordSetID);
    writeOptional(o, "designatorIndex", designatorIndex);
    o.insert(QStringLiteral("eventKey"), eventKey.toJson());
    o.insert(QStringLiteral("topN"), topN);
    o.insert(QStringLiteral("pointsTable"), rawValue(pointsTable));
    writeOptional(o, "opponentID", opponentID);
    writeOptional(o, "scoringFormat", scoringFormat);
    o.insert(QStringLiteral("splitDistance"), splitDistance);
    o.insert(QStringLiteral("page"), page.toJson());
    // Two levels: the report's id, then the column key with its shown value. A report with an
    // empty inner map is still written, as an empty object.
    QJsonObject cols;
    for (const auto& [report, keys] : columns) {
        QJsonObject inner;
        for (const auto& [key, shown] : keys)
            inner.insert(key, shown);
        cols.insert(report, inner);
    }
    o.insert(QStringLiteral("columns"), cols);
    QJsonObject styles;
    for (const auto& [report, style] : splitStyles)
        styles.insert(report, rawValue(style));
    o.insert(QStringLiteral("splitStyles"), styles);
    return o;
}

ReportFilterSet ReportFilterSet::fromJson(const QJsonValue& value)
{
    // Without an object there is nothing to read fields from, so this case is reported to the
    // caller instead of yielding a default set.
    if (!value.isObject())
        throw JsonReadError(QStringLiteral("Report filters are not an object."));
    const QJsonObject o = value.toObject();
    ReportFilterSet f;
    readLeniently(o, "teamIDs", f.teamIDs);
    readLeniently(o, "gender", f.gender);
    readLeniently(o, "group", f.group);
    readLeniently(o, "lowAge", f.lowAge);
    readLeniently(o, "highAge", f.highAge);
    readLeniently(o, "includeInactive", f.includeInactive);
    readLeniently(o, "athleteSort", f.athleteSort);
    readLeniently(o, "eventNumbers", f.eventNumbers);
    readSet(o, "sessions", f.sessions);
    readSet(o, "rounds", f.rounds);
    readSet(o, "strokes", f.strokes);
    readSet(o, "distances", f.distances);
    readLeniently(o, "relayMode", f.relayMode);
    readSet(o, "resultCourses", f.resultCourses);
    readLeniently(o, "includeExhibition", f.includeExhibition);
    readLeniently(o, "includeDQ", f.includeDQ);
    readLeniently(o, "includeNoShows", f.includeNoShows);
    readLeniently(o, "includeDNF", f.includeDNF);
    readLeniently(o, "includeAlternates", f.includeAlternates);
    readLeniently(o, "includeScratched", f.includeScratched);
    readLeniently(o, "includeBonus", f.includeBonus);
    readLeniently(o, "includeSplits", f.includeSplits);
    readLeniently(o, "showConverted", f.showConverted);
    readLeniently(o, "heatParity", f.heatParity);
    readLeniently(o, "placesPerEvent", f.placesPerEvent);
    readLeniently(o, "course", f.course);
    readLeniently(o, "standardID", f.standardID);
    readLeniently(o, "recordSetID", f.recordSetID);
    readLeniently(o, "designatorIndex", f.designatorIndex);
    readLeniently(o, "eventKey", f.eventKey);
    readLeniently(o, "topN", f.topN);
    readLeniently(o, "pointsTable", f.pointsTable);
    readLeniently(o, "opponentID", f.opponentID);
    readLeniently(o, "scoringFormat", f.scoringFormat);
    readLeniently(o, "splitDistance", f.splitDistance);
    // Anything but an object leaves the default page options.
    if (const QJsonValue p = o.value(QStringLiteral("page")); p.isObject())
        f.page = ReportPageOptions::fromJson(p);
    readLeniently(o, "columns", f.columns);
    // Read entry by entry, so one unknown style name is skipped and the other reports keep theirs.
    // A skipped report falls back to the default in `splitStyle`.
    if (const QJsonValue s = o.value(QStringLiteral("splitStyles")); s.isObject()) {
        const QJsonObject styles = s.toObject();
        for (auto it = styles.begin(); it != styles.end(); ++it) {
            if (!it.value().isString())
                continue;
            if (const auto style = enumFromRaw<ReportSplitStyle>(it.value().toString()))
                f.splitStyles.emplace(it.key(), *style);
        }
    }
    return f;
}

ReportSplitStyle ReportFilterSet::splitStyle(const QString& reportID) const
{
    // Uses `find`, so asking about a report never adds an entry that would later be saved. The
    // style is returned even while splits are switched off; callers check `includeSplits`
    // themselves.
    if (const auto it = splitStyles.find(reportID); it != splitStyles.end())
        return it->second;
    return reportID == QLatin1String("zp.resultsScored") ? ReportSplitStyle::both : ReportSplitStyle::cumulative;
}

namespace {

using OrderKey = QList<uint>;

bool keyLess(const OrderKey& x, const OrderKey& y)
{
    // Compares number by number, and a key that is the beginning of a longer one comes first: 5, 7
    // sorts before 5, 7, 1.
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

// The roster's own key, so report lists and pages order names alike.
OrderKey baseKey(const Athlete& a)
{
    return rosterSortKey(a);
}

} // namespace

// Builds both keys on every call, which suits single comparisons; `sortReportAthletes` builds one
// base key per athlete for a whole list.
bool athleteLastFirstAscending(const Athlete& a, const Athlete& b)
{
    return keyLess(baseKey(a), baseKey(b));
}

// Sorts in two passes: all athletes into the base order, then by the chosen field. With a base
// order of Adams (10), Baker (9), Young (9), youngest first gives Baker, Young, Adams. Both passes
// must stay stable, or athletes who tie on the second field would lose their base order.
QList<Athlete> sortReportAthletes(QList<Athlete> athletes, ReportAthleteSort sort, const DatabaseIndex& index)
{
    // Keys are computed once; the stable sorts keep the base order among
    // equal keys, so the order is fully determined.
    std::vector<std::pair<OrderKey, qsizetype>> base;
    base.reserve(size_t(athletes.size()));
    for (qsizetype i = 0; i < athletes.size(); ++i)
        base.emplace_back(baseKey(athletes[i]), i);
    std::stable_sort(base.begin(), base.end(), [](const auto& x, const auto& y) { return keyLess(x.first, y.first); });
    QList<Athlete> ordered;
    ordered.reserve(athletes.size());
    // The keys are already built and each index occurs once, so every athlete is moved out exactly
    // once. `athletes` holds only moved-from values after this loop.
    for (const auto& entry : base)
        ordered.push_back(std::move(athletes[entry.second]));
    // The base order is already the order for this choice, so no second pass is needed.
    if (sort == ReportAthleteSort::lastName)
        return ordered;

    const auto textKey = [&](const Athlete& a) -> QString {
        switch (sort) {
        case ReportAthleteSort::firstName: return a.firstName.toLower();
        case ReportAthleteSort::team: {
            // An athlete without a team, or whose team the index does not find, gets an empty text
            // as key and still stays in the list.
            const Team* team = a.teamID ? index.team(a.teamID) : nullptr;
            return team ? team->code : QString();
        }
        case ReportAthleteSort::group: return a.groupCode;
        case ReportAthleteSort::gender: return rawValue(a.gender);
        // Not reached for the two age sorts, which compare numbers below, nor for last name, which
        // has already returned.
        default: return {};
        }
    };
    if (sort == ReportAthleteSort::ageYoungest)
        std::stable_sort(ordered.begin(), ordered.end(), [](const Athlete& x, const Athlete& y) { return x.age < y.age; });
    else if (sort == ReportAthleteSort::ageOldest)
        std::stable_sort(ordered.begin(), ordered.end(), [](const Athlete& x, const Athlete& y) { return x.age > y.age; });
    else {
        // Pairs each key with its position in the base order, so the sort moves small entries and
        // the athletes themselves are moved once afterwards.
        std::vector<std::pair<OrderKey, qsizetype>> keyed;
        keyed.reserve(size_t(ordered.size()));
        for (qsizetype i = 0; i < ordered.size(); ++i)
            keyed.emplace_back(plainOrderKey(textKey(ordered[i])), i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& x, const auto& y) { return keyLess(x.first, y.first); });
        QList<Athlete> out;
        out.reserve(ordered.size());
        for (const auto& entry : keyed)
            out.push_back(std::move(ordered[entry.second]));
        return out;
    }
    return ordered;
}

namespace {

// A decimal integer with an optional leading "+"; a number beyond the
// 64-bit range is unreadable.
std::optional<qint64> readInteger(QStringView part)
{
    // Only one sign is removed, so "+7" reads as 7 while "++7" fails at the digit check.
    if (part.startsWith(QLatin1Char('+')))
        part = part.mid(1);
    // The length limit counts leading zeros too, and it applies before any text is copied.
    if (part.isEmpty() || part.size() > 40)
        return std::nullopt;
    std::string digits;
    for (QChar c : part) {
        // Admits only ASCII digits, which keeps the cast to `char` exact and turns away digits of
        // other scripts. A minus sign fails here as well, so every number returned is zero or
        // more, which the range arithmetic in `parseNumberRanges` relies on.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digits.push_back(char(c.unicode()));
    }
    qint64 value = 0;
    // `from_chars` reports a value above 9223372036854775807 as an error instead of wrapping
    // round.
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

// "1-3, 5; 9-7" gives 1, 2, 3, 5, 7, 8, 9. Pieces that cannot be read are skipped and the rest
// still count, so the caller gets no sign of them; overlapping ranges merge in the set.
std::set<qint64> parseNumberRanges(const QString& text)
{
    std::set<qint64> out;
    // A space separates pieces just as a comma does, so a range has to be typed without spaces:
    // "1-3" is a range, but "1 - 3" gives only 1 and 3.
    static const QRegularExpression separators(QStringLiteral("[,; ]"));
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    for (QString piece : pieces) {
        // Removes whitespace the separators do not split on, such as a tab or line break at the
        // edge of a piece.
        piece = piece.trimmed();
        if (piece.isEmpty())
            continue;
        // Empty parts are dropped, so "5-" and "-5" both read as 5. "1-2-3" has three parts and a
        // lone dash has none, and both are ignored.
        const QStringList parts = piece.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (parts.size() == 1) {
            if (const auto n = readInteger(parts[0]))
                out.insert(*n);
        } else if (parts.size() == 2) {
            const auto a = readInteger(parts[0]);
            const auto b = readInteger(parts[1]);
            if (!a || !b)
                continue;
            // The ends may come in either order: "9-7" means 7 to 9.
            const qint64 low = std::min(*a, *b);
            const qint64 high = std::max(*a, *b);
            // Both are non-negative, so the difference cannot overflow; the
            // loop counts steps, never compares past the largest number.
            const qint64 span = high - low;
            // Keeps one typed range from filling the set with a huge number of values. "1-2001"
            // has a span of 2000 and is accepted with 2001 numbers; "1-2002" is skipped as a
            // whole, not cut short.
            if (span > 2000)
                continue;
            for (qint64 step = 0; step <= span; ++step)
                out.insert(low + step);
        }
    }
    return out;
}

// Joins runs of consecutive numbers: 1, 2, 3, 5, 7, 8 becomes "1-3, 5, 7-8", and an empty set
// gives an empty text. `parseNumberRanges` reads the result back to the same set while the numbers
// are not negative and no run spans more than 2000.
QString formatNumberRanges(const std::set<qint64>& numbers)
{
    QStringList items;
    auto it = numbers.begin();
    while (it != numbers.end()) {
        const qint64 first = *it;
        qint64 last = first;
        auto next = std::next(it);
        // The check against the largest number comes before `last + 1`, which would otherwise
        // overflow when the set contains that number.
        while (next != numbers.end() && last < std::numeric_limits<qint64>::max() && *next == last + 1) {
            last = *next;
            ++next;
        }
        items << (first == last ? QString::number(first) : QString::number(first) + QLatin1Char('-') + QString::number(last));
        // Continues at the first number outside the run, so each number lands in exactly one item.
        it = next;
    }
    return items.join(QStringLiteral(", "));
}

} // namespace qvl
