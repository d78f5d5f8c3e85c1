#pragma once
// The heading a round's swims stand under in lists, pickers and reports,
// and the round's name within a sentence.

#include "model/enums.h"

#include <QString>

namespace qvl {

// "Finals", "Prelims", "Semis", "Swim-Off", "Time Trial".
QString roundPluralTitle(Round round);

// "final", "prelim", "semifinal", "swim-off", "time trial".
QString roundWord(Round round);

} // namespace qvl
