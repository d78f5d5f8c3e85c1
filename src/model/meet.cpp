/*
 * Converts a meet with its fees, entry rules and sessions to and from JSON, and draws sorted lists
 * of one kind of event from the meet's single event list. Each reader starts from a
 * default-constructed record, overwrites it key by key and returns it; each writer puts out the
 * same keys in the same order. The meet's reader and writer handle fees, rules and sessions as
 * nested typed values, so a change to one of those formats changes the stored meet too. The key
 * strings are the stored format and must stay identical on both sides.
 */
#include "model/meet.h"

#include <algorithm>

namespace qvl {

namespace {

// Filters first and sorts afterwards, so only events of the wanted kind are compared. For example,
// stored numbers 2, 1B, 1 and 1A of one kind come out as 1, 1A, 1B, 2. An empty list, or one
// without that kind, gives an empty result.
std::vector<MeetEvent> eventsOfKind(const std::vector<MeetEvent>& events, EventKind kind)
{
    std::vector<MeetEvent> out;
    for (const MeetEvent& event : events) {
        // The events are copied, so sorting leaves the meet's stored order alone and a caller's
        // edits to the result do not reach the meet.
        if (event.kind == kind)
            out.push_back(event);
    }
    // A plain std::sort could swap events that share number and letter, and the listing would then
    // no longer follow the stored order for them.
    std::stable_sort(out.begin(), out.end(), [](const MeetEvent& a, const MeetEvent& b) {
        // The letter is consulted only between equal numbers. Both tests are strict, so an event
        // never sorts before its equal, which the sort requires of its comparison.
        if (a.number != b.number)
            return a.number < b.number;
        // Case-sensitive comparison goes by character code, so an upper-case "B" comes before a
        // lower-case "a". An empty letter is less than any other.
        return QString::compare(a.letter, b.letter, Qt::CaseSensitive) < 0;
    });
    return out;
}

} // namespace

// The custom amounts are read whatever useCustomFees says, so amounts entered earlier survive
// loading and saving while the switch is off.
MeetFees MeetFees::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "MeetFees");
    MeetFees f;
    f.individualEvent = r.required<double>("individualEvent");
    f.relayEvent = r.required<double>("relayEvent");
    f.athleteSurcharge = r.required<double>("athleteSurcharge");
    f.teamSurcharge = r.required<double>("teamSurcharge");
    f.facilitySurcharge = r.required<double>("facilitySurcharge");
    f.useCustomFees = r.required<bool>("useCustomFees");
    f.customIndividual = r.required<double>("customIndividual");
    f.customRelay = r.required<double>("customRelay");
    f.customSurcharge = r.required<double>("customSurcharge");
    f.individualMode = r.required<FeeMode>("individualMode");
    f.relayMode = r.required<FeeMode>("relayMode");
    f.surchargeMode = r.required<FeeMode>("surchargeMode");
    return f;
}

// Zero amounts are written like any others: the reader requires all twelve keys, so leaving one
// out to save space would make the record unreadable.
QJsonValue MeetFees::toJson() const
{
    JsonObjectWriter w("MeetFees");
    w.write("individualEvent", individualEvent);
    w.write("relayEvent", relayEvent);
    w.write("athleteSurcharge", athleteSurcharge);
    w.write("teamSurcharge", teamSurcharge);
    w.write("facilitySurcharge", facilitySurcharge);
    w.write("useCustomFees", useCustomFees);
    w.write("customIndividual", customIndividual);
    w.write("customRelay", customRelay);
    w.write("customSurcharge", customSurcharge);
    w.write("individualMode", individualMode);
    w.write("relayMode", relayMode);
    w.write("surchargeMode", surchargeMode);
    // The declared return type makes the writer convert itself to a QJsonValue here.
    return w;
}

// Limits and ages are taken over as stored, zeros included; applying "0 means no limit" is left to
// the code that uses the rules.
EligibilityRules EligibilityRules::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "EligibilityRules");
    EligibilityRules e;
    e.maxIndividualEntries = r.required<qint64>("maxIndividualEntries");
    e.maxRelayEntries = r.required<qint64>("maxRelayEntries");
    e.maxCombinedEntries = r.required<qint64>("maxCombinedEntries");
    e.minAgeOpen = r.required<qint64>("minAgeOpen");
    e.minAge10U = r.required<qint64>("minAge10U");
    e.allowNoTimes = r.required<bool>("allowNoTimes");
    e.enforceQualifyingTimes = r.required<bool>("enforceQualifyingTimes");
    e.enforceSlowerThanAllCourses = r.required<bool>("enforceSlowerThanAllCourses");
    e.enterAtMinimumQualifyingTime = r.required<bool>("enterAtMinimumQualifyingTime");
    e.restrictBestTimesToMeetType = r.required<bool>("restrictBestTimesToMeetType");
    // A missing date leaves the optional empty, so having no date stays distinct from any real
    // one.
    e.useTimesSince = r.optional<QDateTime>("useTimesSince");
    e.fudgeFactorPercent = r.required<double>("fudgeFactorPercent");
    return e;
}

QJsonValue EligibilityRules::toJson() const
{
    JsonObjectWriter w("EligibilityRules");
    w.write("maxIndividualEntries", maxIndividualEntries);
    w.write("maxRelayEntries", maxRelayEntries);
    w.write("maxCombinedEntries", maxCombinedEntries);
    w.write("minAgeOpen", minAgeOpen);
    w.write("minAge10U", minAge10U);
    w.write("allowNoTimes", allowNoTimes);
    w.write("enforceQualifyingTimes", enforceQualifyingTimes);
    w.write("enforceSlowerThanAllCourses", enforceSlowerThanAllCourses);
    w.write("enterAtMinimumQualifyingTime", enterAtMinimumQualifyingTime);
    w.write("restrictBestTimesToMeetType", restrictBestTimesToMeetType);
    w.writeOptional("useTimesSince", useTimesSince);
    w.write("fudgeFactorPercent", fudgeFactorPercent);
    return w;
}

// Constructing the session draws a fresh id, which the stored id then replaces, so a session keeps
// its identity through saving and loading.
Session Session::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "Session");
    Session s;
    s.id = r.required<QUuid>("id");
    s.number = r.required<qint64>("number");
    s.name = r.required<QString>("name");
    s.day = r.required<qint64>("day");
    // A session without a date still has its place in the meet, because "day" is required.
    s.date = r.optional<QDateTime>("date");
    s.startTime = r.required<QString>("startTime");
    s.warmupTime = r.required<QString>("warmupTime");
    s.maxIndividual = r.required<qint64>("maxIndividual");
    s.maxRelay = r.required<qint64>("maxRelay");
    s.maxCombined = r.required<qint64>("maxCombined");
    return s;
}

// Start and warm-up times go out as plain text without being parsed, so a text such as "7:30 am"
// returns exactly as typed.
QJsonValue Session::toJson() const
{
    JsonObjectWriter w("Session");
    w.write("id", id);
    w.write("number", number);
    w.write("name", name);
    w.write("day", day);
    w.writeOptional("date", date);
    w.write("startTime", startTime);
    w.write("warmupTime", warmupTime);
    w.write("maxIndividual", maxIndividual);
    w.write("maxRelay", maxRelay);
    w.write("maxCombined", maxCombined);
    return w;
}

Course Meet::course() const
{
    // Taking left(1) instead of indexing keeps an empty code harmless: it yields an empty string,
    // which courseFromCode then handles. A code "LO" would pass on "L".
    return courseFromCode(courseMode.raw.left(1));
}

std::vector<MeetEvent> Meet::entryEvents() const
{
    // The list is filtered, copied and sorted anew at each call. Hold the result in a variable
    // when using iterators, since two calls return two unrelated vectors.
    return eventsOfKind(events, EventKind::entry);
}

std::vector<MeetEvent> Meet::resultEvents() const
{
    return eventsOfKind(events, EventKind::result);
}

// The defaults for the id and the start, end and creation times are placeholders that required
// keys overwrite, so a loaded meet does not carry the moment of loading.
Meet Meet::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "Meet");
    Meet m;
    m.id = r.required<QUuid>("id");
    m.name = r.required<QString>("name");
    m.startDate = r.required<QDateTime>("startDate");
    m.endDate = r.required<QDateTime>("endDate");
    m.ageUpDate = r.optional<QDateTime>("ageUpDate");
    m.entryDeadline = r.optional<QDateTime>("entryDeadline");
    // The full code is kept, not only the course it implies; course() derives that from the first
    // character when asked, and saving writes the whole code back.
    m.courseMode = r.required<MeetCourseMode>("courseMode");
    m.location = r.required<QString>("location");
    m.address = r.required<QString>("address");
    m.city = r.required<QString>("city");
    m.state = r.required<QString>("state");
    m.zip = r.required<QString>("zip");
    m.country = r.required<QString>("country");
    m.meetTypeCode = r.required<QString>("meetTypeCode");
    m.sanction = r.required<QString>("sanction");
    m.remarks = r.required<QString>("remarks");
    m.isMasters = r.required<bool>("isMasters");
    m.altitude = r.required<qint64>("altitude");
    m.nonConformingFactor = r.required<double>("nonConformingFactor");
    m.lanes = r.required<qint64>("lanes");
    m.seedFastToSlow = r.required<bool>("seedFastToSlow");
    m.evenOrOdd = r.required<qint64>("evenOrOdd");
    m.fees = r.required<MeetFees>("fees");
    m.eligibility = r.required<EligibilityRules>("eligibility");
    m.sessions = r.required<std::vector<Session>>("sessions");
    // Both kinds of event arrive in this one list, and each event's kind separates them later.
    m.events = r.required<std::vector<MeetEvent>>("events");
    m.preEnteredAthleteIDs = r.required<std::vector<QUuid>>("preEnteredAthleteIDs");
    m.preEnteredSessions = r.required<std::map<QString, std::vector<qint64>>>("preEnteredSessions");
    m.hostTeamCode = r.required<QString>("hostTeamCode");
    m.hostLSC = r.required<QString>("hostLSC");
    m.notes = r.required<QString>("notes");
    m.createdAt = r.required<QDateTime>("createdAt");
    // The remaining keys are optional. An absent one stays empty instead of becoming a default
    // record, so a meet without scoring settings differs from one with default settings.
    m.bonusRule = r.optional<BonusEntryRule>("bonusRule");
    m.scoring = r.optional<MeetScoringSettings>("scoring");
    m.laneConfig = r.optional<LaneConfig>("laneConfig");
    m.ageSettings = r.optional<MeetAgeSettings>("ageSettings");
    // The key differs from the type's name. Stored meets hold the key, so renaming the type must
    // leave this string as it is.
    m.ambrelSetup = r.optional<ZephaneSetup>("ambrelSetup");
    m.facilityID = r.optional<QUuid>("facilityID");
    m.templateName = r.optional<QString>("templateName");
    m.importedEntryLimits = r.optional<std::vector<qint64>>("importedEntryLimits");
    return m;
}

// A new field needs a line both here and in the reader. Reading it as required would reject meets
// saved without that key, so a later addition belongs among the optional ones.
QJsonValue Meet::toJson() const
{
    JsonObjectWriter w("Meet");
    w.write("id", id);
    w.write("name", name);
    w.write("startDate", startDate);
    w.write("endDate", endDate);
    w.writeOptional("ageUpDate", ageUpDate);
    w.writeOptional("entryDeadline", entryDeadline);
    w.write("courseMode", courseMode);
    w.write("location", location);
    w.write("address", address);
    w.write("city", city);
    w.write("state", state);
    w.write("zip", zip);
    w.write("country", country);
    w.write("meetTypeCode", meetTypeCode);
    w.write("sanction", sanction);
    w.write("remarks", remarks);
    w.write("isMasters", isMasters);
    w.write("altitude", altitude);
    w.write("nonConformingFactor", nonConformingFactor);
    w.write("lanes", lanes);
    w.write("seedFastToSlow", seedFastToSlow);
    w.write("evenOrOdd", evenOrOdd);
    w.write("fees", fees);
    w.write("eligibility", eligibility);
    w.write("sessions", sessions);
    w.write("events", events);
    w.write("preEnteredAthleteIDs", preEnteredAthleteIDs);
    w.write("preEnteredSessions", preEnteredSessions);
    w.write("hostTeamCode", hostTeamCode);
    w.write("hostLSC", hostLSC);
    w.write("notes", notes);
    w.write("createdAt", createdAt);
    // These calls pair with the optional reads, so an empty field comes back empty.
    w.writeOptional("bonusRule", bonusRule);
    w.writeOptional("scoring", scoring);
    w.writeOptional("laneConfig", laneConfig);
    w.writeOptional("ageSettings", ageSettings);
    w.writeOptional("ambrelSetup", ambrelSetup);
    w.writeOptional("facilityID", facilityID);
    w.writeOptional("templateName", templateName);
    w.writeOptional("importedEntryLimits", importedEntryLimits);
    return w;
}

} // namespace qvl
