#pragma once

// Writing incoming meet records into the database. An upsert makes the meet
// agree with the phone's meet while keeping what only this computer has: the
// meet's other fields, its result events and every swim. Each phone event
// gets exactly one entry event here, created or paired; entry events no
// phone event stands for go with their entries; the entries of a paired
// entry event become exactly the phone's entries. A removal moves the meet's
// swims into the holder meets of their days before the meet goes.
//
// Every pairing of a phone ID with a local ID is kept in the identifier map.
// For a record key never seen before, records made separately on both sides
// are paired by content before new ones are made; for a known key only ID
// pairings count. Nothing is reported or thrown: a change that cannot be
// read is skipped.

#include "sync/adapter/mac_sync_mapping.h"
#include "sync/mappings/meets_sync_mapping.h"

#include <QHash>

#include <optional>
#include <set>
#include <vector>

namespace qvl {

struct MeetApply {
    // What an incoming entry is matched against by content.
    struct EntryMatch {
        QUuid meetID;
        QUuid eventID; // the local entry event
        const QSet<QUuid>* usedEntries = nullptr;
        const std::map<QString, QString>* pairedEntries = nullptr; // local ID text -> phone ID text
        const MeetEntry* incoming = nullptr;
        std::optional<QUuid> team;    // the incoming team, local
        std::optional<QUuid> athlete; // the incoming athlete, local
    };

    // The changes one by one, each seeing what the ones before it left.
    static void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                             const std::set<QString>& known);
    static void upsertMeet(const QString& key, const WireJSON& payload, TeamDatabase& db, SyncIDMap& ids,
                           const std::set<QString>& known);
    static void removeMeet(const QString& key, TeamDatabase& db, SyncIDMap& ids);

    // The local meet that the phone's meet was made as separately: the same
    // trimmed name in any case, starting on the payload's day, neither a
    // holder nor paired with another phone meet nor a synced record itself.
    static std::optional<qsizetype> matchingLocalMeetIndex(const WireJSON& payload, const TeamDatabase& db,
                                                           const SyncIDMap& ids, const std::set<QString>& known);
    static bool isEntryCandidate(const MeetEntry& local, const EntryMatch& match);
    // The phone's values onto a local entry; the entry keeps its own ID,
    // alternate and relay-only marks and creation time.
    static void copyIncomingEntry(const MeetEntry& incoming, MeetEntry& local, const QUuid& meetID,
                                  const QUuid& eventID, const SyncIDMap& ids);

    // Pairs each never-seen incoming meet with the local meet made as the
    // same meet, before the adapter judges the records: the local meet then
    // counts as an edited local item and the usual conflict rules decide.
    // True when a pairing was added.
    static bool pairNewMeetsByContent(const std::vector<MacSyncChange>& fresh, const TeamDatabase& db,
                                      const std::set<QString>& known, SyncIDMap& ids);
};

} // namespace qvl
