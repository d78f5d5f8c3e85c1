#pragma once

// Finding athlete records that probably describe one person: pairs are
// compared only within a bucket of equal folded last names or equal
// registration keys, joined transitively into groups, and each group carries
// the reasons its pairs gave.

#include "merge/merge_records.h"
#include "model/athlete.h"
#include "model/team_database.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// Groups of likely duplicates, members in roster order, groups ordered by
// their first member. With `scopeTeamID`, only the groups in which at least
// one member's first team is that team. Pure.
QList<DuplicateAthleteGroup> findDuplicateAthletes(const TeamDatabase& database,
                                                   const std::optional<QUuid>& scopeTeamID = std::nullopt);

// Why two athletes look like one person ("Same Reg ID", "Same name and birth
// date", ...), or none.
std::optional<QString> duplicateReason(const Athlete& a, const Athlete& b);

// "same name", "nickname", "initial" or none, from the folded first and
// preferred names of both.
std::optional<QString> firstNameMatchKind(const Athlete& a, const Athlete& b);

// A name for comparison: accents and case folded, letters only, name
// suffixes (jr, sr, ii, iii, iv) dropped from names of several words. ""
// when nothing comparable is left.
QString foldedNameKey(const QString& name);

// Upper-cased letters and digits only: "ab-12 3" gives "AB123".
QString normalizedRegistrationID(const QString& registrationID);

// Two given names (already folded) are nicknames of each other by the
// built-in table.
bool areNicknames(const QString& a, const QString& b);

} // namespace qvl
