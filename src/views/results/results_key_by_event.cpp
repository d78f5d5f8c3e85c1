#include "views/results/results_key_by_event.h"

#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/entries/entries_by_event_model.h"
#include "views/results/event_results_pane.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl {

namespace {

// An event's row: "#12A" in a 40-point column, the title, and a check mark
// when the event has swims.
class ResultsEventRowDelegate : public QStyledItemDelegate {
public:
    explicit ResultsEventRowDelegate(QWidget* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        return QSize(base.width(), std::max(base.height(), kit::zoomedPixels(24, ZoomEnvironment::zoom(m_view))));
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
                          index.data(ResultsKeyByEvent::numberRole).toString());
        rect.setLeft(numberBox.right() + gap);
        if (index.data(ResultsKeyByEvent::checkedRole).toBool()) {
            const int side = kit::zoomedPixels(12, zoom);
            const QColor green = selected ? pal.color(QPalette::HighlightedText) : brandGreen().resolved(pal);
            const QPixmap mark = symbolPixmap(QStringLiteral("checkmark.circle.fill"), QSize(side, side), green,
                                              painter->device()->devicePixelRatioF());
            painter->drawPixmap(QPoint(rect.right() - side + 1, rect.center().y() - side / 2), mark);
            rect.setRight(rect.right() - side - gap);
        }
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(opt.font).elidedText(title, Qt::ElideRight, rect.width()));
        painter->restore();
    }

private:
    QWidget* m_view;
};

DivingResultsPaneMaker& divingResultsPaneMaker()
{
    static DivingResultsPaneMaker maker;
    return maker;
}

} // namespace

void setDivingResultsPaneMaker(DivingResultsPaneMaker maker) { divingResultsPaneMaker() = std::move(maker); }

ResultsKeyByEvent::ResultsKeyByEvent(DatabaseStore& store, const QUuid& meetID, QWidget* parent,
                                     UserDefaults* defaults)
    : QWidget(parent), m_store(store), m_model(store, meetID, defaults ? *defaults : UserDefaults::standard())
{
    setObjectName(QStringLiteral("resultsKeyByEvent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("resultsEventList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new ResultsEventRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ResultsKeyByEvent::listSelectionChanged);

    m_right = new QWidget(this);
    m_rightLayout = new QVBoxLayout(m_right);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setSpacing(0);

    SplitGeometry geometry;
    geometry.key = QStringLiteral("results.events");
    geometry.defaultWidth = 330;
    geometry.minWidth = 200;
    geometry.maxWidth = 520;
    // Room for the swims list beside the result editor: in the smallest
    // window the events list gives way first, down to its minimum.
    geometry.trailingMin = 630;
    m_split = new ResizableSplit(geometry, m_list, m_right, this);
    layout->addWidget(m_split);

    connect(&store, &DatabaseStore::databaseChanged, this, &ResultsKeyByEvent::scheduleRefresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &ResultsKeyByEvent::scheduleRefresh);
    refresh();
}

ResultsKeyByEvent::~ResultsKeyByEvent()
{
    // The pane works on this view's state: it goes first.
    m_list->disconnect(this);
    delete m_detail;
}

EventResultsPane* ResultsKeyByEvent::pane() const
{
    return qobject_cast<EventResultsPane*>(m_detail);
}

void ResultsKeyByEvent::setMeetID(const QUuid& meetID)
{
    if (meetID == m_model.meetID())
        return;
    m_model.setMeetID(meetID);
    refresh();
}

void ResultsKeyByEvent::chooseEvent(const std::optional<QUuid>& eventID)
{
    m_model.setEventID(eventID);
    rebuildList();
    rebuildDetail();
}

void ResultsKeyByEvent::focusEventList()
{
    m_list->setFocus(Qt::OtherFocusReason);
}

void ResultsKeyByEvent::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_model.chooseInitialEvent();
    refresh();
    if (QListWidgetItem* item = m_list->currentItem())
        m_list->scrollToItem(item);
}

void ResultsKeyByEvent::listSelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    std::optional<QUuid> chosen;
    if (!selected.isEmpty())
        chosen = selected.first()->data(eventIDRole).toUuid();
    m_model.setEventID(chosen);
    rebuildDetail();
}

void ResultsKeyByEvent::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void ResultsKeyByEvent::refresh()
{
    m_model.databaseChanged();
    rebuildList();
    rebuildDetail();
}

void ResultsKeyByEvent::rebuildList()
{
    const QSignalBlocker block(m_list);
    const int scrolled = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    m_list->clear();
    const Preferences& prefs = m_store.db().preferences;
    QListWidgetItem* current = nullptr;
    for (const MeetEvent& event : m_model.events()) {
        auto* item = new QListWidgetItem(m_list);
        const QString title = event.title(prefs.genderDesignation, prefs.openDesignation);
        item->setData(Qt::DisplayRole, title);
        item->setData(Qt::ToolTipRole, title);
        item->setData(eventIDRole, event.id);
        item->setData(numberRole, eventNumberText(event));
        item->setData(checkedRole, m_model.eventHasSwims(event));
        if (m_model.eventID() == event.id)
            current = item;
    }
    if (current) {
        m_list->setCurrentItem(current);
        current->setSelected(true);
    } else {
        m_list->clearSelection();
    }
    if (QScrollBar* bar = m_list->verticalScrollBar())
        bar->setValue(scrolled);
}

FlowEventList ResultsKeyByEvent::flowEventList()
{
    FlowEventList list;
    list.isFocused = [this] { return m_list->hasFocus(); };
    list.focus = [this] { focusEventList(); };
    return list;
}

void ResultsKeyByEvent::rebuildDetail()
{
    const ResultsDetailKind kind = m_model.detailKind();
    const QString message = m_model.noEventMessage();
    if (kind == ResultsDetailKind::swims && m_detailKind == kind && pane()) {
        pane()->setEvent(*m_model.selectedEvent());
        return;
    }
    if (auto* diving = qobject_cast<DivingResultsHostPane*>(m_detail); diving && kind == ResultsDetailKind::diving) {
        diving->setContext(m_model.meetID(), m_model.selectedEvent()->id);
        return;
    }
    if (m_detail && kind == m_detailKind && kind != ResultsDetailKind::swims && message == m_detailMessage)
        return;
    delete m_detail;
    m_detail = nullptr;
    m_detailKind = kind;
    m_detailMessage = message;
    switch (kind) {
    case ResultsDetailKind::none:
        m_detail = new EmptyState(QStringLiteral("arrow.left"), QStringLiteral("Pick an event"), message, m_right);
        break;
    case ResultsDetailKind::diving:
        if (const DivingResultsPaneMaker& maker = divingResultsPaneMaker()) {
            m_detail = maker(m_store, m_model.meetID(), m_model.selectedEvent()->id, m_right);
            break;
        }
        m_detail = new EmptyState(QStringLiteral("figure.pool.swim"), QStringLiteral("Diving results"),
                                  QStringLiteral("Keying dives and diving scores is not available yet."),
                                  m_right);
        break;
    case ResultsDetailKind::swims:
        m_detail = new EventResultsPane(m_store, m_model.meetID(), *m_model.selectedEvent(), m_model.state(),
                                        flowEventList(), m_right);
        break;
    }
    if (auto* empty = qobject_cast<EmptyState*>(m_detail))
        empty->setZoom(ZoomEnvironment::zoom(this));
    m_rightLayout->addWidget(m_detail, 1);
    m_detail->show();
}

void ResultsKeyByEvent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_split->setZoom(ZoomEnvironment::zoom(this));
    appear();
}

bool ResultsKeyByEvent::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        m_split->setZoom(ZoomEnvironment::zoom(this));
        if (auto* empty = qobject_cast<EmptyState*>(m_detail))
            empty->setZoom(ZoomEnvironment::zoom(this));
        scheduleRefresh();
    }
    return QWidget::event(event);
}

} // namespace qvl
