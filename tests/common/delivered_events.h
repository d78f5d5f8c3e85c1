#pragma once

// Telling when the main thread's event loop has nothing left to do, for the
// waits of the tests (gui_test_support.h, platform/task_runner.h).

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace qvl::test {

// Counts the events the main thread delivers, timer ticks left out: a
// recurring timer (a blinking caret) ticks forever, and what a tick changes
// on screen is delivered as events of its own.
class DeliveredEvents : public QObject {
public:
    DeliveredEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveredEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    DeliveredEvents(const DeliveredEvents&) = delete;
    DeliveredEvents& operator=(const DeliveredEvents&) = delete;

    long long count() const { return m_count; }

    // Runs one turn of the event loop; returns whether it delivered nothing.
    // A turn delivers what was posted before it and fires the timers due;
    // what a timer posts is delivered by the next turn, so two quiet turns
    // in a row mean nothing is left.
    bool quietTurn()
    {
        const long long before = m_count;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return m_count == before;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Timer)
            ++m_count;
        return false;
    }

private:
    long long m_count = 0;
};

} // namespace qvl::test
