#pragma once

// The workout editor apart from its widgets: the header fields, the sets
// grid, the total and applying the total to the day's attendance. The
// editor holds the workout's ID and finds the workout again at every write,
// so a write after an undo, a merge or a sync lands on its own workout or,
// when it is gone, nowhere; set rows are found by their own IDs the same
// way. Field writes make no undo step; "Add Set", "Remove Set" and "Apply
// Yardage" are named edits. Main thread only.

#include "model/team_database.h"
#include "model/workout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <utility>

class QDate;

namespace qvl {

class StoreFace;

class WorkoutEditorModel {
public:
    WorkoutEditorModel(StoreFace& store, const QUuid& workoutID) : m_store(store), m_workoutID(workoutID) { }

    const QUuid& workoutID() const { return m_workoutID; }
    // The workout as stored, or a blank one (dated now, no sets, never
    // stored) when it is gone.
    Workout workout() const;
    bool exists() const;

    // ----- header -----
    void setTitle(const QString& title) const;
    // The day changes; the stored time of day stays.
    void setDay(const QDate& day) const;
    void setCourse(Course course) const;
    void setGroup(const QString& group) const;
    void setCoach(const QString& coach) const;
    void setNotes(const QString& notes) const;

    // ----- sets -----
    // The set, or a new default set when the workout has none with the ID.
    WorkoutSet set(const QUuid& setID) const;
    void setReps(const QUuid& setID, qint64 reps) const;
    void setDistance(const QUuid& setID, qint64 distance) const;
    void setStroke(const QUuid& setID, const QString& stroke) const;
    void setWorkType(const QUuid& setID, const QString& workType) const;
    void setInterval(const QUuid& setID, const QString& interval) const;
    void setDescription(const QUuid& setID, const QString& description) const;
    // "Add Set": 1 × 100 "Free" at the end.
    void addSet() const;
    // "Remove Set": every set with the ID.
    void removeSet(const QUuid& setID) const;

    // ----- choices -----
    // "SCY", "SCM", "LCM", as they stand.
    static QList<std::pair<QString, Course>> courseChoices();
    // "Free" … "Stroke"; each stored as shown.
    static QStringList strokeChoices();
    // "—" for the empty text, then "Swim" … "Sprint".
    static QList<std::pair<QString, QString>> workTypeChoices();
    // "—" for the empty text, then the codes of the "wmGroup" table, then
    // those of the "group" table, each by code text.
    QList<std::pair<QString, QString>> groupChoices() const;

    // ----- total and attendance -----
    // "Total: 4000 yards" ("meters" for either metre course).
    static QString totalLine(const Workout& workout);
    // "Apply 4000 to attendance on 3/7/2025".
    static QString applyTitle(const Workout& workout);
    // Only a stored workout can be applied: the blank one shown for a
    // missing workout would wipe the current day's yardages.
    bool canApply() const { return exists(); }
    // "Apply Yardage" with the stored workout's total and day, then the
    // toast; false (nothing done) when the workout is gone, or when the day
    // has no attendance session or no present athlete: then the toast says
    // which, and nothing is changed.
    bool applyYardageToAttendance() const;
    // The athletes the edit would credit on `day`: present legacy rows and
    // the session marks that are no absence.
    static qint64 creditedAthletes(const TeamDatabase& db, const QDateTime& day);
    // "All present athletes in the 3/7/2025 attendance sessions set to 4000".
    static QString appliedDetail(const QDateTime& day, qint64 total);
    // The edit's body: the day's present legacy rows take the total, and
    // every session of the day credits its marks that are no absence (a
    // total below 1 clears them).
    static void setAttendanceYardage(TeamDatabase& db, const QDateTime& day, qint64 total);

private:
    void update(const std::function<void(Workout&)>& change) const;
    void updateSet(const QUuid& setID, const std::function<void(WorkoutSet&)>& change) const;
    void editNamed(const QString& name, const std::function<void(Workout&)>& change) const;

    StoreFace& m_store;
    QUuid m_workoutID;
};

} // namespace qvl
