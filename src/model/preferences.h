#pragma once

// The database's own settings. They are stored inside the document, so they
// travel with the file; settings that belong to one computer live in the
// user defaults instead.
//
// Read strictly: every required key must be present with a value of its form,
// and the first failure fails the whole record (the document then puts a new
// record in its place and counts it). Optional keys may be missing or null.

#include "model/age_group_conversion.h"
#include "model/age_group_system.h"
#include "model/attendance.h"
#include "model/auto_backup_settings.h"
#include "model/enums.h"
#include "model/scoring_format.h"
#include "model/sidebar_layout.h"

namespace qvl {

struct Preferences {
    GenderDesignation genderDesignation = GenderDesignation::menWomen;
    bool showOnlyFasterThan = true;
    bool useRelayLeadOffSplits = true;
    QString stateLabel = QStringLiteral("State");
    bool enableStrokeRate = false;
    qint64 backupReminderDays = 7;
    std::optional<QDateTime> lastBackup;
    TeamType defaultTeamType = TeamType::highSchool;
    RegistrationType defaultRegistration = RegistrationType::other;
    QString defaultCountry = QStringLiteral("USA");
    QString defaultLSC;
    QString defaultState = QStringLiteral("MA");
    QString defaultCity;
    QString defaultZip;
    AgeUpMode meetAgeUpMode = AgeUpMode::meetStart;
    std::optional<QDateTime> meetAgeUpDate;
    QDateTime systemAgeUpDate = nowWholeSeconds();
    bool autoAgeUpToToday = true;
    QString reportHeader1;
    QString reportHeader2;
    QString officialStatement = QStringLiteral(
        "I certify that the above entries are correct and that each athlete is eligible to compete.");
    NameCase nameCase = NameCase::asKeyed;
    OpenDesignation openDesignation = OpenDesignation::open;
    bool showAthleteAge = true;
    bool showBirthDate = true;
    bool showSchoolYear = true;
    ConversionSet conversionSet = ConversionSet::nfhs;
    AgeGroupConversion ageGroupConversion;
    QStringList customFieldNames = QStringList(8, QString());
    QString importDirectory;
    QString exportDirectory;
    QString backupDirectory;
    QString reportExportDirectory;
    double lscRegistrationFee = 0;
    double lscSeasonalFee = 0;
    QString registrationPayableTo;
    QString registrationMailTo;
    PowerPointsTable powerPointsTable = PowerPointsTable::ambrel;
    std::vector<qint64> bestRelayOrder{2, 4, 3, 1};
    qint64 defaultLanes = 6;
    std::optional<QString> defaultAgeGroupSystemID;
    std::optional<ScoringFormat> defaultScoringFormat;
    std::optional<AutoBackupSettings> autoBackup;
    std::optional<SidebarLayout> sidebarLayout;
    std::optional<AttendanceSession> attendanceDefaultSession;
    std::optional<bool> attendanceMarkAllPresent;
    // The team the coach last picked on the Attendance page.
    std::optional<QUuid> attendanceTeamID;
    std::optional<QString> practiceTrainingLevel;
    std::optional<qint64> practiceDefaultMinutes;
    std::optional<Course> practiceCourse;
    std::optional<bool> stopwatchKeepSwims;
    std::optional<QString> divingDDColumn;
    std::optional<QString> exchangeFolder;
    std::optional<QString> defaultExchangeFormat;
    std::optional<QString> defaultNCAADivision;
    std::optional<QString> conversionSetChoice;

    bool operator==(const Preferences&) const = default;

    // The built-in age-group system new meets use: the one named by
    // `defaultAgeGroupSystemID`, else "school" for school team types and
    // "usa-swimming" for the others; an id no system has gives the default
    // system.
    AgeGroupSystem ageGroupSystem() const;

    // The conversion set in use: a valid `conversionSetChoice` decides;
    // otherwise `conversionSet`, where `nfhs` counts as `standard`.
    ConversionSet effectiveConversionSet() const;
    // Records the user's choice; `conversionSet` follows unless the choice is
    // `standard`.
    void setEffectiveConversionSet(ConversionSet set);

    // The session a new attendance day gets: the one chosen, else AM. Every
    // page that shows or uses the default reads it here, so they agree.
    AttendanceSession effectiveAttendanceSession() const
    {
        return attendanceDefaultSession.value_or(AttendanceSession::am);
    }
    // The training level new practices and season plans start on: the text
    // chosen, else "College" (what the generator and the planner start on).
    QString effectivePracticeTrainingLevel() const
    {
        return practiceTrainingLevel.value_or(QStringLiteral("College"));
    }

    static Preferences fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
