/*
 * Builds model objects for tests in one call each. Every builder sets just the fields its
 * arguments name and leaves the others at the model's defaults. The functions are inline so that
 * several test files can include them.
 */
#pragma once

// Small builders for the import engine tests.

#include "model/team_database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace qvl::test {

// Noon of a local day, as the readers make dates.
inline QDateTime localDay(int y, int m, int d, int h = 12)
{
    // Local time keeps date() on the calendar day that was passed in.
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

inline Athlete athlete(const QString& last, const QString& first, Gender gender)
{
    Athlete a;
    a.lastName = last;
    a.firstName = first;
    a.gender = gender;
    return a;
}

inline Team team(const QString& code, const QString& name, const QString& lsc = QString())
{
    Team t;
    t.code = code;
    t.name = name;
    t.lsc = lsc;
    return t;
}

inline MeetEvent event(EventKind kind, qint64 number, Stroke stroke, qint64 distance, Gender gender,
                       const QString& letter = QString())
{
    MeetEvent e;
    e.kind = kind;
    e.number = number;
    e.letter = letter;
    e.stroke = stroke;
    e.distance = distance;
    e.gender = gender;
    return e;
}

} // namespace qvl::test
