/*
 * Copies journal notes, workouts and attendance marks from the source tables into db_. Each import
 * method loads its main table, returns if it cannot, collects the keys of what db_ already holds,
 * and then appends only rows whose key is new. Run::run calls them late, after athletes and meets,
 * and outsideRange needs the dateTest_ that Run::setup assigns.
 */
#include "io/tm_import/tm_import_steps.h"

#include <algorithm>

namespace qvl::tm_import {

bool Run::outsideRange(const QDateTime& date) const
{
    return options_.hasDateRange() && !dateTest_(date);
}

void Run::importJournal()
{
    std::optional<Rows> journal = load("JOURNAL");
    if (!journal)
        return;
    // Seeded from the database and extended with each appended row, so a repeat is dropped whether
    // it comes from an earlier import or from the same table.
    QSet<QString> keys;
    for (const QString& key : TMImport::dayTitleKeys(db_.journal))
        keys.insert(key);
    for (const QStringList& row : journal->table.rows) {
        JournalEntry entry;
        // A row without a readable date is kept and dated importTime_; the range test below then
        // judges that time.
        entry.date = TMI::dateValue(journal->at(row, "JDate")).value_or(importTime_);
        entry.title = journal->at(row, "Subject");
        entry.text = journal->at(row, "Comment");
        if (outsideRange(entry.date))
            continue;
        const QString key = TMImport::dayTitleKey(entry.date, entry.title);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        db_.journal.append(entry);
    }
}

void Run::importWorkouts()
{
    std::optional<Rows> headers = load("WKPARAM");
    if (!headers)
        return;
    std::optional<Rows> lines = load("WORKOUT");
    // Set lines are grouped by wk_ptr once, in table order, so each header finds its own with one
    // hash lookup. Without WORKOUT the headers are still imported, with no sets.
    QHash<QString, QList<QStringList>> setRows;
    if (lines) {
        for (const QStringList& row : lines->table.rows)
            setRows[lines->at(row, "wk_ptr")].append(row);
    }
    QSet<QString> keys;
    for (const QString& key : TMImport::dayTitleKeys(db_.workouts))
        keys.insert(key);
    for (const QStringList& row : headers->table.rows) {
        Workout workout;
        workout.date = TMI::dateValue(headers->at(row, "wk_date")).value_or(importTime_);
        if (outsideRange(workout.date))
            continue;
        workout.group = headers->at(row, "group_abbr").trimmed();
        workout.subgroup = headers->at(row, "subgroup_abbr").trimmed();
        workout.course = courseFromCode(headers->at(row, "course_yls"));
        workout.title = QStringLiteral("Workout ") + headers->at(row, "wk_num") + QStringLiteral(" \u2014 ")
                        + sharedSlashDateFormatter().string(workout.date);
        if (lines) {
            for (const QStringList& line : setRows.value(headers->at(row, "wk_ptr"))) {
                WorkoutSet set;
                set.reps = std::max<qint64>(1, TMI::intValue(lines->at(line, "set_reps")));
                set.distance = TMI::intValue(lines->at(line, "set_dist"));
                const qint64 seconds = TMI::intValue(lines->at(line, "set_interval"));
                // Seconds become minutes and padded seconds: 65 gives 1:05 and 45 gives 0:45. Zero
                // or less leaves the interval empty.
                if (seconds >= 1)
                    set.interval = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
                else
                    set.interval.clear();
                set.description = lines->at(line, "set_desc");
                set.workType = lines->at(line, "set_type").trimmed();
                set.stroke = lines->at(line, "set_categoryabbr").trimmed();
                set.energyLevel = lines->at(line, "set_energyno");
                workout.sets.push_back(set);
            }
        }
        workout.notes = QStringLiteral("Imported from TEAM MANAGER Workout Manager");
        // The title carries the workout number, so two workouts on one day with different numbers
        // get different keys.
        const QString key = TMImport::dayTitleKey(workout.date, workout.title);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        db_.workouts.append(workout);
    }
}

void Run::importAttendance()
{
    std::optional<Rows> attendance = load("ATTENDANCE");
    if (!attendance)
        return;
    QSet<QString> keys;
    for (const QString& key : TMImport::attendanceKeys(db_.attendance))
        keys.insert(key);
    for (const QStringList& row : attendance->table.rows) {
        const std::optional<QUuid> athlete = lookup(athleteMap_, attendance->at(row, "Athlete"));
        if (!athlete)
            continue;
        // Unlike journal and workout rows, a mark without a readable date is dropped instead of
        // being dated importTime_.
        const std::optional<QDateTime> date = TMI::dateValue(attendance->at(row, "attend_date"));
        if (!date || outsideRange(*date))
            continue;
        // The key needs just the athlete and the date, so the other values are provisional until
        // the duplicate test is passed.
        AttendanceRecord record(QUuid::createUuid(), *date, *athlete, true, 0, std::nullopt, QString());
        const QString key = TMImport::attendanceKeys({record}).front();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        const QString status = attendance->at(row, "attn_stat").toUpper();
        // A status starting with A or N, in either case, means absent; any other text, blank
        // included, counts as present.
        record.present = !(status.startsWith(u'A') || status.startsWith(u'N'));
        record.yardage = TMI::intValue(attendance->at(row, "actual_dist"));
        record.notes = attendance->at(row, "morn_aft");
        db_.attendance.append(record);
    }
}

} // namespace qvl::tm_import
