#pragma once

// Helpers of the widget tests: showing a window for real (offscreen),
// waiting for events, and typing into whatever holds the focus.

#include "common/delivered_events.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

namespace qvl::test {

// Runs the event loop for at least `ms` and until the main thread's queued
// work (layouts, paints, queued calls) is done, so that a loaded machine
// makes it take longer rather than return with work left; gives up after
// 30 s of work that never ends.
inline void processFor(int ms)
{
    DeliveredEvents delivered;
    QElapsedTimer timer;
    timer.start();
    int quietTurns = 0;
    while (quietTurns < 2 || timer.elapsed() < ms) {
        quietTurns = delivered.quietTurn() ? quietTurns + 1 : 0;
        if (timer.elapsed() >= 30000)
            return;
        if (quietTurns > 0 && timer.elapsed() < ms)
            QThread::msleep(1);
    }
}

inline bool showAndActivate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QElapsedTimer timer;
    timer.start();
    while (QApplication::activeWindow() != window && timer.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return QApplication::activeWindow() == window;
}

// Sends a key press and release to the focused widget (or the active
// window when nothing has the focus), as the window system would.
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target)
        return;
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
    QApplication::processEvents();
}

inline void typeText(const QString& text)
{
    for (const QChar c : text)
        press(Qt::Key_unknown, Qt::NoModifier, QString(c));
}

} // namespace qvl::test
