/*
 * Reduces backup records to plain lists and one yes-or-no answer. The functions read nothing but
 * their arguments and share no state, so they can be called in any order.
 */
#include "sync/backup/hrn_import_services.h"

#include "model/swim_time.h"

namespace qvl {

std::vector<double> relayLegSplitSeconds(const std::vector<HRNRelayLeg>& legs)
{
    std::vector<double> out;
    // Each leg adds a value, so index i of the result stays leg i.
    for (const HRNRelayLeg& leg : legs)
        out.push_back(parseSwimTime(leg.split.value_or(QString())).value_or(0.0));
    return out;
}

QStringList relayLegManualNames(const std::vector<HRNRelayLeg>& legs)
{
    QStringList out;
    for (const HRNRelayLeg& leg : legs)
        out.append(leg.manualAthleteName.value_or(QString()));
    return out;
}

bool entriesHaveResults(const std::vector<HRNEntry>& entries)
{
    auto has = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    for (const HRNEntry& entry : entries)
        if (has(entry.finalTime) || has(entry.prelimTime) || has(entry.timeCode) || has(entry.prelimTimeCode))
            return true;
    return false;
}

std::vector<qint64> diveListLengths(const std::vector<HRNEntry>& entries)
{
    std::vector<qint64> out;
    // Entries without a list are passed over, so positions here do not match positions in the
    // entries; an empty list still adds a 0.
    for (const HRNEntry& entry : entries)
        if (entry.diveList)
            out.push_back(entry.diveList->size());
    return out;
}

QStringList standardSetNames(const std::vector<HRNStandardSet>& sets)
{
    QStringList out;
    for (const HRNStandardSet& set : sets)
        if (set.name)
            out.append(*set.name);
    return out;
}

} // namespace qvl
