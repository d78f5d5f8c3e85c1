/*
 * Reads and writes the blocks nested in an athlete's JSON object, and answers two small questions
 * about a contact block. Each reader starts from a default block and replaces its fields key by
 * key, and the matching writer puts out the same keys. The key strings are the stored format: a
 * member can be renamed freely, but a changed key makes existing documents unreadable where it is
 * required. Values are checked for presence and type, not against each other.
 */
#include "model/athlete_details.h"

namespace qvl {

// A true result does not mean the block can be dropped: state, zip, address2, country, evePhone,
// fax, email2 and the export switch may still hold something. Comparing with a default ContactInfo
// takes in every field.
bool ContactInfo::isEmpty() const
{
    return mailTo.isEmpty() && address.isEmpty() && city.isEmpty() && email.isEmpty() && cell.isEmpty()
        && dayPhone.isEmpty();
}

// City "Reno", no state and zip "89501" give "Reno 89501": empty parts are left out before
// joining, so no double or trailing blank appears. With all three empty the result is empty.
QString ContactInfo::cityStateZip() const
{
    QStringList parts;
    for (const QString* part : {&city, &state, &zip}) {
        if (!part->isEmpty())
            parts.append(*part);
    }
    return parts.join(QLatin1Char(' '));
}

// Text that was never entered still needs its key, with an empty string as value; the writer below
// puts out every key for that reason.
ContactInfo ContactInfo::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "ContactInfo");
    ContactInfo c;
    c.mailTo = r.required<QString>("mailTo");
    c.address = r.required<QString>("address");
    c.address2 = r.required<QString>("address2");
    c.city = r.required<QString>("city");
    c.state = r.required<QString>("state");
    c.zip = r.required<QString>("zip");
    c.country = r.required<QString>("country");
    c.dayPhone = r.required<QString>("dayPhone");
    c.evePhone = r.required<QString>("evePhone");
    c.cell = r.required<QString>("cell");
    c.fax = r.required<QString>("fax");
    c.email = r.required<QString>("email");
    c.email2 = r.required<QString>("email2");
    c.includeEmailInExport = r.required<bool>("includeEmailInExport");
    return c;
}

QJsonValue ContactInfo::toJson() const
{
    JsonObjectWriter w("ContactInfo");
    w.write("mailTo", mailTo);
    w.write("address", address);
    w.write("address2", address2);
    w.write("city", city);
    w.write("state", state);
    w.write("zip", zip);
    w.write("country", country);
    w.write("dayPhone", dayPhone);
    w.write("evePhone", evePhone);
    w.write("cell", cell);
    w.write("fax", fax);
    w.write("email", email);
    w.write("email2", email2);
    w.write("includeEmailInExport", includeEmailInExport);
    return w;
}

// No field here is optional, so a block with nothing entered is stored as eight empty strings
// rather than left out.
MedicalInfo MedicalInfo::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "MedicalInfo");
    MedicalInfo m;
    m.condition = r.required<QString>("condition");
    m.medication = r.required<QString>("medication");
    m.doctorName = r.required<QString>("doctorName");
    m.doctorPhone = r.required<QString>("doctorPhone");
    m.emergencyContact = r.required<QString>("emergencyContact");
    m.emergencyPhone = r.required<QString>("emergencyPhone");
    m.allergies = r.required<QString>("allergies");
    m.notes = r.required<QString>("notes");
    return m;
}

QJsonValue MedicalInfo::toJson() const
{
    JsonObjectWriter w("MedicalInfo");
    w.write("condition", condition);
    w.write("medication", medication);
    w.write("doctorName", doctorName);
    w.write("doctorPhone", doctorPhone);
    w.write("emergencyContact", emergencyContact);
    w.write("emergencyPhone", emergencyPhone);
    w.write("allergies", allergies);
    w.write("notes", notes);
    return w;
}

// The defaults for citizenship and sourceCode serve new blocks only. Both keys are required, so a
// stored empty citizenship stays empty and does not turn back into "USA".
RegistrationInfo RegistrationInfo::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "RegistrationInfo");
    RegistrationInfo g;
    g.status = r.required<RegistrationStatus>("status");
    g.date = r.optional<QDateTime>("date");
    g.year = r.required<qint64>("year");
    g.isSeasonal = r.required<bool>("isSeasonal");
    // Read independently of isSeasonal: a block may be seasonal without an end date, or carry an
    // end date without being seasonal.
    g.seasonalUntil = r.optional<QDateTime>("seasonalUntil");
    g.citizenship = r.required<QString>("citizenship");
    g.ethnicity = r.required<QString>("ethnicity");
    g.isMember = r.required<bool>("isMember");
    g.sourceCode = r.required<QString>("sourceCode");
    g.flags = r.required<std::map<QString, bool>>("flags");
    return g;
}

QJsonValue RegistrationInfo::toJson() const
{
    JsonObjectWriter w("RegistrationInfo");
    w.write("status", status);
    w.writeOptional("date", date);
    w.write("year", year);
    w.write("isSeasonal", isSeasonal);
    w.writeOptional("seasonalUntil", seasonalUntil);
    w.write("citizenship", citizenship);
    w.write("ethnicity", ethnicity);
    w.write("isMember", isMember);
    w.write("sourceCode", sourceCode);
    // Written even when the map is empty, since the reader requires the key.
    w.write("flags", flags);
    return w;
}

// Figures such as the grade average and the test scores are kept as text, so "3.80" comes back
// with its last zero. Code that wants to calculate with them has to parse them and cope with any
// text.
RecruitingInfo RecruitingInfo::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "RecruitingInfo");
    RecruitingInfo c;
    c.gpa = r.required<QString>("gpa");
    c.classRank = r.required<QString>("classRank");
    c.sat = r.required<QString>("sat");
    c.act = r.required<QString>("act");
    c.height = r.required<QString>("height");
    c.weight = r.required<QString>("weight");
    c.intendedMajor = r.required<QString>("intendedMajor");
    c.honors = r.required<QString>("honors");
    c.otherSports = r.required<QString>("otherSports");
    c.references = r.required<QString>("references");
    c.notes = r.required<QString>("notes");
    // No photo and a photo of zero bytes are different states of the optional, and the two blocks
    // compare unequal.
    c.photoData = r.optional<QByteArray>("photoData");
    return c;
}

QJsonValue RecruitingInfo::toJson() const
{
    JsonObjectWriter w("RecruitingInfo");
    w.write("gpa", gpa);
    w.write("classRank", classRank);
    w.write("sat", sat);
    w.write("act", act);
    w.write("height", height);
    w.write("weight", weight);
    w.write("intendedMajor", intendedMajor);
    w.write("honors", honors);
    w.write("otherSports", otherSports);
    w.write("references", references);
    w.write("notes", notes);
    w.writeOptional("photoData", photoData);
    return w;
}

// The stored id replaces the fresh one, so a goal keeps its identity across a save and a load.
// Nothing here ties the splits to the time: a goal with time 0 and three splits is accepted.
GoalTime GoalTime::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "GoalTime");
    GoalTime g;
    g.id = r.required<QUuid>("id");
    g.course = r.required<Course>("course");
    g.stroke = r.required<Stroke>("stroke");
    g.distance = r.required<qint64>("distance");
    g.time = r.required<double>("time");
    g.splits = r.required<std::vector<double>>("splits");
    return g;
}

// JSON has no number for infinity or NaN, so such a time or split throws. The exception passes
// through Athlete::toJson, and one bad goal thus stops the whole athlete from being written.
QJsonValue GoalTime::toJson() const
{
    JsonObjectWriter w("GoalTime");
    w.write("id", id);
    w.write("course", course);
    w.write("stroke", stroke);
    w.write("distance", distance);
    w.write("time", time);
    w.write("splits", splits);
    return w;
}

} // namespace qvl
