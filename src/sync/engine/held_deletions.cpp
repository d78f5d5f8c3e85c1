/*
 * Keeps at most one open question about held-back deletions, and the set of meets whose own
 * deletions wait for their swims. deferMeetsWithSwims starts that set anew from a meets diff;
 * waitingMeetsAmong and settleWaitingMeets then let the swims' diff find and release them. Every
 * change of the question goes through set, which tells the watcher only when something differs.
 * The swims ledger is keyed by swim, so finding a meet's swims means unpacking payloads.
 */
#include "sync/engine/held_deletions.h"

#include "model/json_coding.h"
#include "platform/lzfse.h"
#include "sync/wire/wire_json.h"

#include <algorithm>
#include <iterator>

namespace qvl {

namespace held_deletions {

namespace {

// The meet a swim's payload names, none when it names none or does not read.
std::optional<QUuid> meetOfSwim(const SyncLedgerEntry& entry, const std::vector<QByteArray>& needles)
{
    QByteArray payload;
    try {
        payload = lzfseDecompress(entry.compressedPayload);
    } catch (...) {
        // A payload that does not unpack counts as naming no meet, so one bad entry does not end
        // the scan of the others.
        return std::nullopt;
    }
    // Most swims belong to none of the meets asked about: a look for the
    // meets' IDs in the text spares reading them.
    const bool mentioned = std::any_of(needles.begin(), needles.end(), [&payload](const QByteArray& needle) {
        return payload.contains(needle);
    });
    if (!mentioned)
        return std::nullopt;
    const std::optional<WireJSON> json = WireJSON::tryRead(payload);
    if (!json)
        return std::nullopt;
    return json->uuidForKey(u"meetID");
}

} // namespace
} // namespace held_deletions

void HeldDeletions::set(std::optional<HeldDeletion> question)
{
    if (m_question == question)
        return;
    // Stored before the watcher is told, so that a watcher reading the question back sees the new
    // one.
    m_question = std::move(question);
    m_watcher.noteHeldQuestionChanged();
}

bool HeldDeletions::ask(const std::set<QString>& keys, SyncDataset dataset, HeldDeletionReason reason,
                        const std::set<QString>& meetKeys, const TitlesOf& titlesOf)
{
    // An open question about another dataset is left standing, and the same question is not asked
    // twice; false means nothing new was asked. A differing question about the same dataset
    // replaces the old one under a new id.
    if (m_question) {
        if (m_question->dataset != dataset)
            return false;
        if (m_question->keys == keys && m_question->reason == reason && m_question->meetKeys == meetKeys)
            return false;
    }
    HeldDeletion held;
    held.id = QUuid::createUuid();
    held.dataset = dataset;
    held.keys = keys;
    held.reason = reason;
    held.meetKeys = meetKeys;
    if (titlesOf) {
        held.titles = titlesOf(keys, dataset);
        if (!meetKeys.empty())
            held.meetTitles = titlesOf(meetKeys, SyncDataset::meets);
    }
    set(std::move(held));
    return true;
}

void HeldDeletions::withdraw()
{
    set(std::nullopt);
}

void HeldDeletions::withdraw(SyncDataset dataset, std::optional<HeldDeletionReason> reason)
{
    if (!m_question || m_question->dataset != dataset)
        return;
    if (reason && m_question->reason != *reason)
        return;
    set(std::nullopt);
}

std::optional<HeldDeletion> HeldDeletions::take()
{
    if (!m_question)
        return std::nullopt;
    // Copied first, because clearing the question would take its keys with it.
    const HeldDeletion held = *m_question;
    set(std::nullopt);
    for (const QString& meet : held.meetKeys)
        m_waitingMeets.erase(meet);
    return held;
}

std::map<QString, std::set<QString>> HeldDeletions::swimsOfMeets(const SyncLedger* swims,
                                                                 const std::set<QString>& meetKeys)
{
    std::map<QString, std::set<QString>> found;
    std::map<QUuid, QString> keyOf;
    std::vector<QByteArray> needles;
    for (const QString& key : meetKeys) {
        const std::optional<QUuid> id = wireUuid(key);
        if (!id)
            continue;
        keyOf[*id] = key;
        const QByteArray text = wireUuidText(*id).toLatin1();
        // The search compares bytes, so the ID is looked for in both upper and lower case.
        needles.push_back(text.toUpper());
        needles.push_back(text.toLower());
    }
    if (keyOf.empty() || !swims)
        return found;
    for (const auto& [key, entry] : swims->entries) {
        // A swim already on its way out does not hold its meet back.
        if (swims->deleting.contains(key))
            continue;
        const std::optional<QUuid> meet = held_deletions::meetOfSwim(entry, needles);
        if (!meet)
            continue;
        // The text search only narrows the field: an ID may stand elsewhere in the payload, so the
        // meetID read from it decides.
        if (const auto it = keyOf.find(*meet); it != keyOf.end())
            found[it->second].insert(key);
    }
    return found;
}

bool HeldDeletions::deferMeetsWithSwims(std::set<QString>& newDeletions, const SyncLedger* swims)
{
    m_waitingMeets.clear();
    if (newDeletions.empty())
        return false;
    for (const auto& [meet, ofMeet] : swimsOfMeets(swims, newDeletions)) {
        if (ofMeet.empty())
            continue;
        // The loop walks a map of its own, so erasing here does not disturb it. Meets without a
        // swim left in the ledger stay in newDeletions.
        newDeletions.erase(meet);
        m_waitingMeets.insert(meet);
    }
    return !m_waitingMeets.empty();
}

std::set<QString> HeldDeletions::waitingMeetsAmong(const std::set<QString>& swimDeletions,
                                                   const SyncLedger* swims) const
{
    std::set<QString> meets;
    if (m_waitingMeets.empty() || swimDeletions.empty())
        return meets;
    for (const auto& [meet, ofMeet] : swimsOfMeets(swims, m_waitingMeets)) {
        // One swim is enough: a meet with swims 1 and 2 is among them when only 2 is being
        // deleted.
        const bool among = std::any_of(ofMeet.begin(), ofMeet.end(),
                                       [&swimDeletions](const QString& swim) { return swimDeletions.contains(swim); });
        if (among)
            meets.insert(meet);
    }
    return meets;
}

std::set<QString> HeldDeletions::settleWaitingMeets(const std::set<QString>& heldWithSwims)
{
    std::set<QString> going;
    // With A, B and C waiting and B held, A and C are returned and B goes on waiting. The
    // difference must be taken before the waiting set is overwritten.
    std::set_difference(m_waitingMeets.begin(), m_waitingMeets.end(), heldWithSwims.begin(), heldWithSwims.end(),
                        std::inserter(going, going.end()));
    m_waitingMeets = heldWithSwims;
    return going;
}

} // namespace qvl
