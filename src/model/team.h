#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/lane_config.h"
#include "model/scoring_format.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// A team or club: its identity as meet hosts and entry files see it, its
// address and contacts, its own season dates and the defaults its meets start
// from. `Team{}` is a new team. Other records refer to it by `id` only.
//
// Read strictly: the twenty fields from `id` to `notes` are required; the six
// optional ones may be missing or null. Unknown keys are ignored.
struct Team {
    QUuid id = QUuid::createUuid();
    QString code;
    QString name;
    QString shortName;
    QString lsc;
    TeamType teamType = TeamType::highSchool;
    RegistrationType registration = RegistrationType::other;
    QString divisionCode;
    QString mailTo;
    QString address;
    QString city;
    QString state;
    QString zip;
    QString country = QStringLiteral("USA");
    QString dayPhone;
    QString evePhone;
    QString fax;
    QString email;
    qint64 minAge = 0;
    QString notes;
    std::optional<QDateTime> seasonStart;
    std::optional<QDateTime> seasonEnd;
    // The team's Facility; never looked up here.
    std::optional<QUuid> facilityID;
    std::optional<QString> practiceNotes;
    std::optional<ScoringFormat> defaultScoringFormat;
    std::optional<LaneConfig> defaultLaneConfig;

    bool operator==(const Team&) const = default;

    static Team fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;                 // throws JsonWriteError
};

// Sorts the teams by `code`, ascending by UTF-16 code unit (case-sensitive);
// stable, so teams with equal codes keep their order.
void sortTeamsByCode(std::vector<Team>& teams);

} // namespace qvl
