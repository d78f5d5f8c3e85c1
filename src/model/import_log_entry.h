#pragma once

#include "model/json_coding.h"
#include "model/record_id.h"

namespace qvl {

// One line of the database's import log, added after each import.
struct ImportLogEntry {
    QUuid id = newRecordID();
    QDateTime date = nowWholeSeconds();
    QString kind;
    QString fileName;
    QString summary;
    QStringList exceptions;

    bool operator==(const ImportLogEntry&) const = default;

    // All six keys are required.
    static ImportLogEntry fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
