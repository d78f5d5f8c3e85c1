/*
 * Reads and writes one import log line as a JSON object, with every key required on reading.
 */
#include "model/import_log_entry.h"

namespace qvl {

ImportLogEntry ImportLogEntry::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ImportLogEntry");
    ImportLogEntry e;
    e.id = r.required<QUuid>("id");
    e.date = r.required<QDateTime>("date");
    e.kind = r.required<QString>("kind");
    e.fileName = r.required<QString>("fileName");
    e.summary = r.required<QString>("summary");
    // An import without exceptions still needs this key with an empty list, or the entry cannot be
    // read back.
    e.exceptions = r.required<QStringList>("exceptions");
    return e;
}

QJsonValue ImportLogEntry::toJson() const
{
    JsonObjectWriter w("ImportLogEntry");
    w.write("id", id);
    w.write("date", date);
    w.write("kind", kind);
    w.write("fileName", fileName);
    w.write("summary", summary);
    w.write("exceptions", exceptions);
    return w;
}

} // namespace qvl
