#pragma once

#include "platform/task_scheduler.h"
#include "ui/ui_scale.h"
#include "ui/zoom_factor.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>

#include <memory>
#include <optional>

class QWidget;

namespace qvl {

class MagnifyingContainer;
class ZoomHUDModel;
class ZoomLiveModel;
class ZoomRegionMarker;

// Gesture phase bits of a magnify event.
enum GesturePhase : int {
    gesturePhaseNone = 0,
    gesturePhaseBegan = 1,
    gesturePhaseChanged = 4,
    gesturePhaseEnded = 8,
    gesturePhaseCancelled = 16,
};

// One step of a pinch, whatever device it came from: a touchpad pinch
// (QNativeGestureEvent) or Ctrl + mouse wheel, translated by the controller.
struct MagnifyEvent {
    int phase = gesturePhaseNone;
    double magnification = 0;       // relative change: the factor becomes factor × (1 + m)
    QPointer<QWidget> window;       // the top-level window the event arrived in
    QPointF position;               // in that window's coordinates
};

// Live pinch zoom of the page area or the sidebar, for the whole process.
//
// Widgets mark their area with a ZoomRegionMarker; a pinch that starts over a
// marked area of a window without an open sheet runs a session for that
// target: the page area previews the coming factor through the live model
// (the page roots scale the rendered page), the sidebar's magnifying
// containers re-lay out at it, and the zoom indicator shows it. When the
// pinch ends (its end event, a began event of a new pinch, 0.35 s after the
// last event of a pinch without phases or 2.5 s otherwise, the application
// going inactive, a window losing focus) the factor is rounded to 5 % and
// committed to the scale; a cancelled pinch restores the start factor.
// Main thread only.
class PinchZoomController : public QObject {
    Q_OBJECT
public:
    struct Session {
        ZoomTarget target = ZoomTarget::content;
        QPointer<QWidget> window;
        QPointer<UIScale> scale;
        double startFactor = 1.0;
        double factor = 1.0;
        bool phaseless = false;
    };

    static constexpr std::chrono::milliseconds kPhaselessWatchdog{350};
    static constexpr std::chrono::milliseconds kPhasedWatchdog{2500};

    PinchZoomController(TaskScheduler& scheduler, ZoomHUDModel& hud, ZoomLiveModel& live,
                        QObject* parent = nullptr);
    ~PinchZoomController() override;

    // The process's controller over the main-thread timers, the shared zoom
    // indicator and the shared live model, created on first use.
    static PinchZoomController& shared();

    // Installs, once, the application-wide event filter that turns touchpad
    // pinches and Ctrl + wheel into magnify events, and the watchers of the
    // application going inactive and of windows losing focus. Never removed.
    void install();
    bool isInstalled() const { return m_installed; }

    // Handles one magnify event; true when it was consumed, false when it
    // must pass on to the window.
    bool handleMagnify(const MagnifyEvent& event);

    // The first registered region of `window` that is shown and contains
    // `position` (window coordinates), if any.
    ZoomRegionMarker* region(QWidget* window, QPointF position) const;

    const std::optional<Session>& session() const { return m_session; }

    // Ends a session: with `commit`, its factor rounded to a 5 % step.
    void endSession(const Session& session, bool commit);

    // Registry, held weakly; markers and containers call these themselves.
    void registerRegion(ZoomRegionMarker* marker);
    void registerContainer(MagnifyingContainer* container);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLive(const Session& session);
    void armWatchdog(std::chrono::milliseconds delay);
    void endRunningSession();

    TaskScheduler& m_scheduler;
    ZoomHUDModel& m_hud;
    ZoomLiveModel& m_live;
    bool m_installed = false;
    QList<QPointer<ZoomRegionMarker>> m_regions;
    QList<QPointer<MagnifyingContainer>> m_containers;
    std::optional<Session> m_session;
    std::unique_ptr<ScheduledTask> m_watchdog;
    QPointer<QWindow> m_focusWindow;

    // The last event passed on, so that the same event delivered again to
    // a parent widget is not handled twice.
    struct EventKey {
        int type = 0;
        quint64 timestamp = 0;
        QPointF globalPosition;
        bool operator==(const EventKey&) const = default;
    };
    std::optional<EventKey> m_lastPassed;
};

// Marks a widget's area as a pinch-zoom region for a target and a scale.
// A child object of the area; registers itself with the controller (and
// installs it) when made.
class ZoomRegionMarker : public QObject {
    Q_OBJECT
public:
    ZoomRegionMarker(QWidget* area, ZoomTarget target, UIScale* scale,
                     PinchZoomController* controller = nullptr);

    QWidget* area() const;
    ZoomTarget target() const { return m_target; }
    UIScale* scale() const { return m_scale; }
    void setTarget(ZoomTarget target) { m_target = target; }
    void setScale(UIScale* scale) { m_scale = scale; }

private:
    ZoomTarget m_target;
    QPointer<UIScale> m_scale;
};

// Whether the widget and every ancestor are not hidden.
bool isShownWithAncestors(const QWidget* widget);

// Whether the window has a window-modal or application-modal dialog open
// over it.
bool hasAttachedSheet(const QWidget* window);

} // namespace qvl
