/*
 * Keeps inheritable values as dynamic properties on the widgets themselves, so the widget tree is
 * the storage. A getter climbs from the widget through its parents, takes the first value found
 * and falls back to a default. Setters write to the one widget given and do not send the change
 * event, so a caller stores all its values first and then calls notifyChanged once to have the
 * tree read them again.
 */
#include "ui/zoom_environment.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace qvl {

namespace {

constexpr const char* kZoomProperty = "_qvl_zoom";
constexpr const char* kScaleProperty = "_qvl_uiScaleFactor";
constexpr const char* kContextProperty = "_qvl_pageZoomContext";
constexpr const char* kControlSizeProperty = "_qvl_controlSize";

// The nearest value of the property on the widget or one of its ancestors.
QVariant lookup(const QWidget* widget, const char* name)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(name);
        if (v.isValid())
            return v;
    }
    return {};
}

void setOrClear(QWidget* widget, const char* name, const QVariant& value)
{
    // An invalid QVariant removes a dynamic property, which is how a setter's none case makes the
    // widget inherit again.
    widget->setProperty(name, value);
}

void notifyTree(QWidget* widget, QEvent::Type type)
{
    // Sent synchronously before the children are visited, so values a handler stores on a child
    // widget are in place when the event gets there.
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
    // Guarded, because a handler may delete widgets of the tree.
    QList<QPointer<QWidget>> children;
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            children.append(static_cast<QWidget*>(child));
    }
    for (const auto& child : children) {
        if (child)
            notifyTree(child, type);
    }
}

} // namespace

double ZoomEnvironment::zoom(const QWidget* widget)
{
    const QVariant v = lookup(widget, kZoomProperty);
    return v.isValid() ? v.toDouble() : 1.0;
}

void ZoomEnvironment::setZoom(QWidget* widget, std::optional<double> zoom)
{
    setOrClear(widget, kZoomProperty, zoom ? QVariant(*zoom) : QVariant());
}

double ZoomEnvironment::uiScaleFactor(const QWidget* widget)
{
    const QVariant v = lookup(widget, kScaleProperty);
    return v.isValid() ? v.toDouble() : 1.0;
}

void ZoomEnvironment::setUIScaleFactor(QWidget* widget, std::optional<double> factor)
{
    setOrClear(widget, kScaleProperty, factor ? QVariant(*factor) : QVariant());
}

std::optional<PageZoomContext> ZoomEnvironment::pageZoomContext(const QWidget* widget)
{
    // An explicit "none" is stored as a negative factor.
    const QVariant v = lookup(widget, kContextProperty);
    if (!v.isValid())
        return std::nullopt;
    const double factor = v.toDouble();
    if (factor < 0)
        return std::nullopt;
    return PageZoomContext{factor};
}

void ZoomEnvironment::setPageZoomContext(QWidget* widget, std::optional<PageZoomContext> context)
{
    // None is stored as -1 instead of being removed, because a removed property would let lookup
    // climb on to an ancestor's context. With 1.2 on a window and -1 on a body inside it, widgets
    // in the body read no context.
    setOrClear(widget, kContextProperty, QVariant(context ? context->factor : -1.0));
}

void ZoomEnvironment::inheritPageZoomContext(QWidget* widget)
{
    setOrClear(widget, kContextProperty, QVariant());
}

ControlSize ZoomEnvironment::controlSize(const QWidget* widget)
{
    const QVariant v = lookup(widget, kControlSizeProperty);
    return v.isValid() ? static_cast<ControlSize>(v.toInt()) : ControlSize::regular;
}

void ZoomEnvironment::setControlSize(QWidget* widget, std::optional<ControlSize> size)
{
    setOrClear(widget, kControlSizeProperty, size ? QVariant(int(*size)) : QVariant());
}

void ZoomEnvironment::notifyChanged(QWidget* root)
{
    if (root)
        notifyTree(root, changeEventType());
}

QEvent::Type ZoomEnvironment::changeEventType()
{
    // Registered once, on the first call, so senders and receivers compare the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace qvl
