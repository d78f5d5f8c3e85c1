/*
 * Keeps the fonts, margins and sizes of Qt widgets in step with the zoom of the place they sit in.
 * A static apply function deletes the modifier it replaces, creates a new one as a child of the
 * widget and calls reapply, which looks up the zoom and passes it to the virtual applyZoom. Later
 * the base class's event filter makes the same call when the environment changes or the widget
 * moves in the tree. Modifiers store their lengths at 100 % and compute from them on each pass, so
 * rounding doesn't build up as the zoom changes.
 */
#include "ui/zoomed_modifiers.h"

#include "ui/zoom_environment.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <limits>

namespace qvl {

namespace zoomed_modifiers {
namespace {

// Removes earlier modifiers of the same kind that `same` accepts.
template <typename M, typename Pred>
void removeEarlier(QWidget* widget, Pred same)
{
    // The list is a copy, so deleting a modifier doesn't disturb the loop. Only direct children
    // are searched, so modifiers of nested widgets stay.
    const auto earlier = widget->findChildren<M*>(QString(), Qt::FindDirectChildrenOnly);
    for (M* m : earlier) {
        if (same(m))
            delete m;
    }
}

// Rounds to the nearest pixel, halves away from zero: 10 at zoom 1.25 is 12.5 and gives 13.
int scaled(double length, double zoom)
{
    return int(std::lround(length * zoom));
}

// Turns a bound into a value from 0 to QWIDGETSIZE_MAX, which Qt takes as no limit. The upper test
// comes before rounding because an infinite or huge product doesn't fit an int.
int scaledBound(double length, double zoom)
{
    if (std::isinf(length) || length * zoom >= double(QWIDGETSIZE_MAX))
        return QWIDGETSIZE_MAX;
    return std::max(0, scaled(length, zoom));
}

// Starts from the current margins, so edges not named keep theirs. Leading is the left side in a
// left-to-right widget and the right side in a right-to-left one.
void setEdges(QWidget* widget, Edges edges, int length)
{
    QMargins m = widget->contentsMargins();
    if (edges & Edge::top)
        m.setTop(length);
    if (edges & Edge::bottom)
        m.setBottom(length);
    const bool rtl = widget->layoutDirection() == Qt::RightToLeft;
    if (edges & Edge::leading)
        rtl ? m.setRight(length) : m.setLeft(length);
    if (edges & Edge::trailing)
        rtl ? m.setLeft(length) : m.setRight(length);
    widget->setContentsMargins(m);
}

} // namespace
} // namespace zoomed_modifiers

// ---------------------------------------------------------------------------

ZoomModifier::ZoomModifier(QWidget* widget)
    : QObject(widget), m_widget(widget)
{
    // The first application can't happen here: applyZoom is still pure virtual while the base is
    // constructed, so the apply functions call reapply once the object is complete.
    widget->installEventFilter(this);
}

QWidget* ZoomModifier::widget() const
{
    return m_widget;
}

void ZoomModifier::reapply()
{
    if (m_widget)
        applyZoom(ZoomEnvironment::zoom(m_widget));
}

bool ZoomModifier::eventFilter(QObject* watched, QEvent* event)
{
    // ParentChange arrives after the move, so the zoom is looked up under the new parent.
    if (watched == m_widget
        && (event->type() == ZoomEnvironment::changeEventType()
            || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)) {
        // Polish comes just before a widget is first shown, by when it sits
        // in the tree whose zoom it must take.
        reapply();
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

ZoomedFont::ZoomedFont(QWidget* widget, ZFont font)
    : ZoomModifier(widget), m_font(std::move(font))
{
}

ZoomedFont* ZoomedFont::apply(QWidget* widget, const ZFont& font)
{
    zoomed_modifiers::removeEarlier<ZoomedFont>(widget, [](auto*) { return true; });
    auto* m = new ZoomedFont(widget, font);
    m->reapply();
    return m;
}

void ZoomedFont::applyZoom(double zoom)
{
    widget()->setFont(m_font.resolved(zoom));
}

// ---------------------------------------------------------------------------

ZoomedPadding::ZoomedPadding(QWidget* widget, Edges edges, double length)
    : ZoomModifier(widget), m_edges(edges), m_length(length)
{
}

ZoomedPadding* ZoomedPadding::apply(QWidget* widget, Edges edges, double length)
{
    // Only a padding with exactly the same edge set is replaced, so one for the top and one for
    // the bottom can live side by side.
    zoomed_modifiers::removeEarlier<ZoomedPadding>(widget, [edges](ZoomedPadding* p) { return p->m_edges == edges; });
    auto* m = new ZoomedPadding(widget, edges, length);
    m->reapply();
    return m;
}

void ZoomedPadding::applyZoom(double zoom)
{
    zoomed_modifiers::setEdges(widget(), m_edges, zoomed_modifiers::scaled(m_length, zoom));
}

// ---------------------------------------------------------------------------

ZoomedDefaultPadding::ZoomedDefaultPadding(QWidget* widget, Edges edges)
    : ZoomModifier(widget), m_edges(edges)
{
}

ZoomedDefaultPadding* ZoomedDefaultPadding::apply(QWidget* widget, Edges edges)
{
    zoomed_modifiers::removeEarlier<ZoomedDefaultPadding>(widget, [](auto*) { return true; });
    auto* m = new ZoomedDefaultPadding(widget, edges);
    m->reapply();
    return m;
}

void ZoomedDefaultPadding::applyZoom(double zoom)
{
    // The sum is rounded once, at the end. At zoom 1.5 the extra is 0.5 × 16 = 8, which gives 24.
    const double length = kDefaultPadding + zoomedDefaultPaddingExtra(zoom);
    zoomed_modifiers::setEdges(widget(), m_edges, std::max(0, int(std::lround(length))));
}

// ---------------------------------------------------------------------------

ZoomedFrame::ZoomedFrame(QWidget* widget, std::optional<double> width,
                         std::optional<double> height, Qt::Alignment alignment)
    : ZoomModifier(widget), m_width(width), m_height(height), m_alignment(alignment)
{
}

ZoomedFrame* ZoomedFrame::apply(QWidget* widget, std::optional<double> width,
                                std::optional<double> height, Qt::Alignment alignment)
{
    zoomed_modifiers::removeEarlier<ZoomedFrame>(widget, [](auto*) { return true; });
    auto* m = new ZoomedFrame(widget, width, height, alignment);
    m->reapply();
    return m;
}

void ZoomedFrame::applyZoom(double zoom)
{
    // An absent dimension isn't touched. A fixed one sets minimum and maximum alike: 200 at zoom
    // 1.5 pins both to 300.
    if (m_width)
        widget()->setFixedWidth(zoomed_modifiers::scaledBound(*m_width, zoom));
    if (m_height)
        widget()->setFixedHeight(zoomed_modifiers::scaledBound(*m_height, zoom));
    // The layout is looked up on each pass, so one installed after apply gets the alignment at the
    // next reapply.
    if (QLayout* layout = widget()->layout())
        layout->setAlignment(m_alignment);
}

// ---------------------------------------------------------------------------

ZoomedFlexibleFrame::ZoomedFlexibleFrame(QWidget* widget, const Bounds& bounds,
                                         Qt::Alignment alignment)
    : ZoomModifier(widget), m_bounds(bounds), m_alignment(alignment)
{
}

ZoomedFlexibleFrame* ZoomedFlexibleFrame::apply(QWidget* widget, const Bounds& bounds,
                                                Qt::Alignment alignment)
{
    zoomed_modifiers::removeEarlier<ZoomedFlexibleFrame>(widget, [](auto*) { return true; });
    auto* m = new ZoomedFlexibleFrame(widget, bounds, alignment);
    m->reapply();
    return m;
}

std::pair<std::optional<double>, std::optional<double>> ZoomedFlexibleFrame::idealSize() const
{
    auto times = [this](std::optional<double> v) -> std::optional<double> {
        if (!v)
            return std::nullopt;
        return *v * m_zoom;
    };
    return {times(m_bounds.idealWidth), times(m_bounds.idealHeight)};
}

void ZoomedFlexibleFrame::applyZoom(double zoom)
{
    m_zoom = zoom;
    QWidget* w = widget();
    if (m_bounds.minWidth)
        w->setMinimumWidth(zoomed_modifiers::scaledBound(*m_bounds.minWidth, zoom));
    if (m_bounds.maxWidth)
        w->setMaximumWidth(zoomed_modifiers::scaledBound(*m_bounds.maxWidth, zoom));
    if (m_bounds.minHeight)
        w->setMinimumHeight(zoomed_modifiers::scaledBound(*m_bounds.minHeight, zoom));
    if (m_bounds.maxHeight)
        w->setMaximumHeight(zoomed_modifiers::scaledBound(*m_bounds.maxHeight, zoom));
    if (QLayout* layout = w->layout())
        layout->setAlignment(m_alignment);
}

// ---------------------------------------------------------------------------

ZoomedSheetFrame::ZoomedSheetFrame(QWidget* widget, double width, double height)
    : ZoomModifier(widget), m_width(width), m_height(height)
{
}

ZoomedSheetFrame* ZoomedSheetFrame::apply(QWidget* sheet, double width, double height)
{
    zoomed_modifiers::removeEarlier<ZoomedSheetFrame>(sheet, [](auto*) { return true; });
    auto* m = new ZoomedSheetFrame(sheet, width, height);
    m->reapply();
    return m;
}

void ZoomedSheetFrame::applyZoom(double zoom)
{
    std::optional<QSizeF> visible;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        visible = QSizeF(screen->availableGeometry().size());
    const QSizeF size = zoomedSheetSize({m_width, m_height}, zoom, visible);
    // Rounded up, so that no fraction of a pixel is cut from the sheet: 640.2 gives 641.
    widget()->setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// ---------------------------------------------------------------------------

ZoomedControlSize::ZoomedControlSize(QWidget* widget, ControlSize base)
    : ZoomModifier(widget), m_base(base)
{
}

ZoomedControlSize* ZoomedControlSize::apply(QWidget* widget, ControlSize base)
{
    zoomed_modifiers::removeEarlier<ZoomedControlSize>(widget, [](auto*) { return true; });
    auto* m = new ZoomedControlSize(widget, base);
    m->reapply();
    return m;
}

void ZoomedControlSize::applyZoom(double zoom)
{
    QWidget* w = widget();
    ZoomEnvironment::setControlSize(w, scaledControlSize(m_base, zoom));

    // A font someone else chose for the widget is left alone.
    const bool chosenElsewhere = w->testAttribute(Qt::WA_SetFont)
        && (!m_appliedFont || w->font() != *m_appliedFont);
    // WA_SetFont means the widget has a font of its own. If that font isn't the one recorded in
    // m_appliedFont, other code set it, so the record is dropped and the font counts as foreign
    // from then on.
    if (chosenElsewhere) {
        m_appliedFont.reset();
        return;
    }
    const QFont inherited = w->parentWidget() ? w->parentWidget()->font() : QGuiApplication::font();
    const bool inheritsDefault = inherited == QGuiApplication::font();
    // The body font is 13 at 100 %, so at zoom 1.5 the parent is expected at 19.5; the tolerance
    // absorbs floating-point error.
    const bool inheritsPageFont = std::abs(fontPixelSize(inherited) - 13.0 * zoom) < 0.01;
    if (isZoomScaled(zoom) && (inheritsDefault || inheritsPageFont)) {
        // The font follows the base size, not the scaled control size: mini at zoom 1.5 gives 9 ×
        // 1.5 = 13.5.
        const double size = m_base == ControlSize::mini ? 9.0 : m_base == ControlSize::small ? 11.0 : 13.0;
        const QFont font = systemFont(size * zoom);
        m_appliedFont = font;
        w->setFont(font);
    } else if (m_appliedFont) {
        // A default QFont has no attributes set, so setFont clears WA_SetFont and the widget
        // inherits its parent's font again. Only a font applied here is undone this way.
        m_appliedFont.reset();
        w->setFont(QFont());
    }
}

} // namespace qvl
