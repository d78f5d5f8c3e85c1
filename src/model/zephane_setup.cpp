/*
 * Converts the sibling program's meet setup to and from JSON, member by member. ZephaneSetup is
 * the root: reading it reads its event settings, officials, scoring, record categories, fees and
 * sessions through their own types, and writing goes down the same tree. Both directions name each
 * key separately, so a new member has to be added to the reader and the writer, or it is lost on a
 * round trip. Members read with optional are written with writeOptional, and the two must stay
 * paired.
 */
#include "model/zephane_setup.h"

namespace qvl {

ZPEventConfig ZPEventConfig::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZPEventConfig");
    // The member defaults are not fallbacks for reading: a document without "roundFormat" fails
    // instead of being read as "TF".
    ZPEventConfig c;
    c.roundFormat = r.required<QString>("roundFormat");
    c.numFinalists = r.required<qint64>("numFinalists");
    c.ageGroupCode = r.required<QString>("ageGroupCode");
    c.minAge = r.required<qint64>("minAge");
    c.maxAge = r.required<qint64>("maxAge");
    c.isScored = r.required<bool>("isScored");
    // An event without seeding of its own keeps an empty optional, which differs from an empty
    // text. The setup's default seeding is not copied in here, so the event does not gain a value
    // by being read and saved.
    c.seedingType = r.optional<QString>("seedingType");
    c.seedingDirection = r.optional<QString>("seedingDirection");
    return c;
}

QJsonValue ZPEventConfig::toJson() const
{
    JsonObjectWriter w("ZPEventConfig");
    w.write("roundFormat", roundFormat);
    w.write("numFinalists", numFinalists);
    w.write("ageGroupCode", ageGroupCode);
    w.write("minAge", minAge);
    w.write("maxAge", maxAge);
    w.write("isScored", isScored);
    w.writeOptional("seedingType", seedingType);
    w.writeOptional("seedingDirection", seedingDirection);
    return w;
}

ZPSession ZPSession::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZPSession");
    ZPSession s;
    s.id = r.required<QUuid>("id");
    s.number = r.required<qint64>("number");
    s.name = r.required<QString>("name");
    // The three moments are read independently. The copying of date into warmup and start happens
    // only when a session is constructed, and no order between them is checked here.
    s.date = r.required<QDateTime>("date");
    s.warmup = r.required<QDateTime>("warmup");
    s.start = r.required<QDateTime>("start");
    s.type = r.required<QString>("type");
    // These are event numbers, not ids, and they are kept in the order of the document. Nothing
    // here checks that a number has an entry in the setup's eventConfigs.
    s.eventNumbers = r.required<std::vector<qint64>>("eventNumbers");
    return s;
}

QJsonValue ZPSession::toJson() const
{
    JsonObjectWriter w("ZPSession");
    w.write("id", id);
    w.write("number", number);
    w.write("name", name);
    w.write("date", date);
    w.write("warmup", warmup);
    w.write("start", start);
    w.write("type", type);
    w.write("eventNumbers", eventNumbers);
    return w;
}

ZPFees ZPFees::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZPFees");
    ZPFees f;
    f.individualEntryFee = r.required<double>("individualEntryFee");
    f.relayEntryFee = r.required<double>("relayEntryFee");
    f.athleteSurcharge = r.required<double>("athleteSurcharge");
    f.teamSurcharge = r.required<double>("teamSurcharge");
    f.facilitySurcharge = r.required<double>("facilitySurcharge");
    // Both flags are true in a new ZPFees, yet a document has to state them: a missing one fails
    // the read and is not taken as true.
    f.chargeScratched = r.required<bool>("chargeScratched");
    f.chargeExhibition = r.required<bool>("chargeExhibition");
    return f;
}

QJsonValue ZPFees::toJson() const
{
    JsonObjectWriter w("ZPFees");
    w.write("individualEntryFee", individualEntryFee);
    w.write("relayEntryFee", relayEntryFee);
    w.write("athleteSurcharge", athleteSurcharge);
    w.write("teamSurcharge", teamSurcharge);
    w.write("facilitySurcharge", facilitySurcharge);
    w.write("chargeScratched", chargeScratched);
    w.write("chargeExhibition", chargeExhibition);
    return w;
}

ZephaneSetup ZephaneSetup::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZephaneSetup");
    ZephaneSetup s;
    s.address = r.required<QString>("address");
    s.city = r.required<QString>("city");
    s.state = r.required<QString>("state");
    s.zip = r.required<QString>("zip");
    s.hostLSC = r.required<QString>("hostLSC");
    s.hostTeam = r.required<QString>("hostTeam");
    s.sanction = r.required<QString>("sanction");
    s.meetStyle = r.required<QString>("meetStyle");
    s.meetClass = r.required<QString>("meetClass");
    s.numLanes = r.required<qint64>("numLanes");
    s.altitude = r.required<qint64>("altitude");
    // Each date may be absent without affecting the other two, and none is filled in from another.
    s.ageUpDate = r.optional<QDateTime>("ageUpDate");
    s.entryOpenDate = r.optional<QDateTime>("entryOpenDate");
    s.entryDeadline = r.optional<QDateTime>("entryDeadline");
    // The member name "12" becomes the key 12, while a name such as "12a" makes the whole setup
    // unreadable.
    s.eventConfigs = r.required<std::map<qint64, ZPEventConfig>>("eventConfigs");
    s.officials = r.required<std::vector<ZPOfficial>>("officials");
    s.scoring = r.required<ZPScoring>("scoring");
    s.defaultSeedingType = r.required<QString>("defaultSeedingType");
    s.defaultSeedingDirection = r.required<QString>("defaultSeedingDirection");
    s.strictLaneEnabled = r.required<bool>("strictLaneEnabled");
    // Read whether or not strictLaneEnabled is set, and written back the same way, so switching
    // the rule off does not lose the lanes' teams.
    s.strictLaneTeams = r.required<std::map<qint64, QString>>("strictLaneTeams");
    s.recordCategories = r.required<std::vector<ZPRecordCategory>>("recordCategories");
    s.fees = r.required<ZPFees>("fees");
    s.sessions = r.required<std::vector<ZPSession>>("sessions");
    return s;
}

QJsonValue ZephaneSetup::toJson() const
{
    JsonObjectWriter w("ZephaneSetup");
    w.write("address", address);
    w.write("city", city);
    w.write("state", state);
    w.write("zip", zip);
    w.write("hostLSC", hostLSC);
    w.write("hostTeam", hostTeam);
    w.write("sanction", sanction);
    w.write("meetStyle", meetStyle);
    w.write("meetClass", meetClass);
    w.write("numLanes", numLanes);
    w.write("altitude", altitude);
    w.writeOptional("ageUpDate", ageUpDate);
    w.writeOptional("entryOpenDate", entryOpenDate);
    w.writeOptional("entryDeadline", entryDeadline);
    w.write("eventConfigs", eventConfigs);
    w.write("officials", officials);
    w.write("scoring", scoring);
    w.write("defaultSeedingType", defaultSeedingType);
    w.write("defaultSeedingDirection", defaultSeedingDirection);
    w.write("strictLaneEnabled", strictLaneEnabled);
    w.write("strictLaneTeams", strictLaneTeams);
    w.write("recordCategories", recordCategories);
    w.write("fees", fees);
    w.write("sessions", sessions);
    return w;
}

} // namespace qvl
