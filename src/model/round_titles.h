#pragma once
// The heading a round's swims stand under in lists, pickers and reports.

#include "model/enums.h"

#include <QString>

namespace qvl {

// "Finals", "Prelims", "Semis", "Swim-Off", "Time Trial".
QString roundPluralTitle(Round round);

} // namespace qvl
