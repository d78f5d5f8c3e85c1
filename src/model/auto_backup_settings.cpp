/*
 * Carries the automatic-backup preferences between their stored JSON object and the struct, key
 * for key, with no check on what the values mean.
 */
#include "model/auto_backup_settings.h"

namespace qvl {

AutoBackupSettings AutoBackupSettings::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "AutoBackupSettings");
    AutoBackupSettings s;
    s.enabled = r.required<bool>("enabled");
    // No range is applied here: whatever number is read is kept and written back.
    s.keepCount = r.required<qint64>("keepCount");
    s.folderPath = r.required<QString>("folderPath");
    s.lastRunDay = r.required<QString>("lastRunDay");
    // Empty when no success is stored; toJson then leaves the key out, so the absence survives a
    // round trip.
    s.lastSuccess = r.optional<QDateTime>("lastSuccess");
    s.lastError = r.optional<QString>("lastError");
    s.dataDirty = r.required<bool>("dataDirty");
    return s;
}

QJsonValue AutoBackupSettings::toJson() const
{
    JsonObjectWriter w("AutoBackupSettings");
    w.write("enabled", enabled);
    w.write("keepCount", keepCount);
    w.write("folderPath", folderPath);
    w.write("lastRunDay", lastRunDay);
    w.writeOptional("lastSuccess", lastSuccess);
    w.writeOptional("lastError", lastError);
    w.write("dataDirty", dataDirty);
    return w;
}

} // namespace qvl
