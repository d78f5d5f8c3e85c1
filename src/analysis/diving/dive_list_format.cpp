/*
 * Turns a competition format into the figures and switches a dive list is checked against, and
 * picks a likely format from an event's number of dives. diveListRules starts from defaults in
 * which zero counts and empty options ask for nothing and a dive number may not come back, then
 * sets what the format demands. DiveListValidator::validate reads those fields. The note is fixed
 * prose, not built from them, so a changed figure needs its sentence changed too.
 */
#include "analysis/diving/dive_list_format.h"

namespace qvl {

DiveListRules diveListRules(DiveListFormat format)
{
    // The switch has no default branch, so a format added to the enum without a case here comes
    // back with these defaults and an empty name.
    DiveListRules rules;
    switch (format) {
    case DiveListFormat::nfhs11:
        rules.name = QStringLiteral("NFHS 11-dive championship");
        rules.numDives = 11;
        rules.usesVoluntaries = true;
        rules.voluntaryCount = 5;
        rules.voluntaryOnePerGroup = true;
        rules.voluntaryDDCap = 9.0;
        rules.minGroupsInOptionals = 4;
        // The voluntaries of the three ranges add up to voluntaryCount (2 + 2 + 1 = 5), and the
        // ranges cover positions 1 to 11 without gap or overlap; keep both true when changing
        // either.
        rules.roundRules = {{1, 5, 2}, {6, 8, 2}, {9, 11, 1}};
        rules.note = QStringLiteral(
            "Five voluntary dives, one from each group, total DD not over 9.0, and six optional dives from at least "
            "four groups. Dives 1\u20135 hold two voluntaries, dives 6\u20138 two, dives 9\u201311 one. No dive "
            "number is repeated.");
        break;
    case DiveListFormat::nfhs6:
        rules.name = QStringLiteral("NFHS 6-dive dual meet");
        rules.numDives = 6;
        rules.usesVoluntaries = true;
        rules.voluntaryCount = 1;
        // Counts the voluntary dive's group too, unlike minGroupsInOptionals.
        rules.minGroupsOverall = 4;
        rules.note = QStringLiteral(
            "One voluntary dive and five optional dives, from at least four of the five groups; no dive number "
            "repeated. State associations vary \u2014 check your rule book.");
        break;
    case DiveListFormat::ncaa6:
        rules.name = QStringLiteral("NCAA 6-dive dual meet");
        rules.numDives = 6;
        rules.minPerGroup = 1;
        rules.note = QStringLiteral(
            "Six dives with at least one from each of the five groups, no DD limit, no dive number repeated.");
        break;
    case DiveListFormat::ncaa11:
        rules.name = QStringLiteral("NCAA 11-dive championship");
        rules.numDives = 11;
        rules.minPerGroup = 1;
        rules.note = QStringLiteral("Eleven dives covering all five groups, no DD limit, no dive number repeated.");
        break;
    case DiveListFormat::fina6:
        rules.name = QStringLiteral("FINA / USA Diving 6 dives (men's springboard)");
        rules.numDives = 6;
        rules.minPerGroup = 1;
        rules.note = QStringLiteral("Six dives from the five groups \u2014 every group at least once \u2014 with no DD limit.");
        break;
    case DiveListFormat::fina5:
        rules.name = QStringLiteral("FINA / USA Diving 5 dives (women's springboard)");
        rules.numDives = 5;
        rules.minPerGroup = 1;
        // Together with the minimum this leaves exactly one dive per group.
        rules.maxPerGroup = 1;
        rules.note = QStringLiteral("Five dives, one from each of the five groups, with no DD limit.");
        break;
    case DiveListFormat::open:
        rules.name = QStringLiteral("No format rules");
        // Lifts the ban on a repeated number alone; the same full code twice is still reported.
        rules.allowSameNumberDifferentPosition = true;
        rules.note = QStringLiteral("Only the dive codes and DDs are checked.");
        break;
    }
    return rules;
}

DiveListFormat suggestedDiveListFormat(qint64 numDives, TeamType teamType)
{
    if (numDives == 5)
        return DiveListFormat::fina5;
    if (numDives == 6) {
        if (teamType == TeamType::college)
            return DiveListFormat::ncaa6;
        return teamType == TeamType::highSchool ? DiveListFormat::nfhs6 : DiveListFormat::fina6;
    }
    if (numDives == 11)
        return teamType == TeamType::college ? DiveListFormat::ncaa11 : DiveListFormat::nfhs11;
    return DiveListFormat::open;
}

// The ends are printed in the order given, so `first` should not be the larger.
QString diveRangeText(int first, int last)
{
    if (first == last)
        return QStringLiteral("Dive ") + QString::number(first);
    return QStringLiteral("Dives ") + QString::number(first) + u'\u2013' + QString::number(last);
}

} // namespace qvl
