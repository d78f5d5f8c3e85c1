#pragma once

// The Workouts page apart from its widgets: every workout, newest first,
// beside the editor of the one selected (workout_editor_model.h). The page
// keeps only the selected IDs (list_page_model.h); adding, duplicating and deleting are named,
// undoable edits. Main thread only.

#include "model/workout.h"
#include "ui/record_list_page_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

class WorkoutsPageModel : public RecordListPageModel<Workout> {
    Q_OBJECT
public:
    explicit WorkoutsPageModel(StoreFace& store, QObject* parent = nullptr);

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
    // "Add Workout" makes a new workout in short-course yards whatever the
    // preferences; a duplicate is dated now, its title followed by " Copy",
    // every set under a new ID; deleting asks "Delete 3 workouts?", and
    // attendance that names a deleted workout keeps the ID.
};

} // namespace qvl
