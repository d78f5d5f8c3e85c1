#pragma once

#include "ui/zoom_metrics.h"
#include "ui/zoomed_font.h"

#include <QFont>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace qvl {

// Edges a padding applies to.
enum class Edge {
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
};
Q_DECLARE_FLAGS(Edges, Edge)
Q_DECLARE_OPERATORS_FOR_FLAGS(Edges)
inline constexpr Edges kAllEdges = Edges(Edge::top) | Edge::leading | Edge::bottom | Edge::trailing;

// Sizes given at 100 % and scaled by the zoom of the widget's environment
// (ZoomEnvironment::zoom). Each modifier is a child object of the widget it
// sizes; it applies at once, and again whenever the environment changes or
// the widget moves to another parent. Applying a modifier of the same kind to
// the same widget again replaces the earlier one.
class ZoomModifier : public QObject {
    Q_OBJECT
public:
    QWidget* widget() const;
    // Applies the modifier for the widget's current zoom.
    void reapply();

protected:
    explicit ZoomModifier(QWidget* widget);
    virtual void applyZoom(double zoom) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
};

// The widget's font: `font.resolved(zoom)`.
class ZoomedFont : public ZoomModifier {
    Q_OBJECT
public:
    static ZoomedFont* apply(QWidget* widget, const ZFont& font);
    const ZFont& font() const { return m_font; }

protected:
    void applyZoom(double zoom) override;

private:
    ZoomedFont(QWidget* widget, ZFont font);
    ZFont m_font;
};

// Contents margins of length × zoom on `edges` (other edges keep theirs).
class ZoomedPadding : public ZoomModifier {
    Q_OBJECT
public:
    static ZoomedPadding* apply(QWidget* widget, Edges edges, double length);

protected:
    void applyZoom(double zoom) override;

private:
    ZoomedPadding(QWidget* widget, Edges edges, double length);
    Edges m_edges;
    double m_length;
};

// The default padding (16) on `edges`, plus (zoom − 1) × 16 when the zoom
// is scaled.
class ZoomedDefaultPadding : public ZoomModifier {
    Q_OBJECT
public:
    static ZoomedDefaultPadding* apply(QWidget* widget, Edges edges = kAllEdges);

protected:
    void applyZoom(double zoom) override;

private:
    ZoomedDefaultPadding(QWidget* widget, Edges edges);
    Edges m_edges;
};

// A fixed width and/or height times the zoom; the alignment goes to the
// widget's layout, which places the content inside the frame.
class ZoomedFrame : public ZoomModifier {
    Q_OBJECT
public:
    static ZoomedFrame* apply(QWidget* widget, std::optional<double> width,
                              std::optional<double> height,
                              Qt::Alignment alignment = Qt::AlignCenter);

protected:
    void applyZoom(double zoom) override;

private:
    ZoomedFrame(QWidget* widget, std::optional<double> width, std::optional<double> height,
                Qt::Alignment alignment);
    std::optional<double> m_width;
    std::optional<double> m_height;
    Qt::Alignment m_alignment;
};

// Minimum and maximum sizes times the zoom (absent bounds stay free, an
// infinite maximum stays unbounded). Qt widgets take no ideal size from
// outside; the zoomed ideal size is offered by `idealSize()` for containers
// such as splitters that place the widget.
class ZoomedFlexibleFrame : public ZoomModifier {
    Q_OBJECT
public:
    struct Bounds {
        std::optional<double> minWidth, idealWidth, maxWidth;
        std::optional<double> minHeight, idealHeight, maxHeight;
    };
    static ZoomedFlexibleFrame* apply(QWidget* widget, const Bounds& bounds,
                                      Qt::Alignment alignment = Qt::AlignCenter);
    // The zoomed ideal width and height (each absent when not given).
    std::pair<std::optional<double>, std::optional<double>> idealSize() const;

protected:
    void applyZoom(double zoom) override;

private:
    ZoomedFlexibleFrame(QWidget* widget, const Bounds& bounds, Qt::Alignment alignment);
    Bounds m_bounds;
    Qt::Alignment m_alignment;
    double m_zoom = 1.0;
};

// The size of a sheet (a dialog): `zoomedSheetSize` of the design size on
// the main screen's available area.
class ZoomedSheetFrame : public ZoomModifier {
    Q_OBJECT
public:
    static ZoomedSheetFrame* apply(QWidget* sheet, double width, double height);

protected:
    void applyZoom(double zoom) override;

private:
    ZoomedSheetFrame(QWidget* widget, double width, double height);
    double m_width;
    double m_height;
};

// The widget's control size (`scaledControlSize` of `base`), and, when the
// zoom is scaled and the widget would otherwise show the page's body font
// (or the application's), a font fitting the base size: 9, 11 or 13 × zoom.
class ZoomedControlSize : public ZoomModifier {
    Q_OBJECT
public:
    static ZoomedControlSize* apply(QWidget* widget, ControlSize base);

protected:
    void applyZoom(double zoom) override;

private:
    ZoomedControlSize(QWidget* widget, ControlSize base);
    ControlSize m_base;
    std::optional<QFont> m_appliedFont;
};

} // namespace qvl
