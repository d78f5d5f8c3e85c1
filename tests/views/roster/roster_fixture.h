#pragma once

// Small rosters for the merge sheets: teams, athletes with or without birth
// date, team and Reg ID, and swims and entries that give athletes activity;
// and a store whose database a test puts in place as opening a file would.

#include "model/team_database.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"

#include <QDateTime>

#include <optional>

namespace qvl::test {

class RosterStore : public DatabaseStore {
public:
    explicit RosterStore(const TeamDatabase& database = {}) { load(database); }
    void load(const TeamDatabase& database)
    {
        setDatabase(database);
        Q_EMIT databaseSwitched();
    }
};

inline Team team(const char* code, const char* name)
{
    Team t;
    t.code = QString::fromUtf8(code);
    t.name = QString::fromUtf8(name);
    return t;
}

inline QDateTime at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

inline Athlete athlete(const char* last, const char* first, Gender gender = Gender::female,
                       std::optional<QDateTime> birth = std::nullopt, std::optional<QUuid> teamID = std::nullopt,
                       const char* registrationID = "")
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.birthDate = birth;
    a.teamID = teamID;
    a.registrationID = QString::fromUtf8(registrationID);
    return a;
}

// `swims` swims and `entries` entries of the athlete, on its first team.
inline void giveActivity(TeamDatabase& db, const Athlete& a, int swims, int entries)
{
    for (int i = 0; i < swims; ++i) {
        SwimResult swim;
        swim.athleteID = a.id;
        swim.teamID = a.teamID;
        swim.stroke = Stroke::free;
        swim.distance = 50 + 50 * i;
        swim.time = 30.0 + i;
        db.results.append(swim);
    }
    for (int i = 0; i < entries; ++i) {
        MeetEntry entry;
        entry.athleteID = a.id;
        entry.teamID = a.teamID;
        db.entries.append(entry);
    }
}

// The database as saved, with the moment of its last change left out: an
// undo puts back the records but stamps the moment anew.
inline QByteArray savedContent(const TeamDatabase& database)
{
    TeamDatabase copy = database;
    copy.updatedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return qvl::encodeDatabase(copy);
}

inline QList<QUuid> idsOf(std::initializer_list<const Athlete*> athletes)
{
    QList<QUuid> ids;
    for (const Athlete* a : athletes)
        ids.append(a->id);
    return ids;
}

} // namespace qvl::test
