#include "io/import_report.h"

#include <utility>

namespace qvl {

QString ImportReport::summaryText() const
{
    const std::pair<qint64, const char*> parts[] = {
        {teamsAdded, " teams"},
        {athletesAdded, " new athletes"},
        {athletesMatched, " matched"},
        {meetsAdded, " meets"},
        {eventsAdded, " events"},
        {entriesAdded, " entries"},
        {entriesUpdated, " entries updated"},
        {resultsAdded, " results"},
        {relaysAdded, " relays"},
        {resultsUpdated, " swims corrected"},
        {standardsAdded, " standard sets"},
        {recordsAdded, " records"},
        {codesAdded, " codes"},
        {duplicatesSkipped, " duplicates skipped"},
        {notFasterSkipped, " not faster than existing bests"},
        {qint64(exceptions.size()), " exceptions"},
    };
    QStringList texts;
    for (const auto& [count, label] : parts) {
        if (count >= 1)
            texts.append(QString::number(count) + QLatin1String(label));
    }
    if (texts.isEmpty())
        return QStringLiteral("Nothing imported");
    return texts.join(QStringLiteral(" \u00B7 "));
}

} // namespace qvl
