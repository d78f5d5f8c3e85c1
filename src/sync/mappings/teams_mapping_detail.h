#pragma once

// What the teams mapping's own files share: a team's athletes as its
// payload carries them and as they are merged into this computer's
// (teams_mapping_athletes.cpp), which reading and applying a team's
// record (teams_sync_mapping.cpp) call on.

#include "formats/sibling/hrn_records.h"
#include "model/athlete.h"
#include "model/team_database.h"
#include "sync/state/sync_ids.h"
#include "sync/wire/wire_json.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace qvl::teams_sync_mapping {

// The sending computer's manual age and age of an athlete object, while its
// phone members are as that computer wrote them; none otherwise (a phone's
// object, or one the phone edited).
std::optional<std::pair<std::optional<qint64>, qint64>> agesAsStored(const WireJSON& athleteObject);
WireJSON encodeAthlete(const Athlete& a);

// A manual age is whole years from 0 to 99, as the athlete editor takes it:
// a peer's outside them is refused, the athlete keeping the one held here,
// and the refusal goes on the diagnostics line and, for a batch applied, in
// the batch's notice.
inline constexpr qint64 largestManualAge = 99;
bool isManualAge(qint64 age);

// The ages refused while a batch is applied, for its notice: collected on
// the thread that applies it (the mapping holds no state of its own, and
// the notice is asked for on that thread once the batch is applied).
// Reading a payload outside a batch collects nothing.
struct RefusedAge {
    QString name;
    qint64 age = 0;
    // This computer held an age of its own for the athlete, which stayed;
    // otherwise she has none here now.
    bool held = false;
};
struct RefusedAges {
    bool collecting = false;
    std::vector<RefusedAge> ages;
};
RefusedAges& refusedAges();

// `held`: the athlete has an age here that stays.
void tellRefusedManualAge(const Athlete& a, qint64 age, bool held);
// Whether an athlete as read so far has an age of her own from this
// computer: a manual age, or a stored age beside no birth date.
bool holdsAge(const Athlete& a, bool existing);

// `blankMark` is the sender's "classYearBlank", when it wrote one (another
// computer does, the phone does not). A manual age out of bounds is not
// taken: written, the athlete keeps the one held here (`existing`: she is
// this computer's athlete); compared (`keepHeld` false), the version reads
// as holding none, so that it never counts as the same as this computer's
// and this computer's own value is what goes up again.
void applyIncomingAthlete(const HRNAthlete& in, Athlete& a, const QDateTime& now, std::optional<bool> blankMark,
                          bool existing, bool keepHeld);
// The age of an athlete merged from the phone: to the age-up day with a
// birth date, else the phone's manual age.
void setAge(Athlete& a, const TeamDatabase& db, const QDateTime& now);
void mergeAthlete(Athlete& target, const Athlete& in, const QUuid& teamID, const TeamDatabase& db,
                  const QDateTime& now);
// Removes athletes and what refers to them, and forgets their pairs.
void deleteAthletes(TeamDatabase& db, SyncIDMap& ids, const QSet<QUuid>& doomed);

} // namespace qvl::teams_sync_mapping
