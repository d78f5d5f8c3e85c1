// The versions kept for the coach: writing a losing version into Replaced
// Edits or Kept Just in Case, and the user's answers about them: putting a
// conflict copy back, deleting one or all of a kind, and restoring a dataset
// whose data here could not be read completely from what the ledger holds.

#include "sync/engine/kept/kept_data.h"
#include "sync/engine/kept/kept_copy_titles.h"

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

namespace kept_data_copies {
namespace {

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
            if (const PutBackOutcome outcome = putBackWholeTeam(copy, **payload); outcome != PutBackOutcome::failed) {
                // A copy is given up only once every record of it is back.
                if (outcome == PutBackOutcome::whole)
                    deleteConflictCopy(copy.id);
                // The swims and entries of its athletes put back with a
                // meet before them come back with it.
                (void)co_await placeWaitingRecords();
                // Everything it took with it goes out again from here.
                m_outgoing.noteLocalChange({SyncDataset::teams, SyncDataset::meets, SyncDataset::swimResults});
                co_return;
            }
        } else if (*payload && copy.partlyBack && copy.wholeMeetSwims) {
            // The meet is back; what waits in its copy comes back once its
            // swimmers are here.
            if (placeWaitingOfMeet(copy, **payload)) {
                m_incoming.noteWrittenHere(SyncDataset::meets);
                m_incoming.noteWrittenHere(SyncDataset::swimResults);
                m_outgoing.noteLocalChange({SyncDataset::meets, SyncDataset::swimResults});
            } else {
                SyncNotice notice;
                notice.title = QStringLiteral("Still Waiting for Their Team");
                notice.message = QStringLiteral("The swims and entries kept with \u201c") + copy.title
                    + QStringLiteral("\u201d are of swimmers who aren't here. Put back their team first.");
                notice.date = m_context.scheduler().currentDateTime();
                m_context.host().showNotice(notice);
            }
            co_return;
        } else if (*payload && copy.wholeMeetSwims) {
            if (const PutBackOutcome outcome = putBackWholeMeet(copy, **payload); outcome != PutBackOutcome::failed) {
                if (outcome == PutBackOutcome::whole)
                    deleteConflictCopy(copy.id);
                // The swims and entries of teams put back before their meet
                // come back with it.
                (void)co_await placeWaitingRecords();
                m_outgoing.noteLocalChange({SyncDataset::teams, SyncDataset::meets, SyncDataset::swimResults});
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

Task<bool> KeptData::placeWaitingRecords()
{
    StoreFace* store = m_context.store();
    std::vector<ConflictCopy> waiting;
    for (const ConflictCopy& copy : m_copies.copies()) {
        if (copy.partlyBack && (copy.wholeTeamSwims || copy.wholeMeetSwims))
            waiting.push_back(copy);
    }
    if (waiting.empty() || !store)
        co_return false;
    // Read on the files queue, after every earlier write of a copy.
    const QDir conflicts(QDir(m_files.currentFolder()).filePath(QStringLiteral("Conflicts")));
    auto payloads = std::make_shared<std::vector<std::optional<QByteArray>>>(waiting.size());
    std::vector<QString> paths;
    for (const ConflictCopy& copy : waiting)
        paths.push_back(conflicts.filePath(ConflictCopyStore::payloadFileName(copy.id)));
    m_files.filesQueue().async([paths, payloads] {
        for (size_t i = 0; i < paths.size(); ++i)
            (*payloads)[i] = readLZFSEFile(paths[i]);
    });
    co_await idle(m_files.filesQueue());
    if (m_context.store() != store)
        co_return false;
    bool placed = false;
    for (size_t i = 0; i < waiting.size(); ++i) {
        const ConflictCopy& copy = waiting[i];
        // Given up meanwhile, or changed by a put back of its own.
        const QList<ConflictCopy>& now = m_copies.copies();
        if (!(*payloads)[i] || std::none_of(now.begin(), now.end(), [&copy](const ConflictCopy& c) { return c == copy; }))
            continue;
        if (copy.wholeTeamSwims ? placeWaitingOfTeam(copy, *(*payloads)[i]) : placeWaitingOfMeet(copy, *(*payloads)[i]))
            placed = true;
    }
    if (placed) {
        for (const SyncDataset dataset : {SyncDataset::meets, SyncDataset::swimResults})
            m_incoming.noteWrittenHere(dataset);
    }
    co_return placed;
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

void KeptData::restoreFromICloud(SyncDataset dataset)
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

std::optional<WaitingRecords> KeptData::placeHeld(const std::vector<SwimResult>& swims,
                                                  const std::vector<MeetEntry>& entries)
{
    StoreFace* store = m_context.store();
    if (!store)
        return std::nullopt;
    WaitingRecords left;
    bool written = false;
    {
        // The save spins an event loop; no task step may run inside it.
        ResumeHold hold;
        written = store->applySyncChange(
            [&swims, &entries, &left](TeamDatabase& db) { left = placeHeldRecords(db, swims, entries); });
    }
    if (!written || (left.swims.size() == swims.size() && left.entries.size() == entries.size()))
        return std::nullopt;
    return left;
}

void KeptData::tellStillWaiting(const StillWaitingWords& words, qint64 swims, qint64 entries)
{
    QStringList shown;
    if (swims > 0)
        shown << QString::number(swims) + QLatin1Char(' ') + noun(SyncDataset::swimResults, swims);
    if (entries > 0)
        shown << QString::number(entries) + (entries == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
    const bool one = swims + entries == 1;
    SyncNotice notice;
    notice.title = words.title;
    notice.message = words.lead + shown.join(QStringLiteral(" and ")) + (one ? words.waitsOne : words.waitMany)
        + QStringLiteral(" under Kept Just in Case in ") + m_context.host().serviceWords().pageTitle
        + (one ? QStringLiteral(" and comes") : QStringLiteral(" and come")) + words.backWhen;
    notice.date = m_context.scheduler().currentDateTime();
    m_context.host().showNotice(notice);
}

} // namespace qvl