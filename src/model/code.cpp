/*
 * Turns one code table entry into a JSON object and back; both directions must use the same four
 * keys for a written entry to be readable again.
 */
#include "model/code.h"

namespace qvl {

Code Code::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Code");
    Code c;
    c.id = r.required<QUuid>("id");
    c.type = r.required<CodeType>("type");
    c.code = r.required<QString>("code");
    c.description = r.required<QString>("description");
    return c;
}

QJsonValue Code::toJson() const
{
    JsonObjectWriter w("Code");
    w.write("id", id);
    w.write("type", type);
    w.write("code", code);
    w.write("description", description);
    return w;
}

} // namespace qvl
