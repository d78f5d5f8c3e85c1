#pragma once

// The Workouts page apart from its widgets: every workout, newest first,
// beside the editor of the one selected (workout_editor_model.h). The page
// keeps only the selected IDs; adding, duplicating and deleting are named,
// undoable edits. Main thread only.

#include "model/workout.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class DatabaseStore;

class WorkoutsPageModel : public QObject {
    Q_OBJECT
public:
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;
    enum class Detail { editor, multiSelection, empty };

    explicit WorkoutsPageModel(DatabaseStore& store, QObject* parent = nullptr);

    DatabaseStore& store() const { return m_store; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);

    // ----- derived -----
    // Every workout, newest first; equal dates in database order.
    QList<Workout> shownWorkouts() const;
    // The title, or "Untitled workout".
    static QString rowTitle(const Workout& workout);
    // "Mar 7, 2025 · 4000 yd · Senior": the medium date, the total with
    // "yd" for short-course yards and "m" otherwise, then the group when set.
    static QString rowDetail(const Workout& workout);
    Detail detail() const;
    std::optional<QUuid> editedWorkout() const;
    static QString emptyTitle();
    static QString emptyMessage();
    // "2 workouts selected": selected IDs, found or not.
    QString multiSelectionTitle() const;
    static QString multiSelectionMessage();

    // ----- commands -----
    // "Add Workout": a new workout in short-course yards whatever the
    // preferences, selected alone.
    void add();
    // "Duplicate Workout" / "Duplicate Workouts": copies dated now, the title
    // followed by " Copy", every set under a new ID; selected.
    void duplicate(const QSet<QUuid>& ids);
    // Asks "Delete 3 workouts?", then "Delete Workouts". Attendance that
    // names a deleted workout keeps the ID.
    void remove(const QSet<QUuid>& ids);
    void edit(const QSet<QUuid>& ids);
    void duplicateSelection() { duplicate(m_selection); }
    void removeSelection() { remove(m_selection); }

Q_SIGNALS:
    void changed();

private:
    DatabaseStore& m_store;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
};

} // namespace qvl
