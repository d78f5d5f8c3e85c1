#pragma once

#include "model/dive_score.h"
#include "model/enums.h"
#include "model/meet_entry.h" // RelayLegs and its JSON form
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// One swim, or one dive performance, of an athlete or a relay in one event of
// a meet. It carries its own copy of the event's identity (gender, stroke,
// distance, ages, round, course, number), so that best times, lists and
// reports read them from the result itself. Times are seconds; 0 means no
// time.
//
// JSON: the 31 required keys fail the result when missing, null or of another
// type (an unknown enumeration text included); the 10 optional keys read as
// absent when missing or null and are written only when set. Lists are read
// whole: one bad element, a dive of the sheet included, fails the result.
// Unknown keys are ignored.
struct SwimResult {
    QUuid id = newRecordID();
    QUuid meetID;
    std::optional<QUuid> eventID;
    qint64 eventNumber = 0;
    std::optional<QUuid> athleteID;
    std::optional<QUuid> teamID;
    bool isRelay = false;
    QString relayLetter;
    RelayLegs relayLegs;
    // As entered; a leg swimmer who is not on the roster is known by name only.
    QStringList relayLegNames;
    Gender gender = Gender::male;
    Stroke stroke = Stroke::free;
    qint64 distance = 0;
    qint64 lowAge = 0;
    qint64 highAge = 0;
    Round round = Round::final;
    Course course = Course::scy;
    double time = 0;
    ResultStatus status = ResultStatus::ok;
    QString dqCode;
    bool isExhibition = false;
    // Below 1: no place.
    qint64 place = 0;
    double points = 0;
    qint64 heat = 0;
    qint64 lane = 0;
    double reactionTime = 0;
    std::vector<double> reactionTimes;
    // Cumulative seconds, in distance order.
    std::vector<double> splits;
    // One per split.
    std::vector<double> strokeRates;
    // A swim of its own, or one leg of a relay stored as an individual swim.
    LegType legType = LegType::actual;
    qint64 ageAtMeet = 0;
    // The time was converted from another course.
    bool isConverted = false;
    std::optional<QDateTime> swimDate;
    QString judgesDecision;
    double divePointsTotal = 0;
    std::optional<std::vector<DiveScore>> diveSheet;
    std::optional<bool> isBonus;
    std::optional<qint64> placeInHeat;
    std::optional<double> seedTime;
    // Seconds per leg, in leg order.
    std::optional<std::vector<double>> relayLegSplits;
    // Whole metres; 7 stands for the 7.5 m board.
    std::optional<qint64> diveBoard;

    bool operator==(const SwimResult&) const = default;

    bool isDiving() const { return stroke == Stroke::diving; }
    // The result's mark (dive points for diving, the time otherwise) is
    // greater than 0 and the swim's status is ok. A mark that is not a number
    // is not valid.
    bool hasValidMark() const;

    // The first leg's time of a relay, read from its cumulative splits: the
    // split at the end of the first quarter of the distance, found through
    // the first split interval (25, 50, 100 or 200) that divides both the
    // distance and its quarter and matches the number of splits (with or
    // without the finish); failing that, the first split of a list of 3 or 4.
    // None for an individual swim, a relay under 100 or without splits, or
    // when the split found is not a valid time.
    std::optional<double> leadOffTimeFromSplits() const;

    static SwimResult fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

} // namespace qvl
