#pragma once

// Who may be entered where: an athlete's entry counts in a meet and how they
// stand against the meet's and a session's limits, the team rosters and the
// athletes eligible for an event (team, status, gender, age on the meet's
// age-up day with its minimum ages and swim-up rules), and the active and
// inactive counts of a team. Pure functions of the values given.

#include "model/athlete.h"
#include "model/enums.h"
#include "model/json_coding.h"
#include "model/shared_list.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;
struct Meet;
struct MeetEntry;
struct MeetEvent;
struct Session;
struct TeamDatabase;

// Which athletes a list shows by their inactive flag. Stored and exchanged as
// "active", "inactive" and "all"; any other text reads as none
// (`enumFromRaw`).
enum class AthleteStatusFilter { active, inactive, all };

template <>
struct EnumTraits<AthleteStatusFilter> {
    static constexpr const char* typeName = "AthleteStatusFilter";
    static constexpr std::array<EnumCase<AthleteStatusFilter>, 3> cases{{
        {AthleteStatusFilter::active, "active"},
        {AthleteStatusFilter::inactive, "inactive"},
        {AthleteStatusFilter::all, "all"},
    }};
};

inline constexpr std::array<AthleteStatusFilter, 3> allAthleteStatusFilters{
    AthleteStatusFilter::active, AthleteStatusFilter::inactive, AthleteStatusFilter::all};

// The answer of the check of an athlete's age against an event's band in a
// meet with age settings.
enum class AgeGroupCheck {
    notChecked, // no age filter, an open band, or a combined-age relay band
    inBand,
    swimsUp, // younger than the band, swimming up allowed
    tooYoung,
    tooOld,
    ageUnknown,
};

// Every answer but `tooYoung` and `tooOld` lets the athlete swim.
bool isEligible(AgeGroupCheck check);

// An entry whose swimmer's age on the meet's age-up day lies outside its
// event's band: an individual entry's athlete, or one of a relay's first
// four swimmers. The pointers are the caller's.
struct AgeBandMiss {
    const MeetEntry* entry = nullptr;
    const MeetEvent* event = nullptr;
    const Athlete* athlete = nullptr;
    AgeGroupCheck check = AgeGroupCheck::tooOld; // `tooYoung` or `tooOld`
    qint64 age = 0;
};

struct AthleteStatusCounts {
    qint64 active = 0;
    qint64 inactive = 0;

    bool operator==(const AthleteStatusCounts&) const = default;
};

class EligibilityEngine {
public:
    EligibilityEngine() = delete;

    struct EntryCounts {
        qint64 individual = 0;
        qint64 relay = 0;

        bool operator==(const EntryCounts&) const = default;
    };

    // The athlete's unscratched entries in events of the meet (of one session
    // when given): individual entries (bonus entries only when they count
    // toward the limits) and relays in which the athlete swims one of the
    // first four legs. Entries of events the meet no longer has never count.
    static EntryCounts entryCounts(const QUuid& athleteID, const QUuid& meetID, std::optional<qint64> session,
                                   const DatabaseIndex& index);
    // The same counted over `entries`, entries of `meet` gathered beforehand
    // (entriesByAthlete), so that a list of many athletes looks through the
    // meet's entries once rather than once per athlete. Entries that do not
    // name the athlete are passed over.
    static EntryCounts entryCounts(const QUuid& athleteID, const Meet& meet, std::optional<qint64> session,
                                   const std::vector<const MeetEntry*>& entries);
    // The meet's entries in the index's order, grouped by the athletes they
    // can count for: an individual entry under its athlete, a relay under
    // each distinct athlete of its first four legs. The entries stay the
    // index's own.
    static QHash<QUuid, std::vector<const MeetEntry*>> entriesByAthlete(const QUuid& meetID,
                                                                        const DatabaseIndex& index);

    // "over" when any count (individual, relay, their sum) is above its limit
    // in the meet's rules or the session's, else "max" when any equals its
    // limit, else "". A limit of 0 or less is off.
    static QString entryLimitStatus(qint64 individual, qint64 relay, const Meet& meet, const Session* session);

    // The athletes on the team (active ones unless `includeInactive`), and
    // those named in `alwaysInclude` whatever their team or status, sorted by
    // last and first name.
    static QList<Athlete> rosterAthletes(const SharedList<Athlete>& athletes, const std::optional<QUuid>& teamID,
                                         bool includeInactive, const QSet<QUuid>& alwaysInclude);

    // The database's athletes on the team who may swim the event: those named
    // in `alwaysInclude`, and the others that are active (or
    // `includeInactive`), of the event's gender and of an eligible age;
    // sorted by last and first name.
    static QList<Athlete> eligibleAthletes(const MeetEvent& event, const Meet& meet,
                                           const std::optional<QUuid>& teamID, const TeamDatabase& database,
                                           bool swimUp, bool includeInactive, const QSet<QUuid>& alwaysInclude);

    // Whether the athlete's age at the meet admits it to the event: the
    // minimum ages of open and 10-and-under events first, then the meet's age
    // settings when it has them, else the event's band (without a lower end
    // when `swimUp`).
    static bool isAgeEligible(const Athlete& athlete, const MeetEvent& event, const Meet& meet, bool swimUp);

    // The check of the meet's age settings; `notChecked` for a meet without.
    static AgeGroupCheck ageGroupCheck(const Athlete& athlete, const MeetEvent& event, const Meet& meet,
                                       bool swimUp);

    // The event's band against the athlete's age on the meet's age-up day,
    // read as `ageGroupCheck` reads it, whether or not the meet filters its
    // lists by age (a meet without age settings counts with the default
    // swim-up rules): a host refuses an entry outside the band printed on
    // its event whatever this meet's lists offered.
    static AgeGroupCheck bandCheck(const Athlete& athlete, const MeetEvent& event, const Meet& meet);

    // The entries among `entries` (entries of `meet`) whose athlete, or a
    // swimmer of whose first four relay legs, is too young or too old for the
    // event's band by `bandCheck`, in the order given (a relay once per such
    // swimmer). Entries of events the meet lacks and athletes the index lacks
    // are passed over.
    static std::vector<AgeBandMiss> ageBandMisses(const Meet& meet, const std::vector<const MeetEntry*>& entries,
                                                  const DatabaseIndex& index);
    // One line per miss: "Doe, Jane (17) in #5 Girls 9-10 50 Free: too old
    // for 9-10".
    static QString ageBandMissText(const AgeBandMiss& miss, GenderDesignation genderDesignation);

    // A mixed event admits every gender; any other only its own.
    static bool genderMatches(const Athlete& athlete, const MeetEvent& event);

    static AthleteStatusCounts athleteStatusCounts(const SharedList<Athlete>& athletes,
                                                   const std::optional<QUuid>& teamID);

    // "12 active · 3 inactive".
    static QString athleteStatusSummary(const SharedList<Athlete>& athletes, const std::optional<QUuid>& teamID);
};

} // namespace qvl
