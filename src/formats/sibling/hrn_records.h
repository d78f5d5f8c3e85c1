#pragma once

// The records of the sibling phone app, as its store files and backups hold
// them. Every field is optional and absent by default; reading never fails
// because of one value (it is left absent) and fails only when the record's
// JSON is not an object; writing puts every present field under its key and
// leaves absent ones out (never null). The texts (gender, stroke and course
// words, time texts, date texts) are the phone app's and are interpreted by
// whoever maps the records, not here.

#include "model/dive_score.h"
#include "model/enums.h"
#include "model/meet_entry.h"
#include "model/scoring_format.h"
#include "model/bonus_entry_rule.h"
#include "model/lane_config.h"
#include "model/meet_age_settings.h"
#include "model/zephane_setup.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

#define QVL_HRN_RECORD_CODING(Type)                                                                          \
    bool operator==(const Type&) const = default;                                                            \
    /* None only when the value is not a JSON object. */                                                    \
    static std::optional<Type> fromJson(const QJsonValue& value);                                            \
    QJsonObject toJson() const;

struct HRNRelayLeg {
    std::optional<QUuid> id;
    std::optional<QUuid> athleteID;
    std::optional<QString> manualAthleteName;
    std::optional<QString> gender;
    std::optional<QString> split;

    QVL_HRN_RECORD_CODING(HRNRelayLeg)
};

struct HRNEntry {
    std::optional<QUuid> id;
    std::optional<QUuid> teamID;
    std::optional<QUuid> athleteID;
    std::optional<QString> manualAthleteName;
    std::optional<QString> gender;
    std::optional<QString> seedTime;
    std::optional<QString> notes;
    std::optional<qint64> heat;
    std::optional<qint64> lane;
    std::optional<QString> relayDesignation;
    std::optional<std::vector<HRNRelayLeg>> relayLegs;
    std::optional<std::vector<HRNRelayLeg>> prelimRelayLegs;
    std::optional<bool> isExhibition;
    std::optional<bool> isBonus;
    std::optional<QStringList> diveList;
    std::optional<QString> finalTime;
    std::optional<QString> resultType;
    std::optional<QString> timeCode;
    std::optional<qint64> placeInHeat;
    std::optional<qint64> overallPlace;
    std::optional<std::vector<double>> splits;
    std::optional<QString> prelimTime;
    std::optional<QString> prelimTimeCode;
    std::optional<qint64> prelimHeat;
    std::optional<qint64> prelimLane;
    std::optional<qint64> prelimPlaceInHeat;
    std::optional<qint64> prelimOverallPlace;
    std::optional<std::vector<double>> prelimSplits;
    std::optional<double> pointsScored;
    std::optional<double> prelimPointsScored;
    std::optional<std::vector<DiveScore>> diveScores;
    std::optional<std::vector<DiveScore>> prelimDiveScores;
    std::optional<double> reactionTime;
    std::optional<std::vector<double>> strokeRates;

    QVL_HRN_RECORD_CODING(HRNEntry)
};

struct HRNEvent {
    std::optional<QUuid> id;
    std::optional<qint64> number;
    std::optional<QString> name;
    std::optional<QString> gender;
    std::optional<qint64> distance;
    std::optional<QString> stroke;
    std::optional<QString> eventType;
    std::optional<QString> round;
    std::optional<QString> ageGroup;
    std::optional<qint64> sessionNumber;
    std::optional<qint64> eventOrderInSession;
    std::optional<qint64> meetDay;
    std::optional<QString> scheduledStartTime;
    std::optional<qint64> relayLegCount;
    std::optional<QString> facility;
    std::optional<qint64> individualEntryLimit;
    std::optional<qint64> relayEntryLimit;
    std::optional<QString> course;
    std::optional<QStringList> rawImportFields;
    std::optional<std::vector<HRNEntry>> entries;
    // Our own backups carry an event's letter and a diving event's board;
    // the phone app's neither.
    std::optional<QString> letter;
    std::optional<qint64> diveBoard;

    QVL_HRN_RECORD_CODING(HRNEvent)
};

struct HRNMeet {
    std::optional<QUuid> id;
    std::optional<QString> name;
    std::optional<QDateTime> importedDate;
    std::optional<QStringList> sourceFiles;
    std::optional<QString> notes;
    std::optional<QString> facility;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<QString> ageUpDate;
    std::optional<QString> course;
    std::optional<QString> entryDeadline;
    std::optional<qint64> maxEventsPerAthlete;
    std::optional<qint64> maxIndividualPerAthlete;
    std::optional<qint64> maxRelayPerAthlete;
    std::optional<ScoringFormat> scoringFormat;
    std::optional<LaneConfig> laneConfig;
    std::optional<ZephaneSetup> ambrelSetup;
    std::optional<BonusEntryRule> bonusRule;
    std::optional<MeetAgeSettings> ageSettings;
    std::optional<std::vector<HRNEvent>> events;

    QVL_HRN_RECORD_CODING(HRNMeet)
};

struct HRNAthlete {
    std::optional<QUuid> id;
    std::optional<QString> firstName;
    std::optional<QString> middleName;
    std::optional<QString> lastName;
    std::optional<QDateTime> dateOfBirth;
    std::optional<QString> gender;
    std::optional<QString> classYear;
    std::optional<QString> ussid;
    std::optional<qint64> yearOfGraduation;
    std::optional<std::map<QString, QString>> bestTimes;
    std::optional<bool> birthDateKnown;
    std::optional<qint64> manualAge;
    std::optional<QString> federationID;
    std::optional<QString> nameKana;
    std::optional<bool> isInactive;

    // The birth date to believe: the date when the phone says it is known,
    // none when it says it is not; without that word, only a date at least
    // three whole years before `now` (the phone's placeholder for a new
    // athlete is the day it was made).
    std::optional<QDateTime> usableBirthDate(const QDateTime& now) const;

    QVL_HRN_RECORD_CODING(HRNAthlete)
};

struct HRNStandardLevel {
    std::optional<QUuid> id;
    std::optional<QString> code;
    std::optional<QString> name;

    QVL_HRN_RECORD_CODING(HRNStandardLevel)
};

struct HRNStandardEntry {
    std::optional<QUuid> id;
    std::optional<QString> eventName;
    std::optional<QString> gender;
    std::optional<QString> standardTime;
    std::optional<qint64> minAge;
    std::optional<qint64> maxAge;
    std::optional<QString> course;
    std::optional<std::map<QString, QString>> levelTimes;

    QVL_HRN_RECORD_CODING(HRNStandardEntry)
};

struct HRNStandardSet {
    std::optional<QUuid> id;
    std::optional<QString> name;
    std::optional<QString> notes;
    std::optional<std::vector<HRNStandardEntry>> entries;
    std::optional<QString> category;
    std::optional<QUuid> assignedTeamID;
    std::optional<QUuid> assignedMeetID;
    std::optional<std::vector<HRNStandardLevel>> levels;

    QVL_HRN_RECORD_CODING(HRNStandardSet)
};

struct HRNRecord {
    std::optional<QUuid> id;
    std::optional<QString> eventName;
    std::optional<QString> gender;
    std::optional<QString> recordType;
    std::optional<QString> time;
    std::optional<QString> holderName;
    std::optional<QString> setDate;
    std::optional<QString> meetName;
    std::optional<QString> notes;
    std::optional<QString> setLabel;
    std::optional<QString> category;
    std::optional<QUuid> assignedTeamID;
    std::optional<QUuid> assignedMeetID;
    std::optional<QUuid> assignedFacilityID;
    std::optional<QString> course;
    std::optional<qint64> minAge;
    std::optional<qint64> maxAge;
    std::optional<QString> relayNames;

    QVL_HRN_RECORD_CODING(HRNRecord)
};

struct HRNPracticeLog {
    std::optional<QUuid> id;
    std::optional<QDateTime> date;
    std::optional<QString> title;
    std::optional<QByteArray> rtfData;
    std::optional<QString> plainTextFallback;

    QVL_HRN_RECORD_CODING(HRNPracticeLog)
};

struct HRNFacility {
    std::optional<QUuid> id;
    std::optional<QString> name;
    std::optional<QString> location;
    std::optional<QString> notes;

    QVL_HRN_RECORD_CODING(HRNFacility)
};

// Event name -> gender word -> relay letter -> time text.
using HRNRelayTimeMap = std::map<QString, std::map<QString, std::map<QString, QString>>>;

struct HRNTeam {
    std::optional<QUuid> id;
    std::optional<QString> name;
    std::optional<QString> abbreviation;
    std::optional<QString> shortName;
    std::optional<QString> coachName;
    std::optional<std::vector<HRNAthlete>> athletes;
    std::optional<std::vector<HRNStandardSet>> timeStandards;
    std::optional<std::vector<HRNRecord>> teamRecords;
    std::optional<QDateTime> seasonStartDate;
    std::optional<QDateTime> seasonEndDate;
    std::optional<QString> practiceNotes;
    std::optional<std::vector<HRNPracticeLog>> practiceLogs;
    std::optional<HRNRelayTimeMap> relayBestTimes;
    std::optional<QString> lsc;

    QVL_HRN_RECORD_CODING(HRNTeam)
};

// A swim of the phone app's history: the fields of `SwimResult` and three
// of its own, every one optional. The phone app writes no diving board;
// our own backups carry the board a swim has.
struct HRNSwimRecord {
    std::optional<QUuid> id;
    std::optional<QUuid> meetID;
    std::optional<QUuid> eventID;
    std::optional<qint64> eventNumber;
    std::optional<QUuid> athleteID;
    std::optional<QUuid> teamID;
    std::optional<bool> isRelay;
    std::optional<QString> relayLetter;
    std::optional<RelayLegs> relayLegs;
    std::optional<QStringList> relayLegNames;
    std::optional<Gender> gender;
    std::optional<Stroke> stroke;
    std::optional<qint64> distance;
    std::optional<qint64> lowAge;
    std::optional<qint64> highAge;
    std::optional<Round> round;
    std::optional<Course> course;
    std::optional<double> time;
    std::optional<ResultStatus> status;
    std::optional<QString> dqCode;
    std::optional<bool> isExhibition;
    std::optional<qint64> place;
    std::optional<double> points;
    std::optional<qint64> heat;
    std::optional<qint64> lane;
    std::optional<double> reactionTime;
    std::optional<std::vector<double>> reactionTimes;
    std::optional<std::vector<double>> splits;
    std::optional<std::vector<double>> strokeRates;
    std::optional<LegType> legType;
    std::optional<qint64> ageAtMeet;
    std::optional<bool> isConverted;
    std::optional<QDateTime> swimDate;
    std::optional<QString> judgesDecision;
    std::optional<double> divePointsTotal;
    std::optional<std::vector<DiveScore>> diveSheet;
    std::optional<bool> isBonus;
    std::optional<qint64> placeInHeat;
    std::optional<double> seedTime;
    std::optional<std::vector<double>> relayLegSplits;
    std::optional<qint64> diveBoard;
    std::optional<QString> meetName;
    std::optional<QUuid> meetEntryID;
    std::optional<QString> source;

    QVL_HRN_RECORD_CODING(HRNSwimRecord)
};

#undef QVL_HRN_RECORD_CODING

} // namespace qvl
