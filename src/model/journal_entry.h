#pragma once

#include "model/json_coding.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// A coach's journal note. `JournalEntry{}` is a new note dated now (whole
// seconds). Every key is required on reading except `athleteID`.
struct JournalEntry {
    QUuid id = newRecordID();
    QDateTime date = nowWholeSeconds();
    QString title;
    QString category; // free text
    QString text;
    std::optional<QUuid> athleteID; // the Athlete the note is about, if any

    bool operator==(const JournalEntry&) const = default;

    static JournalEntry fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
