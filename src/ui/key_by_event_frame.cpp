#include "ui/key_by_event_frame.h"

#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace key_by_event_frame {
namespace {

// Drawn rather than built of labels so that the selected row's colours
// reach every part of it.
class EventRowDelegate : public QStyledItemDelegate {
public:
    EventRowDelegate(QWidget* view, EventRowMark mark) : QStyledItemDelegate(view), m_view(view), m_mark(mark) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows are as wide as the list, never wider: the title is cut to the
        // row in paint(), and a row wider than a narrow list would put its
        // mark past the list's side.
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        return QSize(std::min(base.width(), kit::zoomedPixels(120, ZoomEnvironment::zoom(m_view))), std::max(base.height(), kit::zoomedPixels(24, ZoomEnvironment::zoom(m_view))));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString title = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const double zoom = ZoomEnvironment::zoom(m_view);
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette& pal = opt.palette;
        const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        const QColor secondary = selected ? pal.color(QPalette::HighlightedText) : kit::secondaryText(pal);
        const int gap = kit::zoomedPixels(6, zoom);
        QRect rect = opt.rect.adjusted(gap, 0, -gap, 0);

        painter->save();
        painter->setFont(opt.font);
        const QRect numberBox(rect.left(), rect.top(), kit::zoomedPixels(40, zoom), rect.height());
        painter->setPen(secondary);
        painter->drawText(numberBox, Qt::AlignRight | Qt::AlignVCenter,
                          index.data(KeyByEventFrame::numberRole).toString());
        rect.setLeft(numberBox.right() + gap);
        const QVariant mark = index.data(KeyByEventFrame::markRole);
        switch (m_mark) {
        case EventRowMark::count:
            if (const qint64 count = mark.toLongLong(); count >= 1)
                rect.setRight(paintCount(painter, rect, count, selected, pal, zoom) - gap);
            break;
        case EventRowMark::check:
            if (mark.toBool()) {
                const int side = kit::zoomedPixels(12, zoom);
                const QColor green = selected ? pal.color(QPalette::HighlightedText) : brandGreen().resolved(pal);
                const QPixmap pixmap = symbolPixmap(QStringLiteral("checkmark.circle.fill"), QSize(side, side), green,
                                                    painter->device()->devicePixelRatioF());
                painter->drawPixmap(QPoint(rect.right() - side + 1, rect.center().y() - side / 2), pixmap);
                rect.setRight(rect.right() - side - gap);
            }
            break;
        }
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(opt.font).elidedText(title, Qt::ElideRight, rect.width()));
        painter->restore();
    }

private:
    // The count on a tinted capsule at the end of `rect`; returns the
    // capsule's left edge.
    static int paintCount(QPainter* painter, const QRect& rect, qint64 count, bool selected, const QPalette& pal,
                          double zoom)
    {
        const QFont rowFont = painter->font();
        const QFont badgeFont = kit::font(10, zoom);
        const QFontMetrics metrics(badgeFont);
        const QString label = QString::number(count);
        const int height = metrics.height() + 2;
        const int width = std::max(height, metrics.horizontalAdvance(label) + 2 * kit::zoomedPixels(5, zoom));
        const QRect badge(rect.right() - width + 1, rect.center().y() - height / 2, width, height);
        QColor fill = brandTint().resolved(pal);
        fill.setAlphaF(selected ? 0.45f : 0.18f);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(badge), height / 2.0, height / 2.0);
        painter->setFont(badgeFont);
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : brandAccent().resolved(pal));
        painter->drawText(badge, Qt::AlignCenter, label);
        painter->setFont(rowFont);
        return badge.left();
    }

    QWidget* m_view;
    EventRowMark m_mark;
};

} // namespace
} // namespace key_by_event_frame

KeyByEventFrame::KeyByEventFrame(StoreFace& store, const QString& widthKey, double rightMinimum, QWidget* parent)
    : QWidget(parent), m_redraw(this, [this] { refresh(); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(m_left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    m_right = new QWidget(this);
    m_rightLayout = new QVBoxLayout(m_right);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setSpacing(0);

    SplitGeometry geometry;
    geometry.key = widthKey;
    geometry.defaultWidth = 330;
    geometry.minWidth = 200;
    geometry.maxWidth = 520;
    geometry.trailingMin = rightMinimum;
    m_split = new ResizableSplit(geometry, m_left, m_right, this);
    layout->addWidget(m_split);

    connect(&store, &StoreFace::databaseChanged, this, &KeyByEventFrame::scheduleRefresh);
    connect(&store, &StoreFace::databaseSwitched, this, &KeyByEventFrame::scheduleRefresh);
}

void KeyByEventFrame::focusList()
{
    m_list->setFocus(Qt::OtherFocusReason);
}

FlowEventList KeyByEventFrame::flowEventList()
{
    FlowEventList eventList;
    eventList.isFocused = [this] { return m_list->hasFocus(); };
    eventList.focus = [this] { focusList(); };
    return eventList;
}

void KeyByEventFrame::useEventRows(EventRowMark mark)
{
    m_list->setItemDelegate(new key_by_event_frame::EventRowDelegate(m_list, mark));
    m_list->setUniformItemSizes(true);
}

QListWidget* KeyByEventFrame::makeList(QWidget* above)
{
    auto* leftLayout = static_cast<QVBoxLayout*>(m_left->layout());
    if (above)
        leftLayout->addWidget(above);
    m_list = new QListWidget(m_left);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftLayout->addWidget(m_list, 1);
    return m_list;
}

void KeyByEventFrame::addAboveDetail(QWidget* widget)
{
    const int at = m_detail ? m_rightLayout->indexOf(m_detail) : m_rightLayout->count();
    m_rightLayout->insertWidget(at, widget);
}

void KeyByEventFrame::refillList(const std::function<void()>& fill)
{
    const QSignalBlocker block(m_list);
    const int scrolled = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    m_list->clear();
    fill();
    if (QScrollBar* bar = m_list->verticalScrollBar())
        bar->setValue(scrolled);
}

void KeyByEventFrame::fillEventRows(const std::vector<EventRow>& rows, const std::optional<QUuid>& chosen)
{
    refillList([&] {
        QListWidgetItem* current = nullptr;
        for (const EventRow& row : rows) {
            auto* item = new QListWidgetItem(m_list);
            item->setData(Qt::DisplayRole, row.title);
            item->setData(Qt::ToolTipRole, row.title);
            item->setData(idRole, row.id);
            item->setData(numberRole, row.number);
            item->setData(markRole, row.mark);
            if (chosen && row.id == *chosen && !current)
                current = item;
        }
        if (current) {
            m_list->setCurrentItem(current);
            current->setSelected(true);
        } else {
            m_list->clearSelection();
        }
    });
}

std::optional<QUuid> KeyByEventFrame::listChoice() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(idRole).toUuid();
}

void KeyByEventFrame::replaceDetail(const std::function<QWidget*(QWidget* parent)>& make)
{
    dropDetail();
    m_detail = make(m_right);
    if (auto* empty = qobject_cast<EmptyState*>(m_detail))
        empty->setZoom(ZoomEnvironment::zoom(this));
    m_rightLayout->addWidget(m_detail, 1);
    m_detail->show();
}

void KeyByEventFrame::dropDetail()
{
    delete m_detail;
    m_detail = nullptr;
}

void KeyByEventFrame::scheduleRefresh()
{
    m_redraw.schedule();
}

void KeyByEventFrame::applyZoom()
{
    m_split->setZoom(ZoomEnvironment::zoom(this));
}

void KeyByEventFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyZoom();
    appear();
}

bool KeyByEventFrame::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        applyZoom();
        if (auto* empty = qobject_cast<EmptyState*>(m_detail))
            empty->setZoom(ZoomEnvironment::zoom(this));
        scheduleRefresh();
    }
    return QWidget::event(event);
}

} // namespace qvl
