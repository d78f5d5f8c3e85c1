#pragma once

// The seed time of a relay entry and where it comes from, tried in a fixed
// order: the entry's own time, the team's hand-keyed best relay time for the
// letter, the team's fastest relay swim in the results, and the sum of the
// four swimmers' best times at the leg distance. Times from other courses are
// converted into the meet's course. Pure functions; nothing is changed.

#include "analysis/best_time.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

struct Meet;
struct MeetEntry;
struct MeetEvent;
struct TeamDatabase;

struct RelayEntrySeed {
    // Expressed in `course`.
    double time = 0;
    Course course = Course::scy;
    // `time` is a conversion from another course.
    bool converted = false;
    // "Custom time", "Aggregate of leg bests", or "Hand-keyed" / "Results"
    // with the meet name, the date and the course converted from.
    QString source;

    bool operator==(const RelayEntrySeed&) const = default;
};

// "SCY", "SCM", "LCM".
QString relayCourseText(Course course);

// The team's hand-keyed best relay time (records without a team belong to an
// entry without a team) for exactly this stroke, distance, gender and letter
// (case matters), per course the fastest, converted into `course`; of the
// courses (yards, short metres, long metres) the first unless a later one is
// strictly faster. None without a record.
std::optional<RelayEntrySeed> teamRelayBestTime(const std::optional<QUuid>& teamID, Stroke stroke, qint64 distance,
                                                bool isRelay, Gender gender, const QString& letter, Course course,
                                                const TeamDatabase& database);

// The fastest relay swim in `course` (see `bestRelayTime`); an empty letter
// takes every letter.
std::optional<BestTime> fastestRelaySwim(const std::optional<QUuid>& teamID, Stroke stroke, qint64 distance,
                                         Gender gender, const QString& letter, Course course,
                                         const TeamDatabase& database, const DatabaseIndex& index);

// The search rules of a swimmer's leg best for a meet: the meet's "times
// since" date and (when restricted) type, lead-off legs by the database's
// preference, later legs and exhibition swims always.
BestTimeOptions relayLegBestOptions(const Meet& meet, const TeamDatabase& database);

// The swimmer's best individual time for leg `legIndex` of the relay (its leg
// stroke at the leg distance) under the meet's course mode. None without an
// athlete of the index or a time.
std::optional<BestTime> relayLegBest(const std::optional<QUuid>& athleteID, qsizetype legIndex, const MeetEvent& event,
                                     const Meet& meet, const TeamDatabase& database, const DatabaseIndex& index);

// The entry's seed from the first source that gives one; none when none does.
std::optional<RelayEntrySeed> relayEntrySeed(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                                             const TeamDatabase& database, const DatabaseIndex& index);

// The relay seed time lists and exports show for a relay entry, in seconds
// in the meet's course (`Meet::course`), 0 when there is none. A simpler rule
// than `relayEntrySeed`, kept beside it because the entry lists and files
// depend on exactly this one: the entry's own time when above 0 (as typed,
// never converted); else the fastest relay swim with a time and status ok
// in the event's stroke, distance and gender in the meet's course (any
// letter); else the stored relay best time of the same kind and course whose
// letter equals the entry's exactly (the first stored), or failing that the
// fastest of them. Swims and stored times count when the entry has no team
// or when they carry the entry's team. Nothing is converted between courses.
// `index` is accepted for the callers' convenience and not read.
double relaySeedTime(const MeetEntry& entry, const MeetEvent& event, const Meet& meet, const TeamDatabase& database,
                     const DatabaseIndex& index);

} // namespace qvl
