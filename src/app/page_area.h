#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QScrollArea;
class QScrollBar;

namespace qvl {

// A size offered to a view: each dimension a number or left open.
struct ProposedViewSize {
    std::optional<double> width;
    std::optional<double> height;

    bool operator==(const ProposedViewSize&) const = default;
};

// The sizing rule of the page column: a page is as wide as the room the
// column offers, but never narrower than the narrowest width at which it
// can still lay itself out (its answer to a proposed width of 0, rounded up
// to a whole point; an answer that is not finite counts as 0). Only the
// first child counts; further children are neither measured nor placed.
// Pure; keeps nothing between passes.
struct FitOrGrowLayout {
    // What a child answers to a proposed size.
    using Subview = std::function<QSizeF(const ProposedViewSize&)>;

    // Where the first child goes and what it is offered.
    struct Placement {
        QPointF topLeft;
        ProposedViewSize proposal;
        bool operator==(const Placement&) const = default;
    };

    // The width the column offers; the proposed width is never used.
    double room = 0;

    // With no child: `room` by the proposed height (0 when open). Otherwise
    // W = max(room, rounded minimum width), and the height proposed, or when
    // it is open the child's height at width W. The child is measured twice,
    // at width 0 and at W, each time with the proposed height.
    QSizeF sizeThatFits(const ProposedViewSize& proposal, const std::vector<Subview>& subviews) const;

    // The first child at the bounds' top-left corner, offered the bounds'
    // full width and height; none without a child.
    std::optional<Placement> placeSubviews(const QRectF& bounds, std::size_t subviewCount) const;
};

// The container in which the main window shows every page: the page gets
// the column's full height and the fit-or-grow width for the column's
// width. A column narrower than the page's minimum width shows the page's
// left part with a horizontal scroll bar; beyond it the page stretches with
// the column. Vertical scrolling stays the page's own business; while the
// page is wider than the column, though, the page's vertical scroll bar
// would sit beyond the column's edge, so the column shows a bar of its own
// at its edge that moves the page's scrolling. The page is clipped to the
// column. Lays the page out again whenever the column's size or the page's
// minimum width changes. Takes ownership of the page.
class PageArea : public QWidget {
    Q_OBJECT
public:
    explicit PageArea(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The column's own vertical bar (shown only while it stands in for the
    // page's).
    QScrollBar* columnScrollBar() const { return m_columnBar; }

    // What a widget answers as a fit-or-grow child: at width 0 its minimum
    // width (for that height), otherwise the width proposed; the height
    // proposed, or when open its height for the width.
    static QSizeF measure(const QWidget* page, const ProposedViewSize& proposal);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPage();
    // Lets the column's bar stand in for the vertical bar of `inner` (the
    // page's scroll view), or gives `inner`'s bar back when null.
    void mirrorVerticalScrolling(QAbstractScrollArea* inner);
    void syncColumnBar();

    QScrollArea* m_scroll;
    QScrollBar* m_columnBar;
    QPointer<QWidget> m_content;
    QPointer<QAbstractScrollArea> m_mirrored;
    QList<QMetaObject::Connection> m_mirroring;
    bool m_laying = false;
};

} // namespace qvl
