#pragma once

// The meets dataset's operations that the swims need as well: the holder
// meet of a swim's day and the result event a swim sits in.
//
// A holder meet holds phone swims that belong to none of the phone's meets.
// What makes a meet a holder is its ID in the identifier map's
// `containerMeets`, never its name: a meet the user named "Imported Best
// Times" (or one the best-time import made) is an ordinary meet.

#include "model/meet_entry.h"
#include "model/swim_result.h"
#include "model/team_database.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/state/sync_ids.h"
#include "sync/wire/wire_json.h"

#include <set>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qvl {

// One phone event of a meet, built from a fold slot.
struct MeetSyncSlot {
    QUuid remoteID;
    // The fold slot's entry event, else its first result event, else a new
    // event.
    MeetEvent event;
    bool hasEntryEvent = false;
    // The meet's entries of this phone event, in remote IDs.
    std::vector<MeetEntry> entries;
    // The meet's whole swims of this phone event, as stored (local IDs).
    std::vector<SwimResult> results;
    std::optional<MeetEvent> resultEvent;
    // Every result event folded into this phone event, in fold order. Read
    // from a payload: the ones the sending computer names, each a copy of
    // `event` with the sender's ID, number and letter (none when the payload
    // names none, as the phone's do not).
    std::vector<MeetEvent> foldedResults;
    // Read from another computer's payload: the events (the phone event's
    // ID for `event`, a folded result event's own) whose diving board it
    // gave; a payload without boards (the phone's) leaves the boards here.
    std::set<QUuid> boardsSent;
    // Read from a phone payload rather than built here.
    bool fromRemote = false;
    // Read from another computer's payload: whether that computer holds an
    // entry event for this phone event (none: the payload does not say, as
    // the phone's do not).
    std::optional<bool> entryEventSent;
    // The entries (remote IDs) whose own fields another computer's payload
    // gave as that computer stores them, seed course included.
    std::set<QUuid> entriesAsStored;

    bool operator==(const MeetSyncSlot&) const = default;
};

// One round's result of an entry as the meet payload carries it.
struct SyncRoundResult {
    QString time; // "" when none
    QString code; // "" for an ordinary swim
    qint64 place = 0;
    qint64 placeInHeat = 0;
    std::vector<double> splits;
    double points = 0;

    bool operator==(const SyncRoundResult&) const = default;
};

struct SyncEntryResults {
    std::optional<SyncRoundResult> finals;
    std::optional<SyncRoundResult> prelims;

    bool operator==(const SyncEntryResults&) const = default;
};

// One meet record: the meet, its phone events, and the entrants whose
// results this computer is changing through the swims (absent when the pass
// has no swim shadows, and in an item read from a payload).
struct MeetSyncItem {
    Meet meet;
    std::vector<MeetSyncSlot> slots;
    std::optional<std::set<QString>> ledResults;
    // The sending computer's events in its order, by the IDs a payload names
    // them with (a phone event's, a folded result event's); empty when the
    // payload gives none (the phone's).
    std::vector<QUuid> eventOrder;
    // The payload gave the meet's lane count and even/odd lanes as the
    // sending computer stores them, for its lane setup as sent.
    bool lanesAsStored = false;

    bool operator==(const MeetSyncItem&) const = default;
};

// True for no text and for a text of white space and line breaks only.
bool isBlankText(const std::optional<QString>& text);

struct MeetsSyncMapping : MacSyncMappingBase {
    using Item = MeetSyncItem;

    // ---- The mapping contract -----------------------------------------------

    // A relay's legs are in swimming order.
    QSet<QString> preservedArrayKeys() const;
    WireKeySchema keySchema() const;
    // The phone's results and members this computer does not model are
    // carried from the payload last synced.
    bool needsBasePayload(const MeetSyncItem&) const { return true; }
    // The payload read over the existing item (see MeetPayloadReader).
    std::optional<MeetSyncItem> decodeItem(const WireJSON& payload, const QString& key,
                                           const std::optional<MeetSyncItem>& existing, SyncContext& context) const;
    // The phone app's meet record of an item (see encodeMeetPayload).
    WireJSON encode(const MeetSyncItem& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    // Incoming meets written into the database (see MeetApply).
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // The meets of the batch whose version gave no board for a diving event
    // (or a result event it folds in) that holds one as written here: this
    // computer's version, with its boards, goes up again.
    std::set<QString> keysToSendAgain(const std::vector<MacSyncChange>& changes, const TeamDatabase& written,
                                      const SyncIDMap& ids) const;
    QString title(const WireJSON& payload, SyncContext&) const { return title(payload); }
    // A meet made on both sides before they ever synced is paired with the
    // local one by name and day, so that the adapter sees it as a local item
    // and settles it as a conflict rather than overwriting it unseen.
    bool prepareIDs(const std::vector<MacSyncChange>& fresh, SyncContext& context, SyncIDMap& ids) const;
    // Concurrent edits of one meet keep what each side changed, event by
    // event, entry by entry and swim by swim (see memberwiseMerge).
    std::optional<SyncMergeResult> customMerge(const WireJSON* base, const WireJSON& local, const WireJSON& remote,
                                               bool localNewer) const;
    bool mergesMemberwise() const { return true; }
    // The swims' last synced payloads tell which results this computer
    // leads.
    std::optional<SyncDataset> companionDataset() const { return SyncDataset::swimResults; }

    // ---- Items, keys and slots ----------------------------------------------

    // The meet record of a key; none for a key that is no UUID, names no
    // meet, or names a meet that does not take part.
    static std::optional<MeetSyncItem> item(const QString& key, SyncContext& context);
    // Entrant keys ("<phone event>|A|<athlete>", "<phone event>|R|<team>|<LETTER>")
    // of the swims of the meet changed here since they were last synced, of
    // what those swims were when last synced, and of swims removed here.
    static std::set<QString> ledResults(const QString& meetKey, const std::vector<MeetSyncSlot>& slots,
                                        SyncContext& context);
    // The swim's payload now is the one last synced; made once per context.
    static bool isSwimSettled(const QString& swimKey, SyncContext& context);
    // The entrant key a swim payload names in that meet; none for a relay
    // split, another meet or a swim without event or entrant.
    static std::optional<QString> ledKey(const WireJSON& swimPayload, const QString& meetKey);
    // The last synced payloads of swims that no longer exist under their
    // key; made once per context.
    static const std::vector<WireJSON>& removedSwimShadows(SyncContext& context);
    // The entry's own seed time in the meet's course, to the hundredth; 0
    // without one.
    static double meetCourseSeedTime(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                                     SyncContext& context);
    // The trimmed name, else "Meet".
    static QString title(const WireJSON& payload);

    // A meet the phone knows as one of its meets: not a holder this computer
    // made for phone swims, and not named as a holder unless the phone made
    // it.
    static bool takesPart(const Meet& meet, const SyncIDMap& ids);
    // The phone IDs of the meets that take part, in the database's order.
    static QStringList localKeys(SyncContext& context);

    // The meet's phone events with their entries and swims, in fold order;
    // made once per context.
    static const std::vector<MeetSyncSlot>& slots(const Meet& meet, SyncContext& context);
    // A copy of the entry with its own, athlete, team and leg IDs remote.
    static MeetEntry entryWithRemoteIDs(const MeetEntry& entry, const SyncIDMap& ids);
    // The phone entry a swim belongs to: the slot's entry of the same
    // athlete (or team and relay letter), else an ID derived from the meet,
    // the phone event and the swimmer, which the meet payload gives the
    // result-only entry it makes for such swims. `swim` carries remote
    // athlete and team IDs. None for a relay split or without a phone event.
    static std::optional<QUuid> entryID(const Meet& meet, const QString& meetKey,
                                        const std::optional<QUuid>& phoneEventID, const SwimResult& swim,
                                        const QUuid& swimLocalID, SyncContext& context);
    // The slot's entry of the same athlete (or team and relay letter) alone,
    // without the derived ID; `inSlot` (may be null) tells whether the phone
    // event has a slot in the meet, where entryID derives the ID when no
    // entry holds the swim. Nearly every swim of a diff has its entry, so
    // the meet's key and the swim's local ID are made only when it has none.
    static std::optional<QUuid> heldEntryID(const Meet& meet, const std::optional<QUuid>& phoneEventID,
                                            const SwimResult& swim, SyncContext& context, bool* inSlot);

    static const QString holderMeetName;
    static const QString holderMeetNotes;

    // The index in `db.meets` of the holder meet of the date's day (in the
    // local time zone); a new one is appended, and marked in the map, when
    // there is none.
    static qsizetype holderMeetIndex(const QDateTime& swimDate, TeamDatabase& db, SyncIDMap& ids);

    // The same for many swims filed one after another: the holder meets are
    // found once, by a walk over every meet, rather than once per swim.
    // Good while `db.meets` is only appended to in between and the holders
    // are marked only by holderIndex.
    class HolderMeets {
    public:
        HolderMeets(const TeamDatabase& db, const SyncIDMap& ids);
        qsizetype holderIndex(const QDateTime& swimDate, TeamDatabase& db, SyncIDMap& ids);

    private:
        // The holders' indices in `db.meets`, ascending.
        std::vector<qsizetype> m_positions;
    };

    // The ID of the first result event of the meet at `meetIndex` that fits
    // the swim (and has the number, when one above 0 is given); a new result
    // event is appended when none fits. `meetIndex` must be valid.
    static QUuid findOrAddEvent(const SwimResult& swim, qsizetype meetIndex, qint64 number, TeamDatabase& db);
    // The holder meet's result event that fits the swim, whatever its
    // number; when none fits one is added and the holder's result events are
    // numbered again from 1 in event-list order (stroke, distance, relay,
    // gender, ages), so that the same swims give the same events and numbers
    // in whatever order they arrive. `meetIndex` must be a holder's.
    static QUuid holderEvent(const SwimResult& swim, qsizetype meetIndex, TeamDatabase& db);
};

} // namespace qvl
