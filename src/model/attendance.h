#pragma once

// Attendance taken per practice session: the practice slot, the attendance
// codes with the factory list, one athlete's mark and one team's session.
// Every key of a field that is not optional is required on reading; optional
// fields read as absent when missing or null and are written only when set.

#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>
#include <vector>

namespace qvl {

// The practice slot of a day. Only the exact texts "AM" and "PM" read.
enum class AttendanceSession { am, pm };

template <>
struct EnumTraits<AttendanceSession> {
    static constexpr const char* typeName = "AttendanceSession";
    static constexpr std::array<EnumCase<AttendanceSession>, 2> cases{{
        {AttendanceSession::am, "AM"},
        {AttendanceSession::pm, "PM"},
    }};
};

// One attendance code. Marks refer to a code by its token (`code`), matched
// without regard to case by the attendance engine, never by its id.
struct AttendanceCode {
    QUuid id = newRecordID();
    QString code;
    QString label;
    // Credit one mark earns: 1 a full practice, 0 none; fractions allowed.
    double points = 0;
    bool countsAsAbsence = false;
    bool countsAsTardy = false;
    bool isBuiltIn = false;
    // No longer offered for new marks; marks that carry it keep it.
    bool isHidden = false;

    bool operator==(const AttendanceCode&) const = default;

    static AttendanceCode fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;

    // The twelve factory codes, used in place of the database's code list
    // while that list is empty. Built once per run on first use (safe when
    // threads ask at once) with fresh random ids, so the ids differ between
    // runs until the list is stored in a database; read-only afterwards.
    static const std::vector<AttendanceCode>& factoryDefaults();
};

// One athlete's mark in one session.
struct AttendanceMark {
    QUuid id = newRecordID();
    QUuid athleteID;
    // The `code` of the code given; one that matches no code earns nothing.
    QString codeToken;
    QString note;
    // Yards swum in the session, when recorded.
    std::optional<qint64> yardage;

    bool operator==(const AttendanceMark&) const = default;

    static AttendanceMark fromJson(const JsonSource& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// One team's attendance at one practice slot of one day. One unreadable mark
// makes the whole entry unreadable.
struct AttendanceSessionEntry {
    QUuid id = newRecordID();
    QDateTime date = nowWholeSeconds();
    AttendanceSession session = AttendanceSession::am;
    QUuid teamID;
    // The team's name when the entry was made.
    QString teamNameSnapshot;
    QString title;
    std::vector<AttendanceMark> records;
    QDateTime createdAt = date;
    QDateTime updatedAt = date;
    // With team, day and slot, tells one session from another when two teams'
    // sessions are merged.
    std::optional<QString> groupCode;
    std::optional<QUuid> workoutID;

    bool operator==(const AttendanceSessionEntry&) const = default;

    static AttendanceSessionEntry fromJson(const JsonSource& v); // throws JsonReadError
    QJsonValue toJson() const;

    // The order the database keeps sessions in: by date, the morning's
    // before the afternoon's.
    static bool comesBefore(const AttendanceSessionEntry& a, const AttendanceSessionEntry& b);
};

} // namespace qvl
