#pragma once

// What a LENEX results file holds for the import: the meet (name, city,
// course, dates), every result with its club, swimmer or relay team, time,
// status, place, heat, lane, points, splits and relay legs, and the events
// the results were registered under. Plain values; nothing here refers to a
// database.

#include "model/enums.h"
#include "model/meet_event.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

namespace qvl {

// A LENEX document is read whole into memory; one that inflates to more than
// this is refused, as a DSV list of that size is.
inline constexpr qint64 maxLenexDocumentBytes = qint64(64) * 1024 * 1024;

// The most athletes, and the most swims, one results document may list: a
// document listing more is refused as it is read, so that reading and
// importing it stays within about 1 GB (200,000 swimmers of one swim each
// take about 690 MB, 250,000 about 850 MB). A national federation's file of
// every club's swimmers holds about 200,000.
inline constexpr qint64 maxLenexAthletes = 250000;
inline constexpr qint64 maxLenexSwims = 250000;

struct LenexReadBounds {
    qint64 athletes = maxLenexAthletes;
    qint64 swims = maxLenexSwims;
};

// A relay leg's swimmer as the file names it.
struct LenexLeg {
    QString lastName;
    QString firstName;
    Gender gender = Gender::male;
    // From the swimmer's ATHLETE element, as an individual result has them:
    // a swimmer of relays only is no less a person with a birth date.
    std::optional<QDateTime> birthDate;
    QString license;

    bool operator==(const LenexLeg&) const = default;
};

// One swim.
struct LenexResult {
    QString teamCode;
    QString teamName;
    QString lastName;  // individual results
    QString firstName; // individual results
    // The swimmer's gender; for a result read inside a relay team, the
    // event's.
    Gender gender = Gender::male;
    // None when missing, unreadable or the placeholder 1900-01-01.
    std::optional<QDateTime> birthDate;
    QString license;
    // The whole race: a relay's distance is the leg distance times the legs.
    qint64 distance = 0;
    Stroke stroke = Stroke::free; // never diving
    bool isRelay = false;
    qint64 eventNumber = 0;
    Gender eventGender = Gender::male;
    double time = 0; // seconds; 0 means no time
    ResultStatus status = ResultStatus::ok;
    qint64 place = 0; // 0: none
    qint64 heat = 0;
    qint64 lane = 0;
    double points = 0;
    Round round = Round::final; // never timeTrial
    std::vector<double> splits;         // in file order
    std::vector<qint64> splitDistances; // one per split; 0 where none given
    std::vector<LenexLeg> relayLegs;    // leg order, at most four
    QString relayName;
    qint64 relayNumber = 0;
    qint64 lowAge = 0;
    qint64 highAge = 109; // 109: no upper limit
    std::optional<QDateTime> swimDate;
    bool isExhibition = false;
    QString resultID;

    bool operator==(const LenexResult&) const = default;
};

// An athlete the file lists who swims nothing: no result of its own and no
// relay leg.
struct LenexAthlete {
    QString teamCode;
    QString teamName;
    QString lastName;
    QString firstName;
    Gender gender = Gender::male;
    std::optional<QDateTime> birthDate; // none as for a result
    QString license;

    bool operator==(const LenexAthlete&) const = default;
};

struct LenexMeet {
    QString name;
    QString city;
    Course course = Course::scy;
    // The first and the last SESSION whose date reads, in file order (so the
    // end may come before the start when the sessions are out of order).
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    // Individual results in file order, then relay results in file order.
    std::vector<LenexResult> results;
    // One result event per registered event id, by number then letter.
    std::vector<MeetEvent> events;
    // The athletes without a swim, in file order.
    std::vector<LenexAthlete> athletesWithoutSwims;
    // Listings of a swim already read, under another ranking (an age group
    // or a class): read as that swim, their places are not kept. The swim
    // keeps the ages and place of its widest ranking; a masters relay those
    // of the class of summed ages it is ranked in, else of the class it gives
    // itself.
    qint64 otherRankingListings = 0;

    bool operator==(const LenexMeet&) const = default;

    // Reads a LENEX document: plain XML, or the first intact member of a zip
    // archive whose name ends with ".lef" or ".xml" (any case). None when the
    // XML is not well-formed or has no LENEX element. Throws an Error only
    // when that member would inflate to more than maxLenexDocumentBytes, or
    // when the document lists more athletes or swims than `bounds` allow.
    static std::optional<LenexMeet> read(const QByteArray& bytes, const LenexReadBounds& bounds = {});
};

// A LENEX swim time: "hh:mm:ss.hh" (three parts, each a plain finite
// decimal not below 0) rounded to hundredths, halves away from zero; any
// other text as the program's time reader takes it, 0 when that reads
// nothing.
double lenexSwimTime(const QString& text);

// The relay letter of a team: "A" to "H" for the numbers 1 to 8; otherwise
// the last letter of the name when it stands alone (the whole name, or after
// a blank), upper-cased; else "A".
QString lenexRelayLetter(const QString& name, qint64 number);

} // namespace qvl
