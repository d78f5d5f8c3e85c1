#pragma once

#include "model/enums.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// A relay's leg swimmers in leg order, slot 0 the first leg. A leg without an
// athlete is none, stored as a JSON null in its place; any other element that
// is not a UUID fails the list.
using RelayLegs = std::vector<std::optional<QUuid>>;

template <>
struct JsonCoder<RelayLegs> {
    static RelayLegs read(const QJsonValue& v);
    static RelayLegs read(JsonTreeValue v);
    static QJsonValue write(const RelayLegs& legs);
};

// One entry into one event of a meet: an athlete in an individual event, or a
// team's relay in a relay event. Refers to its meet, event, athlete and team
// by id only and enforces no relation between its fields.
//
// JSON: the 13 required keys fail the entry when missing, null or of another
// type; the 12 optional keys read as absent when missing or null and are
// written only when set. Unknown keys are ignored.
struct MeetEntry {
    QUuid id = newRecordID();
    QUuid meetID;
    std::optional<QUuid> eventID;
    std::optional<QUuid> athleteID;
    std::optional<QUuid> teamID;
    bool isRelay = false;
    QString relayLetter;
    RelayLegs relayLegs;
    // A seed time typed for this entry, in seconds, and the course it was
    // swum in.
    std::optional<double> customTime;
    std::optional<Course> customCourse;
    bool isExhibition = false;
    bool isAlternate = false;
    bool isBonus = false;
    bool isRelayOnly = false;
    // Below 1: not assigned.
    qint64 heat = 0;
    qint64 lane = 0;
    QString notes;
    QDateTime createdAt = nowWholeSeconds();
    // One dive code per round ("401B").
    std::optional<QStringList> diveList;
    std::optional<RelayLegs> prelimRelayLegs;
    // Seconds per leg, in leg order.
    std::optional<std::vector<double>> relayLegSplits;
    std::optional<QString> manualAthleteName;
    std::optional<qint64> prelimHeat;
    std::optional<qint64> prelimLane;
    // Only true means scratched; absent and false both mean not scratched,
    // but they are kept apart (a false value is written, an absent one not).
    std::optional<bool> isScratched;

    bool operator==(const MeetEntry&) const = default;

    // The entry's flags as letters beside it in lists: "X" exhibition, "B"
    // bonus, "A" alternate, in that order; "" when none is set.
    QString flagLetters() const;

    static MeetEntry fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

} // namespace qvl
