// Teams kept whole: one another computer removed is kept here in one copy
// with what it takes along, its athletes settled as they went there, and
// the team put back whole.

#include "sync/engine/kept/kept_data.h"
#include "sync/engine/kept/kept_copy_titles.h"
#include "sync/engine/kept/kept_records.h"

#include "store/edits/database_operations.h"
#include "store/store_face.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/state/sync_state_files.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "store/history/undo_entry.h"
#include "sync/state/state_file_reading.h"
#include "sync/adapter/adapter_support.h"
#include "sync/mappings/sync_counts.h"
#include "sync/mappings/teams_sync_mapping.h"
#include "sync/engine/adapter_calls.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/wire_json.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace qvl {

namespace kept_data_teams {
namespace {


// What a team takes with it as this computer holds it: the team, its
// athletes (primary team), coaches and relay best times, the individual
// swims and entries of those athletes and the team's relay swims and
// entries: {"team": …, "athletes": […], "coaches": […], "relayBestTimes":
// […], "swims": […], "entries": […]}. The payloads carry only what
// travels; this keeps every record and field as stored. Also the swims'
// keys and the athletes' IDs. Nothing when the team is not here or a record
// cannot be written.
void heldTeamRecords(const TeamDatabase& db, const QUuid& teamID, const SyncIDMap& ids, TeamAboutToGo& team)
{
    const auto found = std::find_if(db.teams.begin(), db.teams.end(), [&teamID](const Team& t) { return t.id == teamID; });
    if (found == db.teams.end())
        return;
    try {
        QSet<QUuid> athletes;
        QJsonArray athleteList;
        for (const Athlete& athlete : db.athletes) {
            if (athlete.teamID != teamID)
                continue;
            athletes.insert(athlete.id);
            team.athletes.push_back(athlete.id);
            athleteList.append(athlete.toJson());
        }
        const auto takes = [&](bool isRelay, const std::optional<QUuid>& athleteID, const std::optional<QUuid>& ofTeam) {
            return isRelay ? ofTeam == teamID : athleteID && athletes.contains(*athleteID);
        };
        QJsonArray swims;
        for (const SwimResult& swim : db.results) {
            if (!takes(swim.isRelay, swim.athleteID, swim.teamID))
                continue;
            swims.append(swim.toJson());
            team.swimKeys.push_back(wireUuidText(ids.swims.remoteID(swim.id)));
        }
        QJsonArray entries;
        for (const MeetEntry& entry : db.entries) {
            if (!takes(entry.isRelay, entry.athleteID, entry.teamID))
                continue;
            entries.append(entry.toJson());
            ++team.entries;
        }
        QJsonArray coaches;
        for (const Coach& coach : db.coaches) {
            if (coach.teamID == teamID)
                coaches.append(coach.toJson());
        }
        QJsonArray relays;
        for (const RelayBestTime& relay : db.relayBestTimes) {
            if (relay.teamID == teamID)
                relays.append(relay.toJson());
        }
        QJsonObject held;
        held.insert(QStringLiteral("team"), found->toJson());
        held.insert(QStringLiteral("athletes"), athleteList);
        held.insert(QStringLiteral("coaches"), coaches);
        held.insert(QStringLiteral("relayBestTimes"), relays);
        held.insert(QStringLiteral("swims"), swims);
        held.insert(QStringLiteral("entries"), entries);
        team.here = QJsonDocument(held).toJson(QJsonDocument::Compact);
    } catch (const JsonWriteError&) {
        team.here.clear();
    }
}

struct HeldTeam {
    Team team;
    std::vector<Athlete> athletes;
    std::vector<Coach> coaches;
    std::vector<RelayBestTime> relays;
    std::vector<SwimResult> swims;
    std::vector<MeetEntry> entries;
};

// Our own file, already read within a state file's budget; none when any
// record of it does not read.
std::optional<HeldTeam> readHeldTeam(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    try {
        HeldTeam held{Team::fromJson(object.value(QStringLiteral("team"))), {}, {}, {}, {}, {}};
        for (const QJsonValue& v : object.value(QStringLiteral("athletes")).toArray())
            held.athletes.push_back(Athlete::fromJson(v));
        for (const QJsonValue& v : object.value(QStringLiteral("coaches")).toArray())
            held.coaches.push_back(Coach::fromJson(v));
        for (const QJsonValue& v : object.value(QStringLiteral("relayBestTimes")).toArray())
            held.relays.push_back(RelayBestTime::fromJson(v));
        for (const QJsonValue& v : object.value(QStringLiteral("swims")).toArray())
            held.swims.push_back(SwimResult::fromJson(v));
        for (const QJsonValue& v : object.value(QStringLiteral("entries")).toArray())
            held.entries.push_back(MeetEntry::fromJson(v));
        return held;
    } catch (const JsonReadError&) {
        return std::nullopt;
    }
}

// The held team as our own file again: what `heldTeamRecords` writes.
QByteArray heldTeamBytes(const HeldTeam& held)
{
    try {
        QJsonArray athletes;
        for (const Athlete& athlete : held.athletes)
            athletes.append(athlete.toJson());
        QJsonArray coaches;
        for (const Coach& coach : held.coaches)
            coaches.append(coach.toJson());
        QJsonArray relays;
        for (const RelayBestTime& relay : held.relays)
            relays.append(relay.toJson());
        QJsonArray swims;
        for (const SwimResult& swim : held.swims)
            swims.append(swim.toJson());
        QJsonArray entries;
        for (const MeetEntry& entry : held.entries)
            entries.append(entry.toJson());
        QJsonObject object;
        object.insert(QStringLiteral("team"), held.team.toJson());
        object.insert(QStringLiteral("athletes"), athletes);
        object.insert(QStringLiteral("coaches"), coaches);
        object.insert(QStringLiteral("relayBestTimes"), relays);
        object.insert(QStringLiteral("swims"), swims);
        object.insert(QStringLiteral("entries"), entries);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    } catch (const JsonWriteError&) {
        return {};
    }
}

// The held records put back: each one that is not here (by its ID) is
// added, the swims and entries where they have somewhere to go. One that
// is here again meanwhile is left as it is. Answers the held team with only
// the swims and entries that must wait.
HeldTeam putBackHeldTeam(TeamDatabase& db, const HeldTeam& held)
{
    const auto addMissing = [](auto& records, const auto& heldRecords) {
        QSet<QUuid> here;
        for (const auto& record : std::as_const(records))
            here.insert(record.id);
        for (const auto& record : heldRecords) {
            if (!here.contains(record.id)) {
                records.append(record);
                here.insert(record.id);
            }
        }
    };
    addMissing(db.teams, std::vector<Team>{held.team});
    // One kept here without a team when the team went joins it again.
    QHash<QUuid, QUuid> heldTeamOf;
    for (const Athlete& athlete : held.athletes) {
        if (athlete.teamID)
            heldTeamOf.insert(athlete.id, *athlete.teamID);
    }
    for (qsizetype i = 0; i < db.athletes.size(); ++i) {
        const Athlete& athlete = std::as_const(db.athletes).at(i);
        if (const auto team = heldTeamOf.constFind(athlete.id); !athlete.teamID && team != heldTeamOf.cend())
            db.athletes[i].teamID = *team;
    }
    addMissing(db.athletes, held.athletes);
    addMissing(db.coaches, held.coaches);
    addMissing(db.relayBestTimes, held.relays);
    HeldTeam rest = held;
    WaitingRecords waiting = placeHeldRecords(db, held.swims, held.entries);
    rest.swims = std::move(waiting.swims);
    rest.entries = std::move(waiting.entries);
    return rest;
}

// The copy holds only `rest` of its records now (the team and its
// athletes beside them), and says it is partly back; true when the list
// changed.
bool keepWaiting(KeptCopies& copies, const ConflictCopy& copy, const QByteArray& team, const HeldTeam& rest)
{
    ConflictCopy waiting = copy;
    waiting.partlyBack = true;
    waiting.wholeTeamSwims = qint64(rest.swims.size());
    return copies.replace(waiting, wholeTeamBundle(team, heldTeamBytes(rest)));
}

} // namespace
} // namespace kept_data_teams

namespace kept_data_teams {
namespace {

// The athletes removed here with their team, in the state folder.
constexpr auto athletesRemovedHereFileName = "athletes-removed-here.json";
// A swim or entry changed elsewhere meanwhile reaches this computer within
// a few fetches, or within days when the other computer was closed: a
// month of removals, and a few teams' athletes, are remembered.
constexpr qint64 athletesRemovedHereDays = 30;
constexpr std::size_t athletesRemovedHereKept = 2000;

// The athletes that swims and entries here name and the database does not
// hold.
QSet<QUuid> athletesNamedButMissing(const TeamDatabase& db)
{
    QSet<QUuid> here;
    for (const Athlete& athlete : db.athletes)
        here.insert(athlete.id);
    QSet<QUuid> missing;
    const auto name = [&](const std::optional<QUuid>& id) {
        if (id && !here.contains(*id))
            missing.insert(*id);
    };
    for (const SwimResult& swim : db.results) {
        name(swim.athleteID);
        for (const auto& leg : swim.relayLegs)
            name(leg);
    }
    for (const MeetEntry& entry : db.entries) {
        name(entry.athleteID);
        for (const auto& leg : entry.relayLegs)
            name(leg);
        if (entry.prelimRelayLegs) {
            for (const auto& leg : *entry.prelimRelayLegs)
                name(leg);
        }
    }
    return missing;
}

QString namesOf(const std::vector<Athlete>& athletes)
{
    QStringList names;
    for (const Athlete& athlete : athletes)
        names << athlete.displayName();
    QString list = names.mid(0, 3).join(QStringLiteral(", "));
    if (names.size() > 3)
        list += QStringLiteral(" and ") + QString::number(names.size() - 3) + QStringLiteral(" more");
    return list;
}

} // namespace
} // namespace kept_data_teams

void KeptData::loadAthletesRemovedHere()
{
    const QString folder = m_files.currentFolder();
    if (m_athletesRemovedHereLoaded && folder == m_athletesRemovedHereFolder)
        return;
    m_athletesRemovedHereLoaded = true;
    m_athletesRemovedHereFolder = folder;
    m_athletesRemovedHere.clear();
    if (folder.isEmpty())
        return;
    // Our own small file, bounded as every state file is; a record that
    // does not read is left out.
    const std::optional<QByteArray> bytes = readSyncStateFile(
        QDir(folder).filePath(QLatin1String(kept_data_teams::athletesRemovedHereFileName)));
    if (!bytes)
        return;
    const QJsonArray list = QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("athletes")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject noted = value.toObject();
        const QDateTime at = QDateTime::fromString(noted.value(QStringLiteral("notedAt")).toString(), Qt::ISODate);
        if (!at.isValid())
            continue;
        try {
            Athlete athlete = Athlete::fromJson(noted.value(QStringLiteral("athlete")));
            if (!athlete.id.isNull())
                m_athletesRemovedHere.push_back({std::move(athlete), at});
        } catch (const JsonReadError&) {
            continue;
        }
        if (m_athletesRemovedHere.size() > kept_data_teams::athletesRemovedHereKept)
            m_athletesRemovedHere.erase(m_athletesRemovedHere.begin());
    }
}

void KeptData::saveAthletesRemovedHere() const
{
    if (m_athletesRemovedHereFolder.isEmpty())
        return;
    QJsonArray list;
    try {
        for (const AthleteRemovedHere& noted : m_athletesRemovedHere) {
            QJsonObject entry;
            entry.insert(QStringLiteral("athlete"), noted.athlete.toJson());
            entry.insert(QStringLiteral("notedAt"), noted.notedAt.toUTC().toString(Qt::ISODate));
            list.append(entry);
        }
    } catch (const JsonWriteError&) {
        return;
    }
    QJsonObject root;
    root.insert(QStringLiteral("athletes"), list);
    m_files.writeStateFile(
        QJsonDocument(root).toJson(QJsonDocument::Compact),
        QDir(m_athletesRemovedHereFolder).filePath(QLatin1String(kept_data_teams::athletesRemovedHereFileName)));
}

void KeptData::noteAthletesRemovedHere()
{
    StoreFace* store = m_context.store();
    if (!store)
        return;
    loadAthletesRemovedHere();
    const TeamDatabase& db = store->db();
    QSet<QUuid> here;
    for (const Athlete& athlete : db.athletes)
        here.insert(athlete.id);
    QSet<QUuid> teamsHere;
    for (const Team& team : db.teams)
        teamsHere.insert(team.id);
    const QDateTime now = m_context.scheduler().currentDateTime();
    const QDateTime forgetBefore = now.addDays(-kept_data_teams::athletesRemovedHereDays);
    // One here again (her team put back, the removal undone) is no longer
    // removed; one noted long ago is forgotten.
    bool changed = std::erase_if(m_athletesRemovedHere, [&](const AthleteRemovedHere& noted) {
        return here.contains(noted.athlete.id) || noted.notedAt < forgetBefore;
    }) > 0;
    QSet<QUuid> noted;
    for (const AthleteRemovedHere& removed : m_athletesRemovedHere)
        noted.insert(removed.athlete.id);
    // Newest first: each athlete as the latest state that still held her
    // had her. A state whose athletes equal those of the one looked at
    // before (an edit of anything else; cheap where they share storage)
    // holds nobody new.
    const QList<UndoEntry>& history = store->undoStack();
    const auto* previous = &db.athletes;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const auto& athletes = it->database.athletes;
        if (athletes == *previous)
            continue;
        previous = &athletes;
        for (const Athlete& athlete : athletes) {
            if (here.contains(athlete.id) || noted.contains(athlete.id) || !athlete.teamID
                || teamsHere.contains(*athlete.teamID))
                continue;
            noted.insert(athlete.id);
            m_athletesRemovedHere.push_back({athlete, now});
            changed = true;
        }
    }
    if (m_athletesRemovedHere.size() > kept_data_teams::athletesRemovedHereKept) {
        const auto past = std::ptrdiff_t(m_athletesRemovedHere.size() - kept_data_teams::athletesRemovedHereKept);
        m_athletesRemovedHere.erase(m_athletesRemovedHere.begin(), m_athletesRemovedHere.begin() + past);
    }
    if (changed)
        saveAthletesRemovedHere();
}

void KeptData::bringBackAthletesNamedHere()
{
    StoreFace* store = m_context.store();
    if (!store)
        return;
    const QSet<QUuid> missing = kept_data_teams::athletesNamedButMissing(store->db());
    if (missing.isEmpty())
        return;
    loadAthletesRemovedHere();
    QSet<QUuid> teamsHere;
    for (const Team& team : store->db().teams)
        teamsHere.insert(team.id);
    std::vector<Athlete> back;
    for (const AthleteRemovedHere& noted : m_athletesRemovedHere) {
        if (!missing.contains(noted.athlete.id))
            continue;
        // As the other computer keeps her: her removed team's places
        // emptied, nothing else changed.
        Athlete athlete = noted.athlete;
        for (std::optional<QUuid>* team : {&athlete.teamID, &athlete.team2ID, &athlete.team3ID}) {
            if (*team && !teamsHere.contains(**team))
                team->reset();
        }
        back.push_back(std::move(athlete));
    }
    if (back.empty())
        return;
    bool written = false;
    {
        // The save spins an event loop; no task step may run inside it.
        ResumeHold hold;
        written = store->applySyncChange([&back](TeamDatabase& db) {
            for (const Athlete& athlete : back)
                db.athletes.append(athlete);
        });
    }
    if (!written)
        return;
    for (const SyncDataset dataset : {SyncDataset::teams, SyncDataset::attendanceSessions, SyncDataset::practiceGroups})
        m_incoming.noteWrittenHere(dataset);
    QSet<QUuid> returned;
    for (const Athlete& athlete : back)
        returned.insert(athlete.id);
    std::erase_if(m_athletesRemovedHere,
                  [&returned](const AthleteRemovedHere& noted) { return returned.contains(noted.athlete.id); });
    saveAthletesRemovedHere();

    SyncNotice notice;
    const bool one = back.size() == 1;
    notice.title = one ? QStringLiteral("Athlete Kept Without a Team") : QStringLiteral("Athletes Kept Without a Team");
    notice.message = kept_data_teams::namesOf(back)
        + (one ? QStringLiteral(", removed here with a team, is back here without a team: another computer sent "
                                "swims or entries of this athlete, which both computers keep.")
               : QStringLiteral(", removed here with their team, are back here without a team: another computer sent "
                                "swims or entries of theirs, which both computers keep."));
    notice.date = m_context.scheduler().currentDateTime();
    m_context.host().showNotice(notice);
}

Task<std::vector<TeamAboutToGo>> KeptData::teamsAboutToGo(std::vector<QString> deletions)
{
    std::vector<TeamAboutToGo> leaving;
    const auto teamsIt = m_context.adapters().find(SyncDataset::teams);
    if (teamsIt == m_context.adapters().end())
        co_return leaving;
    const std::shared_ptr<CloudSyncAdapter> teams = teamsIt->second;
    std::set<QString> keys;
    for (const QString& key : deletions) {
        if (!keys.insert(key).second)
            continue;
        if (std::optional<QByteArray> payload = co_await teams->currentPayload(key))
            leaving.push_back({key, std::move(*payload), {}, {}, {}, 0});
    }
    // What each takes with it, read now: the swims' and meets' removals
    // that follow take it from here.
    if (!leaving.empty() && m_context.store()) {
        const SyncIDMap ids = loadStoredIDMap(*m_context.store(), m_files);
        for (TeamAboutToGo& team : leaving) {
            if (const std::optional<QUuid> remote = wireUuid(team.key))
                kept_data_teams::heldTeamRecords(m_context.store()->db(), ids.teams.localID(*remote), ids, team);
        }
    }
    co_return leaving;
}

void KeptData::keepRemovedTeams(const std::vector<TeamAboutToGo>& teams)
{
    using namespace kept_data_copies;
    if (teams.empty())
        return;
    CloudSyncAdapter* adapter = nullptr;
    if (const auto it = m_context.adapters().find(SyncDataset::teams); it != m_context.adapters().end())
        adapter = it->second.get();
    QStringList names;
    qint64 athletes = 0;
    qint64 swims = 0;
    qint64 entries = 0;
    for (const TeamAboutToGo& team : teams) {
        ConflictCopy copy;
        copy.id = QUuid::createUuid();
        copy.dataset = SyncDataset::teams;
        copy.key = team.key;
        copy.title = adapterTitle(adapter, team.team).value_or(QStringLiteral("Team"));
        copy.savedAt = m_context.scheduler().currentDateTime();
        copy.justInCase = true;
        copy.wholeTeamSwims = qint64(team.swimKeys.size());
        // The swims go with the team's copy: their removals, which follow,
        // keep no copy of their own (a team of many swims would otherwise
        // push its own copy, and every earlier one, out of the list).
        for (const QString& key : team.swimKeys)
            m_incoming.keptWithMeet(key);
        for (const QUuid& athlete : team.athletes)
            m_athletesOfRemovedTeams.insert(athlete);
        m_removedTeamKeys.insert(team.key);
        if (const std::optional<WireJSON> payload = WireJSON::tryRead(team.team)) {
            for (const WireJSON& athlete : payload->arrayForKey(u"athletes")) {
                if (const auto id = athlete.stringForKey(u"id"))
                    m_removedAthleteKeys.insert(*id);
            }
        }
        if (m_copies.add(copy, wholeTeamBundle(team.team, team.here), std::nullopt))
            m_context.host().noteCopiesChanged();
        if (!team.here.isEmpty()) {
            athletes += qint64(team.athletes.size());
        } else if (const std::optional<WireJSON> payload = WireJSON::tryRead(team.team)) {
            athletes += qint64(payload->arrayForKey(u"athletes").size());
        }
        swims += qint64(team.swimKeys.size());
        entries += team.entries;
        names << QStringLiteral("\u201c") + copy.title + QStringLiteral("\u201d");
    }
    m_context.host().noteKeptHere();
    // Where the removal may be the phone's, athletes with details or records
    // only this computer keeps stayed without a team: the notice names them.
    const bool byComputer = m_context.host().syncsThroughFolder();
    QStringList keptNames;
    qint64 kept = 0;
    if (!byComputer && m_context.store()) {
        const TeamDatabase& db = m_context.store()->db();
        std::set<QUuid> ofTeams;
        for (const TeamAboutToGo& team : teams)
            ofTeams.insert(team.athletes.begin(), team.athletes.end());
        const QSet<QUuid> travelling = TeamsSyncMapping::athletesNamedByTravellingRecords(db);
        std::optional<QSet<QUuid>> withRecords;
        for (const Athlete& athlete : db.athletes) {
            if (!ofTeams.contains(athlete.id) || athlete.teamID || travelling.contains(athlete.id))
                continue;
            if (!withRecords)
                withRecords = TeamsSyncMapping::athletesWithComputerOnlyRecords(db);
            if (!withRecords->contains(athlete.id) && !TeamsSyncMapping::hasComputerOnlyDetails(athlete))
                continue;
            ++kept;
            const QString name = (athlete.firstName + QLatin1Char(' ') + athlete.lastName).trimmed();
            if (!name.isEmpty())
                keptNames << name;
        }
        std::stable_sort(keptNames.begin(), keptNames.end());
    }
    // Athletes nothing here names any longer go now (where they stay, they
    // stay); those whose swims are still here wait for the swims' removals.
    settleAthletesOfRemovedTeams();

    const qsizetype count = names.size();
    QString list = names.mid(0, 3).join(QStringLiteral(", "));
    if (count > 3)
        list += QStringLiteral(" and ") + QString::number(count - 3) + QStringLiteral(" more");
    const QString where = QStringLiteral(" under Kept Just in Case in ") + m_context.host().serviceWords().pageTitle;
    // What went with it, as on the other computer: "its 5 athletes, 8 swims
    // and 3 entries".
    QStringList parts;
    if (athletes > 0)
        parts << QString::number(athletes) + (athletes == 1 ? QStringLiteral(" athlete") : QStringLiteral(" athletes"));
    if (swims > 0)
        parts << QString::number(swims) + QLatin1Char(' ') + noun(SyncDataset::swimResults, swims);
    if (entries > 0)
        parts << QString::number(entries) + (entries == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
    QString with;
    if (!parts.isEmpty()) {
        const QString last = parts.takeLast();
        with = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    // Through a folder only another computer can have removed it; through
    // iCloud the phone may have.
    const QString& elsewhere = m_context.host().serviceWords().removedElsewhere;
    QString staying;
    if (kept > 0) {
        QString names = QStringList(keptNames.mid(0, 5)).join(QStringLiteral(", "));
        if (keptNames.size() > 5)
            names += QStringLiteral(", \u2026");
        staying = QStringLiteral("; ") + QString::number(kept)
            + (count == 1 ? QStringLiteral(" of its athletes (") : QStringLiteral(" of their athletes (")) + names
            + (kept == 1 ? QStringLiteral(") has details only this computer keeps and stays here without a team")
                         : QStringLiteral(") have details only this computer keeps and stay here without a team"));
    }
    SyncNotice notice;
    notice.title = count == 1 ? QStringLiteral("Team Removed") : QStringLiteral("Teams Removed");
    if (count == 1) {
        notice.message = list + QStringLiteral(" was removed") + elsewhere
            + (with.isEmpty() ? QString() : QStringLiteral(" with its ") + with)
            + QStringLiteral(", and is removed here too") + staying + QStringLiteral(". It's kept whole") + where
            + QStringLiteral(", where you can put it back.");
    } else {
        notice.message = list
            + QStringLiteral(" were removed") + elsewhere
            + (with.isEmpty() ? QString() : QStringLiteral(" with their ") + with)
            + QStringLiteral(", and are removed here too") + staying
            + QStringLiteral(". They're kept whole, each on its own,") + where
            + QStringLiteral(", where you can put them back.");
    }
    notice.date = m_context.scheduler().currentDateTime();
    // As with a meet: a removal is worth the coach's eye over another notice.
    m_context.host().showNotice(notice);
}

void KeptData::settleAthletesOfRemovedTeams()
{
    bringBackAthletesNamedHere();
    StoreFace* store = m_context.store();
    if (m_athletesOfRemovedTeams.empty() || !store)
        return;
    const TeamDatabase& db = store->db();
    // Through a shared folder the removal is a computer's, which deleted the
    // athletes with their swims: they go here too. Elsewhere it may be the
    // phone's: one with details or records only this computer keeps stays
    // without a team, as one the phone drops from a team does.
    const bool byComputer = m_context.host().syncsThroughFolder();
    // Of the swims and entries naming an athlete of a removed team, those
    // whose removal may still come (the cloud holds them as they are here)
    // make her wait for it. Through a folder, those only this computer
    // holds (an edit here kept one when its removal came, or it never went
    // up) have no removal coming: nobody else holds the athlete, so they go
    // with her (the team's copy holds them as they were), and both
    // computers keep the same athletes, none holding a swim that names one
    // it does not have.
    std::optional<SyncIDMap> ids;
    const SyncLedger* swimsLedger = m_saved.ledger(SyncDataset::swimResults);
    const SyncLedger* meetsLedger = m_saved.ledger(SyncDataset::meets);
    const auto onlyHere = [](const SyncLedger* ledger, const QString& key) {
        return !ledger || !ledger->entries.contains(key) || ledger->pendingSince.contains(key);
    };
    const auto swimOnlyHere = [&](const SwimResult& swim) {
        if (!byComputer)
            return false;
        if (!ids)
            ids = loadStoredIDMap(*store, m_files);
        return onlyHere(swimsLedger, wireUuidText(ids->swims.remoteID(swim.id)));
    };
    const auto entryOnlyHere = [&](const MeetEntry& entry) {
        if (!byComputer)
            return false;
        if (!ids)
            ids = loadStoredIDMap(*store, m_files);
        return onlyHere(meetsLedger, wireUuidText(ids->meets.remoteID(entry.meetID)));
    };
    // Named by a swim or an entry whose removal may come: she waits for it.
    QSet<QUuid> named;
    QSet<QUuid> namedHereOnly;
    const auto name = [&](const std::optional<QUuid>& id, bool hereOnly) {
        if (id && m_athletesOfRemovedTeams.contains(*id))
            (hereOnly ? namedHereOnly : named).insert(*id);
    };
    for (const SwimResult& swim : db.results) {
        const bool hereOnly = swimOnlyHere(swim);
        name(swim.athleteID, hereOnly);
        for (const auto& leg : swim.relayLegs)
            name(leg, hereOnly);
    }
    for (const MeetEntry& entry : db.entries) {
        const bool hereOnly = entryOnlyHere(entry);
        name(entry.athleteID, hereOnly);
        for (const auto& leg : entry.relayLegs)
            name(leg, hereOnly);
        if (entry.prelimRelayLegs) {
            for (const auto& leg : *entry.prelimRelayLegs)
                name(leg, hereOnly);
        }
    }
    std::optional<QSet<QUuid>> withRecords;
    QSet<QUuid> going;
    std::set<QUuid> present;
    for (const Athlete& athlete : db.athletes) {
        if (!m_athletesOfRemovedTeams.contains(athlete.id))
            continue;
        present.insert(athlete.id);
        // On a team again (put back, or moved by another computer): it stays.
        if (athlete.teamID) {
            m_athletesOfRemovedTeams.erase(athlete.id);
            continue;
        }
        if (named.contains(athlete.id))
            continue;
        if (!byComputer) {
            if (!withRecords)
                withRecords = TeamsSyncMapping::athletesWithComputerOnlyRecords(db);
            if (withRecords->contains(athlete.id) || TeamsSyncMapping::hasComputerOnlyDetails(athlete)) {
                m_athletesOfRemovedTeams.erase(athlete.id);
                continue;
            }
        }
        going.insert(athlete.id);
    }
    // Those no longer here at all are settled.
    std::erase_if(m_athletesOfRemovedTeams, [&present](const QUuid& id) { return !present.contains(id); });
    if (going.isEmpty())
        return;
    for (const QUuid& id : std::as_const(going))
        m_athletesOfRemovedTeams.erase(id);
    // The swims that go with them and only this computer held: their
    // saves waiting to go up go no more.
    std::set<QString> swimKeys;
    for (const SwimResult& swim : db.results) {
        if (!swim.isRelay && swim.athleteID && going.contains(*swim.athleteID) && ids)
            swimKeys.insert(wireUuidText(ids->swims.remoteID(swim.id)));
    }
    const bool namedRecordsGo = std::any_of(going.begin(), going.end(),
                                            [&namedHereOnly](const QUuid& id) { return namedHereOnly.contains(id); });
    {
        // The save spins an event loop; no task step may run inside it.
        ResumeHold hold;
        (void)store->applySyncChange([&going](TeamDatabase& changed) { removeAthletes(changed, going); });
    }
    for (const SyncDataset dataset : {SyncDataset::teams, SyncDataset::attendanceSessions, SyncDataset::practiceGroups})
        m_incoming.noteWrittenHere(dataset);
    if (namedRecordsGo) {
        dropWaitingSaves(swimKeys);
        m_incoming.noteWrittenHere(SyncDataset::meets);
        m_incoming.noteWrittenHere(SyncDataset::swimResults);
        m_outgoing.noteLocalChange({SyncDataset::meets, SyncDataset::swimResults});
    }
}

void KeptData::dropWaitingSaves(const std::set<QString>& swimKeys)
{
    if (swimKeys.empty())
        return;
    // Never sent, or sent again for an edit here: the cloud holds none of
    // them as they were here, and nothing of them is left to send. One
    // the cloud holds (its ledger entry) goes by the diff's removal.
    m_saved.changeLedger(SyncDataset::swimResults, [&swimKeys](SyncLedger& ledger) {
        for (const QString& key : swimKeys) {
            if (ledger.entries.contains(key))
                continue;
            ledger.pendingSince.erase(key);
            ledger.pendingCopies.erase(key);
        }
    });
    m_saved.scheduleStateSave();
    if (ZoneSyncEngine* engine = m_context.engine()) {
        QList<PendingRecordZoneChange> saves;
        const SyncLedger* ledger = m_saved.ledger(SyncDataset::swimResults);
        for (const QString& key : swimKeys) {
            if (ledger && ledger->entries.contains(key))
                continue;
            saves << PendingRecordZoneChange{PendingRecordZoneChange::Kind::save,
                                             CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)},
                                                           syncRecordName(SyncDataset::swimResults, key)}};
        }
        if (!saves.isEmpty())
            engine->removePendingRecordZoneChanges(saves);
    }
}

void KeptData::forgetCopiesTakenByRemovedTeams(SyncDataset dataset, const std::vector<IncomingRecord>& arrived,
                                               std::map<QString, QByteArray>& replacedOwn)
{
    if (dataset != SyncDataset::meets || replacedOwn.empty() || m_removedTeamKeys.empty())
        return;
    const auto meetsIt = m_context.adapters().find(SyncDataset::meets);
    if (meetsIt == m_context.adapters().end())
        return;
    CloudSyncAdapter& meets = *meetsIt->second;
    const auto taken = [this](const WireJSON& entry) {
        if (const auto athlete = entry.stringForKey(u"athleteID"))
            return m_removedAthleteKeys.contains(*athlete);
        const auto team = entry.stringForKey(u"teamID");
        return team && m_removedTeamKeys.contains(*team);
    };
    for (auto it = replacedOwn.begin(); it != replacedOwn.end();) {
        const auto record = std::find_if(arrived.begin(), arrived.end(),
                                         [&it](const IncomingRecord& r) { return r.key == it->first; });
        std::optional<WireJSON> own = WireJSON::tryRead(it->second);
        WireJSON::Object* meet = own ? own->ifObject() : nullptr;
        const auto events = meet ? meet->find(QStringLiteral("events")) : WireJSON::Object::iterator();
        if (record == arrived.end() || !meet || events == meet->end() || !events->second.ifArray()) {
            ++it;
            continue;
        }
        for (WireJSON& event : *events->second.ifArray()) {
            WireJSON::Object* e = event.ifObject();
            const auto entries = e ? e->find(QStringLiteral("entries")) : WireJSON::Object::iterator();
            if (e && entries != e->end() && entries->second.ifArray())
                std::erase_if(*entries->second.ifArray(), taken);
        }
        // Nothing else of this computer's version lost: no copy.
        if (meets.samePayload(own->write(), record->payload))
            it = replacedOwn.erase(it);
        else
            ++it;
    }
}

KeptData::PutBackOutcome KeptData::putBackWholeTeam(const ConflictCopy& copy, const QByteArray& bundle)
{
    const std::optional<WholeTeamParts> parts = readWholeTeamBundle(bundle);
    if (!parts)
        return PutBackOutcome::failed;
    std::optional<kept_data_teams::HeldTeam> held;
    if (parts->here)
        held = kept_data_teams::readHeldTeam(*parts->here);
    if (!held || !m_context.store()) {
        // Kept without its records, or they do not read: the team comes back
        // as it travels.
        const auto teamsIt = m_context.adapters().find(SyncDataset::teams);
        if (teamsIt == m_context.adapters().end() || !teamsIt->second->restore(parts->team))
            return PutBackOutcome::failed;
        m_incoming.noteWrittenHere(copy.dataset);
        return PutBackOutcome::whole;
    }
    for (const Athlete& athlete : held->athletes)
        m_athletesOfRemovedTeams.erase(athlete.id);
    bool written = false;
    kept_data_teams::HeldTeam rest;
    {
        // The save spins an event loop; no task step may run inside it.
        ResumeHold hold;
        written = m_context.store()->applySyncChange(
            [&held, &rest](TeamDatabase& db) { rest = kept_data_teams::putBackHeldTeam(db, *held); });
    }
    for (const SyncDataset dataset : {SyncDataset::teams, SyncDataset::meets, SyncDataset::swimResults})
        m_incoming.noteWrittenHere(dataset);
    if (!written)
        return PutBackOutcome::failed;
    if (rest.swims.empty() && rest.entries.empty())
        return PutBackOutcome::whole;
    // What has nowhere to go yet (the swims and entries of a meet that is
    // not here) stays in the copy, the team and its athletes beside it, and
    // comes back with its meet; the copy is not given up while any of it
    // is not back.
    if (kept_data_teams::keepWaiting(m_copies, copy, parts->team, rest))
        m_context.host().noteCopiesChanged();
    tellStillWaiting({QStringLiteral("Team Put Back"),
                      QStringLiteral("\u201c") + copy.title + QStringLiteral("\u201d is back with its athletes. "),
                      QStringLiteral(" of a meet that isn't here waits"),
                      QStringLiteral(" of meets that aren't here wait"),
                      QStringLiteral(" back when you put back the meet.")},
                     qint64(rest.swims.size()), qint64(rest.entries.size()));
    return PutBackOutcome::partly;
}

bool KeptData::placeWaitingOfTeam(const ConflictCopy& copy, const QByteArray& bundle)
{
    const std::optional<WholeTeamParts> parts = readWholeTeamBundle(bundle);
    std::optional<kept_data_teams::HeldTeam> held;
    if (parts && parts->here)
        held = kept_data_teams::readHeldTeam(*parts->here);
    if (!held)
        return false;
    std::optional<WaitingRecords> left = placeHeld(held->swims, held->entries);
    if (!left)
        return false;
    if (left->empty()) {
        deleteConflictCopy(copy.id);
        return true;
    }
    held->swims = std::move(left->swims);
    held->entries = std::move(left->entries);
    if (kept_data_teams::keepWaiting(m_copies, copy, parts->team, *held))
        m_context.host().noteCopiesChanged();
    return true;
}

} // namespace qvl
