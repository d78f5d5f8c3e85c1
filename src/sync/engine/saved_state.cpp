/*
 * Keeps the sync state in memory and passes the marked parts to the state files, while touch times
 * and deliberate resets go to the settings. Changes made through the header's methods set marks; a
 * direct or delayed save then writes what is marked and takes the marks away. Whether sync is on
 * and which engine is current are asked of the context at the moment of saving, not when the
 * change was made.
 */
#include "sync/engine/saved_state.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/user_defaults.h"
#include "sync/engine/engine_context.h"
#include "sync/state/sync_state_files.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace qvl {

SavedState::SavedState(EngineContext& context, SyncStateFiles& files, UserDefaults& defaults)
    : m_context(context), m_files(files), m_defaults(defaults)
{
}

void SavedState::loadSettings()
{
    // Entries are merged into the map already held, so nothing is cleared here. Dates are turned
    // into UTC.
    const QVariant touched = m_defaults.value(QString::fromLatin1(touchedAtKey));
    if (touched.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = touched.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto dataset = enumFromRaw<SyncDataset>(it.key());
            if (!dataset || it.value().typeId() != QMetaType::QDateTime)
                continue;
            const QDateTime date = it.value().toDateTime();
            if (date.isValid())
                m_touchedAt[*dataset] = date.toUTC();
        }
    }
    const QVariant resets = m_defaults.value(QString::fromLatin1(deliberateResetsKey));
    // A lone string also counts: toStringList makes a list of one name from it.
    if (resets.typeId() == QMetaType::QStringList || resets.typeId() == QMetaType::QVariantList
        || resets.typeId() == QMetaType::QString) {
        for (const QString& name : resets.toStringList()) {
            if (const auto dataset = enumFromRaw<SyncDataset>(name))
                m_deliberateResets.insert(*dataset);
        }
    }
}

QDateTime SavedState::touchDate(SyncDataset dataset) const
{
    const auto it = m_touchedAt.find(dataset);
    return it == m_touchedAt.end() ? syncEpoch() : it->second;
}

void SavedState::saveState()
{
    // The handle is emptied as well, so that startDebouncedSave can start a new wait after this
    // save.
    m_saveTask.cancel();
    m_saveTask = TaskHandle();
    // With sync off the marks are dropped, not kept for later: these changes are not written once
    // sync is on again.
    if (!m_context.host().syncIsOn()) {
        m_unsavedLedgers.clear();
        m_metaUnsaved = false;
        m_engineStateUnsaved = false;
        return;
    }
    for (SyncDataset dataset : m_unsavedLedgers) {
        const auto it = m_ledgers.find(dataset);
        // A marked dataset without a ledger is written as an empty one.
        m_files.saveLedger(it == m_ledgers.end() ? SyncLedger() : it->second, dataset);
    }
    m_unsavedLedgers.clear();
    if (m_metaUnsaved) {
        m_files.saveMeta(m_meta);
        m_metaUnsaved = false;
    }
    // Without an engine state the mark stays, and a state set later is written by the next save.
    if (m_engineStateUnsaved && m_engineState) {
        m_files.saveEngineState(*m_engineState);
        m_engineStateUnsaved = false;
    }
}

void SavedState::saveAndWait()
{
    if (!m_context.host().syncIsOn())
        return;
    saveState();
    m_files.filesQueue().waitUntilIdle();
}

void SavedState::startDebouncedSave()
{
    if (!m_context.host().syncIsOn() || !m_saveTask.isFinished())
        return;
    // The serial is taken now and compared after the wait: asked for under serial 4, the save does
    // nothing if the engine is at 5 by then.
    m_saveTask = m_context.start(debouncedSave(m_context.engineSerial()));
}

Task<void> SavedState::debouncedSave(quint64 serial)
{
    // A direct save cancels the wait; the state is then saved once more at
    // once, normally with nothing left to write.
    (void)co_await sleep(std::chrono::milliseconds(1000));
    if (serial != 0 && m_context.engineSerial() == serial)
        saveState();
}

void SavedState::setHoldOnce(const std::map<SyncDataset, HeldDeletionReason>& holdOnce)
{
    if (holdOnce == m_meta.holdOnce)
        return;
    m_meta.holdOnce = holdOnce;
    // Without an engine the change stays in memory unmarked, since the meta here may not be the
    // stored one yet.
    if (m_context.engine()) {
        m_metaUnsaved = true;
        saveState();
    }
}

void SavedState::persistTouchedAt()
{
    QVariantMap map;
    for (const auto& [dataset, date] : m_touchedAt)
        map.insert(rawValue(dataset), date);
    m_defaults.setValue(QString::fromLatin1(touchedAtKey), map);
}

void SavedState::persistDeliberateResets()
{
    QStringList names;
    for (SyncDataset dataset : m_deliberateResets)
        names << rawValue(dataset);
    // The set is ordered by enum value; sorting by name keeps the stored list independent of the
    // enum's order.
    std::stable_sort(names.begin(), names.end());
    m_defaults.setValue(QString::fromLatin1(deliberateResetsKey), names);
}

void SavedState::forget(bool reset)
{
    m_saveTask.cancel();
    m_saveTask = TaskHandle();
    m_ledgers.clear();
    m_meta = SyncMeta();
    m_engineState.reset();
    if (reset) {
        m_touchedAt.clear();
        // The emptied map must reach the settings too, or the next loadSettings would bring the
        // old times back.
        persistTouchedAt();
        m_deliberateResets.clear();
        persistDeliberateResets();
    }
    // A mark left behind would make the next save write an empty ledger or meta over the stored
    // one.
    m_unsavedLedgers.clear();
    m_metaUnsaved = false;
    m_engineStateUnsaved = false;
}

} // namespace qvl
