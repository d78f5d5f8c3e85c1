#pragma once

#include "model/json_coding.h"

#include <optional>

namespace qvl {

// Automatic-backup state kept in the database's preferences. Stored and
// written back unchanged: the store's automatic backups take their settings
// elsewhere. Every key but "lastSuccess" and "lastError" is required on
// reading; the new-record values are not filled in for missing keys.
struct AutoBackupSettings {
    bool enabled = false;
    qint64 keepCount = 10;
    QString folderPath;
    QString lastRunDay;
    std::optional<QDateTime> lastSuccess;
    std::optional<QString> lastError;
    bool dataDirty = false;

    bool operator==(const AutoBackupSettings&) const = default;

    static AutoBackupSettings fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
