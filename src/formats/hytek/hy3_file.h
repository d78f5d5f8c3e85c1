#pragma once

// The parsed form of one HY3 meet file (entries, results, best times or
// rosters): plain values, each node owning its children in file order.
// Times are seconds (0 = none); dates are noon of their day in the shared
// calendar.

#include "formats/hytek/hytek_tally.h"
#include "model/enums.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// The most split times one swim keeps: a swim's split list holds at most
// 1,000 positions, so more G1 groups than that cannot all be placed.
inline constexpr qint64 kHY3MaxSplitGroups = 1000;

// One swim of one round, from an E2 or F2 result line and the G1 and H1 lines
// after it.
struct HY3RoundResult {
    Round round = Round::final;
    // The round letter of the result line ("P" for a time trial swum in a
    // prelims session), before a time trial or swim-off mark replaced it.
    Round lineRound = Round::final;
    double time = 0;
    Course course = Course::scy;
    // "" or one of "Q" disqualified, "D" did not finish, "R" no swim,
    // "S" scratch, "X" declared false start.
    QString timeCode;
    qint64 heat = 0;
    qint64 lane = 0;
    qint64 place = 0;
    double points = 0;
    // Cumulative split times placed from `g1Groups`.
    std::vector<double> splits;
    // The (length count, cumulative time) pairs of the G1 lines, in order;
    // at most `kHY3MaxSplitGroups`.
    std::vector<std::pair<qint64, double>> g1Groups;
    // Split groups of G1 lines left out because the swim already held
    // `kHY3MaxSplitGroups`.
    qint64 droppedSplitGroups = 0;
    QString dqCode;
    std::optional<QDateTime> swimDate;
    double reaction = 0;
    // Relays: the start and the three exchange reactions; empty for
    // individual swims and when all four are 0.
    std::vector<double> reactions;
};

// One individual entry or swim: an E1 line and its E2 lines.
struct HY3Entry {
    qint64 eventNumber = 0;
    // The letter after the number (column 42), upper-cased; "" for none.
    QString eventLetter;
    qint64 distance = 0; // 0 for diving
    Stroke stroke = Stroke::free;
    Gender gender = Gender::male; // of the event
    // The event's sex letter named boys or girls ("B", "G") or men or women
    // ("M", "W", "F"); none for mixed ("X") and any other letter.
    std::optional<GenderDesignation> sexWords;
    qint64 lowAge = 0;
    qint64 highAge = 109;
    double seedTime = 0;
    Course seedCourse = Course::scy;
    qint64 heat = 0;
    qint64 lane = 0;
    bool isExhibition = false;
    bool isDiving = false;
    double points = 0;
    qint64 numDives = 0;
    std::optional<qint64> diveBoard;
    std::optional<Round> specialRound; // swim-off or time trial
    std::vector<HY3RoundResult> results;
};

struct HY3RelayLeg {
    qint64 order = 0;         // 1 to 8
    qint64 athleteNumber = 0; // the `number` of an HY3Athlete of the file
    QString last5;
    Gender gender = Gender::male;
};

// One relay entry or swim: an F1 line and its F2 and F3 lines.
struct HY3Relay {
    QString letter = QStringLiteral("A");
    Gender gender = Gender::male;
    std::optional<GenderDesignation> sexWords; // as on an entry
    qint64 distance = 0;
    Stroke stroke = Stroke::free;
    qint64 eventNumber = 0;
    // The letter after the event number (column 42), upper-cased; "" for
    // none. Not the relay's own `letter`.
    QString eventLetter;
    qint64 lowAge = 0;
    qint64 highAge = 109;
    double seedTime = 0;
    Course seedCourse = Course::scy;
    qint64 heat = 0;
    qint64 lane = 0;
    bool isExhibition = false;
    double points = 0;
    std::optional<Round> specialRound;
    std::vector<HY3RelayLeg> legs;
    std::vector<HY3RoundResult> results;
};

struct HY3Athlete {
    qint64 number = 0;
    QString lastName;
    QString firstName;
    QString preferredName;
    QString middleInitial;
    Gender gender = Gender::male;
    QString registrationID;
    std::optional<QDateTime> birthDate;
    qint64 age = 0;
    QString schoolYear;
    std::vector<HY3Entry> entries;
};

struct HY3Team {
    QString code;
    QString name;
    QString shortName;
    QString lsc;
    QString teamType;
    std::vector<HY3Athlete> athletes;
    std::vector<HY3Relay> relays;
};

struct HY3File {
    QString fileType;
    QString title;
    QString creator;
    QString created;
    QString registeredTo;
    QString meetName;
    QString facility;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> ageUpDate;
    Course course = Course::scy;
    QString courseMode = QStringLiteral("Y");
    std::vector<HY3Team> teams;
    // Every event line names its event for boys or girls ("B", "G", mixed
    // "X"), none for men or women, as youth meets do. A file that mixes the
    // two keeps each event's words in its entries' `sexWords`.
    bool boysAndGirls = false;

    // Reads the decoded text of a whole file. Never fails: what cannot be
    // read takes its default and lines without their context are skipped.
    // The line checksums are not verified. `tally`, when given, receives the
    // lines used and ignored per record code (the first two characters).
    static HY3File parse(const QString& text, HytekTally* tally = nullptr);

    // File type "07", or a title that mentions results.
    bool isResultsFile() const;
    // File type "02", or a title that mentions entries.
    bool isEntriesFile() const;
};

// Exactly eight digits (after trimming) MMDDYYYY with month 1-12, a day that
// exists in that month and a year from 1900 to 2100; noon of that day.
std::optional<QDateTime> hy3StrictDate(const QString& text);

} // namespace qvl
