#pragma once

// What the result reports share to show a place and points beside every swim
// and to add points up: where a meet's points come from (a chosen format, the
// points stored with the results, or the meet's own setup), the report scorer
// that places and scores final swims without touching the database, a
// result's team and event keys, and orders that come out the same on every
// run.

#include "model/meet.h"
#include "model/meet_scoring_settings.h"
#include "model/shared_list.h"
#include "model/swim_result.h"
#include "reports/context/report_context.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// The place (1 first, 0 none) and points of one result in a report.
struct ZPScore {
    qint64 place = 0;
    double points = 0;

    bool operator==(const ZPScore&) const = default;
};

// Result id to its place and points. A result without an entry scores
// nothing; reports then fall back to its stored place.
using MeetScores = QHash<QUuid, ZPScore>;

struct MeetScoring {
    MeetScores scores;
    // Where the points came from, for subtitles and empty-table messages.
    QString label;
};

// The scores of a meet's results and where they came from: with a format,
// the meet's setup (or a 16-place championship default) scored under that
// format; else the stored places and points when any result has points;
// else the meet's own setup; else stored places with no points.
MeetScoring meetScores(const Meet& meet, const ReportContext& context, std::optional<ScoringFormat> format);

// Places and points of final swims under `settings`. Other rounds keep their
// stored place with 0 points; finals that are not valid swims get no entry.
MeetScores scoreResults(const SharedList<SwimResult>& results, const MeetScoringSettings& settings,
                        const ReportContext& context);

// Dive points for diving, the time otherwise.
double resultMark(const SwimResult& result);

// Whether `a` ranks ahead of `b`: by place when both are placed differently,
// else by mark (highest first with `diving`, fastest first otherwise). Mixed
// placed and unplaced swims need not be a strict weak order, so sort with
// `stableInsertionSort`, never `std::sort`.
bool resultRanksBefore(const SwimResult& a, const SwimResult& b, bool diving);

// The result's own team, else its athlete's team from the index, else none.
std::optional<QUuid> resultTeamID(const SwimResult& result, const ReportContext& context);

// "12|F|A|100|false|11-12": number, gender, stroke, distance, relay flag and
// age band; the same for every round of one event.
QString resultEventKey(const SwimResult& result);
// The event key, "|" and the round code.
QString resultEventRoundKey(const SwimResult& result);

// The results `keep` accepts, read in place and grouped by key, groups in
// order of their first result and each group in list order: each kept
// result is copied once, into its group.
using ResultGroups = std::vector<std::pair<QString, QList<SwimResult>>>;
using ResultFilter = std::function<bool(const SwimResult&)>;
ResultGroups groupResultsByEventAndRound(const SharedList<SwimResult>& results, const ResultFilter& keep);
ResultGroups groupResultsByEvent(const SharedList<SwimResult>& results, const ResultFilter& keep);

// Sorts with `less` keeping equal elements in order, and stays within range
// even when `less` is not a strict weak order (it then keeps the order of
// consistent inputs).
template <typename Container, typename Less>
void stableInsertionSort(Container& items, Less less)
{
    for (qsizetype i = 1; i < qsizetype(items.size()); ++i) {
        auto item = std::move(items[i]);
        qsizetype j = i;
        while (j > 0 && less(item, items[j - 1])) {
            items[j] = std::move(items[j - 1]);
            --j;
        }
        items[j] = std::move(item);
    }
}

// Named totals kept in the order each name was first added, so equal totals
// list the same way on every run.
template <typename Key>
class OrderedTotals {
public:
    void add(const Key& key, double value)
    {
        const auto it = position.constFind(key);
        if (it != position.constEnd()) {
            entries[size_t(*it)].second += value;
            return;
        }
        position.insert(key, qsizetype(entries.size()));
        entries.emplace_back(key, value);
    }
    double value(const Key& key) const
    {
        const auto it = position.constFind(key);
        return it == position.constEnd() ? 0 : entries[size_t(*it)].second;
    }
    bool isEmpty() const { return entries.empty(); }

    std::vector<std::pair<Key, double>> entries;

private:
    QHash<Key, qsizetype> position;
};

// Largest value first; equal values keep their order.
template <typename Key>
void sortByValueDescending(std::vector<std::pair<Key, double>>& pairs)
{
    stableInsertionSort(pairs, [](const auto& a, const auto& b) { return a.second > b.second; });
}

// The code of the result's team (`resultTeamID`), "" when none or unknown.
QString resultTeamCode(const SwimResult& result, const ReportContext& context);

// "DQ", "NS", "SCR", "DNF", "DFS" for a swim that did not finish ok; "" for ok.
QString resultStatusWord(ResultStatus status);

} // namespace qvl
