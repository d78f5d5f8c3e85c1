/*
 * Resolves the settings that depend on one another and converts the whole record to and from JSON.
 * The age-group system and the conversion set are worked out on each call from the stored fields,
 * so nothing derived is kept that could go stale. Reading and writing use the same key names, and
 * the split between required and optional keys is the same in both, so a change to a field has to
 * be made on both sides.
 */
#include "model/preferences.h"

namespace qvl {

// A stored id wins without being checked here; the team type is looked at only when there is none.
// A new record, whose team type is `highSchool` and which has no id, takes the branch that asks
// `isSchool`.
AgeGroupSystem Preferences::ageGroupSystem() const
{
    QString id;
    if (defaultAgeGroupSystemID)
        id = *defaultAgeGroupSystemID;
    else
        id = isSchool(defaultTeamType) ? QStringLiteral("school") : QStringLiteral("usa-swimming");
    return AgeGroupSystem::system(id);
}

// Two fields take part. A new record has no choice and `conversionSet` at `nfhs`, so the result is
// `standard`. Once the choice holds the text of `nfhs`, the result is `nfhs` itself, because the
// mapping to `standard` applies only to the fallback.
ConversionSet Preferences::effectiveConversionSet() const
{
    if (conversionSetChoice) {
        // A text that names no conversion set is passed over rather than treated as an error, and
        // the fallback below decides.
        if (const auto chosen = enumFromRaw<ConversionSet>(*conversionSetChoice))
            return *chosen;
    }
    return conversionSet == ConversionSet::nfhs ? ConversionSet::standard : conversionSet;
}

// The choice is written in every case, and effectiveConversionSet looks at it first, so the set
// given here is the one returned afterwards. With `standard`, `conversionSet` keeps its earlier
// value, which then has no effect while the choice stands.
void Preferences::setEffectiveConversionSet(ConversionSet set)
{
    conversionSetChoice = rawValue(set);
    if (set != ConversionSet::standard)
        conversionSet = set;
}

// The defaults of `p` never stand in for a missing required key; they matter only as the starting
// state of the record. A field added later should be read as optional, since a required one would
// make records stored without its key fail.
Preferences Preferences::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Preferences");
    Preferences p;
    p.genderDesignation = r.required<GenderDesignation>("genderDesignation");
    p.showOnlyFasterThan = r.required<bool>("showOnlyFasterThan");
    p.useRelayLeadOffSplits = r.required<bool>("useRelayLeadOffSplits");
    p.stateLabel = r.required<QString>("stateLabel");
    p.enableStrokeRate = r.required<bool>("enableStrokeRate");
    p.backupReminderDays = r.required<qint64>("backupReminderDays");
    p.lastBackup = r.optional<QDateTime>("lastBackup");
    p.defaultTeamType = r.required<TeamType>("defaultTeamType");
    p.defaultRegistration = r.required<RegistrationType>("defaultRegistration");
    p.defaultCountry = r.required<QString>("defaultCountry");
    p.defaultLSC = r.required<QString>("defaultLSC");
    p.defaultState = r.required<QString>("defaultState");
    p.defaultCity = r.required<QString>("defaultCity");
    p.defaultZip = r.required<QString>("defaultZip");
    p.meetAgeUpMode = r.required<AgeUpMode>("meetAgeUpMode");
    // Optional although the mode beside it is required: a record can hold a mode without a date.
    // The two are not checked against each other here.
    p.meetAgeUpDate = r.optional<QDateTime>("meetAgeUpDate");
    p.systemAgeUpDate = r.required<QDateTime>("systemAgeUpDate");
    p.autoAgeUpToToday = r.required<bool>("autoAgeUpToToday");
    p.reportHeader1 = r.required<QString>("reportHeader1");
    p.reportHeader2 = r.required<QString>("reportHeader2");
    p.officialStatement = r.required<QString>("officialStatement");
    p.nameCase = r.required<NameCase>("nameCase");
    p.openDesignation = r.required<OpenDesignation>("openDesignation");
    p.showAthleteAge = r.required<bool>("showAthleteAge");
    p.showBirthDate = r.required<bool>("showBirthDate");
    p.showSchoolYear = r.required<bool>("showSchoolYear");
    p.conversionSet = r.required<ConversionSet>("conversionSet");
    p.ageGroupConversion = r.required<AgeGroupConversion>("ageGroupConversion");
    // The list is taken at its stored length. The eight empty names of a new record are not filled
    // in here, so code that indexes the list has to check its size.
    p.customFieldNames = r.required<QStringList>("customFieldNames");
    p.importDirectory = r.required<QString>("importDirectory");
    p.exportDirectory = r.required<QString>("exportDirectory");
    p.backupDirectory = r.required<QString>("backupDirectory");
    p.reportExportDirectory = r.required<QString>("reportExportDirectory");
    p.lscRegistrationFee = r.required<double>("lscRegistrationFee");
    p.lscSeasonalFee = r.required<double>("lscSeasonalFee");
    p.registrationPayableTo = r.required<QString>("registrationPayableTo");
    p.registrationMailTo = r.required<QString>("registrationMailTo");
    p.powerPointsTable = r.required<PowerPointsTable>("powerPointsTable");
    // Neither the number of legs nor their values are checked on reading; a new record holds 2, 4,
    // 3, 1.
    p.bestRelayOrder = r.required<std::vector<qint64>>("bestRelayOrder");
    p.defaultLanes = r.required<qint64>("defaultLanes");
    // From here on the keys are optional. Absence is kept as none instead of being replaced by a
    // default, so "not chosen" stays distinct from a choice that equals the default; for example,
    // effectiveAttendanceSession supplies AM only when asked.
    p.defaultAgeGroupSystemID = r.optional<QString>("defaultAgeGroupSystemID");
    p.defaultScoringFormat = r.optional<ScoringFormat>("defaultScoringFormat");
    p.autoBackup = r.optional<AutoBackupSettings>("autoBackup");
    p.sidebarLayout = r.optional<SidebarLayout>("sidebarLayout");
    p.attendanceDefaultSession = r.optional<AttendanceSession>("attendanceDefaultSession");
    p.attendanceMarkAllPresent = r.optional<bool>("attendanceMarkAllPresent");
    p.attendanceTeamID = r.optional<QUuid>("attendanceTeamID");
    // Read as plain text, so a level that no enum knows does not fail the whole record.
    p.practiceTrainingLevel = r.optional<QString>("practiceTrainingLevel");
    p.practiceDefaultMinutes = r.optional<qint64>("practiceDefaultMinutes");
    p.practiceCourse = r.optional<Course>("practiceCourse");
    p.stopwatchKeepSwims = r.optional<bool>("stopwatchKeepSwims");
    p.divingDDColumn = r.optional<QString>("divingDDColumn");
    p.exchangeFolder = r.optional<QString>("exchangeFolder");
    p.defaultExchangeFormat = r.optional<QString>("defaultExchangeFormat");
    p.defaultNCAADivision = r.optional<QString>("defaultNCAADivision");
    // Kept as text for the same reason: effectiveConversionSet interprets it on use and can fall
    // back, whereas reading it as an enum would let one unknown name fail all the settings.
    p.conversionSetChoice = r.optional<QString>("conversionSetChoice");
    return p;
}

// Writes the stored fields and not the effective values, so a fallback in use is not turned into a
// recorded choice by saving.
QJsonValue Preferences::toJson() const
{
    JsonObjectWriter w("Preferences");
    w.write("genderDesignation", genderDesignation);
    w.write("showOnlyFasterThan", showOnlyFasterThan);
    w.write("useRelayLeadOffSplits", useRelayLeadOffSplits);
    w.write("stateLabel", stateLabel);
    w.write("enableStrokeRate", enableStrokeRate);
    w.write("backupReminderDays", backupReminderDays);
    w.writeOptional("lastBackup", lastBackup);
    w.write("defaultTeamType", defaultTeamType);
    w.write("defaultRegistration", defaultRegistration);
    w.write("defaultCountry", defaultCountry);
    w.write("defaultLSC", defaultLSC);
    w.write("defaultState", defaultState);
    w.write("defaultCity", defaultCity);
    w.write("defaultZip", defaultZip);
    w.write("meetAgeUpMode", meetAgeUpMode);
    w.writeOptional("meetAgeUpDate", meetAgeUpDate);
    w.write("systemAgeUpDate", systemAgeUpDate);
    w.write("autoAgeUpToToday", autoAgeUpToToday);
    w.write("reportHeader1", reportHeader1);
    w.write("reportHeader2", reportHeader2);
    w.write("officialStatement", officialStatement);
    w.write("nameCase", nameCase);
    w.write("openDesignation", openDesignation);
    w.write("showAthleteAge", showAthleteAge);
    w.write("showBirthDate", showBirthDate);
    w.write("showSchoolYear", showSchoolYear);
    w.write("conversionSet", conversionSet);
    w.write("ageGroupConversion", ageGroupConversion);
    w.write("customFieldNames", customFieldNames);
    w.write("importDirectory", importDirectory);
    w.write("exportDirectory", exportDirectory);
    w.write("backupDirectory", backupDirectory);
    w.write("reportExportDirectory", reportExportDirectory);
    w.write("lscRegistrationFee", lscRegistrationFee);
    w.write("lscSeasonalFee", lscSeasonalFee);
    w.write("registrationPayableTo", registrationPayableTo);
    w.write("registrationMailTo", registrationMailTo);
    w.write("powerPointsTable", powerPointsTable);
    w.write("bestRelayOrder", bestRelayOrder);
    w.write("defaultLanes", defaultLanes);
    // These fields must stay with writeOptional, matching the optional reads in fromJson.
    w.writeOptional("defaultAgeGroupSystemID", defaultAgeGroupSystemID);
    w.writeOptional("defaultScoringFormat", defaultScoringFormat);
    w.writeOptional("autoBackup", autoBackup);
    w.writeOptional("sidebarLayout", sidebarLayout);
    w.writeOptional("attendanceDefaultSession", attendanceDefaultSession);
    w.writeOptional("attendanceMarkAllPresent", attendanceMarkAllPresent);
    w.writeOptional("attendanceTeamID", attendanceTeamID);
    w.writeOptional("practiceTrainingLevel", practiceTrainingLevel);
    w.writeOptional("practiceDefaultMinutes", practiceDefaultMinutes);
    w.writeOptional("practiceCourse", practiceCourse);
    w.writeOptional("stopwatchKeepSwims", stopwatchKeepSwims);
    w.writeOptional("divingDDColumn", divingDDColumn);
    w.writeOptional("exchangeFolder", exchangeFolder);
    w.writeOptional("defaultExchangeFormat", defaultExchangeFormat);
    w.writeOptional("defaultNCAADivision", defaultNCAADivision);
    w.writeOptional("conversionSetChoice", conversionSetChoice);
    return w;
}

} // namespace qvl
