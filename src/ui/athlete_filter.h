#pragma once

// The one definition of a matching athlete in the interface: every athlete
// list (browsers, pickers, the entries grid, top times) filters the
// database's athletes through an AthleteFilter. A plain value; it never
// changes the database.

#include "analysis/eligibility_engine.h"
#include "model/athlete.h"
#include "model/enums.h"
#include "model/shared_list.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;

struct AthleteFilter {
    std::optional<QUuid> teamID; // any of the athlete's three teams
    std::optional<Gender> gender;
    QString group;      // "" for any; else exactly the group code
    QString subgroup;   // "" for any
    QString schoolYear; // "" for any
    qint64 lowAge = 0;    // below 1: no lower bound
    qint64 highAge = 109; // 99 or more: no upper bound
    AthleteStatusFilter status = AthleteStatusFilter::active;
    QString search;
    // Athletes that pass the status test whatever their inactive flag (and
    // only that test).
    QSet<QUuid> keeping;

    bool operator==(const AthleteFilter&) const = default;

    // True unless the status is active; setting it chooses all or active,
    // never inactive.
    bool includesInactive() const { return status != AthleteStatusFilter::active; }
    void setIncludesInactive(bool include)
    {
        status = include ? AthleteStatusFilter::all : AthleteStatusFilter::active;
    }

    // The matching athletes, sorted by `sortAthletesByLastFirst` (stable:
    // equal keys keep the input order). The index supplies the search's team
    // codes.
    QList<Athlete> apply(const QList<Athlete>& athletes, const DatabaseIndex& index) const;
    // The same over the database's list; only the matching athletes are
    // copied.
    QList<Athlete> apply(const SharedList<Athlete>& athletes, const DatabaseIndex& index) const;
    // The matching athletes of the database's list as pointers into it, in
    // the list's order (not sorted), for callers that rank or sort them
    // themselves. The pointers live as long as the list is not changed.
    std::vector<const Athlete*> matching(const SharedList<Athlete>& athletes, const DatabaseIndex& index) const;

    // The tests for one athlete, cheapest first: status (or kept), team,
    // gender, group, subgroup, school year, stored age, then the search text
    // (last, first and preferred name, registration ID, first team's code
    // and group code joined by blanks) containing `query`, which is the
    // prepared search (see `preparedQuery`).
    bool matches(const Athlete& athlete, const QString& query, const DatabaseIndex& index) const;

    // The search lower-cased, with spaces and tabs trimmed from both ends.
    QString preparedQuery() const;
};

} // namespace qvl
