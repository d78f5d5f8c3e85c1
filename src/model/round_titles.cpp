/*
 * Maps a round to fixed wording, one function for headings and one for sentences. Neither switch
 * has a default label; the case that breaks shares the return after the switch, which also gives a
 * value outside the enum a text.
 */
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

QString roundWord(Round round)
{
    switch (round) {
    case Round::prelim: return QStringLiteral("prelim");
    case Round::semi: return QStringLiteral("semifinal");
    case Round::swimOff: return QStringLiteral("swim-off");
    case Round::timeTrial: return QStringLiteral("time trial");
    case Round::final: break;
    }
    return QStringLiteral("final");
}

} // namespace qvl
