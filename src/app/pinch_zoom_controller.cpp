/*
 * Turns touchpad pinches and Ctrl + wheel into zoom sessions. The event filter translates an input
 * event into a MagnifyEvent and hands it to handleMagnify, which opens a session over a marked
 * region, multiplies its factor and previews the result; the scale gets its new factor only in
 * endSession. One session runs at a time, and a watchdog armed after each step ends it if no end
 * event comes. Regions and containers register themselves and are held weakly.
 */
#include "app/pinch_zoom_controller.h"

#include "app/magnifying_container.h"
#include "platform/sanitizer_attributes.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace qvl {

namespace {

// One notch of the mouse wheel (120 eighths of a degree) with Ctrl held
// counts as a pinch of 5 %.
constexpr double kWheelNotchMagnification = 0.05;

bool sameWindow(const QWidget* a, const QWidget* b)
{
    return a == b;
}

// Momentum counts as a change. A plain mouse wheel reports no phase, which makes its session
// phaseless and gives it the short watchdog.
int wheelPhase(Qt::ScrollPhase phase)
{
    switch (phase) {
    case Qt::NoScrollPhase: return gesturePhaseNone;
    case Qt::ScrollBegin: return gesturePhaseBegan;
    case Qt::ScrollUpdate:
    case Qt::ScrollMomentum: return gesturePhaseChanged;
    case Qt::ScrollEnd: return gesturePhaseEnded;
    }
    return gesturePhaseNone;
}

} // namespace

// The walk does not stop at the window: the parents of a dialog count too. A null widget gives
// false.
bool isShownWithAncestors(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isHidden())
            return false;
    }
    return widget != nullptr;
}

// Looks through the window's descendants at any depth, so a dialog counts when it has this window
// among its parents. Modeless ones are ignored.
bool hasAttachedSheet(const QWidget* window)
{
    if (!window)
        return false;
    const auto children = window->findChildren<QWidget*>();
    for (const QWidget* child : children) {
        if (child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

PinchZoomController::PinchZoomController(TaskScheduler& scheduler, ZoomHUDModel& hud,
                                         ZoomLiveModel& live, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_hud(hud), m_live(live)
{
}

PinchZoomController::~PinchZoomController()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

PinchZoomController& PinchZoomController::shared()
{
    // Made with new and not deleted, so no destructor runs during static teardown, when the
    // application object may be gone.
    static PinchZoomController* controller = new PinchZoomController(
        TaskScheduler::mainThread(), ZoomHUDModel::shared(), ZoomLiveModel::shared());
    return *controller;
}

void PinchZoomController::install()
{
    if (m_installed)
        return;
    // Without a GUI application nothing is marked as installed, so a later call, such as the one
    // in registerRegion, tries again.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    m_installed = true;
    app->installEventFilter(this);
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    endRunningSession();
            });
    // Read before the first change signal, so that the first loss of focus is noticed too. A
    // window destroyed in the meantime reads as null and does not count as a loss.
    m_focusWindow = QGuiApplication::focusWindow();
    connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        // A window that had the focus lost it.
        const bool resigned = !m_focusWindow.isNull() && m_focusWindow != now;
        m_focusWindow = now;
        if (resigned)
            endRunningSession();
    });
}

void PinchZoomController::endRunningSession()
{
    if (m_session)
        endSession(*m_session, true);
}

bool PinchZoomController::handleMagnify(const MagnifyEvent& event)
{
    // A new pinch commits the one still running, and the same event can then open the next session
    // below.
    if ((event.phase & gesturePhaseBegan) && m_session)
        endSession(*m_session, true);

    if (!m_session) {
        // A late end or cancel, for instance after the watchdog has ended the session, must not
        // open a new one.
        if (event.phase & (gesturePhaseEnded | gesturePhaseCancelled))
            return false;
        if (!event.window || hasAttachedSheet(event.window))
            return false;
        ZoomRegionMarker* marker = region(event.window, event.position);
        if (!marker || !marker->scale())
            return false;
        Session s;
        s.target = marker->target();
        s.window = event.window;
        s.scale = marker->scale();
        // The start factor stays fixed: a cancel returns to it, and the content preview is
        // measured against it.
        s.startFactor = s.factor = s.scale->factor(s.target);
        s.phaseless = event.phase == gesturePhaseNone;
        m_session = s;
    }

    // An event from another window is passed on and leaves the session and its watchdog as they
    // are.
    if (!m_session->window || !event.window || !sameWindow(event.window, m_session->window))
        return false;

    if (event.phase & gesturePhaseCancelled) {
        Session s = *m_session;
        s.factor = s.startFactor;
        endSession(s, false);
        return true;
    }

    // Steps multiply: two of 0.05 take 1.0 to 1.05 and then to 1.1025. The factor is not rounded
    // to a step here, since small movements would be lost before they could add up.
    m_session->factor = clampZoomFactor(m_session->factor * (1.0 + event.magnification));
    applyLive(*m_session);
    // The end event's own magnification has been applied by now. While the pinch goes on, each
    // event restarts the wait instead.
    if (event.phase & gesturePhaseEnded)
        endSession(*m_session, true);
    else
        armWatchdog(m_session->phaseless ? kPhaselessWatchdog : kPhasedWatchdog);
    return true;
}

ZoomRegionMarker* PinchZoomController::region(QWidget* window, QPointF position) const
{
    for (const auto& marker : m_regions) {
        if (!marker)
            continue;
        QWidget* area = marker->area();
        // The window test must come before mapFrom, which needs the window to be a parent of the
        // area.
        if (!area || area->window() != window || !isShownWithAncestors(area))
            continue;
        if (QRectF(area->rect()).contains(area->mapFrom(window, position)))
            return marker;
    }
    return nullptr;
}

void PinchZoomController::applyLive(const Session& session)
{
    if (session.target == ZoomTarget::content) {
        // The content takes a ratio to the start factor: from 1.2 to 1.5 it is 1.25. The lower
        // bound of 0.01 keeps the divisor above zero.
        m_live.setContentRatio(session.factor / std::max(session.startFactor, 0.01));
    } else {
        QList<MagnifyingContainer*> containers;
        for (const auto& c : m_containers) {
            // Sidebar containers take the factor itself, not a ratio, and only those shown in the
            // session's window get it.
            if (c && c->zoomTarget() == ZoomTarget::sidebar
                && sameWindow(c->window(), session.window) && isShownWithAncestors(c))
                containers.append(c);
        }
        if (containers.isEmpty()) {
            // The sidebar is drawn plainly: host it, and its new container
            // takes the live factor when it registers.
            if (session.scale && !session.scale->sidebarHosted())
                session.scale->setSidebarHosted(true);
        }
        for (MagnifyingContainer* c : containers)
            c->applyLive(session.factor);
    }
    m_hud.show(session.target, false, session.factor);
}

void PinchZoomController::endSession(const Session& session, bool commit)
{
    m_watchdog.reset();
    m_session.reset();

    // Only a commit rounds. A cancelled pinch brings its start factor, which need not lie on a
    // step and has to come back unrounded.
    const double final = commit ? clampZoomFactor(roundToZoomStep(session.factor))
                                : clampZoomFactor(session.factor);

    // Works on a copy, so that a container registering during finishLive cannot disturb the loop.
    const auto containers = m_containers;
    for (const auto& c : containers) {
        if (c && c->zoomTarget() == session.target && c->liveMagnification())
            c->finishLive(final);
    }
    if (session.scale)
        session.scale->setFactor(final, session.target);
    // Follows the change of the scale; in the other order the ratio would be 1 while the old
    // factor still held.
    if (session.target == ZoomTarget::content)
        m_live.setContentRatio(1.0);
    m_hud.show(session.target, true, final);
}

void PinchZoomController::armWatchdog(std::chrono::milliseconds delay)
{
    m_watchdog.reset();
    // The callback holds the controller weakly and checks for a session, so a late run finds
    // nothing to do.
    QPointer<PinchZoomController> self(this);
    m_watchdog = m_scheduler.schedule(delay, [self] {
        if (self && self->m_session)
            self->endSession(*self->m_session, true);
    });
}

void PinchZoomController::registerRegion(ZoomRegionMarker* marker)
{
    // Destroyed markers leave null entries, which are swept out here, so no unregister call is
    // needed. Until then region() skips them.
    m_regions.removeAll(nullptr);
    if (!m_regions.contains(marker))
        m_regions.append(marker);
    install();
}

void PinchZoomController::registerContainer(MagnifyingContainer* container)
{
    m_containers.removeAll(nullptr);
    if (!m_containers.contains(container))
        m_containers.append(container);
    // A container that appears in the middle of a pinch takes the current factor at once instead
    // of waiting for the next event.
    if (m_session && m_session->target == container->zoomTarget()
        && sameWindow(m_session->window, container->window()))
        container->applyLive(m_session->factor);
}

QVL_NO_SANITIZE_VPTR bool PinchZoomController::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application sees events for other objects as well, such as a QWindow. This
    // test makes the cast below valid.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);

    MagnifyEvent magnify;
    EventKey key;
    key.type = int(event->type());
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        // Begin and end carry no magnification, so they multiply the factor by 1.
        case Qt::BeginNativeGesture: magnify.phase = gesturePhaseBegan; break;
        case Qt::EndNativeGesture: magnify.phase = gesturePhaseEnded; break;
        case Qt::ZoomNativeGesture:
            magnify.phase = gesturePhaseChanged;
            magnify.magnification = gesture->value();
            break;
        default: return false;
        }
        magnify.position = widget->mapTo(widget->window(), gesture->position());
        key.timestamp = gesture->timestamp();
        key.globalPosition = gesture->globalPosition();
    } else if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        magnify.phase = wheelPhase(wheel->phase());
        // One notch is 120, giving 0.05; a delta of -60 gives -0.025 and multiplies the factor by
        // 0.975.
        magnify.magnification = wheel->angleDelta().y() / 120.0 * kWheelNotchMagnification;
        magnify.position = widget->mapTo(widget->window(), wheel->position());
        key.timestamp = wheel->timestamp();
        key.globalPosition = wheel->globalPosition();
    } else {
        return false;
    }
    magnify.window = widget->window();

    // An event that is not accepted climbs to the parent widgets and comes through here again. Its
    // type, timestamp and global position stay the same on the way, while its local position
    // changes and is therefore not in the key.
    if (m_lastPassed && *m_lastPassed == key)
        return false;
    if (handleMagnify(magnify)) {
        m_lastPassed.reset();
        event->accept();
        return true;
    }
    m_lastPassed = key;
    return false;
}

// ---------------------------------------------------------------------------

ZoomRegionMarker::ZoomRegionMarker(QWidget* area, ZoomTarget target, UIScale* scale,
                                   PinchZoomController* controller)
    : QObject(area), m_target(target), m_scale(scale)
{
    (controller ? controller : &PinchZoomController::shared())->registerRegion(this);
}

QWidget* ZoomRegionMarker::area() const
{
    // The parent is the area given to the constructor; callers must expect null when there is no
    // widget parent.
    return qobject_cast<QWidget*>(parent());
}

} // namespace qvl
