#pragma once

#include "model/json_coding.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// A certificate a coach holds. Every field has a value in a new one, and one
// can be made with all three fields at once: `Certification{id, name, expires}`.
struct Certification {
    QUuid id = newRecordID();
    QString name;
    std::optional<QDateTime> expires;

    bool operator==(const Certification&) const = default;

    static Certification fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// One coach of one team. Only `id` has a value of its own in a new coach;
// whoever makes a coach sets the rest. Every key is required on reading, and
// one unreadable certification makes the whole coach unreadable.
struct Coach {
    QUuid id = newRecordID();
    QUuid teamID; // the coach's Team
    QString firstName;
    QString lastName;
    QString title;
    QString phone;
    QString cell;
    QString email;
    bool isHead = false;            // the team's head coach
    bool exportWithEntries = false; // goes out with the team's entries
    std::vector<Certification> certifications;

    bool operator==(const Coach&) const = default;

    // First name, one space, last name, with spaces and tabs trimmed from both
    // ends; nothing inside is changed.
    QString fullName() const;

    static Coach fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
