/*
 * Reduces the platform's reachability states to one cached bool, read once at construction and
 * then kept current by update().
 */
#include "platform/cloud/network_monitor.h"

namespace qvl {

NetworkMonitor::NetworkMonitor(QObject* parent) : QObject(parent)
{
    // Either early return connects nothing, so the answer stays true and reachableChanged is never
    // emitted.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    m_reachable = isReachable(info->reachability());
    // Queued: the backend may report from its own thread.
    connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkMonitor::update, Qt::QueuedConnection);
}

bool NetworkMonitor::isReachable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

void NetworkMonitor::update(QNetworkInformation::Reachability reachability)
{
    const bool reachable = isReachable(reachability);
    // Local to Online, say, is true both times and emits nothing.
    if (reachable == m_reachable)
        return;
    // Stored before emitting, so a directly connected slot calling isReachable() reads the new
    // value.
    m_reachable = reachable;
    Q_EMIT reachableChanged(reachable);
}

} // namespace qvl
