#pragma once

// What the athlete matcher (athlete_matching.cpp) and the adoption step
// (athlete_adoption.cpp) share: registration IDs and names as they are
// compared, and the index's stubs and schools.

#include "io/athlete_matching.h"
#include "model/team_database.h"

#include <QString>
#include <QUuid>

namespace qvl::athlete_matching {

// A registration ID as compared: without U+0020 blanks, upper-cased.
QString registrationIDText(const QString& registrationID);
// Whether none of the given names (those not empty) agrees with any of the
// stub's: two people, such as two sisters under one family's rank.
bool givenNamesDiffer(const AthleteStub& stub, const QString& first, const QString& preferred);
const AthleteStub* stubFor(const AthleteMatchIndex& index, const QUuid& id);
// Whether a name holds letters a writer could not encode (U+FFFD, or its
// UTF-8 bytes read in the Windows code page, in their place).
bool nameHasDamageMarks(const QString& name);
// Whether a damaged name is the other with some letters lost: a run of n
// marks stands for one to n letters, the rest agrees, in any case. Two
// whole names or two damaged ones never agree here.
bool damagedNameAgrees(const QString& a, const QString& b);
// Notes each team's school or club in the index.
void noteSchools(const TeamDatabase& db, AthleteMatchIndex& index);

} // namespace qvl::athlete_matching
