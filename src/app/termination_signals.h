#pragma once

#include <QObject>

class QSocketNotifier;

namespace qvl {

// Turns the signals a desktop session sends at logout or shutdown (SIGTERM,
// SIGHUP) into a Qt signal on the main thread, so that they start the same
// orderly quit as the Quit command instead of ending the process at once.
//
// The handler itself only writes one byte to a socket pair (all a signal
// handler may safely do); the main thread's notifier reads it. One instance
// at a time; while it lives the two signals are caught, and its destructor
// puts the previous handlers back. Main thread only.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the signals could not be caught (no socket pair, or another
    // instance holds them): the process then ends on them as before.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // `signalNumber` is SIGTERM or SIGHUP; every arrival is reported.
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qvl
