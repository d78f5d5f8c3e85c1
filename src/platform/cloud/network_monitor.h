#pragma once

#include <QNetworkInformation>
#include <QObject>

namespace qvl {

// Whether the network can be used, for sync. Without a reachability backend,
// or while the state is unknown, the network counts as reachable: sync then
// learns from the failures of its calls instead.
class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    explicit NetworkMonitor(QObject* parent = nullptr);

    bool isReachable() const { return m_reachable; }

    // Any usable path counts, a local network included (a shared folder may
    // be on it); only a known disconnection does not.
    static bool isReachable(QNetworkInformation::Reachability reachability);

Q_SIGNALS:
    // On the main thread, only when the answer changes.
    void reachableChanged(bool reachable);

private:
    void update(QNetworkInformation::Reachability reachability);

    bool m_reachable = true;
};

} // namespace qvl
