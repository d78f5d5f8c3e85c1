/*
 * Turns the counters of a finished import into one display line by running a fixed table of counts
 * and labels through a single filter, without changing the report.
 */
#include "io/import_report.h"

#include <algorithm>

namespace qvl {

QString ImportReport::summaryText() const
{
    struct Part {
        qint64 count;
        const char* one;
        const char* many;
    };
    // Labels start with a space because the number is put directly before them. The last count
    // leaves out correction lines, clamped to the list's size so it can't go negative: 5
    // exceptions with 2 corrections give 3, with 9 give 0. `storedValuesKept` has no row of its
    // own.
    const Part parts[] = {
        {teamsAdded, " team", " teams"},
        {athletesAdded, " new athlete", " new athletes"},
        {athletesMatched, " athlete matched", " athletes matched"},
        {meetsAdded, " meet", " meets"},
        {eventsAdded, " event", " events"},
        {entriesAdded, " entry", " entries"},
        {entriesUpdated, " entry updated", " entries updated"},
        {resultsAdded, " result", " results"},
        {relaysAdded, " relay", " relays"},
        {resultsUpdated, " swim corrected", " swims corrected"},
        {standardsAdded, " standard set", " standard sets"},
        {recordsAdded, " record", " records"},
        {codesAdded, " code", " codes"},
        {duplicatesSkipped, " duplicate skipped", " duplicates skipped"},
        {notFasterSkipped, " not faster than the existing best", " not faster than existing bests"},
        {qint64(exceptions.size()) - std::clamp<qint64>(correctionLines, 0, exceptions.size()), " exception",
         " exceptions"},
    };
    QStringList texts;
    for (const Part& part : parts) {
        if (part.count >= 1)
            texts.append(QString::number(part.count) + QLatin1String(part.count == 1 ? part.one : part.many));
    }
    if (texts.isEmpty())
        return QStringLiteral("Nothing imported");
    return texts.join(QStringLiteral(" \u00B7 "));
}

} // namespace qvl
