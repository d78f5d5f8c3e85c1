// Meets kept whole: one another computer removed is kept here in one copy
// and put back whole; what never travels of one removed here is kept from
// the edits' history and given back when it comes back.

#include "sync/engine/kept/kept_data.h"
#include "sync/engine/kept/kept_records.h"

#include "store/edits/database_operations.h"
#include "store/store_face.h"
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

namespace kept_data_meets {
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
    // A held swim or entry of a swimmer no longer here is not added: none
    // here names a swimmer this computer does not hold (it comes with its
    // team, from whoever keeps that).
    const SwimmersHere swimmers(db);
    const auto putBack = [&meetID, &swimmers](auto& records, const auto& heldRecords) {
        QHash<QUuid, qsizetype> index;
        for (qsizetype i = 0; i < records.size(); ++i)
            index.insert(records.at(i).id, i);
        for (const auto& record : heldRecords) {
            const auto here = index.constFind(record.id);
            if (here == index.constEnd()) {
                if (swimmers.holds(record))
                    records.append(record);
            } else if (records.at(*here).meetID == meetID) {
                records[*here] = record;
            }
        }
    };
    putBack(db.entries, held.entries);
    putBack(db.results, held.swims);
}

// The meet as held with only the records that wait: our own file, as
// `heldMeetRecords` writes it. Empty when a record cannot be written.
QByteArray heldMeetBytes(const Meet& meet, const WaitingRecords& waiting)
{
    try {
        QJsonArray entries;
        for (const MeetEntry& entry : waiting.entries)
            entries.append(entry.toJson());
        QJsonArray swims;
        for (const SwimResult& swim : waiting.swims)
            swims.append(swim.toJson());
        QJsonObject held;
        held.insert(QStringLiteral("meet"), meet.toJson());
        held.insert(QStringLiteral("entries"), entries);
        held.insert(QStringLiteral("swims"), swims);
        return QJsonDocument(held).toJson(QJsonDocument::Compact);
    } catch (const JsonWriteError&) {
        return {};
    }
}

// The copy holds only the waiting records now (beside the meet, which is
// back), and says it is partly back; true when the list changed.
bool keepWaiting(KeptCopies& copies, const ConflictCopy& copy, const QByteArray& meetPayload, const Meet& meet,
                 const WaitingRecords& waiting)
{
    ConflictCopy partly = copy;
    partly.partlyBack = true;
    partly.wholeMeetSwims = qint64(waiting.swims.size());
    return copies.replace(partly, wholeMeetBundle(meetPayload, {}, heldMeetBytes(meet, waiting)));
}

constexpr auto removedHereFileName = "removed-here.json";

} // namespace
} // namespace kept_data_meets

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
                meet.here = kept_data_meets::heldMeetRecords(m_context.store()->db(), ids.meets.localID(*remote));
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
    using namespace kept_data_meets;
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
        = readSyncStateFile(QDir(folder).filePath(QLatin1String(kept_data_meets::removedHereFileName)));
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
                           QDir(m_removedHereFolder).filePath(QLatin1String(kept_data_meets::removedHereFileName)));
}

void KeptData::keepWhatStaysOfMeetsRemovedHere(const std::set<QString>& keys)
{
    constexpr size_t kept = 32;
    StoreFace* store = m_context.store();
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
            QByteArray records = kept_data_meets::heldMeetRecords(it->database, meetID);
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
    StoreFace* store = m_context.store();
    if (!store)
        return;
    loadRemovedHere();
    if (m_removedHere.empty())
        return;
    const SyncIDMap ids = loadStoredIDMap(*store, m_files);
    std::vector<kept_data_meets::HeldMeet> back;
    bool taken = false;
    for (auto it = m_removedHere.begin(); it != m_removedHere.end();) {
        const std::optional<QUuid> remote = wireUuid(it->first);
        const QUuid meetID = remote ? ids.meets.localID(*remote) : QUuid();
        const auto& meets = store->db().meets;
        if (!std::any_of(meets.begin(), meets.end(), [&meetID](const Meet& m) { return m.id == meetID; })) {
            ++it;
            continue;
        }
        if (std::optional<kept_data_meets::HeldMeet> held = kept_data_meets::readHeldMeet(it->second))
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
        for (const kept_data_meets::HeldMeet& held : back)
            kept_data_meets::putBackHeldRecords(db, held);
    });
    m_incoming.noteWrittenHere(SyncDataset::meets);
    m_incoming.noteWrittenHere(SyncDataset::swimResults);
}

KeptData::PutBackOutcome KeptData::putBackWholeMeet(const ConflictCopy& copy, const QByteArray& bundle)
{
    const std::optional<WholeMeetParts> parts = readWholeMeetBundle(bundle);
    const auto meetsIt = m_context.adapters().find(SyncDataset::meets);
    if (!parts || meetsIt == m_context.adapters().end())
        return PutBackOutcome::failed;
    const std::shared_ptr<CloudSyncAdapter> meets = meetsIt->second;
    // The meet first, with its events, so that its swims go back into it
    // rather than into a holder meet.
    if (!meets->restore(parts->meet))
        return PutBackOutcome::failed;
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
    using kept_data_meets::HeldMeet;
    if (parts->here && m_context.store()) {
        if (const std::optional<HeldMeet> held = kept_data_meets::readHeldMeet(*parts->here)) {
            // The save spins an event loop; no task step may run inside it.
            ResumeHold hold;
            (void)m_context.store()->applySyncChange(
                [&held](TeamDatabase& db) { kept_data_meets::putBackHeldRecords(db, *held); });
        }
    }
    // A swim or entry of an athlete (or a relay's team) that is not here
    // waits in the copy for its team to be put back: none here names a
    // swimmer this computer does not hold.
    StoreFace* store = m_context.store();
    const std::optional<QUuid> remote = wireUuid(copy.key);
    if (!store || !remote)
        return PutBackOutcome::whole;
    const QUuid meetID = loadStoredIDMap(*store, m_files).meets.localID(*remote);
    WaitingRecords waiting;
    std::optional<Meet> meet;
    {
        // The save spins an event loop; no task step may run inside it.
        ResumeHold hold;
        (void)store->applySyncChange([&](TeamDatabase& db) {
            const auto found = std::find_if(db.meets.cbegin(), db.meets.cend(),
                                            [&meetID](const Meet& m) { return m.id == meetID; });
            if (found == db.meets.cend())
                return;
            meet = *found;
            waiting = takeRecordsWithoutTheirSwimmers(db, meetID);
        });
    }
    if (waiting.empty() || !meet)
        return PutBackOutcome::whole;
    m_incoming.noteWrittenHere(SyncDataset::meets);
    m_incoming.noteWrittenHere(SyncDataset::swimResults);
    if (kept_data_meets::keepWaiting(m_copies, copy, parts->meet, *meet, waiting))
        m_context.host().noteCopiesChanged();
    tellStillWaiting({QStringLiteral("Meet Put Back"),
                      kept_data_meets::quotedMeet(parts->meet) + QStringLiteral(" is back with its events. "),
                      QStringLiteral(" of a swimmer who isn't here waits"),
                      QStringLiteral(" of swimmers who aren't here wait"),
                      QStringLiteral(" back when you put back their team.")},
                     qint64(waiting.swims.size()), qint64(waiting.entries.size()));
    return PutBackOutcome::partly;
}

bool KeptData::placeWaitingOfMeet(const ConflictCopy& copy, const QByteArray& bundle)
{
    const std::optional<WholeMeetParts> parts = readWholeMeetBundle(bundle);
    std::optional<kept_data_meets::HeldMeet> held;
    if (parts && parts->here)
        held = kept_data_meets::readHeldMeet(*parts->here);
    if (!held)
        return false;
    const std::optional<WaitingRecords> left = placeHeld(held->swims, held->entries);
    if (!left)
        return false;
    if (left->empty()) {
        deleteConflictCopy(copy.id);
        return true;
    }
    if (kept_data_meets::keepWaiting(m_copies, copy, parts->meet, held->meet, *left))
        m_context.host().noteCopiesChanged();
    return true;
}

} // namespace qvl
