#pragma once

// What the sync pane shows of the open database: how many sync records each
// dataset has, and the lines of data that stay on this computer. Both read
// the database and the identifier map stored in its sync state folder and
// change nothing.

#include "store/store_face.h"
#include "sync/state/sync_ids.h"
#include "sync/state/sync_state_files.h"
#include "sync/wire/sync_dataset.h"

#include <QStringList>

#include <map>

namespace qvl {

// The identifier map stored for the open database; an empty map when the
// database has no ID or the file is missing or unreadable (nothing is
// reported here: the adapters report an unreadable map).
SyncIDMap loadStoredIDMap(const StoreFace& store, const SyncStateFiles& files);

// The number of distinct record keys of every dataset.
std::map<SyncDataset, qint64> syncItemCounts(const StoreFace& store, const SyncStateFiles& files);
qint64 syncedAthleteCount(const StoreFace& store, const SyncStateFiles& files);

// "<count> <label>" lines, in a fixed order, of what no dataset carries.
QStringList computerOnlyDataSummary(const StoreFace& store, const SyncStateFiles& files);

// The same from a copy of the database and the map read from `folder`
// (empty: none): they touch no store, so they may run on a worker while
// the database goes on changing.
SyncIDMap loadStoredIDMap(const QString& folder);
QString storedIDMapFolder(const StoreFace& store, const SyncStateFiles& files);
std::map<SyncDataset, qint64> syncItemCounts(const TeamDatabase& db, const SyncIDMap& ids);
QStringList computerOnlyDataSummary(const TeamDatabase& db, const SyncIDMap& ids);

// The athletes the team items carry (each goes with its first team).
qint64 syncedAthleteCount(const TeamDatabase& db, const SyncIDMap& ids);

// The page's summaries.
struct SyncSummaries {
    std::map<SyncDataset, qint64> counts;
    QStringList computerOnly;
    qint64 athletes = -1; // -1: not counted
};
SyncSummaries syncSummaries(const TeamDatabase& db, const QString& idMapFolder);

// Appends "<count> <singular or plural>"; nothing for a count below 1.
void appendCountLine(qint64 count, const QString& singular, const QString& plural, QStringList& lines);

} // namespace qvl
