/*
 * Builds rows, swims and a small linked database as plain values, and wraps a TeamDatabase in a
 * store that starts with no undo steps. makeSwimFixture ties athletes to their team by id, and
 * swimOf carries those ids into a result, which the caller adds to db before giving db to
 * PerformanceStore. The named members of SwimFixture are copies of the entries in db, so changing
 * one later does not change the other.
 */
#pragma once

// A store for the performance pages' tests, holding a given database as if
// just opened, and small builders of sets, rows and swims.

#include "model/team_database.h"
#include "store/database_store.h"

#include <QStringList>

#include <vector>

namespace qvl::test {

class PerformanceStore : public DatabaseStore {
public:
    explicit PerformanceStore(TeamDatabase db = {})
    {
        // The undo stacks and dirty flag are set after the database, so the store ends up without
        // either whatever loading did to them.
        setDatabase(std::move(db));
        setUndoStacks({}, {});
        setDirty(false);
    }
    void setDirtyForTest(bool dirty) { setDirty(dirty); }
    // Swaps the data only; unlike the constructor it makes no call to reset undo or dirty state.
    void setDatabaseForTest(TeamDatabase db) { setDatabase(std::move(db)); }
    QStringList undoNames() const
    {
        QStringList names;
        for (const UndoEntry& entry : undoStack())
            names << entry.actionName;
        return names;
    }
};

// The defaults describe an open individual event, ages 0 to 109, with no cuts filled in.
inline StandardRow standardRow(Gender gender, Stroke stroke, qint64 distance, qint64 low = 0, qint64 high = 109,
                               bool relay = false)
{
    StandardRow row;
    row.gender = gender;
    row.stroke = stroke;
    row.distance = distance;
    row.lowAge = low;
    row.highAge = high;
    row.isRelay = relay;
    return row;
}

inline RecordRow recordRow(Gender gender, Stroke stroke, qint64 distance, double time, const QString& holder = {},
                           qint64 low = 0, qint64 high = 109, bool relay = false)
{
    RecordRow row;
    row.gender = gender;
    row.stroke = stroke;
    row.distance = distance;
    row.time = time;
    row.holder = holder;
    row.lowAge = low;
    row.highAge = high;
    row.isRelay = relay;
    return row;
}

// The events of rows as "A50I" texts with the ages: "A50I 0-109".
template <typename Row>
QStringList eventsOf(const std::vector<const Row*>& rows)
{
    // Works for standard and record rows alike, keeps their order, and expects no null pointers.
    QStringList out;
    for (const Row* row : rows)
        out << EventKey{row->stroke, row->distance, row->isRelay}.id() + QLatin1Char(' ') +
                   QString::number(row->lowAge) + QLatin1Char('-') + QString::number(row->highAge);
    return out;
}

// A database with one team, two women and a man, and two meets of results.
struct SwimFixture {
    TeamDatabase db;
    Athlete ada, eve, max;
    Meet spring, summer;
    Team team;
};

inline SwimResult swimOf(const Meet& meet, const Athlete& athlete, Stroke stroke, qint64 distance, double time,
                         Course course = Course::scy)
{
    SwimResult r;
    r.meetID = meet.id;
    r.athleteID = athlete.id;
    r.teamID = athlete.teamID;
    r.gender = athlete.gender;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    // A fixed age, not worked out from the athlete or the meet's date.
    r.ageAtMeet = 15;
    return r;
}

inline SwimFixture makeSwimFixture()
{
    SwimFixture f;
    f.team.code = QStringLiteral("RVA");
    f.team.name = QStringLiteral("Riverside");
    f.db.teams = {f.team};
    // Appends one copy to the database and returns another with the same id, so swims made from
    // the returned athlete refer to the stored one.
    const auto athlete = [&](const char* last, const char* first, Gender gender) {
        Athlete a;
        a.lastName = QString::fromUtf8(last);
        a.firstName = QString::fromUtf8(first);
        a.gender = gender;
        a.teamID = f.team.id;
        f.db.athletes.append(a);
        return a;
    };
    f.ada = athlete("Lindqvist", "Ada", Gender::female);
    f.eve = athlete("Moreau", "Eve", Gender::female);
    f.max = athlete("Okafor", "Max", Gender::male);
    f.spring.name = QStringLiteral("Spring Invite");
    f.spring.startDate = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
    f.summer.name = QStringLiteral("Summer Champs");
    f.summer.startDate = QDateTime(QDate(2025, 7, 1), QTime(9, 0));
    f.db.meets = {f.spring, f.summer};
    return f;
}

} // namespace qvl::test
