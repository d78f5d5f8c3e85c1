#pragma once

// Every swim of the database as one phone record. The phone files swims under
// its own meets and event slots; this computer keeps results in meets with
// entry and result events, and swims of no meet in holder meets. On the way
// out a swim names its meet and phone event in the phone's IDs; on the way in
// it is placed into a synced meet and one of its result events, or kept in
// (or put into) a holder meet. A phone swim that describes a swim this
// computer already holds, but under another ID, is linked to it first.

#include "model/dive_score.h"
#include "model/swim_result.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_clock.h"
#include "sync/state/sync_source_record.h"

namespace qvl {

struct SwimSyncItem {
    // Athlete, team and leg IDs are the phone's; `id`, `meetID` and
    // `eventID` stay local.
    SwimResult swim;
    std::optional<QUuid> remoteMeetID;
    std::optional<QUuid> remoteEventID;
    QString meetName;
    // The event the swim sits in as computers name it to each other: a
    // result event by its own ID (another computer makes it under the same
    // one), an entry event by its phone ID. Several events of this computer
    // can stand for one phone event (the same race kept twice, races of one
    // shape and ages under other numbers, an event the phone's swims were
    // paired with), so the phone event and the swim's number alone do not
    // always tell which one. The null ID for a swim kept in no event.
    std::optional<QUuid> eventAsStored;
    // Read from a payload that gives no board (the phone's, a computer's
    // without one): the board held here is not what it said, and is not
    // written back as if it were.
    bool boardUnsaid = false;

    bool operator==(const SwimSyncItem&) const = default;
};

struct SwimsSyncMapping : MacSyncMappingBase {
    using Item = SwimSyncItem;

    // "Now" for a swim without a date: the holder meet of today.
    SyncClock clock = systemSyncClock();

    // (Only a fresh swim's own key tells whether it was adopted; pairing
    // walks every known key.)
    bool asksKnownOfChangesOnly() const { return true; }
    // Finds the swims the keys name in one pass over the results.
    void lookUpKeys(const std::vector<QString>& keys, SyncContext& context) const;

    // A meet whose swims the phone knows under the meet: not a holder meet
    // (by the map's holders, or by a holder name unless the phone made it).
    static bool isSyncedMeet(const Meet& meet, const SyncIDMap& ids);
    // What reading starts from when there is no swim yet: with fresh IDs, or
    // with the given ones where the caller writes them next (a fresh ID is a
    // system random read, and arrivals make hundreds of swims at once).
    static SwimResult emptySwim();
    static SwimResult emptySwim(const QUuid& id, const QUuid& meetID);
    // Reads every member of the payload into the swim (missing or unusable
    // ones give their defaults; a dive's board only where the payload gives
    // one); `id`, `meetID` and `eventID` are left as they are.
    static void readSwimFields(const WireJSON& payload, SwimResult& swim);
    // A text naming a swim without record IDs: entrant, event, course,
    // round, day, mark in hundredths and status.
    static QString swimSignature(const SwimResult& swim);
    // The phone's ID of a swim made from the same signature and meet.
    static QUuid derivedSwimID(const SwimSyncItem& item);
    // The dive sheet in its records' own JSON form; none when a dive cannot
    // be written.
    static std::optional<WireJSON> encodeDiveScores(const std::vector<DiveScore>& dives);

    // What `encode` reads of the context besides the item, the key and the
    // base: the identifier map, and the meets and entries (the meet's synced
    // state and the phone entry of the swim).
    struct EncodeStamp {
        SyncIDMap ids;
        SharedList<Meet> meets;
        SharedList<MeetEntry> entries;

        bool operator==(const EncodeStamp&) const = default;
    };
    EncodeStamp encodeStamp(SyncContext& context) const
    {
        return EncodeStamp{context.ids, context.db.meets, context.db.entries};
    }

    // The keys of the swims written between two databases, found by the
    // record nodes the result lists no longer share; none when anything else
    // a swim's payload reads (athletes, teams, meets, entries) changed too.
    std::optional<std::set<QString>> changedKeys(const TeamDatabase& before, const TeamDatabase& after,
                                                 const SyncIDMap& ids) const;

    WireKeySchema keySchema() const;
    // The phone event and the entry a swim falls in: they follow its meet.
    QSet<QString> borrowedMembers() const
    {
        return {QStringLiteral("eventID"), QStringLiteral("eventAsStored"), QStringLiteral("meetEntryID")};
    }
    // The event a payload's "eventAsStored" names, while the phone event
    // beside it is the one the sender wrote; none otherwise (a phone's
    // payload, an older computer's, a swim the phone moved).
    static std::optional<QUuid> eventAsStored(const WireJSON& payload);
    // Whether the sender keeps the swim in no event of its meet: its
    // "eventAsStored" names the null ID beside no phone event. A receiver
    // that found or added an event for it would hold events the sender has
    // not, and send them back as its own.
    static bool keptInNoEvent(const WireJSON& payload);
    // The payload keeps the phone's meet of a swim this computer holds in a
    // holder meet: that comes from the payload last synced.
    bool needsBasePayload(const Item& item) const { return !item.remoteMeetID; }
    QStringList localKeys(SyncContext& context) const;
    // The swims of one meet read that meet's tables: a number per meet.
    std::vector<size_t> localKeyGroups(SyncContext& context) const;
    std::optional<Item> item(const QString& key, SyncContext& context) const;
    // item(key) for a key localKeys lists at `position`, the first place it
    // lists it: the swim is read at that place instead of through a table
    // of every swim's place, which each of a diff's threads would build.
    std::optional<Item> listedItem(qsizetype position, const QString& key, SyncContext& context) const;
    // An item is made from its stored swim and, besides it, only from what
    // the encode stamp names (the identifier map, the meets): under equal
    // stamps, equal stored swims make equal items. The same two, writing the
    // item into `read` and holding in `source` the stored swim it was made
    // from, so that a diff's memo keeps the swim (shared with the database)
    // rather than a copy of its item. False: the key has no item (`read`
    // and `source` are then empty).
    using ItemSource = SharedList<SwimResult>::Held;
    bool item(const QString& key, SyncContext& context, std::optional<Item>& read,
              std::optional<ItemSource>& source) const;
    bool listedItem(qsizetype position, const QString& key, SyncContext& context, std::optional<Item>& read,
                    std::optional<ItemSource>& source) const;
    // The two sources are the very same stored swim. (An equal swim in
    // another node, one written back as it was, makes an equal item too, but
    // a memo that took it would keep the old node alive: it is encoded
    // again instead.)
    static bool sameItemSource(const ItemSource& a, const ItemSource& b) { return a.sameNode(b); }
    std::optional<Item> decodeItem(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   SyncContext& context) const;
    // Whether decodeItem reads the payload as a swim, told without reading
    // it: a batch asks this of every swim new here.
    bool readsAsItem(const WireJSON& payload, const QString& key, SyncContext& context) const;
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    // The bytes by which a diff compares the payload `encode` makes without a
    // base, written without making its tree; none where only the tree can
    // give them (a dive sheet, a number that is not finite).
    std::optional<QByteArray> comparisonBytes(const Item& item, const QString& key, SyncContext& context) const;
    // A digest of everything comparisonBytes writes its bytes from (every
    // member's value, the swim's entry among them), under the encoding's
    // version: equal digests promise equal bytes. None where comparisonBytes
    // gives none.
    std::optional<SyncSourceRecord::Digest> sourceDigest(const Item& item, const QString& key,
                                                         SyncContext& context) const;
    // Names the encoding the digests are made under: made from the bytes a
    // swim of every member writes and from what its digest reads, so a
    // build that writes or digests them otherwise names another.
    static const SyncSourceRecord::Digest& sourceDigestVersion();
    // Links fresh phone swims to local swims of the same derived ID or
    // signature that were never synced; true when it linked any.
    bool prepareIDs(const std::vector<MacSyncChange>& fresh, SyncContext& context, SyncIDMap& ids) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // The same into a copy of the database `context` reads: where the swims
    // are is taken from what the context found (lookUpKeys finds every
    // ID a change can name), and only the rest is looked for.
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known, const SyncContext& context) const;
    // The dives of the batch whose version gave no board while the swim
    // written here holds one: this computer's version, with its board, goes
    // up again.
    std::set<QString> keysToSendAgain(const std::vector<MacSyncChange>& changes, const TeamDatabase& written,
                                      const SyncIDMap& ids) const;
    // "Swimmer — event mark", else "event mark (meet)", else "event mark".
    QString title(const WireJSON& payload, SyncContext& context) const;

    // A swim whose sender puts it in a meet that is not here yet waits for
    // that meet's record: filed in a holder meet meanwhile, it would have
    // another meet and event here than on the sender. A swim that names no
    // meet goes to a holder at once; one that pairs with a swim made here
    // before the two ever synced keeps this computer's placement.
    std::optional<QString> awaitedRecord(const WireJSON& payload, const QString& key, SyncContext& context) const;
    // The swims filed in holder meets this computer made.
    std::vector<QString> keysKeptApart(SyncContext& context) const;
    // The swim sits in one of those holders and the version names a meet
    // that takes part here.
    bool placesAnew(const SwimSyncItem& local, const WireJSON& payload, SyncContext& context) const;

private:
    // The item of a stored swim, its IDs as the cloud knows them.
    Item itemOf(const SwimResult& stored, SyncContext& context) const;
    // applyChanges, with where the swims are taken from `found` when given.
    void applyChangesFound(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                           const std::set<QString>& known, const SyncContext* found) const;
    std::optional<QUuid> meetEntryOf(const Item& item, const QString& key, SyncContext& context) const;
};

} // namespace qvl
