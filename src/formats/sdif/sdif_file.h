#pragma once

// The parsed form of one SDIF file (SD3 results or CL2 entries): plain
// values, teams in file order, each owning its individual and relay swims.
// Times are seconds (0 = none); dates are noon of their day in the shared
// calendar.

#include "formats/hytek/hytek_tally.h"
#include "model/enums.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

// One F0 line: a swimmer of a relay.
struct SDIFRelayLeg {
    QString name;
    // The swimmer's full registration number when the line or the
    // swimmer's D3 gives one, else the 12 characters of the line.
    QString ussNumber;
    // The 12-character number as the line gives it.
    QString lineNumber;
    Gender gender = Gender::male;
    // False when the sex column is blank, as some programs write legs.
    bool sexGiven = true;
    qint64 prelimLeg = 0; // 0 = did not swim that round
    qint64 finalsLeg = 0;
    double legTime = 0;
    std::optional<QDateTime> birthDate;
};

// A time field whose text is no time in range or no time at all
// ("99:99.99", "-1:02.03"), read as no time.
struct SDIFRefusedTime {
    QString field; // "seed", "prelim", "swim-off", "finals", "leg" or "split"
    QString text;  // as the line writes it, trimmed

    bool operator==(const SDIFRefusedTime&) const = default;
};

// One individual (D0) or relay (E0) swim with the D3, F0 and G0 lines that
// follow it.
struct SDIFSwim {
    bool isRelay = false;
    QString teamCode;
    QString relayLetter;
    QString name;
    QString lastName;
    QString firstName;
    QString middleInitial;
    QString ussNumber;
    std::optional<QDateTime> birthDate;
    QString ageOrClass;
    QString classYear;
    Gender gender = Gender::male;
    Gender eventGender = Gender::male;
    qint64 distance = 0;
    Stroke stroke = Stroke::free;
    qint64 eventNumber = 0;
    QString eventNumberText;
    qint64 lowAge = 0;
    qint64 highAge = 109;
    std::optional<QDateTime> swimDate;
    double seedTime = 0;
    Course seedCourse = Course::scy;
    double prelimTime = 0;
    Course prelimCourse = Course::scy;
    ResultStatus prelimStatus = ResultStatus::ok;
    double swimOffTime = 0;
    std::optional<Course> swimOffCourse;
    ResultStatus swimOffStatus = ResultStatus::ok;
    double finalsTime = 0;
    Course finalsCourse = Course::scy;
    ResultStatus finalsStatus = ResultStatus::ok;
    qint64 prelimHeat = 0;
    qint64 prelimLane = 0;
    qint64 finalsHeat = 0;
    qint64 finalsLane = 0;
    qint64 prelimPlace = 0;
    qint64 finalsPlace = 0;
    double points = 0;
    QString timeClass;
    std::vector<SDIFRelayLeg> relayLegs;
    // Cumulative; entry k is split k + 1, 0 where none was read. At most
    // 1,000 entries.
    std::vector<double> prelimSplits;
    std::vector<double> finalsSplits;
    qint64 prelimSplitCount = 0;
    qint64 finalsSplitCount = 0;
    // Relays only: per round ("P" or "F") the number of split series begun
    // (G0 lines with sequence number 1).
    std::map<QString, qint64> g0Series;
    // Relays only: whether the round's splits hold its first leg's own
    // split, from the first leg's series (its swimmer named, or its leg
    // record just read) or the whole relay's, and not only a series placed
    // in the first leg for want of another.
    bool prelimLeadOffSplit = false;
    bool finalsLeadOffSplit = false;
    QString preferredName;
    // D0 column 156 or E0 column 155.
    bool exhibition = false;
    // The swim's own time fields and those of its F0 and G0 lines that were
    // refused, in line order.
    std::vector<SDIFRefusedTime> refusedTimes;
    std::optional<qint64> diveBoard;
};

struct SDIFTeam {
    QString code;
    QString name;
    QString shortName;
    QString lsc;
    std::vector<SDIFSwim> swims;
};

struct SDIFFile {
    QString fileCode;
    QString software;
    QString meetName;
    QString city;
    QString state;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    Course course = Course::scy;
    std::vector<SDIFTeam> teams;

    // Reads the decoded text of a whole file. Never fails: unreadable fields
    // keep their defaults, unknown records and records without their context
    // are skipped. The check characters some programs put in columns 158-160
    // are neither required nor verified. `tally`, when given, receives the
    // lines used and ignored per record code (the first two characters).
    static SDIFFile parse(const QString& text, HytekTally* tally = nullptr);

    // A results file: file code "02", or any swim with a prelim or finals
    // time.
    bool isResultsFile() const;
};

} // namespace qvl
