#pragma once

// The one search for an athlete's best time in an event: which swims count
// (the options), the fastest per pool course, conversion into the course asked
// for, and a meet's course mode. Also a team's fastest relay swim. All are
// pure functions over a database and its index; none changes anything.

#include "model/database_index.h"
#include "model/enums.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

struct SwimResult;
struct TeamDatabase;

// Which swims a search counts. The usual start: no dates, no type code, no
// meet, `includeNonLeadOff` false, ages 0 to 109, no round; the caller then
// sets `includeRelayLeadOff` and `includeExhibition`.
struct BestTimeOptions {
    // Only swims at meets whose start is at or after this instant.
    std::optional<QDateTime> since;
    // Only swims at meets whose start is at or before this instant.
    std::optional<QDateTime> until;
    // When not empty, only meets with exactly this type code (case matters).
    QString meetTypeCode;
    std::optional<QUuid> meetID;
    bool includeRelayLeadOff = false;
    bool includeNonLeadOff = false;
    bool includeExhibition = false;
    // With `agesAtSwim`, only swims at which the swimmer was lowAge to
    // highAge (`ageAtSwim`: on the swim's meet's age-up day, else the age the
    // file gave; a swim whose age is not known fails); a low age below 1 and
    // a high age of 99 or more are open. Without it they are carried for the
    // callers and the search does not filter by age.
    qint64 lowAge = 0;
    qint64 highAge = 109;
    bool agesAtSwim = false;
    std::optional<Round> roundFilter;

    bool operator==(const BestTimeOptions&) const = default;

    // Whether the swim counts for an event of this stroke and distance: an
    // individual swim of that event with a time above 0 and status ok, then
    // the exhibition, leg, round and meet filters. The date and type-code
    // filters are applied only when the swim's meet is in the index; a swim
    // whose meet is missing passes them.
    bool accepts(const SwimResult& swim, Stroke stroke, qint64 distance, const DatabaseIndex& index) const;
};

// One found time.
struct BestTime {
    // Expressed in `displayCourse`.
    double time = 0;
    // The course the swim was swum in.
    Course course = Course::scy;
    Course displayCourse = Course::scy;
    // `time` is a conversion of the swim's own time.
    bool converted = false;
    std::optional<QUuid> meetID;
    // "" when the meet is not in the index.
    QString meetName;
    // The meet's start, none when the meet is not in the index.
    std::optional<QDateTime> date;
    std::optional<QUuid> resultID;
    LegType legType = LegType::actual;
    // The swim's own time when `time` is converted.
    std::optional<double> sourceTime;

    bool operator==(const BestTime&) const = default;
};

size_t qHash(const BestTime& best, size_t seed = 0);

// The athlete's best time in the event expressed in `convertedTo`: per pool
// course (yards, short-course metres, long-course metres) the fastest accepted
// swim, of equal times the first stored; times from other courses converted
// by the database's preferences (freestyle distances 500/1000/1650 yards and
// 400/800/1500 metres stand for each other in individual events); then the
// smallest time, of equal times the earlier course. None without a swim.
std::optional<BestTime> bestTime(const QUuid& athleteID, Stroke stroke, qint64 distance, bool isRelay,
                                 Course convertedTo, Gender gender, const TeamDatabase& database,
                                 const DatabaseIndex& index, const BestTimeOptions& options);

// The same under a meet's course-mode code: a letter and "O" takes only swims
// of that course; three letters take the first course in their order that has
// a swim; both unconverted and with the event's distance unchanged. Any other
// code converts into the course of its first character.
std::optional<BestTime> bestTime(const QUuid& athleteID, Stroke stroke, qint64 distance, bool isRelay,
                                 const QString& courseMode, Gender gender, const TeamDatabase& database,
                                 const DatabaseIndex& index, const BestTimeOptions& options);

// The fastest relay swim of the team (of any team when `teamID` is none) with
// exactly this stroke, distance, gender and course; exhibition relays count.
// A `letter` that is not empty takes only relays of that letter, compared
// without regard to case. Of equal times the first stored. None without one.
std::optional<BestTime> bestRelayTime(const std::optional<QUuid>& teamID, Stroke stroke, qint64 distance,
                                      Gender gender, Course course, const TeamDatabase& database,
                                      const DatabaseIndex& index, const QString& letter = QString());

namespace detail {

// The athlete's fastest swim in `course` that the options accept for the
// event; of equal times the first in the athlete's group. Null when none.
const SwimResult* fastestAcceptedSwim(const SharedList<SwimResult>* swims, Stroke stroke, qint64 distance, Course course,
                                      const DatabaseIndex& index, const BestTimeOptions& options);

// A `BestTime` of the swim as it was swum (not converted).
BestTime unconvertedBestTime(const SwimResult& swim, const DatabaseIndex& index);

// The athlete's group of results, or null.
const SharedList<SwimResult>* athleteSwims(const QUuid& athleteID, const DatabaseIndex& index);

// `bestTime` over the athlete's group of results (null: none).
std::optional<BestTime> bestTimeInSwims(const SharedList<SwimResult>* swims, Stroke stroke, qint64 distance,
                                        bool isRelay, Course convertedTo, Gender gender, const TeamDatabase& database,
                                        const DatabaseIndex& index, const BestTimeOptions& options);

// Asks the memory for the first swims of a group (null: none) that a search
// will read next. Each swim is a block of its own, so a search through many
// athletes waits mostly on memory; started one athlete ahead, those waits
// overlap with the work on the current one. Reads nothing itself.
void prefetchSwims(const SharedList<SwimResult>* swims);

} // namespace detail

} // namespace qvl
