/*
 * Picks meets by comparing their end with a cut-off, to list them, count their results or remove
 * them. Counting and removing share one id set; the listing repeats the comparison itself, so a
 * changed rule must change in both loops.
 */
#include "io/meet_purge.h"

#include "store/edits/database_operations.h"

#include <QSet>

namespace qvl {

namespace {

QSet<QUuid> idsOfMeetsEndingBefore(const TeamDatabase& db, const QDateTime& cutoff)
{
    QSet<QUuid> ids;
    for (const Meet& meet : db.meets) {
        if (meet.endDate < cutoff)
            ids.insert(meet.id);
    }
    return ids;
}

} // namespace

QList<Meet> meetsEndingBefore(const TeamDatabase& db, const QDateTime& cutoff)
{
    QList<Meet> old;
    for (const Meet& meet : db.meets) {
        if (meet.endDate < cutoff)
            old.append(meet);
    }
    return old;
}

qint64 resultsOfMeetsEndingBefore(const TeamDatabase& db, const QDateTime& cutoff)
{
    const QSet<QUuid> ids = idsOfMeetsEndingBefore(db, cutoff);
    qint64 count = 0;
    for (const SwimResult& result : db.results) {
        if (ids.contains(result.meetID))
            ++count;
    }
    return count;
}

// The ids are collected in full before `removeMeets` gets the database to change.
void purgeMeets(const QDateTime& cutoff, TeamDatabase& db)
{
    removeMeets(db, idsOfMeetsEndingBefore(db, cutoff));
}

} // namespace qvl
