#pragma once

// The detail blocks of an athlete: two contact blocks, medical, registration
// and recruiting details, and goal times. None stands on its own in the
// document; each is read and written inside the athlete's object, strictly:
// every field that is not optional must be present with a value of its type,
// and a block that fails makes the whole athlete unreadable.

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

// An address and phone block.
struct ContactInfo {
    QString mailTo; // the name mail is addressed to
    QString address;
    QString address2;
    QString city;
    QString state;
    QString zip;
    QString country;
    QString dayPhone;
    QString evePhone;
    QString cell;
    QString fax;
    QString email;
    QString email2;
    bool includeEmailInExport = true;

    bool operator==(const ContactInfo&) const = default;

    // True when mailTo, address, city, email, cell and dayPhone are all empty;
    // the other fields are not looked at, so a block holding only a postal
    // code counts as empty.
    bool isEmpty() const;
    // The non-empty ones of city, state and zip joined by one blank; nothing
    // trimmed, no comma.
    QString cityStateZip() const;

    static ContactInfo fromJson(const JsonSource& v); // throws JsonReadError
    QJsonValue toJson() const;
};

struct MedicalInfo {
    QString condition;
    QString medication;
    QString doctorName;
    QString doctorPhone;
    QString emergencyContact;
    QString emergencyPhone;
    QString allergies;
    QString notes;

    bool operator==(const MedicalInfo&) const = default;

    static MedicalInfo fromJson(const JsonSource& v); // throws JsonReadError
    QJsonValue toJson() const;
};

struct RegistrationInfo {
    RegistrationStatus status = RegistrationStatus::none;
    std::optional<QDateTime> date;
    qint64 year = 0; // 0 when not set
    bool isSeasonal = false;
    std::optional<QDateTime> seasonalUntil;
    QString citizenship = QStringLiteral("USA");
    QString ethnicity;
    bool isMember = false;
    QString sourceCode = QStringLiteral("K");
    // Named yes/no marks; a JSON object whose values are all true or false.
    std::map<QString, bool> flags;

    bool operator==(const RegistrationInfo&) const = default;

    static RegistrationInfo fromJson(const JsonSource& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// Recruiting details; every value but the photo is free text as entered.
struct RecruitingInfo {
    QString gpa;
    QString classRank;
    QString sat;
    QString act;
    QString height;
    QString weight;
    QString intendedMajor;
    QString honors;
    QString otherSports;
    QString references;
    QString notes;
    std::optional<QByteArray> photoData; // stored as Base64

    bool operator==(const RecruitingInfo&) const = default;

    static RecruitingInfo fromJson(const JsonSource& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// One goal of an athlete. A new goal is 100 free, short-course yards, with no
// time and no splits.
struct GoalTime {
    QUuid id = newRecordID();
    Course course = Course::scy;
    Stroke stroke = Stroke::free;
    qint64 distance = 100;   // in the course's unit
    double time = 0;         // seconds; 0 means no time
    std::vector<double> splits; // cumulative seconds, in order

    bool operator==(const GoalTime&) const = default;

    static GoalTime fromJson(const JsonSource& v); // throws JsonReadError
    // Throws JsonWriteError when the time or a split is not a finite number.
    QJsonValue toJson() const;
};

} // namespace qvl
