#pragma once

// Builders for the merge tests: records with only the fields a test cares
// about, a fixed clock, and small databases.

#include "merge/merge_records.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QString>
#include <QUuid>

namespace qvl::test {

inline QDateTime localMoment(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toUTC();
}

// The database as its document holds it: two databases are equal when their
// documents are.
inline QByteArray documentOf(const TeamDatabase& db)
{
    return QJsonDocument(db.toJson()).toJson(QJsonDocument::Compact);
}

// The moment every merge of the tests stamps.
inline QDateTime mergeNow()
{
    return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
}

inline MergeClock fixedClock()
{
    return [] { return mergeNow(); };
}

inline Athlete makeAthlete(const QString& last, const QString& first = QString(), Gender gender = Gender::female)
{
    Athlete a;
    a.lastName = last;
    a.firstName = first;
    a.gender = gender;
    a.lastUpdated = localMoment(2024, 1, 1);
    return a;
}

inline Team makeTeam(const QString& code, const QString& name)
{
    Team t;
    t.code = code;
    t.name = name;
    return t;
}

inline SwimResult makeSwim(const std::optional<QUuid>& athleteID, const QUuid& meetID, Stroke stroke, qint64 distance, double time)
{
    SwimResult r;
    r.athleteID = athleteID;
    r.meetID = meetID;
    r.stroke = stroke;
    r.distance = distance;
    r.time = time;
    return r;
}

inline MeetEntry makeEntry(const std::optional<QUuid>& athleteID, const QUuid& meetID, const std::optional<QUuid>& eventID)
{
    MeetEntry e;
    e.athleteID = athleteID;
    e.meetID = meetID;
    e.eventID = eventID;
    return e;
}

} // namespace qvl::test
