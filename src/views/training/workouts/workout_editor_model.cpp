/*
 * Edits one workout in the store, looking it up by ID on each call instead of holding a pointer,
 * so the workout may disappear between calls. Field setters wrap their assignment in a small
 * function and pass it to update, or to updateSet for a set inside the workout; adding and
 * removing sets use editNamed to get their own step names. Applying yardage reads the workout's
 * total and date, asks creditedAthletes whether anyone would receive it, and then lets
 * setAttendanceYardage write it in one edit. Those two functions cover the same attendance rows
 * and session marks, so a change to who is credited has to be made for both.
 */
#include "views/training/workouts/workout_editor_model.h"

#include "analysis/attendance/attendance_sessions.h"
#include "model/dates.h"
#include "model/localization.h"
#include "store/edits/attendance_engine.h"
#include "store/store_face.h"
#include "store/edits/record_edit.h"
#include "ui/list_page_model.h"
#include "views/training/season/season_setup_form_model.h"

#include <algorithm>

namespace qvl {

namespace workout_editor_model {
namespace {

bool hasSessionOn(const TeamDatabase& db, const QDateTime& day)
{
    // Looks at sessions and not at attendance rows, so a day that has just rows counts as having
    // no session. The answer picks the wording of the message in applyYardageToAttendance.
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    return std::any_of(db.attendanceSessions.begin(), db.attendanceSessions.end(),
                       [&](const AttendanceSessionEntry& s) { return calendar.isDateInSameDay(s.date, day); });
}

} // namespace
} // namespace workout_editor_model

Workout WorkoutEditorModel::workout() const
{
    // Returns a copy, so changing the result does not touch the store. A missing workout gives a
    // default one, which looks like an ordinary value; callers that must tell the difference ask
    // exists() first.
    const Workout* workout = recordWithID(m_store.db().workouts, m_workoutID);
    return workout ? *workout : Workout();
}

bool WorkoutEditorModel::exists() const
{
    return recordWithID(m_store.db().workouts, m_workoutID) != nullptr;
}

// The lookup is handed over as a function, so the record is found in whichever database the edit
// supplies and no pointer from before the edit is used. Its auto& parameter accepts both a const
// and a mutable database.
void WorkoutEditorModel::update(const std::function<void(Workout&)>& change) const
{
    // A vanished workout takes no write, so nothing is stamped as changed.
    if (!exists())
        return;
    (void)editStoredRecord(
        m_store, localized(QStringLiteral("Edit Workout")), m_workoutID,
        [&](auto& db) { return recordWithID(db.workouts, m_workoutID); }, change);
}

void WorkoutEditorModel::editNamed(const QString& name, const std::function<void(Workout&)>& change) const
{
    // The step is recorded under its name even when the workout is gone.
    (void)m_store.mutate(name, [&](TeamDatabase& db) {
        // The pointer is taken inside the edit and used at once, as it could go stale if the list
        // of workouts changed.
        if (Workout* workout = recordWithID(db.workouts, m_workoutID))
            change(*workout);
    });
}

// Finds the set within the workout being edited, not in a copy from set(), whose changes would be
// lost. An unknown set ID leaves the workout's contents as they were.
void WorkoutEditorModel::updateSet(const QUuid& setID, const std::function<void(WorkoutSet&)>& change) const
{
    update([&](Workout& w) {
        const auto found = std::find_if(w.sets.begin(), w.sets.end(), [&](const WorkoutSet& s) { return s.id == setID; });
        if (found != w.sets.end())
            change(*found);
    });
}

void WorkoutEditorModel::setTitle(const QString& title) const
{
    update([&](Workout& w) { w.title = title; });
}

void WorkoutEditorModel::setDay(const QDate& day) const
{
    // The picker supplies a day alone while the workout stores a date and time, so the old value
    // is passed along with the new day.
    update([&](Workout& w) { w.date = SeasonSetupFormModel::onPickedDay(w.date, day); });
}

void WorkoutEditorModel::setCourse(Course course) const
{
    update([&](Workout& w) { w.course = course; });
}

void WorkoutEditorModel::setGroup(const QString& group) const
{
    update([&](Workout& w) { w.group = group; });
}

void WorkoutEditorModel::setCoach(const QString& coach) const
{
    update([&](Workout& w) { w.coach = coach; });
}

void WorkoutEditorModel::setNotes(const QString& notes) const
{
    update([&](Workout& w) { w.notes = notes; });
}

WorkoutSet WorkoutEditorModel::set(const QUuid& setID) const
{
    // The set is returned by value because the workout searched here is a local copy that ends
    // with this call. An unknown ID gives a default set.
    const Workout w = workout();
    const auto found = std::find_if(w.sets.cbegin(), w.sets.cend(), [&](const WorkoutSet& s) { return s.id == setID; });
    return found == w.sets.cend() ? WorkoutSet() : *found;
}

void WorkoutEditorModel::setReps(const QUuid& setID, qint64 reps) const
{
    updateSet(setID, [&](WorkoutSet& s) { s.reps = reps; });
}

void WorkoutEditorModel::setDistance(const QUuid& setID, qint64 distance) const
{
    updateSet(setID, [&](WorkoutSet& s) { s.distance = distance; });
}

void WorkoutEditorModel::setStroke(const QUuid& setID, const QString& stroke) const
{
    updateSet(setID, [&](WorkoutSet& s) { s.stroke = stroke; });
}

void WorkoutEditorModel::setWorkType(const QUuid& setID, const QString& workType) const
{
    updateSet(setID, [&](WorkoutSet& s) { s.workType = workType; });
}

void WorkoutEditorModel::setInterval(const QUuid& setID, const QString& interval) const
{
    updateSet(setID, [&](WorkoutSet& s) { s.interval = interval; });
}

void WorkoutEditorModel::setDescription(const QUuid& setID, const QString& description) const
{
    updateSet(setID, [&](WorkoutSet& s) { s.description = description; });
}

void WorkoutEditorModel::addSet() const
{
    const WorkoutSet set;
    editNamed(QStringLiteral("Add Set"), [&](Workout& w) { w.sets.push_back(set); });
}

void WorkoutEditorModel::removeSet(const QUuid& setID) const
{
    editNamed(QStringLiteral("Remove Set"), [&](Workout& w) {
        // remove_if moves the kept sets forward in their order and erase cuts off the rest. When
        // no set matches, the erased range is empty and nothing changes.
        w.sets.erase(std::remove_if(w.sets.begin(), w.sets.end(), [&](const WorkoutSet& s) { return s.id == setID; }),
                     w.sets.end());
    });
}

QList<std::pair<QString, Course>> WorkoutEditorModel::courseChoices()
{
    return {{QStringLiteral("SCY"), Course::scy}, {QStringLiteral("SCM"), Course::scm},
            {QStringLiteral("LCM"), Course::lcm}};
}

QStringList WorkoutEditorModel::strokeChoices()
{
    return {QStringLiteral("Free"),   QStringLiteral("Back"),   QStringLiteral("Breast"), QStringLiteral("Fly"),
            QStringLiteral("IM"),     QStringLiteral("Choice"), QStringLiteral("Stroke")};
}

QList<std::pair<QString, QString>> WorkoutEditorModel::workTypeChoices()
{
    // The dash is paired with an empty QString, so choosing it does not store the dash itself.
    // groupChoices opens with the same row.
    QList<std::pair<QString, QString>> rows{{QStringLiteral("\u2014"), QString()}};
    for (const char* type : {"Swim", "Kick", "Pull", "Drill", "Warmup", "Warmdown", "Sprint"})
        rows.append({QString::fromLatin1(type), QString::fromLatin1(type)});
    return rows;
}

QList<std::pair<QString, QString>> WorkoutEditorModel::groupChoices() const
{
    QList<std::pair<QString, QString>> rows{{QStringLiteral("\u2014"), QString()}};
    // The order of this list is the order of the choices: wmGroup codes come first, then group
    // codes.
    for (CodeType type : {CodeType::wmGroup, CodeType::group}) {
        for (const Code& code : m_store.codes(type))
            rows.append({code.code, code.code});
    }
    return rows;
}

QString WorkoutEditorModel::totalLine(const Workout& workout)
{
    // Scy is the one course measured in yards; scm and lcm both read as meters, so a 3000 total in
    // lcm gives "Total: 3000 meters".
    return localized(QStringLiteral("Total: ")) + QString::number(workout.totalDistance()) + u' '
           + (workout.course == Course::scy ? localized(QStringLiteral("yards")) : localized(QStringLiteral("meters")));
}

QString WorkoutEditorModel::applyTitle(const Workout& workout)
{
    return localized(QStringLiteral("Apply ")) + QString::number(workout.totalDistance())
           + localized(QStringLiteral(" to attendance on ")) + screenDateText(workout.date);
}

QString WorkoutEditorModel::appliedDetail(const QDateTime& day, qint64 total)
{
    return QStringLiteral("All present athletes in the ") + screenDateText(day)
           + QStringLiteral(" attendance sessions set to ") + QString::number(total);
}

// Adds up present rows and credited marks, not distinct people: someone with one present row and
// marks in two sessions that day adds three. applyYardageToAttendance tests the result just
// against zero.
qint64 WorkoutEditorModel::creditedAthletes(const TeamDatabase& db, const QDateTime& day)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    qint64 count = 0;
    for (const AttendanceRecord& row : db.attendance) {
        if (row.present && calendar.isDateInSameDay(row.date, day))
            ++count;
    }
    const QHash<QString, AttendanceCode> codes = AttendanceEngine::codesByToken(db);
    for (const AttendanceSessionEntry& session : db.attendanceSessions) {
        if (!calendar.isDateInSameDay(session.date, day))
            continue;
        // The same test as the edit's: a mark is credited unless its code
        // is a stored absence.
        for (const AttendanceMark& mark : session.records) {
            // A token without a stored code is credited, since no code says it is an absence. The
            // end check has to come first, because the iterator cannot be dereferenced when the
            // lookup fails.
            const auto code = codes.constFind(mark.codeToken.toLower());
            if (code == codes.constEnd() || !code->countsAsAbsence)
                ++count;
        }
    }
    return count;
}

void WorkoutEditorModel::setAttendanceYardage(TeamDatabase& db, const QDateTime& day, qint64 total)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    for (AttendanceRecord& row : db.attendance) {
        // The total replaces the row's yardage instead of adding to it: a row at 2500 given 3000
        // becomes 3000, and applying again leaves it there. Rows not marked present keep their
        // value.
        if (row.present && calendar.isDateInSameDay(row.date, day))
            row.yardage = total;
    }
    // IDs are gathered before any session is changed, because applyYardage receives the whole
    // database for writing and must not run while its session list is being walked.
    QList<QUuid> sessions;
    for (const AttendanceSessionEntry& session : db.attendanceSessions) {
        if (calendar.isDateInSameDay(session.date, day))
            sessions.append(session.id);
    }
    for (const QUuid& id : sessions)
        AttendanceEngine::applyYardage(id, total, db);
}

bool WorkoutEditorModel::applyYardageToAttendance() const
{
    // Without this check a vanished workout would reach the steps below as a default one, and its
    // default date and total would be used.
    if (!exists())
        return false;
    // Total and date are taken once, so the check, the edit and the closing message all speak of
    // the same day and number.
    const Workout shown = workout();
    const qint64 total = shown.totalDistance();
    const QDateTime day = shown.date;
    // "All present athletes … set to" is only true when there were some: an
    // empty day gets an edit that changed nothing and a toast of success.
    if (creditedAthletes(m_store.db(), day) == 0) {
        const QString date = screenDateText(day);
        // Two cases lead here: sessions exist but all their marks are stored absences or they have
        // none, or the day has no session at all. Each gets its own text.
        const bool anySession = workout_editor_model::hasSessionOn(m_store.db(), day);
        m_store.postMessage(localized(QStringLiteral("No yardage applied")),
                            anySession ? localized(QStringLiteral("No athlete is present in the ")) + date
                                             + localized(QStringLiteral(" attendance sessions."))
                                       : localized(QStringLiteral("There is no attendance session on ")) + date
                                             + u'.',
                            // Nothing was done: no success check.
                            true);
        return false;
    }
    // A refused edit returns before the success message, so the message appears just when the
    // yardage was written.
    if (!m_store.mutate(QStringLiteral("Apply Yardage"),
                        [&](TeamDatabase& db) { setAttendanceYardage(db, day, total); }))
        return false;
    m_store.postMessage(QStringLiteral("Yardage applied"), appliedDetail(day, total));
    return true;
}

} // namespace qvl
