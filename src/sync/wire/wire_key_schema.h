#pragma once

// The payload member names this version knows, per dataset and nested object,
// and the carrying of members it does not know. A phone app newer than this
// program may add members; when the Mac sends an item back after a local
// edit, those members must travel with it rather than be lost.

#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <map>

namespace qvl {

struct WireKeySchema {
    // The member names known at this level.
    QSet<QString> keys;
    // For a member holding an object, or a list of objects carrying "id",
    // the schema of that object.
    std::map<QString, WireKeySchema> children;

    bool operator==(const WireKeySchema&) const = default;

    static WireKeySchema meet();
    static WireKeySchema timeStandardSet();
};

// The key sets. Each is made once, on first use.
const QSet<QString>& teamWireKeys();
const QSet<QString>& athleteWireKeys();
const QSet<QString>& meetWireKeys();
const QSet<QString>& eventWireKeys();
const QSet<QString>& entryWireKeys();
const QSet<QString>& relayLegWireKeys();
const QSet<QString>& recordWireKeys();
const QSet<QString>& standardSetWireKeys();
const QSet<QString>& standardLevelWireKeys();
const QSet<QString>& standardEntryWireKeys();
const QSet<QString>& facilityWireKeys();
const QSet<QString>& swimWireKeys();
const QSet<QString>& practiceEntryWireKeys();
const QSet<QString>& practiceGroupWireKeys();
const QSet<QString>& attendanceSessionWireKeys();
const QSet<QString>& attendanceMarkWireKeys();
const QSet<QString>& attendanceCodesWireKeys();
const QSet<QString>& attendanceCodeWireKeys();

// The schema of a dataset's payloads.
WireKeySchema wireKeySchema(SyncDataset dataset);

// `schema` with the members this program's computers write for each other
// beside the phone's (a dive's board, where a swim sits among its meet's
// events, what an entry or event holds as stored): they are known here, so
// a version that lacks one says nothing of it rather than carrying the one
// last synced, which would make every later look at the item a change to
// send.
WireKeySchema withComputersMembers(WireKeySchema schema, SyncDataset dataset);

// The payload to send with the members of `earlier` that `schema` does not
// know added. Returns `payload` itself (the same bytes, sorted or not) when
// either text cannot be read or nothing was carried, so an unchanged payload
// keeps its exact bytes and its hash.
QByteArray carryUnknownKeys(const QByteArray& payload, QByteArrayView earlier, const WireKeySchema& schema);

} // namespace qvl
