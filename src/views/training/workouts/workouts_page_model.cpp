/*
 * Supplies the workout list and its row texts to the page, and tells the shared list model how to
 * add, copy and remove workouts. The constructor hands RecordListPageModel the database member to
 * work on, the edit names and the two callbacks. The list is derived again at each call, so no
 * sorted copy has to be kept in step with the store.
 */
#include "views/training/workouts/workouts_page_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/edits/database_operations.h"
#include "store/store_face.h"
#include "ui/list_commands.h"

#include <algorithm>

namespace qvl {

namespace workouts_page_model {
namespace {

// Set IDs are renewed along with the workout's own, since the editor finds its sets by ID. Group,
// course, coach, notes and the sets' contents stay as copied.
void renewWorkout(Workout& copy)
{
    copy.id = QUuid::createUuid();
    copy.title += QStringLiteral(" Copy");
    copy.date = nowWholeSeconds();
    for (WorkoutSet& set : copy.sets)
        set.id = QUuid::createUuid();
}

} // namespace
} // namespace workouts_page_model

WorkoutsPageModel::WorkoutsPageModel(StoreFace& store, QObject* parent)
    : RecordListPageModel(store, QStringLiteral(" workouts selected"),
                          {&TeamDatabase::workouts, QStringLiteral("Add Workout"), QStringLiteral("Duplicate Workout"),
                           QStringLiteral("Duplicate Workouts"), QStringLiteral("Workout"), QStringLiteral("workout"),
                           std::nullopt, &workouts_page_model::renewWorkout, &removeWorkouts},
                          parent)
{
}

QList<Workout> WorkoutsPageModel::shownWorkouts() const
{
    QList<Workout> shown = records();
    // Sorts a local list, so the database order stays. Dates are whole seconds for duplicates, so
    // ties are likely; the stable sort keeps tied rows from changing places.
    std::stable_sort(shown.begin(), shown.end(), [](const Workout& a, const Workout& b) { return a.date > b.date; });
    return shown;
}

QString WorkoutsPageModel::rowTitle(const Workout& workout)
{
    return workout.title.isEmpty() ? localized(QStringLiteral("Untitled workout")) : workout.title;
}

QString WorkoutsPageModel::rowDetail(const Workout& workout)
{
    const QString separator = QStringLiteral(" \u00b7 ");
    QString detail = screenDateText(workout.date) + separator + QString::number(workout.totalDistance()) + u' '
                     + (workout.course == Course::scy ? QStringLiteral("yd") : QStringLiteral("m"));
    // Without a group the text ends at the distance, with no trailing separator.
    if (!workout.group.isEmpty())
        detail += separator + workout.group;
    return detail;
}

QString WorkoutsPageModel::emptyTitle()
{
    return localized(QStringLiteral("Workouts"));
}

QString WorkoutsPageModel::emptyMessage()
{
    return localized(QStringLiteral("Build practices from sets (reps \u00d7 distance @ interval). Yardage totals "
                                    "automatically and can be copied into Attendance."));
}

} // namespace qvl
