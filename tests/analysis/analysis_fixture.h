/*
 * Builds model records from a few arguments and returns them by value, so a test can set further
 * fields before copying them into a database. Athletes and meets come first, because a swim takes
 * its ids from them.
 */
#pragma once

// Small builders for the engine tests: records with only the fields a test
// cares about filled in.

#include "model/team_database.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace qvl::test {

// The time is read in the machine's own zone and then turned into UTC, so it converts back to the
// same local day wherever the tests run.
inline QDateTime localMoment(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toUTC();
}

// The start is also the end, which makes a one-day meet.
inline Meet makeMeet(const QString& name, const QDateTime& start, const QString& courseMode = QStringLiteral("Y"))
{
    Meet m;
    m.name = name;
    m.startDate = start;
    m.endDate = start;
    m.courseMode.raw = courseMode;
    return m;
}

inline Athlete makeAthlete(const QString& last, const QString& first = QString(), Gender gender = Gender::female)
{
    Athlete a;
    a.lastName = last;
    a.firstName = first;
    a.gender = gender;
    return a;
}

// The gender is copied from the athlete, so set it there first.
inline SwimResult makeSwim(const Athlete& athlete, const Meet& meet, Stroke stroke, qint64 distance, Course course,
                           double time)
{
    SwimResult r;
    r.athleteID = athlete.id;
    r.meetID = meet.id;
    r.gender = athlete.gender;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    return r;
}

// Without ages the band is 0-109, which the eligibility tests use as an open event.
inline MeetEvent makeEvent(Stroke stroke, qint64 distance, qint64 lowAge = 0, qint64 highAge = 109,
                           Gender gender = Gender::female)
{
    MeetEvent e;
    e.stroke = stroke;
    e.distance = distance;
    e.lowAge = lowAge;
    e.highAge = highAge;
    e.gender = gender;
    return e;
}

} // namespace qvl::test
