#include "model/round_titles.h"

namespace qvl {

QString roundPluralTitle(Round round)
{
    switch (round) {
    case Round::final: return QStringLiteral("Finals");
    case Round::prelim: return QStringLiteral("Prelims");
    case Round::semi: return QStringLiteral("Semis");
    case Round::swimOff: return QStringLiteral("Swim-Off");
    case Round::timeTrial: break;
    }
    return QStringLiteral("Time Trial");
}

} // namespace qvl
