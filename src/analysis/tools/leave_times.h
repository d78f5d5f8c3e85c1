#pragma once

// Leave times: a practice is a list of sets (repeats of a distance on a
// send-off interval, with odd and even intervals, intervals that grow or
// shrink, and rests) turned into the times on the pool's pace clock (minutes
// and seconds within one hour) at which each repeat leaves. Also the
// rewriting and reading of the times a coach types, and the named practices
// kept in the user defaults. Times are whole seconds.

#include "model/json_coding.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

enum class LeaveTimeSetKind { swim, rest };

template <>
struct EnumTraits<LeaveTimeSetKind> {
    static constexpr const char* typeName = "LeaveTimeSetKind";
    static constexpr std::array<EnumCase<LeaveTimeSetKind>, 2> cases{{
        {LeaveTimeSetKind::swim, "swim"},
        {LeaveTimeSetKind::rest, "rest"},
    }};
};

// One set of a practice. A rest uses only `kind`, `restSeconds` and
// `startOffsetSeconds`.
struct LeaveTimeSet {
    QUuid id = QUuid::createUuid();
    LeaveTimeSetKind kind = LeaveTimeSetKind::swim;
    // Below 1 counts as 1.
    qint64 reps = 1;
    // One repeat's distance; 0 leaves it out of the header.
    qint64 distance = 0;
    // The send-off interval; with odd and even intervals, the odd repeats'.
    qint64 intervalSeconds = 0;
    // When set, the interval of the even-numbered repeats.
    std::optional<qint64> evenIntervalSeconds;
    // Added to (ascending) or taken from the interval from the 2nd repeat on.
    qint64 changeSeconds = 0;
    bool isAscending = true;
    qint64 restSeconds = 0;
    // Where on the clock the set starts; none: where the set before ended.
    std::optional<qint64> startOffsetSeconds;
    QString label;

    bool operator==(const LeaveTimeSet&) const = default;

    // Every key required except `evenIntervalSeconds` and
    // `startOffsetSeconds`, which are written only when set.
    static LeaveTimeSet fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

size_t qHash(const LeaveTimeSet& set, size_t seed = 0) noexcept;

// The repeat count the calculation uses: at least 1, and at most this many,
// so a set decoded from elsewhere cannot make an endless list. The page
// offers up to 100.
inline constexpr qint64 leaveTimeMaxReps = 1000;

// ":45", "1:30", "1:02:05"; a negative interval shows as ":00".
QString leaveTimeIntervalText(qint64 seconds);

// "MM:SS" within the hour; with `roundToFive` to the nearest 5 seconds
// (59:58 shows as 00:00).
QString paceClockText(qint64 seconds, bool roundToFive);

// "— Kick · 6 x 100 @ 1:50 / 2:00 (+5s per rep) —".
QString leaveTimeSetHeader(const LeaveTimeSet& set);

struct LeaveTimeSwimLines {
    QStringList lines;
    // Where the set ends on the clock (0-3599, not rounded).
    qint64 endClock = 0;
    // The number the line after the set takes.
    qint64 nextNumber = 1;
};

// The numbered leave-time lines of one swim set started at `start`.
LeaveTimeSwimLines leaveTimeSwimLines(const LeaveTimeSet& set, qint64 start, bool roundToFive);

// Every line of the practice: the sets in order, each swim set under its
// header when `showHeaders`, rests numbered after the lines before them.
QStringList leaveTimeLines(const std::vector<LeaveTimeSet>& sets, bool roundToFive, bool showHeaders);

// Where the last set ends on the clock (0-3599); 0 for no sets.
qint64 leaveTimeEndClock(const std::vector<LeaveTimeSet>& sets);

// A typed pace-clock time rewritten from its first four ASCII digits: "45",
// "5:00", "12:30".
QString normalizePaceClockDigits(const QString& text);
// Seconds of "M:SS", "MM:SS" or "SS", minutes and seconds capped at 59; any
// other shape gives 0.
qint64 parsePaceClockText(const QString& text);

// A typed interval rewritten from its first six ASCII digits: ":5", ":45",
// "1:30", "10:00", "1:30:00", "12:30:00".
QString normalizeIntervalDigits(const QString& text);
// Seconds of ":SS", "SS", "M:SS" or "H:MM:SS", minutes and seconds capped at
// 59 (hours not); any other shape gives 0.
qint64 parseIntervalText(const QString& text);

// The user-defaults key of the saved practices, and the key that keeps a
// stored value that could not be read before it is written over.
inline constexpr const char* savedLeaveTimePracticesKey = "qvl.leaveTimes.savedPractices";
inline constexpr const char* unreadableLeaveTimePracticesKey = "qvl.leaveTimes.savedPractices.unreadable";

using SavedLeaveTimePractices = std::map<QString, QStringList>;

// The saved practices, title to lines, from the standard user defaults.
// Members that are not lists of texts are passed over; a value that is not
// a JSON object reads as no practices.
SavedLeaveTimePractices loadSavedLeaveTimePractices();

// Replaces the stored practices with `practices`. When the value about to be
// replaced did not read whole, its bytes are first kept under
// `unreadableLeaveTimePracticesKey`, so nothing the user saved is lost.
void storeSavedLeaveTimePractices(const SavedLeaveTimePractices& practices);

} // namespace qvl
