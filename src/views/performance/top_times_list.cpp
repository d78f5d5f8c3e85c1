#include "views/performance/top_times_list.h"

#include "analysis/athlete_ages.h"
#include "analysis/best_time.h"
#include "analysis/personal_bests.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/team_database.h"

#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace qvl {

namespace top_times_list {
namespace {

// Fewer athletes than this are searched on the calling thread alone: a
// helper thread would cost more to start than it saves. Results cost far
// less each, so the relay list needs more of them.
constexpr size_t kAthletesPerThread = 2000;
constexpr size_t kResultsPerThread = 50000;
// The searches wait on memory, not on the processor; a few threads overlap
// those waits, and more would only take cores from the rest of the program.
constexpr size_t kMostThreads = 4;
// How far ahead of the result it filters the relay list asks for one.
constexpr size_t kRelayPrefetchAhead = 16;

// How many consecutive ranges `searchAll` splits `count` items into.
size_t searchParts(size_t count, size_t perThread)
{
    const size_t cores = size_t(std::max(1, QThread::idealThreadCount()));
    return std::clamp<size_t>(count / perThread, 1, std::min(cores, kMostThreads));
}

// Calls search(part, begin, end) for the `parts` consecutive ranges that
// together cover [0, count), on the calling thread and a helper per further
// part. Each range must write only its own slots; the first exception thrown
// by any range is thrown here once all have ended.
template <typename Search>
void searchAll(size_t count, size_t parts, const Search& search)
{
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](size_t part) {
        try {
            search(part, part * count / parts, (part + 1) * count / parts);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    size_t part = 1;
    for (; part < parts; ++part) {
        try {
            helpers.emplace_back(run, part);
        } catch (const std::system_error&) {
            break; // the calling thread takes the ranges left
        }
    }
    run(0);
    for (; part < parts; ++part)
        run(part);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace
} // namespace top_times_list

namespace {

QString decimalText(QString text)
{
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString dayText(const std::optional<QDateTime>& date)
{
    return date ? screenDateText(*date) : QString();
}

QString individualTimeText(const BestTime& best)
{
    if (!(best.time > 0))
        return QStringLiteral("NT");
    QString text = decimalText(formatSwimTime(best.time, false)) + rawValue(best.displayCourse);
    if (best.converted)
        text += QLatin1Char('\'');
    return text;
}

BestTimeOptions searchOptions(const TeamDatabase& database, const std::optional<QDateTime>& since,
                              const std::optional<QDateTime>& until)
{
    BestTimeOptions options;
    options.since = since;
    options.until = until;
    options.includeRelayLeadOff = database.preferences.useRelayLeadOffSplits;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;
    return options;
}

QList<TopTimesRow> individualRows(const TopTimesState& state, const TeamDatabase& database,
                                  const DatabaseIndex& index, const BestTimeOptions& options,
                                  const TimeStandardSet* standards, qint64 topN)
{
    // Pointers into the database's athletes: a ranking of copies would copy
    // every matching athlete, and sort the copies, on every redraw.
    struct Ranked {
        const Athlete* athlete = nullptr;
        BestTime best;
        size_t position = 0; // in the database's list
    };
    std::vector<Ranked> ranked;
    const EventKey& event = state.eventKey;
    // The age range places each swim by the age it was swum at, not the
    // athlete by today's age: last summer's 9-10 list is of the swims swum
    // at 9 and 10.
    AthleteFilter anyAge = state.filter;
    anyAge.lowAge = 0;
    anyAge.highAge = 109;
    const std::vector<const Athlete*> athletes = anyAge.matching(database.athletes, index);
    // Every athlete's group first, so that the next one's swims can be asked
    // for while this one's are searched.
    std::vector<const SharedList<SwimResult>*> groups;
    groups.reserve(athletes.size());
    for (const Athlete* athlete : athletes)
        groups.push_back(detail::athleteSwims(athlete->id, index));
    std::vector<std::optional<BestTime>> bests(athletes.size());
    const size_t parts = top_times_list::searchParts(athletes.size(), top_times_list::kAthletesPerThread);
    top_times_list::searchAll(athletes.size(), parts, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (i + 1 < end)
                detail::prefetchSwims(groups[i + 1]);
            if (state.convert) {
                bests[i] = detail::bestTimeInSwims(groups[i], event.stroke, event.distance, event.isRelay,
                                                   state.course, athletes[i]->gender, database, index, options);
            } else if (const SwimResult* swim = detail::fastestAcceptedSwim(groups[i], event.stroke, event.distance,
                                                                             state.course, index, options)) {
                bests[i] = detail::unconvertedBestTime(*swim, index);
            }
        }
    });
    for (size_t i = 0; i < athletes.size(); ++i) {
        if (bests[i])
            ranked.push_back({athletes[i], std::move(*bests[i]), ranked.size()});
    }
    // The fastest first; equal times in the roster's name order, and equal
    // names in the database's. The name keys are made only for the athletes
    // whose times tie.
    QHash<const Athlete*, QList<uint>> nameKeys;
    // (A copy, not a reference: a later insertion may move the table's
    // values.)
    const auto nameKey = [&nameKeys](const Athlete* athlete) -> QList<uint> {
        auto it = nameKeys.constFind(athlete);
        if (it == nameKeys.cend())
            it = nameKeys.insert(athlete, rosterSortKey(*athlete));
        return *it;
    };
    const auto faster = [&nameKey](const Ranked& a, const Ranked& b) {
        // (A time that is not a number, should one come, sorts last.)
        const bool aNumber = !std::isnan(a.best.time);
        const bool bNumber = !std::isnan(b.best.time);
        if (aNumber != bNumber)
            return aNumber;
        if (aNumber && a.best.time != b.best.time)
            return a.best.time < b.best.time;
        const QList<uint> x = nameKey(a.athlete);
        const QList<uint> y = nameKey(b.athlete);
        if (x != y)
            return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
        return a.position < b.position;
    };
    if (qint64(ranked.size()) > topN) {
        std::partial_sort(ranked.begin(), ranked.begin() + std::ptrdiff_t(topN), ranked.end(), faster);
        ranked.resize(size_t(topN));
    } else {
        std::sort(ranked.begin(), ranked.end(), faster);
    }

    QList<TopTimesRow> rows;
    rows.reserve(qsizetype(ranked.size()));
    for (const Ranked& r : ranked) {
        TopTimesRow row;
        row.rank = rows.size() + 1;
        row.name = r.athlete->displayName();
        // The age at the swim, as the swim's own list counts it.
        const std::optional<qint64> age = ageAtBestTime(*r.athlete, r.best.resultID, index);
        row.age = age ? QString::number(*age) : QString();
        row.team = r.athlete->teamID && index.team(r.athlete->teamID) ? index.team(r.athlete->teamID)->code : QString();
        row.time = individualTimeText(r.best);
        if (standards) {
            row.tag = achievedDesignator(*standards, r.best.time, state.course, r.athlete->gender, event.stroke,
                                         event.distance, event.isRelay, age.value_or(r.athlete->age))
                          .value_or(QString());
        }
        row.meet = r.best.meetName;
        row.date = dayText(r.best.date);
        rows.append(row);
    }
    return rows;
}

QString relayName(const SwimResult& swim, const DatabaseIndex& index)
{
    QStringList legs;
    const size_t count = std::min<size_t>(swim.relayLegs.size(), 4);
    for (size_t i = 0; i < count; ++i) {
        const std::optional<QUuid>& leg = swim.relayLegs[i];
        if (!leg)
            continue;
        const Athlete* athlete = index.athlete(leg);
        legs << (athlete ? athlete->displayName() : QStringLiteral("—"));
    }
    const Team* team = index.team(swim.teamID);
    return (team ? team->code : QString()) + QStringLiteral(" '") + swim.relayLetter + QStringLiteral("' — ")
        + legs.join(QStringLiteral(", "));
}

QList<TopTimesRow> relayRows(const TopTimesState& state, const TeamDatabase& database, const DatabaseIndex& index,
                             const std::optional<QDateTime>& since, const std::optional<QDateTime>& until,
                             qint64 topN)
{
    const EventKey event{state.eventKey.stroke, state.eventKey.distance, true};
    // The relays of each range of the results, in stored order, put
    // together in that order.
    const SharedList<SwimResult>& results = database.results;
    const size_t count = size_t(results.size());
    const size_t parts = top_times_list::searchParts(count, top_times_list::kResultsPerThread);
    std::vector<std::vector<const SwimResult*>> found(parts);
    top_times_list::searchAll(count, parts, [&](size_t part, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            // Each result is a block of its own and most are turned away on
            // their relay flag: asking for that flag a few results ahead
            // lets the waits on memory overlap.
            if (i + top_times_list::kRelayPrefetchAhead < end)
                __builtin_prefetch(&results.at(qsizetype(i + top_times_list::kRelayPrefetchAhead)).isRelay);
            const SwimResult& swim = results.at(qsizetype(i));
            if (topTimesAcceptsRelaySwim(swim, event, since, until, state, index))
                found[part].push_back(&swim);
        }
    });
    std::vector<const SwimResult*> swims;
    for (const std::vector<const SwimResult*>& relays : found)
        swims.insert(swims.end(), relays.cbegin(), relays.cend());
    std::stable_sort(swims.begin(), swims.end(),
                     [](const SwimResult* a, const SwimResult* b) { return a->time < b->time; });

    QList<TopTimesRow> rows;
    QSet<QString> seen;
    for (const SwimResult* swim : swims) {
        if (rows.size() >= topN)
            break;
        const QString key = (swim->teamID ? swim->teamID->toString(QUuid::WithoutBraces) : QString())
            + QLatin1Char('|') + swim->relayLetter;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const Meet* meet = index.meet(swim->meetID);
        TopTimesRow row;
        row.rank = rows.size() + 1;
        row.name = relayName(*swim, index);
        row.team = index.teamCode(swim->teamID);
        row.time = decimalText(formatSwimTime(swim->time, false));
        row.meet = meet ? meet->name : QString();
        row.date = meet ? screenDateText(meet->startDate) : QString();
        rows.append(row);
    }
    return rows;
}

} // namespace

std::optional<QDateTime> topTimesEffectiveSince(const TopTimesState& state, const TopTimesWindow& window)
{
    if (state.since) {
        const QDateTime start = sharedGregorianCalendar().startOfDay(*state.since);
        return start.isValid() ? start : *state.since;
    }
    return window.intervalStart;
}

std::optional<QDateTime> topTimesEffectiveUntil(const TopTimesState& state, const TopTimesWindow& window)
{
    if (state.since)
        return std::nullopt;
    return window.windowEnd;
}

bool topTimesAcceptsRelaySwim(const SwimResult& swim, const EventKey& event, const std::optional<QDateTime>& since,
                              const std::optional<QDateTime>& until, const TopTimesState& state,
                              const DatabaseIndex& index)
{
    if (!swim.isRelay || !event.isRelay || swim.stroke != event.stroke || swim.distance != event.distance)
        return false;
    if (swim.course != state.course || !(swim.time > 0) || swim.status != ResultStatus::ok)
        return false;
    if (state.filter.teamID && swim.teamID != state.filter.teamID)
        return false;
    if (state.filter.gender && swim.gender != *state.filter.gender)
        return false;
    // A relay is listed under the age group it swam in, as a swim is under
    // the age it was swum at.
    if (!relaySwumInAges(swim, state.filter.lowAge, state.filter.highAge, index))
        return false;
    if (since || until) {
        const Meet* meet = index.meet(swim.meetID);
        if (!meet)
            return false;
        if (since && meet->startDate < *since)
            return false;
        if (until && meet->startDate > *until)
            return false;
    }
    return true;
}

QList<TopTimesRow> topTimesRows(const TopTimesState& state, const TeamDatabase& database, const DatabaseIndex& index,
                                const TopTimesWindow& window)
{
    const qint64 topN = std::max<qint64>(state.topN, 0);
    const std::optional<QDateTime> since = topTimesEffectiveSince(state, window);
    const std::optional<QDateTime> until = topTimesEffectiveUntil(state, window);
    if (state.showRelays || state.eventKey.isRelay)
        return relayRows(state, database, index, since, until, topN);

    const TimeStandardSet* standards = nullptr;
    if (state.standardID) {
        for (const TimeStandardSet& set : database.standards) {
            if (set.id == *state.standardID) {
                standards = &set;
                break;
            }
        }
    }
    BestTimeOptions options = searchOptions(database, since, until);
    options.lowAge = state.filter.lowAge;
    options.highAge = state.filter.highAge;
    options.agesAtSwim = true;
    return individualRows(state, database, index, options, standards, topN);
}

} // namespace qvl
