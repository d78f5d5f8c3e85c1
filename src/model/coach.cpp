/*
 * Turns coaches and their certificates into JSON objects and back, and builds a coach's display
 * name. Each toJson writes the same keys its fromJson asks for, so a key added or renamed on one
 * side has to change on the other as well. Certificates are nested inside their coach under one
 * key.
 */
#include "model/coach.h"

#include "model/text_fields.h"

namespace qvl {

Certification Certification::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Certification");
    Certification c;
    c.id = r.required<QUuid>("id");
    c.name = r.required<QString>("name");
    // The only key read with optional, paired with writeOptional in toJson: a certificate without
    // an expiry date keeps an empty value here.
    c.expires = r.optional<QDateTime>("expires");
    return c;
}

QJsonValue Certification::toJson() const
{
    JsonObjectWriter w("Certification");
    w.write("id", id);
    w.write("name", name);
    w.writeOptional("expires", expires);
    return w;
}

// The space is put in even when one of the names is empty, and the trim then removes it: an empty
// first name with "Lee" gives " Lee", then "Lee".
QString Coach::fullName() const
{
    // Spaces and tabs only: a line break inside a name is the user's and stays.
    return trimmedSpacesAndTabs(firstName + QLatin1Char(' ') + lastName);
}

Coach Coach::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Coach");
    Coach c;
    c.id = r.required<QUuid>("id");
    c.teamID = r.required<QUuid>("teamID");
    c.firstName = r.required<QString>("firstName");
    c.lastName = r.required<QString>("lastName");
    c.title = r.required<QString>("title");
    c.phone = r.required<QString>("phone");
    c.cell = r.required<QString>("cell");
    c.email = r.required<QString>("email");
    c.isHead = r.required<bool>("isHead");
    c.exportWithEntries = r.required<bool>("exportWithEntries");
    c.certifications = r.required<std::vector<Certification>>("certifications");
    return c;
}

QJsonValue Coach::toJson() const
{
    JsonObjectWriter w("Coach");
    w.write("id", id);
    w.write("teamID", teamID);
    w.write("firstName", firstName);
    w.write("lastName", lastName);
    w.write("title", title);
    w.write("phone", phone);
    w.write("cell", cell);
    w.write("email", email);
    w.write("isHead", isHead);
    w.write("exportWithEntries", exportWithEntries);
    w.write("certifications", certifications);
    return w;
}

} // namespace qvl
