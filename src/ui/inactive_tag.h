#pragma once

#include <QLabel>

class QPainter;

namespace qvl {

// The small amber capsule "Inactive" that marks an inactive athlete. It
// keeps its natural size: in a narrow row the name gives way, not the tag.
// Lists that draw their rows themselves use `size` and `paint`.
class InactiveTag : public QLabel {
    Q_OBJECT
public:
    explicit InactiveTag(QWidget* parent = nullptr);
    void setZoom(double zoom);

    static QString text();
    static QFont font(double zoom);
    // The capsule's natural size at the zoom.
    static QSize size(double zoom);
    // Draws the capsule and its text into `rect`.
    static void paint(QPainter& painter, const QRectF& rect, const QPalette& palette, double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_zoom = 1.0;
};

} // namespace qvl
