/*
 * Lays a list and a detail side by side in a split and keeps both in step with the store and the
 * zoom. Store signals and zoom changes go through scheduleRefresh to the derived pane's refresh(),
 * which can refill the list with fillEventRows and swap the right side with replaceDetail. The
 * list exists only after makeList, so methods that touch it must come later. The delegate measures
 * a row in sizeHint and draws it in paint, both from the same column widths and gaps; cutEventRows
 * reuses that geometry to find titles without enough room.
 */
#include "ui/key_by_event_frame.h"

#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/field_commit.h"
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
// reach every part of it. A title that does not fit its row's width goes on
// as many lines as its words need, so that no part of it (the stroke, at the
// end) is cut away in a narrow list.
class EventRowDelegate : public QStyledItemDelegate {
public:
    EventRowDelegate(QAbstractItemView* view, EventRowMark mark) : QStyledItemDelegate(view), m_view(view), m_mark(mark)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows are as wide as the list, never wider: a row wider than a
        // narrow list would put its mark past the list's side.
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        const double zoom = ZoomEnvironment::zoom(m_view);
        const int width = m_view->viewport()->width();
        // Below the zoomed 120 the measuring width stops following the viewport, so the title's
        // column cannot shrink to nothing and ask for an absurdly tall row.
        const QRect row(0, 0, std::max(width, kit::zoomedPixels(120, zoom)), base.height());
        const QRect title = titleRect(row, index, option.font, zoom);
        // The height of 100000 leaves room for as many lines as the wrap needs; the floor of 1
        // keeps the width positive when the number and the mark use up the row.
        const int textHeight = QFontMetrics(option.font)
                                   .boundingRect(QRect(0, 0, std::max(title.width(), 1), 100000),
                                                 Qt::AlignLeft | Qt::TextWordWrap, index.data(Qt::DisplayRole).toString())
                                   .height();
        const int pad = kit::zoomedPixels(4, zoom);
        // The tallest of three wins: the style's own height, the zoomed 24, and the text with
        // padding above and below. With padding 4 and two lines that are 30 high together, the row
        // becomes 38 unless the style asks for more.
        return QSize(std::min(base.width(), kit::zoomedPixels(120, zoom)),
                     std::max({base.height(), kit::zoomedPixels(24, zoom), textHeight + 2 * pad}));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString title = opt.text;
        // With the text cleared, the style draws the rest of the item, such as its background and
        // selection; left in, the title would be drawn twice.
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
        // From here `rect` shrinks to the title's room. titleRect repeats these steps for
        // measuring, so a change to one has to be made in the other, or row heights stop matching
        // what is drawn. With a row starting at 0, a gap of 6 and a number column of 40, the title
        // starts at 51 here and at 52 in titleRect: the drawn title has a pixel more than was
        // measured.
        rect.setLeft(numberBox.right() + gap);
        const QVariant mark = index.data(KeyByEventFrame::markRole);
        switch (m_mark) {
        case EventRowMark::count:
            // A row without a mark converts to 0, so no capsule is drawn and the title keeps that
            // space.
            if (const qint64 count = mark.toLongLong(); count >= 1)
                rect.setRight(paintCount(painter, rect, count, selected, pal, zoom) - gap);
            break;
        case EventRowMark::check:
            if (mark.toBool()) {
                const int side = kit::zoomedPixels(12, zoom);
                const QColor green = selected ? pal.color(QPalette::HighlightedText) : brandGreen().resolved(pal);
                const QPixmap pixmap = symbolPixmap(QStringLiteral("checkmark.circle.fill"), QSize(side, side), green,
                                                    painter->device()->devicePixelRatioF());
                // QRect::right() is the last column inside the rectangle, hence the + 1: with
                // right at 323 and a side of 12, the pixmap covers 312 to 323.
                painter->drawPixmap(QPoint(rect.right() - side + 1, rect.center().y() - side / 2), pixmap);
                rect.setRight(rect.right() - side - gap);
            }
            break;
        }
        // Set after the mark, because paintCount leaves its own pen on the painter.
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title);
        painter->restore();
    }

    // Where the title of a row drawn in `row` goes: after the number, before
    // the mark.
    QRect titleRect(const QRect& row, const QModelIndex& index, const QFont& font, double zoom) const
    {
        const int gap = kit::zoomedPixels(6, zoom);
        QRect rect = row.adjusted(gap, 0, -gap, 0);
        rect.setLeft(rect.left() + kit::zoomedPixels(40, zoom) + gap);
        const QVariant mark = index.data(KeyByEventFrame::markRole);
        switch (m_mark) {
        case EventRowMark::count:
            if (const qint64 count = mark.toLongLong(); count >= 1) {
                const QFontMetrics metrics(kit::font(10, zoom));
                const int height = metrics.height() + 2;
                // Has to equal the capsule's width in paintCount, including the floor at its
                // height, or titles would be wrapped for the wrong room.
                const int width
                    = std::max(height, metrics.horizontalAdvance(QString::number(count)) + 2 * kit::zoomedPixels(5, zoom));
                rect.setRight(rect.right() - width - gap);
            }
            break;
        case EventRowMark::check:
            // For a row 330 wide with a gap of 6 and a mark of 12, the right edge goes from 323 to
            // 305; with the left edge at 52 the title gets 254 pixels.
            if (mark.toBool())
                rect.setRight(rect.right() - kit::zoomedPixels(12, zoom) - gap);
            break;
        }
        (void)font;
        return rect;
    }

private:
    // The count on a tinted capsule at the end of `rect`; returns the
    // capsule's left edge.
    static int paintCount(QPainter* painter, const QRect& rect, qint64 count, bool selected, const QPalette& pal,
                          double zoom)
    {
        // Kept so that it can be put back at the end: the title is drawn after the capsule with
        // the same painter.
        const QFont rowFont = painter->font();
        const QFont badgeFont = kit::font(10, zoom);
        const QFontMetrics metrics(badgeFont);
        const QString label = QString::number(count);
        const int height = metrics.height() + 2;
        // At least as wide as it is tall. With a height of 14, a digit 3 wide and 5 of padding on
        // each side come to 13, which is raised to 14, and the corner radius of 7 then makes a
        // circle.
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

    // Asked for the zoom and the viewport width at each call, so the delegate must not outlive it;
    // useEventRows makes the view its parent.
    QAbstractItemView* m_view;
    EventRowMark m_mark;
};

} // namespace
} // namespace key_by_event_frame

// Leaves m_list null until the derived constructor calls makeList. The lambda calls the pure
// virtual refresh(), so it may run only once the derived object is complete; nothing in this
// constructor schedules it.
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

    // With `this` as the receiver, Qt drops both connections when the frame is destroyed, so the
    // store may outlive it.
    connect(&store, &StoreFace::databaseChanged, this, &KeyByEventFrame::scheduleRefresh);
    connect(&store, &StoreFace::databaseSwitched, this, &KeyByEventFrame::scheduleRefresh);
}

void KeyByEventFrame::focusList()
{
    m_list->setFocus(Qt::OtherFocusReason);
}

FlowEventList KeyByEventFrame::flowEventList()
{
    // The callbacks hold `this` and read m_list when they are called. They can be handed out
    // before makeList, but must not be called before it or after the frame is gone.
    FlowEventList eventList;
    eventList.isFocused = [this] { return m_list->hasFocus(); };
    eventList.focus = [this] { focusList(); };
    return eventList;
}

void KeyByEventFrame::useEventRows(EventRowMark mark)
{
    // setItemDelegate takes no ownership; the delegate is deleted with the list because the list
    // is its parent.
    m_list->setItemDelegate(new key_by_event_frame::EventRowDelegate(m_list, mark));
    // A long title takes a second line: the rows are as tall as their
    // titles need at the list's width, worked out again as it changes.
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    m_list->setResizeMode(QListView::Adjust);
}

QListWidget* KeyByEventFrame::makeList(QWidget* above)
{
    // The cast holds because the constructor gives m_left a QVBoxLayout.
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
    // Widgets stack in the order they are added, with the detail kept last: with one header at 0
    // and the detail at 1, a second header goes in at 1 and the detail moves to 2.
    const int at = m_detail ? m_rightLayout->indexOf(m_detail) : m_rightLayout->count();
    m_rightLayout->insertWidget(at, widget);
}

void KeyByEventFrame::refillList(const std::function<void()>& fill)
{
    // Keeps the clearing and the selecting done by `fill` from being reported as a user's choice.
    // Slots on the list's signals hear nothing, so the pane has to bring its detail up to date
    // itself.
    const QSignalBlocker block(m_list);
    const int scrolled = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    m_list->clear();
    fill();
    // Comes after `fill`, since both clearing the list and making a row current can move the view.
    // setValue holds the old position within the bar's present range.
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
            // When ids repeat, the first matching row is taken.
            if (chosen && row.id == *chosen && !current)
                current = item;
        }
        if (current) {
            m_list->setCurrentItem(current);
            // listChoice reads the selection and not the current item, so the row has to be
            // selected as well as current.
            current->setSelected(true);
        } else {
            m_list->clearSelection();
        }
    });
}

QStringList KeyByEventFrame::cutEventRows() const
{
    QStringList cut;
    auto* delegate = dynamic_cast<key_by_event_frame::EventRowDelegate*>(m_list->itemDelegate());
    if (!delegate)
        return cut;
    const double zoom = ZoomEnvironment::zoom(m_list);
    const QFontMetrics metrics(m_list->font());
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        const QModelIndex index = m_list->model()->index(i, 0);
        const QString title = item->data(Qt::DisplayRole).toString();
        const QRect room = delegate->titleRect(m_list->visualItemRect(item), index, m_list->font(), zoom);
        const QRect needed = metrics.boundingRect(QRect(0, 0, std::max(room.width(), 1), 100000),
                                                  Qt::AlignLeft | Qt::TextWordWrap, title);
        if (needed.height() > room.height() || needed.width() > room.width())
            cut << title;
    }
    return cut;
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
    // Must come before `make`, which therefore runs while m_detail is null. `make` has to return a
    // widget, as the result is used without a check.
    dropDetail();
    m_detail = make(m_right);
    // A new empty state has missed earlier zoom changes, so it is given the present zoom here;
    // event() passes on later ones.
    if (auto* empty = qobject_cast<EmptyState*>(m_detail))
        empty->setZoom(ZoomEnvironment::zoom(this));
    m_rightLayout->addWidget(m_detail, 1);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_detail->show();
}

void KeyByEventFrame::dropDetail()
{
    // A field of the detail being edited hands in its value while the
    // detail and this pane are whole, not from its destructor.
    commitFieldBeingEditedIn(m_detail);
    // Deleted at once, not later, so no code of the old detail may still be running when this is
    // called. The layout lets go of the widget by itself.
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
    // The zoom is set before appear(), so what the pane builds there finds the split already
    // scaled. Both run on every show event, also when the pane returns after being hidden, so an
    // override of appear() must bear repeated calls.
    applyZoom();
    appear();
}

bool KeyByEventFrame::event(QEvent* event)
{
    // The event type is obtained from a call, so it is compared here rather than in a switch. The
    // event still goes on to QWidget afterwards.
    if (event->type() == ZoomEnvironment::changeEventType()) {
        applyZoom();
        if (auto* empty = qobject_cast<EmptyState*>(m_detail))
            empty->setZoom(ZoomEnvironment::zoom(this));
        scheduleRefresh();
    }
    return QWidget::event(event);
}

} // namespace qvl
