#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/lane_config.h"
#include "model/record_id.h"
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
    QUuid id = newRecordID();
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

// Sorts the teams by `code` as plain text (`plainOrderLess`: canonically
// composed, code point by code point, so case counts and no locale applies);
// stable, so teams with equal codes keep their order.
void sortTeamsByCode(std::vector<Team>& teams);

// One choice of a team picker: the text shown and the team it stands for
// (none for a picker's "no team" choice).
struct TeamPickerRow {
    QString text;
    std::optional<QUuid> id;
    bool operator==(const TeamPickerRow&) const = default;
};

// How team pickers that enter or take attendance name a team: the code,
// " — " and the name (the code again when the name is empty); a team without
// a code is shown by its name alone.
QString teamChoiceLabel(const Team& team);
// `teamChoiceLabel` tagged with the team's id.
TeamPickerRow teamChoiceRow(const Team& team);
// The short picker row of lists filtered by team: the code alone.
TeamPickerRow teamPickerRow(const Team& team);
// The row of pickers that must tell teams of one code apart: the code, " — "
// and the name, as stored (no fallbacks).
TeamPickerRow teamCodeNamePickerRow(const Team& team);

} // namespace qvl
