/*
 * Converts one meet official to and from JSON, with the same keys in both directions. Only the
 * certificate's expiry may be absent; the other texts must be present even when empty.
 */
#include "model/zp_official.h"

namespace qvl {

ZPOfficial ZPOfficial::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZPOfficial");
    ZPOfficial o;
    o.id = r.required<QUuid>("id");
    o.firstName = r.required<QString>("firstName");
    o.lastName = r.required<QString>("lastName");
    o.role = r.required<QString>("role");
    // Read whatever role says, so the two are never reconciled here and both return to the sibling
    // program as they came.
    o.customRole = r.required<QString>("customRole");
    o.certLevel = r.required<QString>("certLevel");
    o.certNumber = r.required<QString>("certNumber");
    o.certExpiry = r.optional<QDateTime>("certExpiry");
    o.email = r.required<QString>("email");
    o.phone = r.required<QString>("phone");
    // Session numbers are not matched against the setup's sessions, so renumbering a session means
    // updating these lists too.
    o.sessionNumbers = r.required<std::vector<qint64>>("sessionNumbers");
    o.notes = r.required<QString>("notes");
    return o;
}

QJsonValue ZPOfficial::toJson() const
{
    JsonObjectWriter w("ZPOfficial");
    w.write("id", id);
    w.write("firstName", firstName);
    w.write("lastName", lastName);
    w.write("role", role);
    w.write("customRole", customRole);
    w.write("certLevel", certLevel);
    w.write("certNumber", certNumber);
    w.writeOptional("certExpiry", certExpiry);
    w.write("email", email);
    w.write("phone", phone);
    w.write("sessionNumbers", sessionNumbers);
    w.write("notes", notes);
    return w;
}

} // namespace qvl
