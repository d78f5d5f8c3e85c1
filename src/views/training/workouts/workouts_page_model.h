#pragma once

// The Workouts page apart from its widgets: every workout, newest first,
// beside the editor of the one selected (workout_editor_model.h). The page
// keeps only the selected IDs (list_page_model.h); adding, duplicating and deleting are named,
// undoable edits. Main thread only.

#include "model/workout.h"
#include "ui/list_page_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class DatabaseStore;

class WorkoutsPageModel : public ListPageModel {
    Q_OBJECT
public:
    explicit WorkoutsPageModel(DatabaseStore& store, QObject* parent = nullptr);

    // ----- derived -----
    // Every workout, newest first; equal dates in database order.
    QList<Workout> shownWorkouts() const;
    // The title, or "Untitled workout".
    static QString rowTitle(const Workout& workout);
    // "Mar 7, 2025 · 4000 yd · Senior": the medium date, the total with
    // "yd" for short-course yards and "m" otherwise, then the group when set.
    static QString rowDetail(const Workout& workout);
    static QString emptyTitle();
    static QString emptyMessage();

    // ----- commands -----
    // "Add Workout": a new workout in short-course yards whatever the
    // preferences, selected alone.
    void add() override;
    // "Duplicate Workout" / "Duplicate Workouts": copies dated now, the title
    // followed by " Copy", every set under a new ID; selected.
    void duplicate(const QSet<QUuid>& ids) override;
    // Asks "Delete 3 workouts?", then "Delete Workouts". Attendance that
    // names a deleted workout keeps the ID.
    void remove(const QSet<QUuid>& ids) override;

protected:
    std::optional<QUuid> firstStored(const QSet<QUuid>& ids) const override;
};

} // namespace qvl
