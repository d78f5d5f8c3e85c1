#pragma once

// Helpers of the widget tests: showing a window for real (offscreen),
// waiting for events, and typing into whatever holds the focus.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

namespace qvl::test {

inline void processFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < ms);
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
