#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>

namespace qvl {

// An event's qualifying cuts and slower-than limits per course, in seconds;
// 0 means not set. Every key is required.
struct QualifyingTimes {
    double fasterY = 0;
    double slowerY = 0;
    double fasterS = 0;
    double slowerS = 0;
    double fasterL = 0;
    double slowerL = 0;
    double divePoints = 0;

    bool operator==(const QualifyingTimes&) const = default;

    static QualifyingTimes fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

// One event of a meet's program, of its entry list or of its results. Every
// key is required except "diveBoard" and "genderDesignation".
struct MeetEvent {
    QUuid id = newRecordID();
    EventKind kind = EventKind::entry;
    qint64 number = 1;
    QString letter;
    Gender gender = Gender::female;
    bool isRelay = false;
    Stroke stroke = Stroke::free;
    qint64 distance = 100;
    qint64 lowAge = 0;    // 0 = no lower bound
    qint64 highAge = 109; // 99 or more = no upper bound
    qint64 session = 0;   // the meet session's number; 0 = none
    QString division;
    double fee = 0;
    qint64 numDives = 0;
    QString rounds = QStringLiteral("F");
    QualifyingTimes qualifying;
    qint64 maxEntriesPerTeam = 0;
    std::optional<qint64> diveBoard; // metres: 1, 3, 5, 7 (7.5 m) or 10
    // How the file the event came from named its swimmers: boys and girls,
    // or men and women. One file can hold both (age-group and open events
    // of one meet), and writing the event back keeps its own words. None
    // for an event made here, or read from a format that cannot tell:
    // writers then follow the database's designation.
    std::optional<GenderDesignation> genderDesignation;

    bool operator==(const MeetEvent&) const = default;

    bool isDiving() const { return stroke == Stroke::diving; }
    // "3 m Diving (6 dives)", "10 m platform Diving", "Diving".
    QString divingLabel() const;
    // Gender word, age part and event name, empty parts left out:
    // "Men Open 100 Freestyle", "Girls 11-12 200 Individual Medley".
    QString title(GenderDesignation genderDesignation, OpenDesignation openDesignation) const;

    static MeetEvent fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

// The gender word of a designation: "Men"/"Women", "Male"/"Female",
// "Boys"/"Girls"; "Mixed" under every designation.
QString genderWord(Gender gender, GenderDesignation designation);

// In place by number, equal numbers by letter in text order; equal ones keep
// their order.
void sortEventsByNumber(std::vector<MeetEvent>& events);

} // namespace qvl
