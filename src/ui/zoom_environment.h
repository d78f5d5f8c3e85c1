#pragma once

#include "ui/zoom_factor.h"
#include "ui/zoom_metrics.h"

#include <QEvent>

#include <optional>

class QWidget;

namespace qvl {

// Values a widget tree passes down to everything inside it, the way page
// roots hand the zoom to the pages below them. A value set on a widget holds
// for the widget and all its descendants until a descendant sets its own;
// a widget without one anywhere above it reads the default.
//
// | value           | default | set by                                  |
// |-----------------|---------|-----------------------------------------|
// | zoom            | 1.0     | PageZoomRoot, MagnifyingContainer       |
// | uiScaleFactor   | 1.0     | AppContentZoomRoot (content factor)     |
// | pageZoomContext | none    | AppContentZoomRoot; PageZoomRoot clears |
// | controlSize     | regular | PageZoomRoot, ZoomedControlSize         |
//
// After changing values, call `notifyChanged` on the widget whose values
// changed: it sends the change event to it and to every descendant, parents
// before children, so that the zoomed modifiers and nested roots re-apply.
// Main thread only.
class ZoomEnvironment {
public:
    static double zoom(const QWidget* widget);
    // A value, or none to inherit again.
    static void setZoom(QWidget* widget, std::optional<double> zoom);

    static double uiScaleFactor(const QWidget* widget);
    static void setUIScaleFactor(QWidget* widget, std::optional<double> factor);

    static std::optional<PageZoomContext> pageZoomContext(const QWidget* widget);
    // Sets a context, or clears it for everything below `widget` (none).
    static void setPageZoomContext(QWidget* widget, std::optional<PageZoomContext> context);
    // Drops the widget's own setting, so that it inherits again.
    static void inheritPageZoomContext(QWidget* widget);

    static ControlSize controlSize(const QWidget* widget);
    static void setControlSize(QWidget* widget, std::optional<ControlSize> size);

    static void notifyChanged(QWidget* root);

    // The type of the event `notifyChanged` sends.
    static QEvent::Type changeEventType();
};

} // namespace qvl
