#pragma once

#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>
#include <vector>

namespace qvl {

// One official of a meet as the sibling meet program keeps it. Carried for
// that program only; the texts have no vocabulary of ours. Every member but
// "certExpiry" is required on reading.
struct ZPOfficial {
    QUuid id = newRecordID();
    QString firstName;
    QString lastName;
    QString role = QStringLiteral("Referee");
    QString customRole;
    QString certLevel;
    QString certNumber;
    std::optional<QDateTime> certExpiry;
    QString email;
    QString phone;
    // The "number" of each session (not its id) that the official works.
    std::vector<qint64> sessionNumbers;
    QString notes;

    bool operator==(const ZPOfficial&) const = default;

    static ZPOfficial fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
