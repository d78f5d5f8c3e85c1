/*
 * Translates application-wide key and left-press events into FlowKeyEvent values for the
 * coordinator, whose answer decides whether an event stops here or goes on to its receiver. The
 * constructor installs the coordinator before the event filter and the destructor takes them down
 * in the opposite order, so the filter does not run while the coordinator is uninstalled.
 */
#include "ui/keyboard_flow_monitor.h"

#include "platform/sanitizer_attributes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace qvl {

KeyboardFlowMonitor::KeyboardFlowMonitor(QWidget* parent)
    : QWidget(parent), m_coordinator([self = QPointer<QWidget>(this)]() -> std::optional<const void*> {
          // The QPointer becomes null once the widget is gone, so the callback answers "no window"
          // instead of following a dangling pointer.
          if (!self)
              return std::nullopt;
          // The window is looked up at each call, so moving the monitor to another window needs no
          // update here.
          return static_cast<const void*>(self->window());
      })
{
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
    m_coordinator.install();
    qApp->installEventFilter(this);
}

KeyboardFlowMonitor::~KeyboardFlowMonitor()
{
    qApp->removeEventFilter(this);
    m_coordinator.uninstall();
}

QVL_NO_SANITIZE_VPTR bool KeyboardFlowMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // Events reach the window object first and then its widgets; only the
    // widget delivery counts.
    if (!watched->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        FlowKeyEvent input;
        input.type = FlowKeyEvent::Type::keyDown;
        input.key = key->key();
        input.modifiers = key->modifiers();
        input.text = key->text();
        input.window = widget->window();
        // A key can pass here twice: first as an override, marked by the second argument, and then
        // as the key press it turns into.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes the key arrive as a key press
            // instead of triggering a shortcut.
            if (m_coordinator.handle(input, true)) {
                event->accept();
                return true;
            }
            return false;
        }
        return m_coordinator.handle(input);
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_hasLastPress && mouse->timestamp() == m_lastPressTime
            && mouse->globalPosition() == m_lastPressPosition)
            return false;
        m_hasLastPress = true;
        m_lastPressTime = mouse->timestamp();
        m_lastPressPosition = mouse->globalPosition();
        FlowKeyEvent input;
        input.type = FlowKeyEvent::Type::leftMouseDown;
        input.window = widget->window();
        return m_coordinator.handle(input);
    }
    default:
        return false;
    }
}

} // namespace qvl
