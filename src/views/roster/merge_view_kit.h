#pragma once

// Small pieces the roster merge sheets build their content from: labels in
// the zoomed text styles and the secondary colour, symbols sized with the
// zoom, and the rounded panel the comparison grids sit on.

#include "app/zoomed_font.h"

#include <QColor>
#include <QLabel>
#include <QString>

class QHBoxLayout;
class QWidget;

namespace qvl {
namespace mergekit {

ZFont font(TextStyle style, std::optional<double> size = std::nullopt,
           std::optional<QFont::Weight> weight = std::nullopt, bool monospacedDigits = false);

// A label of plain text (never rich text) in a zoomed font.
QLabel* label(const QString& text, const ZFont& font, QWidget* parent);
QLabel* label(const QString& text, QWidget* parent);
void setColor(QWidget* widget, const QColor& color);
QColor secondary(const QWidget* widget);

// A symbol of `points` × zoom in `color`.
QLabel* symbol(const QString& name, const QColor& color, double points, QWidget* parent);

// A horizontal line in the separator colour.
QWidget* divider(QWidget* parent);

// A box with `radius` rounded corners, filled with `fill` and outlined by a
// 1-point `line` (an invalid colour draws no outline).
class RoundedPanel : public QWidget {
public:
    RoundedPanel(QColor fill, QColor line, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_line;
    double m_radius;
};

} // namespace mergekit
} // namespace qvl
