#pragma once

// The colours and purpose texts of training phases and energy zones, shared
// by the weeks table, the day pane and the push sheet, so each value lives
// in one place with its light and dark form.

#include "model/practice.h"
#include "model/season_constraints.h"
#include "ui/brand_palette.h"

#include <QString>

namespace qvl {

const BrandColor& zoneColor(EnergyZone zone);
// The plain-language purpose of a zone ("Threshold" for EN-2).
QString zonePurposeText(EnergyZone zone);
const BrandColor& phaseColor(SeasonPhase phase);
// Marks a week whose planned yards miss its target by more than 15 %.
const BrandColor& offTargetColor();
// Marks every day that carries a meet.
const BrandColor& meetInkColor();

} // namespace qvl
