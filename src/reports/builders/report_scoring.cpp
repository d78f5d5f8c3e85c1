// Places and points of result reports, computed from the results as stored.

#include "reports/builders/report_scoring.h"

#include "model/json_coding.h"

#include <cmath>

namespace qvl {

namespace {

// A round mixes placed and unplaced swims only in odd data; ties are swims
// within a thousandth of a second (or point) of the block's first.
constexpr double kTieWindow = 0.001;
// Times are stored as binary doubles: 58.001 - 58.0 comes out just under a
// thousandth, which would make swims a whole thousandth apart tie.
constexpr double kTieSlack = 1e-9;

// Works out the place and points that result reports show for each swim of a meet. `meetScores`
// picks the source in a fixed order: a requested format, then stored points, then the meet's own
// setup, then stored places alone. When points must be computed, `scoreResults` groups the valid
// finals by event and round, and `scoreGroup` ranks each group, shares points among ties and
// applies the limit of scorers per team. The results are only read, and scores are collected in a
// separate map keyed by result id.
QString formatName(ScoringFormat format)
{
    return rawValue(format);
}

// Scores one event-and-round group of valid final swims into `scores`.
void scoreGroup(QList<SwimResult> group, const MeetScoringSettings& settings, const ReportContext& context,
                MeetScores& scores)
{
    if (group.isEmpty())
        return;
    // The first swim can speak for the whole group because relay flag and stroke are both part of
    // the grouping key.
    const bool relay = group.first().isRelay;
    const bool diving = group.first().isDiving();
    const std::vector<double> table = settings.pointsTable(relay);
    const qint64 cap = settings.scorerCap(relay);
    // The tie blocks below are runs of neighbours, so the group has to be in rank order before
    // they are cut.
    stableInsertionSort(group, [diving](const SwimResult& a, const SwimResult& b) {
        return resultRanksBefore(a, b, diving);
    });

    // The counts run through the whole group, not one tie block, so a team's earlier scorers use
    // up its limit for later places.
    QHash<QString, qint64> scorersByTeam;
    qsizetype counter = 0;
    qsizetype i = 0;
    while (i < group.size()) {
        const SwimResult& first = group[i];
        qsizetype end = i + 1;
        // Marks are compared with the block's first swim, not with the neighbour, so ties do not
        // chain: of 58.0000, 58.0006 and 58.0012 the third starts a new block. If the first swim
        // has a stored place, equal marks with another place are kept apart.
        while (end < group.size() && std::abs(resultMark(group[end]) - resultMark(first)) < kTieWindow - kTieSlack
               && (first.place == 0 || group[end].place == first.place))
            ++end;

        std::vector<bool> scorer(size_t(end - i), false);
        qsizetype n = 0;
        for (qsizetype j = i; j < end; ++j) {
            const SwimResult& r = group[j];
            if (r.isExhibition && !settings.scoreExhibition)
                continue;
            if (r.isDiving() && !settings.scoreDiving)
                continue;
            const std::optional<QUuid> team = resultTeamID(r, context);
            // Swims without a team share one bucket, and so they share one limit as well.
            const QString bucket = team ? team->toString(QUuid::WithoutBraces) : QString();
            qint64& count = scorersByTeam[bucket];
            // A cap below 1 means no limit. Inside a tie the list order decides who still fits:
            // with cap 2 and one scorer counted, only the first of two tied teammates scores.
            if (cap >= 1 && count >= cap)
                continue;
            ++count;
            scorer[size_t(j - i)] = true;
            ++n;
        }
        double average = 0;
        if (n > 0) {
            double sum = 0;
            // The scorers of a block share the points of the positions they cover. Two tied for
            // first under 20, 17, 16 get (20 + 17) / 2 = 18.5 each, and the next scorer takes the
            // 16. Positions past the end of the table count as 0.
            for (qsizetype k = 0; k < n; ++k) {
                const size_t position = size_t(counter + k);
                sum += position < table.size() ? table[position] : 0.0;
            }
            average = sum / double(n);
            // Only scorers move the counter, so a swim barred by the cap or an exhibition rule
            // uses up no points and the next scorer moves up.
            counter += n;
        }
        for (qsizetype j = i; j < end; ++j) {
            const SwimResult& r = group[j];
            // An unplaced swim gets its block's start plus one, so two tied at the top are both 1
            // and the next is 3. This place counts non-scorers too, unlike the position used for
            // points.
            scores.insert(r.id, ZPScore{r.place > 0 ? r.place : i + 1, scorer[size_t(j - i)] ? average : 0.0});
        }
        i = end;
    }
}

} // namespace

double resultMark(const SwimResult& result)
{
    return result.isDiving() ? result.divePointsTotal : result.time;
}

bool resultRanksBefore(const SwimResult& a, const SwimResult& b, bool diving)
{
    // Equal places, or a missing one, fall through to the marks.
    if (a.place > 0 && b.place > 0 && a.place != b.place)
        return a.place < b.place;
    const double ma = resultMark(a);
    const double mb = resultMark(b);
    // Equal marks give false both ways, which lets the stable sort keep their order.
    return diving ? ma > mb : ma < mb;
}

std::optional<QUuid> resultTeamID(const SwimResult& result, const ReportContext& context)
{
    if (result.teamID)
        return result.teamID;
    if (const Athlete* athlete = context.index.athlete(result.athleteID))
        return athlete->teamID;
    return std::nullopt;
}

QString resultTeamCode(const SwimResult& result, const ReportContext& context)
{
    return context.index.teamCode(resultTeamID(result, context));
}

QString resultStatusWord(ResultStatus status)
{
    return status == ResultStatus::ok ? QString() : resultStatusCode(status);
}

QString resultEventKey(const SwimResult& r)
{
    return QString::number(r.eventNumber) + QLatin1Char('|') + rawValue(r.gender) + QLatin1Char('|')
           + rawValue(r.stroke) + QLatin1Char('|') + QString::number(r.distance) + QLatin1Char('|')
           + (r.isRelay ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|')
           + QString::number(r.lowAge) + QLatin1Char('-') + QString::number(r.highAge);
}

QString resultEventRoundKey(const SwimResult& r)
{
    return resultEventKey(r) + QLatin1Char('|') + rawValue(r.round);
}

namespace {

template <typename KeyOf>
ResultGroups groupResults(const SharedList<SwimResult>& results, const ResultFilter& keep, KeyOf keyOf)
{
    ResultGroups groups;
    // The map holds indexes rather than pointers, since the vector may move its groups as it
    // grows.
    QHash<QString, size_t> position;
    for (const SwimResult& r : results) {
        if (!keep(r))
            continue;
        const QString key = keyOf(r);
        const auto it = position.constFind(key);
        if (it == position.constEnd()) {
            // The size is taken before the new group is added, so it is exactly that group's
            // index.
            position.insert(key, groups.size());
            groups.emplace_back(key, QList<SwimResult>{r});
        } else {
            groups[*it].second.append(r);
        }
    }
    return groups;
}

} // namespace

ResultGroups groupResultsByEventAndRound(const SharedList<SwimResult>& results, const ResultFilter& keep)
{
    return groupResults(results, keep, resultEventRoundKey);
}

ResultGroups groupResultsByEvent(const SharedList<SwimResult>& results, const ResultFilter& keep)
{
    return groupResults(results, keep, resultEventKey);
}

MeetScores scoreResults(const SharedList<SwimResult>& results, const MeetScoringSettings& settings,
                        const ReportContext& context)
{
    MeetScores scores;
    // Finals are left out here, so one that fails the filter below ends up without an entry.
    for (const SwimResult& r : results) {
        if (r.round != Round::final)
            scores.insert(r.id, ZPScore{r.place, 0});
    }
    const auto scoredFinal = [](const SwimResult& r) {
        return r.round == Round::final && r.status == ResultStatus::ok && resultMark(r) > 0;
    };
    for (auto& [key, group] : groupResultsByEventAndRound(results, scoredFinal))
        scoreGroup(std::move(group), settings, context, scores);
    return scores;
}

MeetScoring meetScores(const Meet& meet, const ReportContext& context, std::optional<ScoringFormat> format)
{
    const SharedList<SwimResult>& results = context.meetResults(meet.id);
    MeetScoring out;
    if (format) {
        // The settings are a copy, so the requested format replaces only the format. The rest of
        // the meet's setup still applies, and the meet itself is not changed.
        MeetScoringSettings settings = meet.scoring ? *meet.scoring : defaultMeetScoring(ScoringFormat::usaSwimming16);
        settings.format = *format;
        out.scores = scoreResults(results, settings, context);
        out.label = QStringLiteral("Scored as ") + formatName(*format);
        return out;
    }
    // A single result with points, in any round, is enough to use the stored values for the whole
    // meet; nothing is computed for the others.
    const bool anyStored = std::any_of(results.begin(), results.end(), [](const SwimResult& r) {
        return r.points > 0;
    });
    if (anyStored) {
        for (const SwimResult& r : results)
            out.scores.insert(r.id, ZPScore{r.place, r.points});
        out.label = QStringLiteral("Points as stored with the results");
        return out;
    }
    if (meet.scoring) {
        out.scores = scoreResults(results, *meet.scoring, context);
        out.label = QStringLiteral("Scored as ") + formatName(meet.scoring->format) + QStringLiteral(" (meet setup)");
        return out;
    }
    for (const SwimResult& r : results)
        out.scores.insert(r.id, ZPScore{r.place, 0});
    out.label = QStringLiteral("No points \u2014 the meet has no scoring setup; pick a scoring format");
    return out;
}

} // namespace qvl
