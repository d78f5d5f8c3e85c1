/*
 * Sizes a page to its column and keeps a substitute vertical bar in step with the page's own
 * scrolling. A resize of the column or a layout request from the page leads to layoutPage, which
 * asks FitOrGrowLayout for a size, with measure giving the page's answers, then resizes the page
 * and picks the scroll area to mirror. mirrorVerticalScrolling rewires the signals when that
 * scroll area changes, while syncColumnBar copies the bar's state on every pass.
 */
#include "app/page_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace qvl {

QSizeF FitOrGrowLayout::sizeThatFits(const ProposedViewSize& proposal, const std::vector<Subview>& subviews) const
{
    if (subviews.empty())
        return {room, proposal.height.value_or(0.0)};
    const Subview& child = subviews.front();
    const double answered = child(ProposedViewSize{0.0, proposal.height}).width();
    const double minimum = std::isfinite(answered) ? std::ceil(answered) : 0.0;
    // With an answer of 640.2 the minimum is 641: a room of 500 gives 641, a room of 900 gives
    // 900.
    const double width = room <= minimum ? minimum : room;
    const QSizeF measured = child(ProposedViewSize{width, proposal.height});
    return {width, proposal.height ? *proposal.height : measured.height()};
}

std::optional<FitOrGrowLayout::Placement> FitOrGrowLayout::placeSubviews(const QRectF& bounds,
                                                                         std::size_t subviewCount) const
{
    if (subviewCount == 0)
        return std::nullopt;
    return Placement{bounds.topLeft(), ProposedViewSize{bounds.width(), bounds.height()}};
}

// ---------------------------------------------------------------------------

PageArea::PageArea(QWidget* content, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_columnBar(new QScrollBar(Qt::Vertical, this)),
      m_content(content)
{
    setObjectName(QStringLiteral("pageArea"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_columnBar);
    m_columnBar->hide();
    m_scroll->setFrameShape(QFrame::NoFrame);
    // layoutPage sets the page's size itself; a resizable scroll area would override it with the
    // viewport's.
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (content) {
        m_scroll->setWidget(content);
        content->installEventFilter(this);
    }
}

QSizeF PageArea::measure(const QWidget* page, const ProposedViewSize& proposal)
{
    const int height = proposal.height ? int(std::lround(*proposal.height)) : 0;
    double width = proposal.width.value_or(0.0);
    if (proposal.width && *proposal.width == 0.0) {
        // The narrowest width the page's constraints accept.
        width = QLayout::closestAcceptableSize(page, QSize(0, height)).width();
    }
    if (proposal.height)
        return {width, *proposal.height};
    const int w = int(std::lround(width));
    // Reached only with an open height: a page whose height depends on its width is asked at the
    // rounded width, any other gives its size hint.
    return {width, double(page->hasHeightForWidth() ? page->heightForWidth(w) : page->sizeHint().height())};
}

void PageArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

bool PageArea::eventFilter(QObject* watched, QEvent* event)
{
    // A page whose content changed may have a new minimum width.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        layoutPage();
    return QWidget::eventFilter(watched, event);
}

void PageArea::layoutPage()
{
    // The flag drops a call that arrives while a pass is still running, for example from an event
    // sent by the resize below.
    if (!m_content || m_laying)
        return;
    m_laying = true;
    const QPointer<QWidget> page = m_content;
    const FitOrGrowLayout layout{double(width())};
    const double columnHeight = height();
    const FitOrGrowLayout::Subview child = [page](const ProposedViewSize& proposal) {
        return page ? measure(page, proposal) : QSizeF();
    };
    const QSizeF size = layout.sizeThatFits(ProposedViewSize{std::nullopt, columnHeight}, {child});
    // In a column of 500 by 700, a page with a minimum of 641 and a horizontal bar 15 high ends up
    // 641 by 685.
    double pageHeight = size.height();
    // The scroll bar takes room from the column here rather than overlaying
    // the page, so a page wider than the column is as tall as what is left.
    if (size.width() > width())
        pageHeight = std::max(0.0, pageHeight - m_scroll->horizontalScrollBar()->sizeHint().height());
    if (const auto placement = layout.placeSubviews(QRectF(0, 0, size.width(), pageHeight), 1))
        page->resize(int(std::lround(*placement->proposal.width)), int(std::lround(*placement->proposal.height)));
    // The page's own vertical scroll view: the first one, outermost first.
    QAbstractScrollArea* inner = nullptr;
    if (page) {
        const auto views = page->findChildren<QAbstractScrollArea*>();
        inner = views.isEmpty() ? nullptr : views.front();
    }
    mirrorVerticalScrolling(size.width() > width() ? inner : nullptr);
    m_laying = false;
}

void PageArea::mirrorVerticalScrolling(QAbstractScrollArea* inner)
{
    if (inner != m_mirrored) {
        // The old links are cut first; otherwise the column's bar would go on moving the former
        // view along with the new one.
        for (const QMetaObject::Connection& connection : std::as_const(m_mirroring))
            disconnect(connection);
        m_mirroring.clear();
        if (m_mirrored)
            m_mirrored->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_mirrored = inner;
        if (inner) {
            // This only hides the bar; its range and value stay live, so it can still be followed
            // and driven.
            inner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            QScrollBar* bar = inner->verticalScrollBar();
            // The two value links run in opposite directions but cannot cycle, because setValue
            // emits nothing when the value is unchanged.
            m_mirroring << connect(bar, &QScrollBar::rangeChanged, this, &PageArea::syncColumnBar)
                        << connect(bar, &QScrollBar::valueChanged, m_columnBar, &QScrollBar::setValue)
                        << connect(m_columnBar, &QScrollBar::valueChanged, bar, &QScrollBar::setValue)
                        // The page step follows the range; it is read once both are set.
                        << connect(bar, &QScrollBar::rangeChanged, this, &PageArea::syncColumnBar,
                                   Qt::QueuedConnection);
        }
    }
    // Runs even when the view is the same, since a new page size can alter its range or page step.
    syncColumnBar();
}

void PageArea::syncColumnBar()
{
    if (!m_mirrored) {
        m_columnBar->hide();
        return;
    }
    const QScrollBar* bar = m_mirrored->verticalScrollBar();
    // The range goes before the value, because setValue clamps to the current range: 250 set
    // against an old maximum of 100 would become 100, and the link back would scroll the page
    // there.
    m_columnBar->setRange(bar->minimum(), bar->maximum());
    m_columnBar->setPageStep(bar->pageStep());
    m_columnBar->setSingleStep(bar->singleStep());
    m_columnBar->setValue(bar->value());
    // Equal ends mean the page has nothing to scroll, so the bar gives its room back.
    m_columnBar->setVisible(bar->maximum() > bar->minimum());
}

} // namespace qvl
