#pragma once

// What the sibling meet program keeps for a meet beyond the meet itself. The
// system carries it unchanged (apart from the age-up date and the merges'
// code rewrites) so that the phone app gets back what it sent. Reading is
// strict throughout: a required member that is missing, null or of another
// JSON type, an id that is not UUID text, a date not in ISO 8601 form or an
// event-settings or strict-lane key that is not a whole decimal number fails
// the whole setup, and with it the meet that holds it.

#include "model/json_coding.h"
#include "model/record_id.h"
#include "model/zp_official.h"
#include "model/zp_record_category.h"
#include "model/zp_scoring.h"

#include <map>
#include <optional>
#include <vector>

namespace qvl {

// The settings of one event, keyed in the setup by the event's number.
struct ZPEventConfig {
    QString roundFormat = QStringLiteral("TF");
    qint64 numFinalists = 8;
    QString ageGroupCode = QStringLiteral("OPEN");
    qint64 minAge = 0;
    qint64 maxAge = 0;
    bool isScored = true;
    std::optional<QString> seedingType;
    std::optional<QString> seedingDirection;

    bool operator==(const ZPEventConfig&) const = default;

    static ZPEventConfig fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// One session of the sibling program's own session list. A new session is
// always number 1 named "Session 1"; nothing numbers sessions automatically.
struct ZPSession {
    QUuid id = newRecordID();
    qint64 number = 1;
    QString name = QStringLiteral("Session 1");
    // One moment for all three, so a new session's times are equal.
    QDateTime date = nowWholeSeconds();
    QDateTime warmup = date;
    QDateTime start = date;
    QString type = QStringLiteral("Timed Finals");
    std::vector<qint64> eventNumbers;

    bool operator==(const ZPSession&) const = default;

    static ZPSession fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// The meet's fees as the sibling program charges them.
struct ZPFees {
    double individualEntryFee = 0;
    double relayEntryFee = 0;
    double athleteSurcharge = 0;
    double teamSurcharge = 0;
    double facilitySurcharge = 0;
    bool chargeScratched = true;
    bool chargeExhibition = true;

    bool operator==(const ZPFees&) const = default;

    static ZPFees fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// The setup of one meet, held by `Meet` under "ambrelSetup". Its address,
// host, sanction, altitude and dates are its own values, not kept in step with
// the meet's fields of similar names.
struct ZephaneSetup {
    QString address;
    QString city;
    QString state;
    QString zip;
    QString hostLSC;
    QString hostTeam;
    QString sanction;
    // "standard" in lower case, unlike the seeding type's "Standard": both are
    // the sibling program's own defaults.
    QString meetStyle = QStringLiteral("standard");
    QString meetClass = QStringLiteral("HighSchool");
    qint64 numLanes = 6;
    qint64 altitude = 0;
    std::optional<QDateTime> ageUpDate;
    std::optional<QDateTime> entryOpenDate;
    std::optional<QDateTime> entryDeadline;
    // By event number; a JSON object whose member names are the numbers.
    std::map<qint64, ZPEventConfig> eventConfigs;
    std::vector<ZPOfficial> officials;
    ZPScoring scoring;
    QString defaultSeedingType = QStringLiteral("Standard");
    QString defaultSeedingDirection = QStringLiteral("STF");
    bool strictLaneEnabled = false;
    // Team code by lane number; a JSON object whose member names are the lanes.
    std::map<qint64, QString> strictLaneTeams;
    std::vector<ZPRecordCategory> recordCategories;
    ZPFees fees;
    std::vector<ZPSession> sessions;

    bool operator==(const ZephaneSetup&) const = default;

    static ZephaneSetup fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
