#include "ui/wheel_needs_focus.h"

#include "platform/sanitizer_attributes.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace qvl {

namespace wheel_needs_focus {
namespace {

WheelNeedsFocus*& installedInstance()
{
    static WheelNeedsFocus* instance = nullptr;
    return instance;
}

// The nearest scroll area around `control` that can move the way the wheel
// turns; none when every one is at its end or there is none.
QAbstractScrollArea* areaToScroll(QWidget* control, const QWheelEvent& wheel)
{
    const QPoint delta = wheel.angleDelta().isNull() ? wheel.pixelDelta() : wheel.angleDelta();
    const bool across = std::abs(delta.x()) > std::abs(delta.y());
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
        if (!area || area->viewport() != up)
            continue;
        const QScrollBar* bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
        if (bar && bar->maximum() > bar->minimum())
            return area;
        if (up->isWindow())
            break;
    }
    return nullptr;
}

} // namespace
} // namespace wheel_needs_focus

void WheelNeedsFocus::install()
{
    auto*& instance = wheel_needs_focus::installedInstance();
    if (instance)
        return;
    instance = new WheelNeedsFocus;
    instance->setParent(qApp);
    qApp->installEventFilter(instance);
}

bool WheelNeedsFocus::isInstalled()
{
    return wheel_needs_focus::installedInstance() != nullptr;
}

bool WheelNeedsFocus::stepsWithWheel(const QObject* object)
{
    if (qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object))
        return true;
    return qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object);
}

QVL_NO_SANITIZE_VPTR bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // The application gives a wheel-focus control the focus before the
        // wheel reaches it, which would let the first notch change it.
        if (stepsWithWheel(watched)) {
            auto* control = static_cast<QWidget*>(watched);
            if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    }
    if (event->type() != QEvent::Wheel || !stepsWithWheel(watched))
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (control->hasFocus())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (QAbstractScrollArea* area = wheel_needs_focus::areaToScroll(control, *wheel)) {
        QWidget* viewport = area->viewport();
        const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent moved(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &moved);
        wheel->accept();
        return true;
    }
    // Nothing to scroll: the scroll goes on to what holds the control, as if
    // the control were not there.
    wheel->ignore();
    return true;
}

} // namespace qvl
