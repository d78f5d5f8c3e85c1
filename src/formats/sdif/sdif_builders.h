#pragma once

// The builders of SDIF records: each takes model records or plain values and
// gives one finished 160-column record of printable ASCII without a line end
// (the writers join records with CR LF). Texts are folded to ASCII (names keep
// their letters of the Windows code page) and cut to their fields; numbers are right-aligned and keep their last digits when too
// wide. Pure functions; the clock is read only through the `today` a caller
// passes. Beside them: the field texts they share and the swim-list helpers
// of the results writer.

#include "model/athlete.h"
#include "model/coach.h"
#include "model/enums.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/meet_event.h"
#include "model/swim_result.h"
#include "model/team.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <span>

namespace qvl {

// Code tables: course "Y" yards, "S" short-course metres, "L" long-course
// metres; sex "M", "F", "X".
QString sdifCourseCode(Course course);
QString sdifSexCode(Gender gender);

// "Last, First" and a blank and the middle initial when there is a middle
// name, in 28 columns.
QString sdifPersonName(const Athlete& athlete);
// The same text before it is fitted to its columns.
QString sdifPersonNameText(const Athlete& athlete);
// The stroke code of a relay line: "6" free, "7" medley; a back, breast or
// fly relay, which no relay code names, keeps its stroke's own code ("2",
// "3", "4"), which a reader of the relay line takes for that stroke.
QString sdifRelayStrokeCode(Stroke stroke);
// The age when the athlete has a birth date and the age is above 0, else the
// school year when there is one, else the age. Not yet fitted.
QString sdifAgeOrClass(const Athlete& athlete, qint64 age);
// "UN" below 1, else "%02d"; then "OV" above 98, else "%02d". A relay's
// class of summed ages (low 100 to 999) is its lowest sum and "+" ("120+").
QString sdifAgeCode(qint64 low, qint64 high);
// 8 columns: the status word ("DQ" for a declared false start too), or the
// time; "NT" for no time and for a time of 6,000 seconds or more, which the
// 8 columns cannot hold.
QString sdifTimeText(ResultStatus status, double seconds);
// 9 columns: a time slot and its course code; dive points and a blank course
// for an ok diving swim with points. A disqualified swim keeps its time,
// marked "X", where `markedCourse` (the course a reader gives such a time) is
// its own.
QString sdifTimeAndCourse(const SwimResult* swim, bool diving, std::optional<Course> markedCourse);
qint64 countLines(const QString& prefix, const QStringList& lines);

QString sdifA0Line(const QString& fileCode, const QString& contactName, const QString& contactPhone,
                   const QDateTime& today = QDateTime::currentDateTime());
QString sdifB1Line(const Meet& meet, const QString& meetCode);
QString sdifC1Line(const Team& team);
QString sdifC2Line(const Team& team, const Coach* coach, qint64 entryCount, qint64 athleteCount, qint64 relayCount);
// A round without a swim is blank; so is the seed when `seedTime` is none
// (0 is written "NT"). A disqualified swim keeps the time it swam where the
// seed's course, else `meetCourse`, is its own (see plainSlot).
QString sdifD0Line(const Athlete& athlete, qint64 age, const MeetEvent& event, Course course, const SwimResult* prelim,
                   const SwimResult* finals, const SwimResult* swimOff, const std::optional<QDateTime>& swimDate,
                   std::optional<double> seedTime, std::optional<Course> seedCourse = std::nullopt,
                   std::optional<Course> meetCourse = std::nullopt);
QString sdifD3Line(const Athlete& athlete);
QString sdifE0Line(const Team& team, const QString& relayLetter, const MeetEvent& event, qint64 legCount,
                   qint64 totalAge, Course course, const SwimResult* prelim, const SwimResult* finals,
                   const SwimResult* swimOff, const std::optional<QDateTime>& swimDate,
                   std::optional<double> seedTime, std::optional<Course> seedCourse = std::nullopt,
                   std::optional<Course> meetCourse = std::nullopt);
QString sdifF0Line(const Team& team, const QString& relayLetter, const Athlete& athlete, qint64 age,
                   qint64 prelimOrder, qint64 finalsOrder, Course course, double legTime,
                   bool resultsOrders = false);
// The record counts of the lines written before it; the G count takes only
// each swim's first G0 record.
QString sdifZ0Line(const QStringList& lines, const QString& fileCode);

// The record with its check characters: "N" in column 158, and in 159-160
// the units and then the tens digit of (the sum of the file's bytes of
// columns 1-156) / 19 + 11, the check the published files carry and their
// readers may verify. Columns 157-160 are replaced; the record is 160
// columns, as the builders give it.
QString sdifCheckedRecord(const QString& record);
QStringList sdifCheckedRecords(const QStringList& records);

// The first swim with the round, or none.
std::optional<SwimResult> firstResult(const QList<SwimResult>& swims, Round round);
bool hasSwimOffResult(const QList<SwimResult>& swims);
// The athletes of the set and known IDs, in slot order.
QList<Athlete> legAthletes(std::span<const std::optional<QUuid>> legs, const QHash<QUuid, Athlete>& byID);
bool hasAthleteID(const SwimResult& swim, const QUuid& id);

} // namespace qvl
