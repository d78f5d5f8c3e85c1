#include "views/training/workouts/workouts_page_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/database_operations.h"
#include "store/database_store.h"
#include "ui/list_commands.h"

#include <algorithm>

namespace qvl {

WorkoutsPageModel::WorkoutsPageModel(DatabaseStore& store, QObject* parent)
    : ListPageModel(store, QStringLiteral(" workouts selected"), parent)
{
}

QList<Workout> WorkoutsPageModel::shownWorkouts() const
{
    QList<Workout> shown = m_store.db().workouts;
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
    if (!workout.group.isEmpty())
        detail += separator + workout.group;
    return detail;
}

std::optional<QUuid> WorkoutsPageModel::firstStored(const QSet<QUuid>& ids) const
{
    return firstIn(m_store.db().workouts, ids);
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

void WorkoutsPageModel::add()
{
    // A plain new workout: short-course yards, not the preferences' course.
    const Workout workout;
    if (!m_store.mutate(QStringLiteral("Add Workout"), [&](TeamDatabase& db) { db.workouts.append(workout); }))
        return;
    selectAfterEdit({workout.id});
}

void WorkoutsPageModel::duplicate(const QSet<QUuid>& ids)
{
    QList<Workout> copies;
    for (const Workout& workout : m_store.db().workouts) {
        if (ids.contains(workout.id))
            copies.append(workout);
    }
    if (copies.isEmpty())
        return;
    QSet<QUuid> copyIDs;
    for (Workout& copy : copies) {
        copy.id = QUuid::createUuid();
        copy.title += QStringLiteral(" Copy");
        copy.date = nowWholeSeconds();
        for (WorkoutSet& set : copy.sets)
            set.id = QUuid::createUuid();
        copyIDs.insert(copy.id);
    }
    const QString name =
        copies.size() == 1 ? QStringLiteral("Duplicate Workout") : QStringLiteral("Duplicate Workouts");
    if (!m_store.mutate(name, [&](TeamDatabase& db) { db.workouts.append(copies); }))
        return;
    selectAfterEdit(copyIDs);
}

void WorkoutsPageModel::remove(const QSet<QUuid>& ids)
{
    const auto texts = deleteConfirmationTexts(ids.size(), QStringLiteral("workout"), std::nullopt, QString());
    if (!texts || !confirm(texts->first, texts->second))
        return;
    if (!m_store.mutate(DatabaseStore::deleteActionName(QStringLiteral("Workout"), ids.size()),
                        [&](TeamDatabase& db) { removeWorkouts(db, ids); }))
        return;
    deselectAfterEdit(ids);
}

} // namespace qvl
