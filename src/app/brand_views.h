#pragma once

#include <QPointF>
#include <QPushButton>
#include <QWidget>

#include <array>

class QLabel;

namespace qvl {

class BrandRule;

// The measures of the brand mark at an edge length of `size` × `zoom`.
struct BrandMarkGeometry {
    double edge = 0;          // the mark is edge × edge
    double cornerRadius = 0;  // 0.26 × edge
    double lineWidth = 0;     // max(0.06 × edge, 1.2)
    double dotRadius = 0;     // max(0.065 × edge, 1.5)
    double endDotRadius = 0;  // 1.3 × dotRadius, the coral dot on the last point
    std::array<QPointF, 4> points; // the polyline, in the mark's coordinates
};
BrandMarkGeometry brandMarkGeometry(double size, double zoom);

// The application's mark: a rounded navy-to-teal square with a rising white
// line, mint dots on its first three points and a coral dot on the last.
// Its edge is `size` at zoom 1, scaled by the zoom of its environment.
// Decorative: hidden from accessibility.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(double size, QWidget* parent = nullptr);

    double size() const { return m_size; }
    // The edge it draws at now (size × zoom).
    double edge() const;
    // The area of the mark inside the widget (the rest holds its shadow).
    QRectF markRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSize();
    double m_size;
};

// A thin capsule across the width offered with a dot in its middle: mint and
// coral, or their bright forms on navy. As tall as the dot.
class BrandRule : public QWidget {
    Q_OBJECT
public:
    BrandRule(bool onNavy, double thickness, double dot, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_onNavy;
    double m_thickness;
    double m_dot;
};

// The head of the sidebar: the mark with the two-line wordmark ("QUORVEL"
// over "AMBREL") and a rule under it, read as one element "Quorvel"; or,
// collapsed, the mark alone with the help text "Quorvel".
class BrandSidebarHeader : public QWidget {
    Q_OBJECT
public:
    explicit BrandSidebarHeader(bool collapsed, QWidget* parent = nullptr);

    bool isCollapsed() const { return m_collapsed; }
    BrandMark* mark() const { return m_mark; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColors();
    bool m_collapsed;
    BrandMark* m_mark = nullptr;
    QList<QLabel*> m_wordmark;
};

// A navy panel around `content` (the home dashboard's top): the content in
// the dark scheme with white text, padded 20 × 16 (zoomed), full width, on
// the mark's gradient with an aqua glow towards the bottom-right corner.
class BrandHero : public QWidget {
    Q_OBJECT
public:
    explicit BrandHero(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};

// The brand's pill button: semibold 12-point callout text (zoomed) in navy
// ink on a coral capsule, padded 12 × 6 (zoomed); the face dims to 80 %
// while pressed. An icon, when set, is drawn before the text.
class BrandPillButton : public QPushButton {
    Q_OBJECT
public:
    explicit BrandPillButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The capsule's colour in the current pressed state.
    QColor faceColor() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qvl
