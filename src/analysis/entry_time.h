#pragma once

// The time an athlete is entered with in a meet's event, with its course, the
// check against the event's qualifying times and a short proof of where the
// time comes from; and the one test of a time against those qualifying times.

#include "analysis/best_time.h"
#include "model/enums.h"
#include "model/meet_event.h"

#include <QString>

#include <optional>

namespace qvl {

class DatabaseIndex;
struct Athlete;
struct Meet;
struct MeetEntry;
struct TeamDatabase;

struct EntryTime {
    // 0 means no time.
    double time = 0;
    Course course = Course::scy;
    // Typed on the entry.
    bool isCustom = false;
    // A conversion of a swim in another course.
    bool converted = false;
    // Meets the event's qualifying times in `course` (perhaps only with the
    // fudge factor), or the event has none.
    bool meetsCut = false;
    // Met only thanks to the fudge factor.
    bool usedFudge = false;
    // "Custom time", or the meet's name, a space and its start day; "" when
    // there is no time.
    QString proof;
    std::optional<double> sourceTime;
    std::optional<Course> sourceCourse;

    bool operator==(const EntryTime&) const = default;
};

// The seed text of an entry time: "NT" without a time, else the time, the
// course letter and "'" when converted, with "%" in front when the fudge
// factor was used and "*" in front of that when the cut is not met
// ("*%1:02.34Y'"). With `decimalComma` every "." reads ",".
QString entryTimeSeedText(const EntryTime& time, bool decimalComma);

// Whether `time` meets the cuts of `course`: always when the course has
// neither cut; otherwise the time must be above 0, no slower than a set
// faster-than cut and no faster than a set slower-than cut (equal meets).
bool isMet(const QualifyingTimes& qualifying, double time, Course course);

// The event has qualifying times: its seven numbers, dive points included,
// add up to more than 0.
bool hasQualifyingTimes(const QualifyingTimes& qualifying);

// The rules a meet searches best times by: the meet's "times since" day, its
// type code when restricted, lead-off legs by the database's preferences,
// exhibition swims counted, any age.
BestTimeOptions entrySearchOptions(const Meet& meet, const TeamDatabase& database);

// The entry time of the athlete in the event: the entry's custom time when it
// has one; else the best time under the meet's course mode and rules (the
// meet's "times since" day, its type code when restricted, lead-off legs by
// the database's preferences, exhibition swims counted), with a walk through
// the courses of a three-letter course mode for an event with qualifying
// times. `entry` is the athlete's entry in the event, or null. Never fails:
// without a time the result has time 0 and an empty proof.
EntryTime entryTime(const Athlete& athlete, const MeetEvent& event, const Meet& meet, const MeetEntry* entry,
                    const TeamDatabase& database, const DatabaseIndex& index);

} // namespace qvl
