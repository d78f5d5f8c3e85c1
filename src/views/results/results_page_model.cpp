/*
 * Computes the numbers and texts shown around a meet's results and runs the two tools that rewrite
 * its swims. Counts are read from the store's index, while both tools go through the store's
 * mutate with a named step. Recalculating points builds its own index over the database being
 * changed, picks the qualifying swims, and sends each to the formula of the chosen table. The page
 * model adds the meet ID to these free functions and does nothing, or returns zeros, while no meet
 * is set.
 */
#include "views/results/results_page_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/nisca_table.h"
#include "analysis/personal_bests.h"
#include "analysis/power_points.h"
#include "model/course_conversion.h"
#include "model/database_index.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <cmath>

namespace qvl {

namespace {

// The gender the course conversions and the NISCA table know: mixed has no
// tables of its own and takes the men's.
Gender conversionGender(Gender gender)
{
    return gender == Gender::mixed ? Gender::male : gender;
}

// A freestyle distance in yards numbered as its metres counterpart.
qint64 metresFreestyleDistance(Stroke stroke, qint64 distance)
{
    // Only freestyle changes distance between the courses here; a 200 butterfly stays 200.
    if (stroke != Stroke::free)
        return distance;
    switch (distance) {
    case 500: return 400;
    case 1000: return 800;
    case 1650: return 1500;
    default: return distance;
    }
}

double worldAquaticsPoints(const SwimResult& swim, Gender gender, const Preferences& preferences)
{
    double time = swim.time;
    Course course = swim.course;
    qint64 distance = swim.distance;
    // Yards times are first turned into short-course metres times; the other courses are scored as
    // swum.
    if (course == Course::scy) {
        time = convertSwimTime(time, Course::scy, Course::scm, swim.stroke, distance, false, conversionGender(gender),
                               preferences)
                   .time;
        course = Course::scm;
        // Must follow the conversion, which takes the distance in yards: a 500 free is converted
        // as 500 and then looked up as 400.
        distance = metresFreestyleDistance(swim.stroke, distance);
    }
    // The base time is asked for with the swim's own gender, not the conversion gender, so mixed
    // is passed on as mixed. No base time for the combination scores 0.
    const std::optional<double> base = worldAquaticsBaseTime(swim.stroke, distance, false, course, gender);
    if (!base || *base <= 0 || time <= 0)
        return 0;
    // The cube of the speed ratio: a base of 48 s against a swim of 60 s gives 0.8³ × 1000 = 512,
    // and equalling the base gives 1000.
    return std::round(1000.0 * std::pow(*base / time, 3));
}

double niscaPoints(const SwimResult& swim, Gender gender, const Preferences& preferences)
{
    const Gender lookup = conversionGender(gender);
    double time = swim.time;
    // A yards time goes into the table unconverted.
    if (swim.course != Course::scy)
        time = convertSwimTime(time, swim.course, Course::scy, swim.stroke, swim.distance, false, lookup, preferences)
                   .time;
    return double(NISCATable::shared().points(time, lookup, swim.stroke, swim.distance, false));
}

} // namespace

ResultsCounts resultsCounts(const QUuid& meetID, const DatabaseIndex& index)
{
    ResultsCounts counts;
    // A meet without an entry in the index yields zero for both counts.
    const auto swims = index.resultsByMeet.constFind(meetID);
    if (swims == index.resultsByMeet.cend())
        return counts;
    counts.swims = swims->size();
    for (const SwimResult& swim : *swims)
        counts.lifetimeBests += isAthleteBest(swim, index) ? 1 : 0;
    return counts;
}

QString resultsCountsText(const ResultsCounts& counts)
{
    return QString::number(counts.swims) + QStringLiteral(" swims · ") + QString::number(counts.lifetimeBests)
        + QStringLiteral(" lifetime bests");
}

QString resultsDataWindowDetail(const SharedList<Meet>& meets, const std::optional<DateInterval>& interval,
                                const QDateTime& now)
{
    return QStringLiteral("· ") + QString::number(meetsInDataWindowCount(meets, interval, now))
        + QStringLiteral(" of ") + QString::number(meets.size()) + QStringLiteral(" meets");
}

QString powerPointsTableName(PowerPointsTable table)
{
    switch (table) {
    case PowerPointsTable::ambrel: return QStringLiteral("Ambrel Points");
    case PowerPointsTable::fina: return QStringLiteral("FINA / World Aquatics Points");
    case PowerPointsTable::nisca: return QStringLiteral("NISCA Power Points");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new table lacks a name.
    return QString();
}

void recalculatePoints(TeamDatabase& database, const QUuid& meetID, PowerPointsTable table)
{
    // Built once before the writes and used only to look up athletes, whose data the loop doesn't
    // touch.
    const DatabaseIndex index(database);
    // Only the meet's own swims are written, so the others stay shared with
    // the undo step.
    const auto counts = [&](const SwimResult& swim) {
        return swim.meetID == meetID && swim.time > 0 && swim.status == ResultStatus::ok && !swim.isRelay;
    };
    database.results.changeWhere(counts, [&](SwimResult& swim) {
        const Athlete* athlete = index.athlete(swim.athleteID);
        const Gender gender = athlete ? athlete->gender : swim.gender;
        // The age at the meet wins; the athlete's current age stands in when it is 0 or less, and
        // an unknown athlete leaves 0. Only the Ambrel formula uses it.
        const qint64 age = swim.ageAtMeet > 0 ? swim.ageAtMeet : (athlete ? athlete->age : 0);
        switch (table) {
        case PowerPointsTable::ambrel:
            swim.points = ambrelPoints(swim.time, swim.course, gender, swim.stroke, swim.distance, false, age);
            break;
        case PowerPointsTable::fina:
            swim.points = worldAquaticsPoints(swim, gender, database.preferences);
            break;
        case PowerPointsTable::nisca:
            swim.points = niscaPoints(swim, gender, database.preferences);
            break;
        }
    });
}

ResultsPageModel::ResultsPageModel(StoreFace& store, std::optional<QUuid> meetID)
    : m_store(store), m_meetID(std::move(meetID))
{
}

ResultsCounts ResultsPageModel::counts() const
{
    if (!m_meetID)
        return {};
    return resultsCounts(*m_meetID, m_store.index());
}

bool ResultsPageModel::showsMeet() const
{
    // An ID can be set while its meet is not in the database, so both are tested.
    return m_meetID && m_store.index().meet(m_meetID);
}

void ResultsPageModel::recomputeAges(bool onlyMissing)
{
    if (!m_meetID)
        return;
    // A local copy gives the change function a plain ID to capture.
    const QUuid meetID = *m_meetID;
    (void)m_store.mutate(QStringLiteral("Recompute Ages"),
                         [&](TeamDatabase& db) { recomputeAgesAtMeet(db, meetID, onlyMissing); });
}

void ResultsPageModel::recalculatePoints()
{
    if (!m_meetID)
        return;
    const QUuid meetID = *m_meetID;
    const PowerPointsTable table = m_store.db().preferences.powerPointsTable;
    // The qvl:: prefix is needed because the member of the same name hides the free function. When
    // mutate returns false the method ends without a toast.
    if (!m_store.mutate(QStringLiteral("Recalculate Points"),
                        [&](TeamDatabase& db) { qvl::recalculatePoints(db, meetID, table); }))
        return;
    m_store.postMessage(QStringLiteral("Points recalculated"), powerPointsTableName(table));
}

ResultsPlaceholderText resultsPlaceholderText()
{
    return {QStringLiteral("stopwatch"), QStringLiteral("Results"),
            QStringLiteral("Pick a meet to key results, or import a Hy-Tek results file (.hy3/.cl2/.sd3/zip) under "
                           "Import.")};
}

} // namespace qvl
