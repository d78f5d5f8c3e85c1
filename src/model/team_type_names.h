#pragma once

// The names of a team's type and registration body as pages, merge sheets
// and reports show them (interface keys, translated by the caller).

#include "model/enums.h"

#include <QString>

namespace qvl {

// "Age Group Team", "College Team", "High School Team", "Masters Team",
// "Summer Recreation League Team".
QString teamTypeDisplayName(TeamType type);
// "USA Swimming", "Other / No Registration", "Swimming Australia", "BCSSA",
// "Swimming New Zealand", "Swimming South Africa", "United Kingdom".
QString registrationTypeDisplayName(RegistrationType type);

} // namespace qvl
