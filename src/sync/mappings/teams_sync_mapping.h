#pragma once

// Teams as the phone app's team records: a team with its coach's name, the
// athletes whose primary team it is, and its short-course-yards relay best
// times. The phone decides who belongs to a team; an athlete this computer
// holds records or details for is never deleted because the phone dropped
// it: it stays here without a team, and the user is told. One that swims or
// entries name stays on its team and goes up again with it, as those
// records travel and must name someone everywhere.

#include "model/athlete.h"
#include "model/relay_best_time.h"
#include "model/team.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_clock.h"

#include <QSet>

namespace qvl {

struct TeamSyncItem {
    Team team;
    QString coachName;
    // Each athlete's `id` is its phone ID.
    std::vector<Athlete> athletes;
    std::vector<RelayBestTime> relays;
    // The athletes (by phone ID) whose ages came as the sender stores them:
    // their age stands as read, not worked out again from the manual age.
    QSet<QUuid> agesAsStored;

    bool operator==(const TeamSyncItem&) const = default;
};

struct TeamsSyncMapping : MacSyncMappingBase {
    using Item = TeamSyncItem;

    // Now: birth dates without the phone's word on them, ages to today and
    // the notice's date.
    SyncClock clock = systemSyncClock();
    // Every device the data is shared with is a computer (a shared folder:
    // the phone syncs only through iCloud). A team's removal then comes from
    // a computer that deleted the team's athletes with it, so they go here
    // too, whatever this computer holds of them (the team's Kept Just in
    // Case copy has it): both computers are left with the same athletes.
    // Those that swims or entries name wait for those records' removals.
    // Otherwise the removal may be the phone's, which decides only who
    // belongs to the team: an athlete with details or records only this
    // computer keeps stays here without a team.
    bool removalsTakeTheirAthletes = false;

    // The team's head coach, else its first coach, as "First Last"; "" when
    // it has none.
    static QString coachName(const QUuid& teamID, const TeamDatabase& db);
    // The name upper-cased, letters and digits only, five of them; "TEAM"
    // when nothing is left.
    static QString teamCodeFromName(const QString& name);
    // Details that only this computer keeps (contacts, medical, goals, notes,
    // groups, a second or third team, ...).
    static bool hasComputerOnlyDetails(const Athlete& athlete);
    // The athletes that results, entries, journal notes, attendance and
    // stopwatch swims point to.
    static QSet<QUuid> athletesWithComputerOnlyRecords(const TeamDatabase& db);
    // The athletes that swims and entries point to: records that travel.
    static QSet<QUuid> athletesNamedByTravellingRecords(const TeamDatabase& db);
    // The athletes kept on a team for swims or entries after another
    // computer's version of it left them out: those that nothing travelling
    // names any more go as that version said (deleted, or kept without a
    // team for what stays here). Run once such records went.
    static void settleAthletesKeptForRecords(TeamDatabase& db, SyncIDMap& ids);
    // The teams of the batch that keep an athlete their version left out:
    // they go up again with the athlete.
    std::set<QString> keysToSendAgain(const std::vector<MacSyncChange>& changes, const SyncIDMap& after) const;

    WireKeySchema keySchema() const;
    // The payload keeps the phone's LSC and relay event names.
    bool needsBasePayload(const Item&) const { return true; }
    QStringList localKeys(SyncContext& context) const;
    std::optional<Item> item(const QString& key, SyncContext& context) const;
    std::optional<Item> decodeItem(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   SyncContext& context) const;
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // "isInactive" only when true: absent, false and 0 are the same.
    WireJSON comparable(const WireJSON& payload) const;
    // Three-way against the last synced version: members and athletes that
    // one side changed keep that change; where both changed the same member,
    // the newer side's value is kept and the other is given up (a conflict
    // copy, whose `copyBase` differs from it only there). None without a
    // base: the newer version then wins whole.
    std::optional<SyncMergeResult> customMerge(const WireJSON* base, const WireJSON& local, const WireJSON& remote,
                                               bool localNewer) const;
    // Members the phone keeps and this computer cannot hold (its best times,
    // an LSC left empty here) must not count as changed here.
    bool mergesMemberwise() const { return true; }
    // The trimmed name, else "Team".
    QString title(const WireJSON& payload, SyncContext& context) const;
    // Athletes that lost their team in the batch and were kept for details
    // only this computer holds, and the manual ages from elsewhere the batch
    // refused (asked for on the thread that applied it, after it).
    std::optional<SyncNotice> notice(const TeamDatabase& before, const TeamDatabase& after) const;

    // `keepHeldAges`: an age out of bounds leaves the athlete the one held
    // here (as written); otherwise she reads as holding none (as compared),
    // so that such a version never counts as the same as this computer's.
    std::optional<Item> decodeOver(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   bool keepHeldAges) const;

private:
    std::optional<SyncNotice> keptAthletesNotice(const TeamDatabase& before, const TeamDatabase& after) const;
    // `arrived`: the local teams this batch has already written, which no
    // other record of the batch may take as its own.
    void applyUpsert(const QString& key, const WireJSON& payload, const QSet<QUuid>& claimed,
                     const QSet<QUuid>& withRecords, const QSet<QUuid>& travelling, TeamDatabase& db,
                     SyncIDMap& ids, const std::set<QString>& known, QSet<QUuid>& arrived) const;
    void applyRemoval(const QString& key, const QSet<QUuid>& withRecords, const QSet<QUuid>& travelling,
                      TeamDatabase& db, SyncIDMap& ids) const;
};

} // namespace qvl
