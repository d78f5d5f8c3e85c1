// The backends and record-zone engines of the attachment: the backend for
// the settings as they are now, leased to the calls and engines that use it;
// the engines made, retired when dropped and freed once idle; and the
// fetches and sends of every zone through one of them.

#include "sync/engine/attachment/sync_attachment.h"

#include "platform/cloud/cloud_error.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_service_words.h"

#include <QPointer>
#include <QTimer>

namespace qvl {

SyncAttachment::~SyncAttachment()
{
    endEngines();
}

void SyncAttachment::endEngines()
{
    m_engines.clear();
    m_backends.clear();
}

// ----- backends -------------------------------------------------------------------

std::shared_ptr<CloudDatabase> SyncAttachment::currentBackend()
{
    const CloudBackendSettings settings = m_host.backendSettings();
    if (m_backend && m_backendSettings == settings)
        return leaseOf(m_backend);
    m_backendSettings = settings;
    m_backend = nullptr;
    if (m_backendFactory) {
        if (std::unique_ptr<CloudDatabase> made = m_backendFactory(settings)) {
            // The zone the data is kept in is the one whose files are looked
            // at for changes (as it is the only one the engine fetches).
            made->setZonesOfInterest(std::set<CloudZoneID>{CloudZoneID{QString::fromLatin1(syncZoneName)}});
            m_backend = made.get();
            QObject::connect(m_backend, &CloudDatabase::waitingChanged, m_context.taskOwner(),
                             [this] { m_context.host().updateStatus(); });
            m_backends.push_back(std::move(made));
        }
    }
    // The one replaced goes now unless a call or an engine still holds it.
    freeReplacedBackends();
    return leaseOf(m_backend);
}

std::shared_ptr<CloudDatabase> SyncAttachment::leaseOf(CloudDatabase* backend)
{
    if (!backend)
        return {};
    std::weak_ptr<CloudDatabase>& slot = m_backendLeases[backend];
    if (std::shared_ptr<CloudDatabase> held = slot.lock())
        return held;
    // The lease owns nothing (the backend stays in `m_backends`); when its
    // last copy goes, the backends no longer held are freed. The task owner
    // goes first when the engine ends, and this part after it.
    std::shared_ptr<CloudDatabase> lease(backend, [this, guard = QPointer<QObject>(m_context.taskOwner())](
                                                      CloudDatabase*) {
        if (guard)
            freeReplacedBackends();
    });
    slot = lease;
    return lease;
}

void SyncAttachment::freeReplacedBackends()
{
    // While the engine is destroyed its members free every backend at once.
    if (m_context.ending())
        return;
    // On a later turn: the last lease may have gone inside a call of the
    // backend that is still on the stack.
    m_context.react([this] {
        std::vector<std::unique_ptr<CloudDatabase>> unheld;
        for (auto it = m_backends.begin(); it != m_backends.end();) {
            const auto lease = m_backendLeases.find(it->get());
            if (it->get() == m_backend || (lease != m_backendLeases.end() && !lease->second.expired())) {
                ++it;
                continue;
            }
            if (lease != m_backendLeases.end())
                m_backendLeases.erase(lease);
            QObject::disconnect(it->get(), nullptr, m_context.taskOwner(), nullptr);
            unheld.push_back(std::move(*it));
            it = m_backends.erase(it);
        }
    });
}

// ----- record-zone engines -----------------------------------------------------------

ZoneSyncEngine* SyncAttachment::engineWithSerial(quint64 serial) const
{
    ZoneSyncEngine* found = nullptr;
    for (const auto& candidate : m_engines) {
        if (candidate->serial() == serial)
            found = candidate.get();
    }
    return found;
}

void SyncAttachment::dropEngine()
{
    ZoneSyncEngine* engine = m_context.engine();
    m_context.setEngine(nullptr);
    if (!engine)
        return;
    // The engine object stays alive while work may still be inside it, but
    // it stops working: nothing it does is taken any more, and it no longer
    // asks about the account when the backend's changes. It is freed once
    // idle.
    engine->retire();
    QTimer::singleShot(0, m_context.taskOwner(), [this] { freeRetiredEngines(); });
}

void SyncAttachment::freeRetiredEngines()
{
    for (auto it = m_engines.begin(); it != m_engines.end();) {
        if (it->get() == m_context.engine() || !(*it)->isIdle()) {
            ++it;
            continue;
        }
        // Later, from the event loop: the call that retired it may still be
        // on the stack.
        it->release()->deleteLater();
        it = m_engines.erase(it);
    }
}

// ----- calls into a record-zone engine ------------------------------------------------

void SyncAttachment::startBackgroundFetch()
{
    m_context.launch(backgroundFetch(m_context.engineSerial()));
}

Task<void> SyncAttachment::backgroundFetch(quint64 serial)
{
    (void)co_await engineCall(serial, false);
    // An engine dropped while its fetch ran (another database opened just
    // after the start) is freed once that fetch is over, not only when the
    // next engine is made.
    if (m_context.engineSerial() != serial && !m_context.ending())
        QTimer::singleShot(0, m_context.taskOwner(), [this] { freeRetiredEngines(); });
}

Task<bool> SyncAttachment::engineCall(quint64 serial, bool send)
{
    ZoneSyncEngine* engine = engineWithSerial(serial);
    if (!engine)
        co_return true;
    try {
        if (send)
            co_await engine->sendChanges();
        else
            co_await engine->fetchChanges();
    } catch (const CloudError& error) {
        // A fetch in the background that fails is shown (offline, waiting
        // for the folder), not taken for an up-to-date copy.
        if (!send && error.code() != CloudErrorCode::operationCancelled && m_context.engineSerial() == serial)
            m_context.reportError(error, QStringLiteral("getting changes from ") + m_context.host().serviceWords().place,
                                  SyncProblemSource::fetch);
        co_return true;
    } catch (...) {
        co_return true;
    }
    co_return false;
}

} // namespace qvl
