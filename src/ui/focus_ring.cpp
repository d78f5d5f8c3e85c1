#include "ui/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace qvl {

namespace {

QPointer<FocusRing>& ringSlot()
{
    static QPointer<FocusRing> ring;
    return ring;
}

// Controls that take the focus from the keyboard get the ring; the window
// itself and widgets that only take it by a click do not.
bool wantsRing(const QWidget* widget)
{
    return widget && !widget->isWindow() && widget->parentWidget() && (widget->focusPolicy() & Qt::TabFocus)
        && widget->isVisible();
}

} // namespace

void FocusRing::install()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const char* installed = "qvlFocusRing";
    if (!app || app->property(installed).toBool())
        return;
    app->setProperty(installed, true);
    // The ring lives beside the control it surrounds, so a window that goes
    // may take it along; the next focus change makes a new one.
    const auto follow = [](QWidget* focus) {
        if (!ringSlot())
            ringSlot() = new FocusRing;
        ringSlot()->follow(focus);
    };
    QObject::connect(app, &QApplication::focusChanged, app, [follow](QWidget*, QWidget* now) { follow(now); });
    follow(QApplication::focusWidget());
}

FocusRing* FocusRing::instance()
{
    return ringSlot();
}

FocusRing::FocusRing()
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QColor FocusRing::ringColor(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

void FocusRing::follow(QWidget* focus)
{
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    m_target = wantsRing(focus) ? focus : nullptr;
    if (!m_target) {
        hide();
        return;
    }
    // The ring lives in the window, above everything in it, so that no
    // box around the control cuts it; only a scrolled view, which shows
    // part of what it holds, cuts it as it cuts the control. Every widget
    // between the control and that host is watched, as any of them moving
    // moves the control.
    QWidget* host = m_target->parentWidget();
    while (!host->isWindow()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(host->parentWidget());
        if (area && area->viewport() == host)
            break;
        host = host->parentWidget();
    }
    if (parentWidget() != host)
        setParent(host);
    for (QWidget* w = m_target; w && w != host; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    place();
}

void FocusRing::place()
{
    if (!m_target || !m_target->isVisible() || !parentWidget()) {
        hide();
        return;
    }
    const int room = kGap + kWidth;
    const QRect control(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    setGeometry(control.adjusted(-room, -room, room, room));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    case QEvent::ParentChange:
        follow(m_target);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = ringColor(m_target ? m_target->palette() : palette());
    p.setPen(QPen(color, kWidth));
    p.setBrush(Qt::NoBrush);
    const double inset = kWidth / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 5, 5);
}

} // namespace qvl
