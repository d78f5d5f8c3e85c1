#pragma once

// The values a dataset adapter and the sync engine exchange: what a local
// diff found, what an apply of incoming records did, and what a dataset's
// own merge of a record changed on both sides gave. Plain values, copied
// whole; empty collections and zero counts are their empty state.

#include "sync/state/sync_ledger.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace qvl {

struct LocalDiff {
    // Items whose current payload differs from their ledger entry's, or that
    // have none: key -> payload JSON.
    std::map<QString, QByteArray> changed;
    // Keys the ledger holds that the database no longer has.
    std::set<QString> deleted;
    // Keys of items whose payload could not be made.
    std::set<QString> unencodable;
    // Items of the dataset in the database, by distinct key.
    qint64 localCount = 0;
    // Changed items whose payload differs from their ledger entry's only in
    // what it shows of other items (a swim's event and entry in its meet):
    // nothing of the item itself was edited.
    std::set<QString> borrowedOnly;

    bool operator==(const LocalDiff&) const = default;
};

struct ApplyOutcome {
    SyncLedger ledger; // as the apply left it
    std::set<QString> resend;
    std::set<QString> cancelPending;
    // Incoming changes that could not be applied now; the engine parks them.
    std::set<QString> unapplied;
    // Incoming versions held back until another record they name is here
    // (a swim's meet): key -> that record's name. Nothing of them was
    // written, nor taken into the ledger.
    std::map<QString, QString> awaiting;
    // Versions to keep as conflict copies, key -> payload JSON (uncompressed):
    // this computer's version that a newer incoming one replaced,
    std::map<QString, QByteArray> overwritten;
    // the incoming version that lost to a newer edit here,
    std::map<QString, QByteArray> discardedRemote;
    // and this computer's earlier version that an incoming one replaced.
    std::map<QString, QByteArray> replacedOwn;
    // For a copy of `overwritten` or `discardedRemote` made by a merge that
    // kept the rest of both versions: the version the copy differs from only
    // where both sides changed the same thing, so that putting the copy back
    // brings back those changes and nothing else.
    std::map<QString, QByteArray> copyBases;
    qint64 added = 0;
    qint64 replaced = 0;
    qint64 removed = 0;

    bool operator==(const ApplyOutcome&) const = default;
};

struct SyncMergeResult {
    WireJSON merged;
    bool droppedLocal = false;  // a change made here was given up
    bool droppedRemote = false; // a change from the cloud was given up
    // The losing side's version with the winning values where the two
    // collided: what a copy of the losing version is measured against when
    // it is put back. None when the merge does not tell.
    std::optional<WireJSON> copyBase;

    bool operator==(const SyncMergeResult&) const = default;
};

} // namespace qvl
