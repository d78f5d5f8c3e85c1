// The versions kept for the coach: writing a losing version into Replaced
// Edits or Kept Just in Case, and the user's answers about them: putting a
// conflict copy back, deleting one or all of a kind, and restoring a dataset
// whose data here could not be read completely from what the ledger holds.
// A meet another computer removed is kept here whole, and put back whole.

#include "sync/engine/kept/kept_data.h"

#include "store/database_operations.h"
#include "store/database_store.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/state/sync_state_files.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "platform/async/files_queue.h"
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

namespace kept_data_copies {
namespace {

// "“Harbor Invitational” (3/14/26)": the meet as the coach knows it, by
// its name and first day.
QString quotedMeet(const QByteArray& payload)
{
    const std::optional<WireJSON> meet = WireJSON::tryRead(payload);
    QString name = meet ? meet->stringForKey(u"name").value_or(QString()).trimmed() : QString();
    if (name.isEmpty())
        name = QStringLiteral("A meet");
    QString text = QStringLiteral("\u201c") + name + QStringLiteral("\u201d");
    if (meet) {
        if (const auto day = parseLenientDate(meet->stringForKey(u"startDate").value_or(QString())))
            text += QStringLiteral(" (") + QLocale().toString(day->date(), QLocale::ShortFormat) + QLatin1Char(')');
    }
    return text;
}

// The same without the quotation marks: a copy's title.
QString meetTitle(const QByteArray& payload)
{
    QString text = quotedMeet(payload);
    text.remove(QChar(0x201c));
    text.remove(QChar(0x201d));
    return text;
}

// The meet as this computer stores it, with its entries and swims:
// {"meet": …, "entries": […], "swims": […]}. The payloads carry only what
// travels; this keeps what never leaves this computer too (an event's
// division and fee, a meet's sessions and address, relay-only
// declarations, an entry's alternate mark). Empty when the meet is not here or a
// record cannot be written.
QByteArray heldMeetRecords(const TeamDatabase& db, const QUuid& meetID)
{
    const auto meet
        = std::find_if(db.meets.begin(), db.meets.end(), [&meetID](const Meet& m) { return m.id == meetID; });
    if (meet == db.meets.end())
        return {};
    try {
        QJsonArray entries;
        for (const MeetEntry& entry : db.entries) {
            if (entry.meetID == meetID)
                entries.append(entry.toJson());
        }
        QJsonArray swims;
        for (const SwimResult& swim : db.results) {
            if (swim.meetID == meetID)
                swims.append(swim.toJson());
        }
        QJsonObject held;
        held.insert(QStringLiteral("meet"), meet->toJson());
        held.insert(QStringLiteral("entries"), entries);
        held.insert(QStringLiteral("swims"), swims);
        return QJsonDocument(held).toJson(QJsonDocument::Compact);
    } catch (const JsonWriteError&) {
        return {};
    }
}

struct HeldMeet {
    Meet meet;
    std::vector<MeetEntry> entries;
    std::vector<SwimResult> swims;
};

// Our own file, already read within a state file's budget; none when any
// record of it does not read (the meet then comes back as it travels).
std::optional<HeldMeet> readHeldMeet(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    try {
        HeldMeet held{Meet::fromJson(object.value(QStringLiteral("meet"))), {}, {}};
        for (const QJsonValue& entry : object.value(QStringLiteral("entries")).toArray())
            held.entries.push_back(MeetEntry::fromJson(entry));
        for (const QJsonValue& swim : object.value(QStringLiteral("swims")).toArray())
            held.swims.push_back(SwimResult::fromJson(swim));
        return held;
    } catch (const JsonReadError&) {
        return std::nullopt;
    }
}

// Each held record over the one just put back under its ID, so that the
// fields that never travel are as they were; a held record that is not here
// (one that never travels) is added. A record that is here again under
// another meet meanwhile is left as it is. Nothing when the meet itself is
// not here.
void putBackHeldRecords(TeamDatabase& db, const HeldMeet& held)
{
    const QUuid meetID = held.meet.id;
    // Found read-only first: a writable look at a shared list copies what it
    // reaches.
    const auto indexOf = [](const auto& records, const QUuid& id) -> qsizetype {
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (records.at(i).id == id)
                return i;
        }
        return -1;
    };
    const qsizetype at = indexOf(db.meets, meetID);
    if (at < 0)
        return;
    Meet back = held.meet;
    // An event the put-back payload made that the held meet has not stays.
    for (const MeetEvent& event : db.meets.at(at).events) {
        const auto same = [&event](const MeetEvent& e) { return e.id == event.id; };
        if (std::none_of(back.events.begin(), back.events.end(), same))
            back.events.push_back(event);
    }
    db.meets[at] = std::move(back);
    const auto putBack = [&meetID](auto& records, const auto& heldRecords) {
        QHash<QUuid, qsizetype> index;
        for (qsizetype i = 0; i < records.size(); ++i)
            index.insert(records.at(i).id, i);
        for (const auto& record : heldRecords) {
            const auto here = index.constFind(record.id);
            if (here == index.constEnd())
                records.append(record);
            else if (records.at(*here).meetID == meetID)
                records[*here] = record;
        }
    };
    putBack(db.entries, held.entries);
    putBack(db.results, held.swims);
}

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

// The held records put back: each one that is not here (by its ID) is
// added; a swim or entry only into a meet that is here. One that is here
// again meanwhile is left as it is.
void putBackHeldTeam(TeamDatabase& db, const HeldTeam& held)
{
    const auto addMissing = [](auto& records, const auto& heldRecords, const auto& fits) {
        QSet<QUuid> here;
        for (const auto& record : std::as_const(records))
            here.insert(record.id);
        for (const auto& record : heldRecords) {
            if (!here.contains(record.id) && fits(record)) {
                records.append(record);
                here.insert(record.id);
            }
        }
    };
    const auto always = [](const auto&) { return true; };
    addMissing(db.teams, std::vector<Team>{held.team}, always);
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
    addMissing(db.athletes, held.athletes, always);
    addMissing(db.coaches, held.coaches, always);
    addMissing(db.relayBestTimes, held.relays, always);
    QSet<QUuid> meets;
    for (const Meet& meet : std::as_const(db.meets))
        meets.insert(meet.id);
    const auto inAMeetHere = [&meets](const auto& record) { return meets.contains(record.meetID); };
    addMissing(db.results, held.swims, inAMeetHere);
    addMissing(db.entries, held.entries, inAMeetHere);
}

// "time standard set" → "Time Standard Set".
QString capitalisedWords(const QString& text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

std::optional<QString> adapterTitle(CloudSyncAdapter* adapter, const QByteArray& payload)
{
    if (!adapter)
        return std::nullopt;
    try {
        return adapter->title(payload);
    } catch (...) {
        // A payload the adapter cannot read has no title.
        return std::nullopt;
    }
}

// The names of a team record's athletes whose objects differ between a kept
// copy and the version it is measured against: the athletes whose edit the
// copy holds, rather than the team they belong to. Empty when either cannot
// be read or no athlete differs.
QStringList changedAthleteNames(const QByteArray& copy, const QByteArray& base,
                                const std::optional<QByteArray>& alsoUnlike = std::nullopt)
{
    const auto x = WireJSON::tryRead(copy);
    const auto y = WireJSON::tryRead(base);
    const auto z = alsoUnlike ? WireJSON::tryRead(*alsoUnlike) : std::nullopt;
    if (!x || !y || (alsoUnlike && !z))
        return {};
    const auto byID = [](const WireJSON& team) {
        std::map<QString, const WireJSON*> athletes;
        for (const WireJSON& athlete : team.arrayForKey(u"athletes")) {
            if (const auto id = athlete.stringForKey(u"id"))
                athletes.try_emplace(*id, &athlete);
        }
        return athletes;
    };
    const std::map<QString, const WireJSON*> before = byID(*y);
    const std::map<QString, const WireJSON*> other = z ? byID(*z) : std::map<QString, const WireJSON*>();
    QStringList names;
    for (const WireJSON& athlete : x->arrayForKey(u"athletes")) {
        const auto id = athlete.stringForKey(u"id");
        if (!id)
            continue;
        const auto was = before.find(*id);
        if (was != before.end() && *was->second == athlete)
            continue;
        // An edit the other version holds too did not lose.
        if (z) {
            const auto there = other.find(*id);
            if (there != other.end() && *there->second == athlete)
                continue;
        }
        const QString name = (athlete.stringForKey(u"firstName").value_or(QString()) + QLatin1Char(' ')
                              + athlete.stringForKey(u"lastName").value_or(QString()))
                                 .simplified();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace
} // namespace kept_data_copies

void KeptData::saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload,
                                    bool fromOtherDevice, bool justInCase, const std::optional<QByteArray>& base,
                                    const std::optional<QByteArray>& lostTo, const std::optional<QDateTime>& otherEditedAt)
{
    using namespace kept_data_copies;
    CloudSyncAdapter* adapter = nullptr;
    if (const auto it = m_context.adapters().find(dataset); it != m_context.adapters().end())
        adapter = it->second.get();
    const std::optional<QString> title = adapterTitle(adapter, payload);

    ConflictCopy copy;
    copy.id = QUuid::createUuid();
    copy.dataset = dataset;
    copy.key = key;
    copy.title = title.value_or(capitalisedWords(noun(dataset, 1)));
    copy.savedAt = m_context.scheduler().currentDateTime();
    copy.fromOtherDevice = fromOtherDevice;
    copy.justInCase = justInCase;
    // Until the first merge is done this computer is joining, and a join
    // keeps the synced copy whichever edit is newer.
    copy.keptAtJoin = !fromOtherDevice && !justInCase && !m_saved.meta().firstMergeDone;
    copy.otherEditedAt = otherEditedAt;

    // Over its kind's limit, the oldest copies of that kind go, files and all.
    if (m_copies.add(copy, payload, base))
        m_context.host().noteCopiesChanged();
    m_context.host().noteKeptHere();

    if (m_context.host().noticeShown() || !m_saved.meta().firstMergeDone || justInCase)
        return;
    QString itemTitle = title.value_or(singularTitle(dataset));
    if (lostTo) {
        // Of a team, the athletes whose change here the other version does
        // not hold; without the version the change was made on, every
        // athlete the two versions differ in.
        if (dataset == SyncDataset::teams) {
            const QStringList athletes =
                base ? changedAthleteNames(payload, *base, lostTo) : changedAthleteNames(payload, *lostTo);
            if (!athletes.isEmpty() && athletes.size() <= 3)
                itemTitle = athletes.join(QStringLiteral("\u201d, \u201c"));
        }
        SyncNotice notice;
        notice.title = QStringLiteral("Changed on Two Devices");
        notice.message = QStringLiteral("Your change to \u201c") + itemTitle
            + QStringLiteral("\u201d was replaced by the other computer's; it's kept under Replaced Edits in ")
            + m_context.host().serviceWords().pageTitle + QLatin1Char('.');
        notice.date = m_context.scheduler().currentDateTime();
        m_context.host().showNotice(notice);
        return;
    }
    // Of a team, the athletes whose edit was replaced are what changed on
    // two devices; the team is only where they are.
    if (dataset == SyncDataset::teams && base) {
        const QStringList athletes = changedAthleteNames(payload, *base);
        if (!athletes.isEmpty() && athletes.size() <= 3)
            itemTitle = athletes.join(QStringLiteral("”, “"));
    }
    const QString sentence = (fromOtherDevice
                                  ? QStringLiteral("The newer change, made on this computer, is kept everywhere; the "
                                                   "other device's version is saved in ")
                                  : QStringLiteral("The newer change, made on the other device, is kept everywhere; "
                                                   "this computer's version is saved in "))
        + m_context.host().serviceWords().pageTitle + QStringLiteral(" \u203a Replaced Edits, where you can put it back.");
    SyncNotice notice;
    notice.title = QStringLiteral("Changed on Two Devices");
    notice.message = QStringLiteral("\u201c") + itemTitle
        + QStringLiteral("\u201d was changed on this computer and on another device. ") + sentence;
    notice.date = m_context.scheduler().currentDateTime();
    m_context.host().showNotice(notice);
}

Task<std::vector<MeetAboutToGo>> KeptData::meetsAboutToGo(std::vector<QString> deletions)
{
    std::vector<MeetAboutToGo> leaving;
    const auto meetsIt = m_context.adapters().find(SyncDataset::meets);
    if (meetsIt == m_context.adapters().end())
        co_return leaving;
    const std::shared_ptr<CloudSyncAdapter> meets = meetsIt->second;
    std::set<QString> keys;
    for (const QString& key : deletions) {
        if (!keys.insert(key).second)
            continue;
        if (std::optional<QByteArray> payload = co_await meets->currentPayload(key))
            leaving.push_back({key, std::move(*payload), {}, {}});
    }
    if (!leaving.empty() && m_context.store()) {
        const SyncIDMap ids = loadStoredIDMap(*m_context.store(), m_files);
        for (MeetAboutToGo& meet : leaving) {
            if (const std::optional<QUuid> remote = wireUuid(meet.key))
                meet.here = kept_data_copies::heldMeetRecords(m_context.store()->db(), ids.meets.localID(*remote));
        }
    }
    const auto swimsIt = m_context.adapters().find(SyncDataset::swimResults);
    if (leaving.empty() || swimsIt == m_context.adapters().end())
        co_return leaving;
    const std::shared_ptr<CloudSyncAdapter> swims = swimsIt->second;
    std::set<QString> here;
    for (const MeetAboutToGo& meet : leaving)
        here.insert(meet.key);
    const std::map<QString, std::set<QString>> swimsOf = ledgerSwimsOfMeets(here);
    for (MeetAboutToGo& meet : leaving) {
        const auto found = swimsOf.find(meet.key);
        if (found == swimsOf.end())
            continue;
        const std::optional<QUuid> meetID = wireUuid(meet.key);
        for (const QString& key : found->second) {
            std::optional<QByteArray> payload = co_await swims->currentPayload(key);
            if (!payload)
                continue;
            // A swim filed under another meet here stays out of this one.
            const std::optional<WireJSON> swim = WireJSON::tryRead(*payload);
            if (!swim || swim->uuidForKey(u"meetID") != meetID)
                continue;
            meet.swims.emplace_back(key, std::move(*payload));
        }
    }
    co_return leaving;
}

void KeptData::keepRemovedMeets(const std::vector<MeetAboutToGo>& meets)
{
    using namespace kept_data_copies;
    if (meets.empty())
        return;
    QStringList names;
    qint64 swimsKept = 0;
    for (const MeetAboutToGo& meet : meets) {
        std::vector<QByteArray> swims;
        swims.reserve(meet.swims.size());
        for (const auto& [key, payload] : meet.swims) {
            swims.push_back(payload);
            m_incoming.keptWithMeet(key);
        }
        ConflictCopy copy;
        copy.id = QUuid::createUuid();
        copy.dataset = SyncDataset::meets;
        copy.key = meet.key;
        copy.title = meetTitle(meet.meet);
        copy.savedAt = m_context.scheduler().currentDateTime();
        copy.justInCase = true;
        copy.wholeMeetSwims = qint64(swims.size());
        swimsKept += qint64(swims.size());
        if (m_copies.add(copy, wholeMeetBundle(meet.meet, swims, meet.here)))
            m_context.host().noteCopiesChanged();
        names << quotedMeet(meet.meet);
    }
    m_context.host().noteKeptHere();

    const qsizetype count = names.size();
    const QStringList first = names.mid(0, 3);
    QString list = first.join(QStringLiteral(", "));
    if (count > 3)
        list += QStringLiteral(" and ") + QString::number(count - 3) + QStringLiteral(" more");
    SyncNotice notice;
    notice.title = count == 1 ? QStringLiteral("Meet Removed") : QStringLiteral("Meets Removed");
    const QString where = QStringLiteral(" under Kept Just in Case in ") + m_context.host().serviceWords().pageTitle;
    if (count == 1) {
        const QString with = swimsKept == 0
            ? QStringLiteral("with its events and entries")
            : QStringLiteral("with its events, entries and ") + QString::number(swimsKept) + QLatin1Char(' ')
                + noun(SyncDataset::swimResults, swimsKept);
        notice.message = list + QStringLiteral(" was removed on the other computer. It's kept whole, ") + with
            + QLatin1Char(',') + where + QStringLiteral(", where you can put it back.");
    } else {
        notice.message = list
            + QStringLiteral(" were removed on the other computer. They're kept whole, with their events, entries "
                             "and swims, each on its own,")
            + where + QStringLiteral(", where you can put them back.");
    }
    notice.date = m_context.scheduler().currentDateTime();
    // A removal is worth the coach's eye even over another notice; the
    // history keeps that one.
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
                kept_data_copies::heldTeamRecords(m_context.store()->db(), ids.teams.localID(*remote), ids, team);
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
    DatabaseStore* store = m_context.store();
    if (m_athletesOfRemovedTeams.empty() || !store)
        return;
    const TeamDatabase& db = store->db();
    // Named by a swim or an entry here: it waits for their removals.
    QSet<QUuid> named;
    const auto name = [&named](const std::optional<QUuid>& id) {
        if (id)
            named.insert(*id);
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
    // Through a shared folder the removal is a computer's, which deleted the
    // athletes with their swims: they go here too. Elsewhere it may be the
    // phone's: one with details or records only this computer keeps stays
    // without a team, as one the phone drops from a team does.
    const bool byComputer = m_context.host().syncsThroughFolder();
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
    // The save spins an event loop; no task step may run inside it.
    ResumeHold hold;
    (void)store->applySyncChange([&going](TeamDatabase& changed) { removeAthletes(changed, going); });
    for (const SyncDataset dataset : {SyncDataset::teams, SyncDataset::attendanceSessions, SyncDataset::practiceGroups})
        m_incoming.noteWrittenHere(dataset);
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

bool KeptData::putBackWholeTeam(const ConflictCopy& copy, const QByteArray& bundle)
{
    const std::optional<WholeTeamParts> parts = readWholeTeamBundle(bundle);
    if (!parts)
        return false;
    std::optional<kept_data_copies::HeldTeam> held;
    if (parts->here)
        held = kept_data_copies::readHeldTeam(*parts->here);
    if (!held || !m_context.store()) {
        // Kept without its records, or they do not read: the team comes back
        // as it travels.
        const auto teamsIt = m_context.adapters().find(SyncDataset::teams);
        if (teamsIt == m_context.adapters().end() || !teamsIt->second->restore(parts->team))
            return false;
        m_incoming.noteWrittenHere(copy.dataset);
        return true;
    }
    for (const Athlete& athlete : held->athletes)
        m_athletesOfRemovedTeams.erase(athlete.id);
    bool written = false;
    {
        // The save spins an event loop; no task step may run inside it.
        ResumeHold hold;
        written = m_context.store()->applySyncChange(
            [&held](TeamDatabase& db) { kept_data_copies::putBackHeldTeam(db, *held); });
    }
    for (const SyncDataset dataset : {SyncDataset::teams, SyncDataset::meets, SyncDataset::swimResults})
        m_incoming.noteWrittenHere(dataset);
    return written;
}

namespace kept_data_copies {
namespace {

constexpr auto removedHereFileName = "removed-here.json";

} // namespace
} // namespace kept_data_copies

void KeptData::loadRemovedHere()
{
    const QString folder = m_files.currentFolder();
    if (folder == m_removedHereFolder)
        return;
    m_removedHereFolder = folder;
    m_removedHere.clear();
    if (folder.isEmpty())
        return;
    // Our own small file, bounded as every state file is; one that does not
    // read keeps nothing.
    const std::optional<QByteArray> bytes
        = readSyncStateFile(QDir(folder).filePath(QLatin1String(kept_data_copies::removedHereFileName)));
    if (!bytes)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    for (const QJsonValue& meet : document.object().value(QStringLiteral("meets")).toArray()) {
        const QString key = meet.toObject().value(QStringLiteral("key")).toString();
        const QJsonObject records = meet.toObject().value(QStringLiteral("records")).toObject();
        if (!key.isEmpty() && !records.isEmpty())
            m_removedHere.emplace_back(key, QJsonDocument(records).toJson(QJsonDocument::Compact));
    }
}

void KeptData::saveRemovedHere() const
{
    if (m_removedHereFolder.isEmpty())
        return;
    QJsonArray meets;
    for (const auto& [key, records] : m_removedHere) {
        QJsonObject meet;
        meet.insert(QStringLiteral("key"), key);
        meet.insert(QStringLiteral("records"), QJsonDocument::fromJson(records).object());
        meets.append(meet);
    }
    QJsonObject root;
    root.insert(QStringLiteral("meets"), meets);
    m_files.writeStateFile(QJsonDocument(root).toJson(QJsonDocument::Compact),
                           QDir(m_removedHereFolder).filePath(QLatin1String(kept_data_copies::removedHereFileName)));
}

void KeptData::keepWhatStaysOfMeetsRemovedHere(const std::set<QString>& keys)
{
    constexpr size_t kept = 32;
    DatabaseStore* store = m_context.store();
    if (keys.empty() || !store)
        return;
    loadRemovedHere();
    bool changed = false;
    std::optional<SyncIDMap> ids;
    for (const QString& key : keys) {
        const bool known = std::any_of(m_removedHere.begin(), m_removedHere.end(),
                                       [&key](const auto& removed) { return removed.first == key; });
        const std::optional<QUuid> remote = wireUuid(key);
        if (known || !remote)
            continue;
        if (!ids)
            ids = loadStoredIDMap(*store, m_files);
        const QUuid meetID = ids->meets.localID(*remote);
        // The meet is gone from the database: the latest state before an
        // edit that still held it.
        const QList<UndoEntry>& history = store->undoStack();
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            QByteArray records = kept_data_copies::heldMeetRecords(it->database, meetID);
            if (records.isEmpty())
                continue;
            m_removedHere.emplace_back(key, std::move(records));
            if (m_removedHere.size() > kept)
                m_removedHere.erase(m_removedHere.begin());
            changed = true;
            break;
        }
    }
    if (changed)
        saveRemovedHere();
}

void KeptData::giveBackWhatStaysHere()
{
    DatabaseStore* store = m_context.store();
    if (!store)
        return;
    loadRemovedHere();
    if (m_removedHere.empty())
        return;
    const SyncIDMap ids = loadStoredIDMap(*store, m_files);
    std::vector<kept_data_copies::HeldMeet> back;
    bool taken = false;
    for (auto it = m_removedHere.begin(); it != m_removedHere.end();) {
        const std::optional<QUuid> remote = wireUuid(it->first);
        const QUuid meetID = remote ? ids.meets.localID(*remote) : QUuid();
        const auto& meets = store->db().meets;
        if (!std::any_of(meets.begin(), meets.end(), [&meetID](const Meet& m) { return m.id == meetID; })) {
            ++it;
            continue;
        }
        if (std::optional<kept_data_copies::HeldMeet> held = kept_data_copies::readHeldMeet(it->second))
            back.push_back(std::move(*held));
        it = m_removedHere.erase(it);
        taken = true;
    }
    if (taken)
        saveRemovedHere();
    if (back.empty())
        return;
    // The save spins an event loop; no task step may run inside it.
    ResumeHold hold;
    (void)store->applySyncChange([&back](TeamDatabase& db) {
        for (const kept_data_copies::HeldMeet& held : back)
            kept_data_copies::putBackHeldRecords(db, held);
    });
    m_incoming.noteWrittenHere(SyncDataset::meets);
    m_incoming.noteWrittenHere(SyncDataset::swimResults);
}

bool KeptData::putBackWholeMeet(const QByteArray& bundle)
{
    const std::optional<WholeMeetParts> parts = readWholeMeetBundle(bundle);
    const auto meetsIt = m_context.adapters().find(SyncDataset::meets);
    if (!parts || meetsIt == m_context.adapters().end())
        return false;
    const std::shared_ptr<CloudSyncAdapter> meets = meetsIt->second;
    // The meet first, with its events, so that its swims go back into it
    // rather than into a holder meet.
    if (!meets->restore(parts->meet))
        return false;
    m_incoming.noteWrittenHere(SyncDataset::meets);
    const auto swimsIt = m_context.adapters().find(SyncDataset::swimResults);
    if (swimsIt != m_context.adapters().end() && !parts->swims.empty()) {
        // The swims in one write, as a held removal's are put back: a swim
        // that is here again meanwhile is left as it is.
        SyncLedger kept;
        std::set<QString> keys;
        for (const QByteArray& payload : parts->swims) {
            const std::optional<WireJSON> swim = WireJSON::tryRead(payload);
            const std::optional<QUuid> id = swim ? swim->uuidForKey(u"id") : std::nullopt;
            if (!id)
                continue;
            const QString key = uuidText(*id);
            SyncLedgerEntry entry;
            entry.compressedPayload = packSyncPayload(payload);
            entry.payloadHash = sha256Of(payload);
            kept.entries[key] = std::move(entry);
            keys.insert(key);
        }
        (void)reapplyOrZero(*swimsIt->second, keys, kept, false);
        m_incoming.noteWrittenHere(SyncDataset::swimResults);
    }
    // Then what never travels, from the records as they were here. A copy
    // kept without them, or whose records do not read, comes back as it
    // travels.
    using kept_data_copies::HeldMeet;
    if (parts->here && m_context.store()) {
        if (const std::optional<HeldMeet> held = kept_data_copies::readHeldMeet(*parts->here)) {
            // The save spins an event loop; no task step may run inside it.
            ResumeHold hold;
            (void)m_context.store()->applySyncChange(
                [&held](TeamDatabase& db) { kept_data_copies::putBackHeldRecords(db, *held); });
        }
    }
    return true;
}

Task<void> KeptData::putBack(ConflictCopy copy)
{
    m_context.host().buildAdapters();
    bool restored = false;
    const auto adapterIt = m_context.adapters().find(copy.dataset);
    if (adapterIt != m_context.adapters().end()) {
        std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
        const QDir conflicts(QDir(m_files.currentFolder()).filePath(QStringLiteral("Conflicts")));
        const QString path = conflicts.filePath(ConflictCopyStore::payloadFileName(copy.id));
        const QString basePath = conflicts.filePath(ConflictCopyStore::baseFileName(copy.id));
        // Read on the files queue, after every earlier write of a copy, while
        // the main thread goes on.
        auto payload = std::make_shared<std::optional<QByteArray>>();
        auto base = std::make_shared<std::optional<QByteArray>>();
        m_files.filesQueue().async([path, basePath, payload, base] {
            *payload = readLZFSEFile(path);
            if (QFileInfo::exists(basePath))
                *base = readLZFSEFile(basePath);
        });
        co_await idle(m_files.filesQueue());
        // A copy kept by a merge brings back only what it changed; any other
        // copy comes back whole.
        if (*payload && copy.wholeTeamSwims) {
            if (putBackWholeTeam(copy, **payload)) {
                deleteConflictCopy(copy.id);
                // Everything it took with it goes out again from here.
                m_outgoing.noteLocalChange({SyncDataset::teams, SyncDataset::meets, SyncDataset::swimResults});
                co_return;
            }
        } else if (*payload && copy.wholeMeetSwims) {
            if (putBackWholeMeet(**payload)) {
                deleteConflictCopy(copy.id);
                m_outgoing.noteLocalChange({SyncDataset::meets, SyncDataset::swimResults});
                co_return;
            }
        } else if (*payload) {
            restored = *base ? adapter->restoreChanges(**payload, **base) : adapter->restore(**payload);
        }
    }
    if (restored) {
        m_incoming.noteWrittenHere(copy.dataset);
        deleteConflictCopy(copy.id);
        m_outgoing.noteLocalChange({copy.dataset});
        co_return;
    }
    SyncNotice notice;
    notice.title = QStringLiteral("Couldn't Put It Back");
    notice.message = QStringLiteral("This saved version couldn't be read.");
    notice.date = m_context.scheduler().currentDateTime();
    m_context.host().showNotice(notice);
}

void KeptData::deleteConflictCopy(const QUuid& id)
{
    if (m_copies.remove(id))
        m_context.host().noteCopiesChanged();
}

void KeptData::deleteAllConflictCopies(bool justInCase)
{
    if (m_copies.removeAll(justInCase))
        m_context.host().noteCopiesChanged();
}

void KeptData::restoreFromCloud(SyncDataset dataset)
{
    const auto adapterIt = m_context.adapters().find(dataset);
    if (adapterIt == m_context.adapters().end())
        return;
    std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
    m_incoming.noteWrittenHere(dataset);
    const SyncLedger known = m_incoming.ledger(dataset);
    std::set<QString> keys;
    for (const auto& [key, entry] : known.entries) {
        if (!known.deleting.contains(key))
            keys.insert(key);
    }
    const qint64 written = reapplyOrZero(*adapter, keys, known, false);
    clearUnreadableHold(dataset);
    m_outgoing.noteLocalChange({dataset});
    SyncNotice notice;
    notice.title = QStringLiteral("Restored from ") + m_context.host().serviceWords().placeInTitle;
    notice.message = QString::number(written) + QLatin1Char(' ') + noun(dataset, written)
        + QStringLiteral(" came back from ") + m_context.host().serviceWords().place + QLatin1Char('.');
    notice.date = m_context.scheduler().currentDateTime();
    m_context.host().showNotice(notice);
}

} // namespace qvl
