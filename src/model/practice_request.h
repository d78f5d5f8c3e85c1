#pragma once

#include "model/facility_setup.h"
#include "model/practice.h"
#include "model/set_template.h"
#include "model/training_level.h"

#include <optional>
#include <set>
#include <vector>

namespace qvl {

// Everything a coach asks of one generated practice: the input of the
// practice generator, built in memory by the generate sheet and the season
// plan builder and never stored.
struct PracticeRequest {
    QDateTime date;
    TrainingLevel level = TrainingLevel::college;
    PracticeFocus focus = PracticeFocus::auto_; // auto_: the generator chooses
    // None lets the generator derive the yards from the minutes and the level.
    std::optional<qint64> targetYards;
    qint64 durationMinutes = 0;
    std::optional<qint64> kickYards;   // none: the coach gave none
    std::optional<qint64> pullYards;   // none: the coach gave none
    std::optional<qint64> sprintYards; // none: the coach gave none
    QString specialRequests;           // searched for keywords
    qint64 instructionalTimeMinutes = 0; // between the practice's sets
    qint64 intervalOffsetSeconds = 0;    // every send-off shifts by this
    PoolSetup poolSetup;
    std::set<EquipmentItem> unavailableEquipment;
    std::optional<EnergyZone> energyZone; // none: any zone
    // The same request with the same seed gives the same practice.
    quint64 variationSeed = 0;
    // The coach's templates, offered beside the built-in library.
    std::vector<MainSetTemplate> customTemplates;

    bool operator==(const PracticeRequest&) const = default;
};

} // namespace qvl
