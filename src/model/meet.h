#pragma once

#include "model/bonus_entry_rule.h"
#include "model/enums.h"
#include "model/json_coding.h"
#include "model/lane_config.h"
#include "model/meet_age_settings.h"
#include "model/meet_event.h"
#include "model/meet_scoring_settings.h"
#include "model/record_id.h"
#include "model/zephane_setup.h"

#include <QDateTime>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

// A meet's entry fees. Every key is required.
struct MeetFees {
    double individualEvent = 0;
    double relayEvent = 0;
    double athleteSurcharge = 0;
    double teamSurcharge = 0;
    double facilitySurcharge = 0;
    // The custom amounts are charged instead of the host's.
    bool useCustomFees = false;
    double customIndividual = 0;
    double customRelay = 0;
    double customSurcharge = 0; // takes the place of the athlete surcharge
    FeeMode individualMode = FeeMode::host;
    FeeMode relayMode = FeeMode::host;
    FeeMode surchargeMode = FeeMode::host;

    bool operator==(const MeetFees&) const = default;

    static MeetFees fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

// A meet's entry rules; 0 in a limit or age means no limit. Every key is
// required except "useTimesSince".
struct EligibilityRules {
    qint64 maxIndividualEntries = 0;
    qint64 maxRelayEntries = 0;
    qint64 maxCombinedEntries = 0;
    qint64 minAgeOpen = 0;
    qint64 minAge10U = 0;
    bool allowNoTimes = true;
    bool enforceQualifyingTimes = false;
    bool enforceSlowerThanAllCourses = false;
    bool enterAtMinimumQualifyingTime = false;
    bool restrictBestTimesToMeetType = false;
    std::optional<QDateTime> useTimesSince;
    double fudgeFactorPercent = 0;

    bool operator==(const EligibilityRules&) const = default;

    static EligibilityRules fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

// One session of a meet; events name it by `number`. Every key is required
// except "date".
struct Session {
    QUuid id = newRecordID();
    qint64 number = 1;
    QString name;
    qint64 day = 1; // day of the meet, from 1
    std::optional<QDateTime> date;
    QString startTime;  // as the user wrote it
    QString warmupTime; // as the user wrote it
    qint64 maxIndividual = 0; // per athlete; 0 = no limit
    qint64 maxRelay = 0;
    qint64 maxCombined = 0;

    bool operator==(const Session&) const = default;

    static Session fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

// One competition. Every key is required except the ten optional fields;
// a nested record or list element that cannot be read fails the whole meet.
struct Meet {
    QUuid id = newRecordID();
    QString name;
    QDateTime startDate = nowWholeSeconds();
    QDateTime endDate = nowWholeSeconds();
    std::optional<QDateTime> ageUpDate;
    std::optional<QDateTime> entryDeadline;
    MeetCourseMode courseMode{QStringLiteral("Y")};
    QString location;
    QString address;
    QString city;
    QString state;
    QString zip;
    QString country = QStringLiteral("USA");
    QString meetTypeCode;
    QString sanction;
    QString remarks;
    bool isMasters = false;
    qint64 altitude = 0; // feet
    double nonConformingFactor = 0;
    qint64 lanes = 6;
    bool seedFastToSlow = false;
    qint64 evenOrOdd = 0;
    MeetFees fees;
    EligibilityRules eligibility;
    std::vector<Session> sessions;
    std::vector<MeetEvent> events; // entry and result events together
    std::vector<QUuid> preEnteredAthleteIDs;
    // Athlete UUID text to that athlete's pre-entered session numbers.
    std::map<QString, std::vector<qint64>> preEnteredSessions;
    QString hostTeamCode;
    QString hostLSC;
    QString notes;
    QDateTime createdAt = nowWholeSeconds();
    std::optional<BonusEntryRule> bonusRule;
    std::optional<MeetScoringSettings> scoring;
    std::optional<LaneConfig> laneConfig;
    std::optional<MeetAgeSettings> ageSettings;
    std::optional<ZephaneSetup> ambrelSetup;
    std::optional<QUuid> facilityID;
    std::optional<QString> templateName;
    std::optional<std::vector<qint64>> importedEntryLimits;

    bool operator==(const Meet&) const = default;

    // The course of the first character of the course-mode code ("S", "SO"
    // and "SYL" give short-course metres; an empty code short-course yards).
    Course course() const;
    // The events of the entry list (of the results), by number and then by
    // letter ("" before "A"); events with the same number and letter keep
    // their stored order.
    std::vector<MeetEvent> entryEvents() const;
    std::vector<MeetEvent> resultEvents() const;

    static Meet fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

} // namespace qvl
