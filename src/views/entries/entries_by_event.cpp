#include "views/entries/entries_by_event.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/resizable_split.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/per_meet_memory.h"
#include "views/common/view_lookups.h"
#include "views/entries/individual_entry_pane.h"
#include "views/entries/relay_entry_pane.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace entries_by_event {
namespace {

const QString kPrefix = QString::fromLatin1(kEntriesEventPrefix);

ZFont captionFont()
{
    ZFont font = ZFont::textStyle(TextStyle::caption);
    font.size = 10;
    font.base.setPixelSize(10);
    return font;
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    kit::setTextColor(line, kit::separator(parent->palette()));
    return line;
}

// Draws an event's row: "#12A" in a 40-point column, the title, and the
// team's count as a badge on a tinted capsule. Drawn rather than built of
// labels so that the selected row's colours reach every part of it.
class EventRowDelegate : public QStyledItemDelegate {
public:
    explicit EventRowDelegate(QWidget* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        const double zoom = ZoomEnvironment::zoom(m_view);
        return QSize(base.width(), std::max(base.height(), kit::zoomedPixels(24, zoom)));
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
        painter->drawText(numberBox, Qt::AlignRight | Qt::AlignVCenter, index.data(kEventNumberRole).toString());
        rect.setLeft(numberBox.right() + gap);

        const qint64 count = index.data(kEventCountRole).toLongLong();
        if (count >= 1) {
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
            painter->setFont(opt.font);
            rect.setRight(badge.left() - gap);
        }
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(opt.font).elidedText(title, Qt::ElideRight, rect.width()));
        painter->restore();
    }

private:
    QWidget* m_view;
};

} // namespace
} // namespace entries_by_event

namespace entries_by_event {
namespace {
DivingEntryPaneMaker& divingEntryPaneMaker()
{
    static DivingEntryPaneMaker maker;
    return maker;
}
} // namespace
} // namespace entries_by_event

void setDivingEntryPaneMaker(DivingEntryPaneMaker maker)
{
    entries_by_event::divingEntryPaneMaker() = std::move(maker);
}

// The pane each kind of event gets. The entry panes of each kind come in
// their own files; until one is there, its place says so.
QWidget* EntriesByEvent::makePane(EntryPaneKind kind, const std::optional<QUuid>& eventID)
{
    switch (kind) {
    case EntryPaneKind::none:
        return new EmptyState(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Pick an event"), QString(),
                              m_right);
    case EntryPaneKind::individual: {
        FlowEventList eventList;
        eventList.isFocused = [this] { return m_list->hasFocus(); };
        eventList.focus = [this] { focusEventList(); };
        return new IndividualEntryPane(m_store, m_meetID, m_teamID, eventID.value_or(QUuid()),
                                       IndividualPaneState{&m_filter, &m_swimUp, &m_onlyQualified}, eventList,
                                       m_right);
    }
    case EntryPaneKind::relay: {
        FlowEventList eventList;
        eventList.isFocused = [this] { return m_list->hasFocus(); };
        eventList.focus = [this] { focusEventList(); };
        return new RelayEntryPane(m_store, m_meetID, m_teamID, eventID.value_or(QUuid()), eventList, m_dataWindow,
                                  m_right);
    }
    case EntryPaneKind::diving:
        if (const DivingEntryPaneMaker& maker = entries_by_event::divingEntryPaneMaker()) {
            FlowEventList eventList;
            eventList.isFocused = [this] { return m_list->hasFocus(); };
            eventList.focus = [this] { focusEventList(); };
            return maker(m_store, m_meetID, m_teamID, eventID.value_or(QUuid()), eventList, m_right);
        }
        return new EmptyState(QStringLiteral("figure.pool.swim"), QStringLiteral("Diving entries"),
                              QStringLiteral("Entering divers is not available yet."), m_right);
    }
    return new QWidget(m_right);
}

EntriesByEvent::EntriesByEvent(DatabaseStore& store, const QUuid& meetID, const QUuid& teamID, QWidget* parent,
                               UserDefaults* defaults)
    : QWidget(parent), m_store(store), m_defaults(defaults ? *defaults : UserDefaults::standard()), m_meetID(meetID),
      m_teamID(teamID)
{
    setObjectName(QStringLiteral("entriesByEvent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_list = new QListWidget(left);
    m_list->setObjectName(QStringLiteral("entryEventList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftLayout->addWidget(m_list);
    m_list->setItemDelegate(new entries_by_event::EventRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &EntriesByEvent::listSelectionChanged);

    m_right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(m_right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    m_header = new QWidget(m_right);
    m_header->setObjectName(QStringLiteral("eventNavigationHeader"));
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setSpacing(8);
    ZoomedPadding::apply(m_header, Edges(Edge::leading) | Edge::trailing, 10);
    ZoomedPadding::apply(m_header, Edges(Edge::top) | Edge::bottom, 6);
    const QKeySequence previousKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Up);
    const QKeySequence nextKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Down);
    m_previous = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp),
                                 localized(QStringLiteral("Previous Event")), m_header);
    m_previous->setShortcut(previousKey);
    m_previous->setToolTip(localized(QStringLiteral("Previous event (%1)")).arg(previousKey.toString(QKeySequence::NativeText)));
    m_next = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                             localized(QStringLiteral("Next Event")), m_header);
    m_next->setShortcut(nextKey);
    m_next->setToolTip(localized(QStringLiteral("Next event (%1)")).arg(nextKey.toString(QKeySequence::NativeText)));
    for (QPushButton* button : {m_previous, m_next}) {
        button->setFocusPolicy(Qt::TabFocus);
        ZoomedControlSize::apply(button, ControlSize::small);
    }
    connect(m_previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(+1); });
    m_number = entries_by_event::plainLabel(QString(), m_header);
    kit::setTextColor(m_number, kit::secondaryText(palette()));
    m_title = entries_by_event::plainLabel(QString(), m_header);
    QFont semibold = m_title->font();
    semibold.setWeight(QFont::DemiBold);
    m_title->setFont(semibold);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_counter = entries_by_event::plainLabel(QString(), m_header);
    ZoomedFont::apply(m_counter, entries_by_event::captionFont());
    kit::setTextColor(m_counter, kit::secondaryText(palette()));
    headerLayout->addWidget(m_previous);
    headerLayout->addWidget(m_next);
    headerLayout->addWidget(m_number);
    headerLayout->addWidget(m_title, 1);
    headerLayout->addWidget(m_counter);
    rightLayout->addWidget(m_header);
    m_headerDivider = entries_by_event::horizontalDivider(m_right);
    rightLayout->addWidget(m_headerDivider);

    SplitGeometry geometry;
    geometry.key = QStringLiteral("entries.events");
    geometry.defaultWidth = 330;
    geometry.minWidth = 200;
    geometry.maxWidth = 520;
    geometry.trailingMin = 560;
    m_split = new ResizableSplit(geometry, left, m_right, this);
    layout->addWidget(m_split);

    connect(&store, &DatabaseStore::databaseChanged, this, &EntriesByEvent::scheduleRefresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &EntriesByEvent::scheduleRefresh);
    refresh();
}

void EntriesByEvent::setMeetID(const QUuid& meetID)
{
    if (meetID == m_meetID)
        return;
    m_meetID = meetID;
    refresh();
}

void EntriesByEvent::setTeamID(const QUuid& teamID)
{
    if (teamID == m_teamID)
        return;
    m_teamID = teamID;
    refresh();
}

std::vector<MeetEvent> EntriesByEvent::listedEvents() const
{
    return listedEntryEvents(lookupMeetForView(m_store, m_meetID));
}

std::optional<MeetEvent> EntriesByEvent::selectedEvent() const
{
    if (!m_eventID)
        return std::nullopt;
    const Meet meet = lookupMeetForView(m_store, m_meetID);
    for (const MeetEvent& event : meet.events) {
        if (event.id == *m_eventID)
            return event;
    }
    return std::nullopt;
}

void EntriesByEvent::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    refresh();
    // The first selection is a change like any later one: a remembered event
    // that is gone gives way to the first, which becomes the memory.
    if (!m_eventID)
        selectEvent(initialEventID(listedEvents(), rememberedEventID(entries_by_event::kPrefix, m_meetID, m_defaults)));
    else if (QListWidgetItem* item = m_list->currentItem())
        m_list->scrollToItem(item);
}

void EntriesByEvent::selectEvent(const std::optional<QUuid>& eventID)
{
    if (eventID == m_eventID)
        return;
    m_eventID = eventID;
    selectInList();
    const auto listed = listedEvents();
    rebuildHeader(listed);
    rebuildPane();
    if (!m_appeared)
        return;
    if (eventID) {
        if (QListWidgetItem* item = m_list->currentItem())
            m_list->scrollToItem(item);
    }
    rememberEventID(eventID, entries_by_event::kPrefix, m_meetID, m_defaults);
}

void EntriesByEvent::selectInList()
{
    const QSignalBlocker block(m_list);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (m_eventID && item->data(kEventIDRole).toUuid() == *m_eventID) {
            if (!item->isSelected() || m_list->currentItem() != item) {
                m_list->setCurrentItem(item);
                item->setSelected(true);
            }
            return;
        }
    }
    m_list->clearSelection();
}

void EntriesByEvent::step(int delta)
{
    if (const auto next = steppedEventID(listedEvents(), m_eventID, delta))
        selectEvent(next);
}

void EntriesByEvent::focusEventList()
{
    m_list->setFocus(Qt::OtherFocusReason);
}

void EntriesByEvent::listSelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    std::optional<QUuid> chosen;
    if (!selected.isEmpty())
        chosen = selected.first()->data(kEventIDRole).toUuid();
    selectEvent(chosen);
}

void EntriesByEvent::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void EntriesByEvent::refresh()
{
    const auto listed = listedEvents();
    rebuildList(listed);
    rebuildHeader(listed);
    rebuildPane();
}

void EntriesByEvent::rebuildList(const std::vector<MeetEvent>& listed)
{
    const QSignalBlocker block(m_list);
    const int scrolled = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    m_list->clear();
    QListWidgetItem* current = nullptr;
    const Preferences& prefs = m_store.db().preferences;
    for (const MeetEvent& event : listed) {
        auto* item = new QListWidgetItem(m_list);
        const QString title = event.title(prefs.genderDesignation, prefs.openDesignation);
        item->setData(Qt::DisplayRole, title);
        item->setData(Qt::ToolTipRole, title);
        item->setData(kEventIDRole, event.id);
        item->setData(kEventNumberRole, eventNumberText(event));
        item->setData(kEventCountRole, teamEntryCount(m_meetID, m_teamID, event.id, m_store.index()));
        if (m_eventID && event.id == *m_eventID && !current)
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

void EntriesByEvent::rebuildHeader(const std::vector<MeetEvent>& listed)
{
    const bool shown = !listed.empty();
    m_header->setVisible(shown);
    m_headerDivider->setVisible(shown);
    const EventNavigation nav = eventNavigation(listed, m_eventID);
    m_previous->setEnabled(nav.previousEnabled);
    m_next->setEnabled(nav.nextEnabled);
    const auto selected = selectedEvent();
    m_number->setVisible(selected.has_value());
    m_title->setVisible(selected.has_value());
    if (selected) {
        const Preferences& prefs = m_store.db().preferences;
        m_number->setText(eventNumberText(*selected));
        m_title->setText(selected->title(prefs.genderDesignation, prefs.openDesignation));
        m_title->setToolTip(m_title->text());
    }
    m_counter->setVisible(nav.position.has_value());
    m_counter->setText(nav.counter);
}

void EntriesByEvent::setDataWindow(DataWindowStore* dataWindow)
{
    m_dataWindow = dataWindow;
    if (auto* relays = qobject_cast<RelayEntryPane*>(m_pane))
        relays->setDataWindow(dataWindow);
}

void EntriesByEvent::rebuildPane()
{
    const auto selected = selectedEvent();
    const EntryPaneKind kind = entryPaneKind(selected);
    const std::optional<QUuid> eventID = selected ? std::optional<QUuid>(selected->id) : std::nullopt;
    if (m_pane && kind == m_paneKind) {
        m_paneEventID = eventID;
        if (auto* pane = qobject_cast<EntryPane*>(m_pane); pane && eventID)
            pane->setContext(m_meetID, m_teamID, *eventID);
        return;
    }
    delete m_pane;
    m_pane = makePane(kind, eventID);
    m_pane->setObjectName(QStringLiteral("entryPane"));
    if (auto* empty = qobject_cast<EmptyState*>(m_pane))
        empty->setZoom(ZoomEnvironment::zoom(this));
    m_paneKind = kind;
    m_paneEventID = eventID;
    static_cast<QVBoxLayout*>(m_right->layout())->addWidget(m_pane, 1);
}

void EntriesByEvent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_split->setZoom(ZoomEnvironment::zoom(this));
    appear();
}

bool EntriesByEvent::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        m_split->setZoom(ZoomEnvironment::zoom(this));
        if (auto* empty = qobject_cast<EmptyState*>(m_pane))
            empty->setZoom(ZoomEnvironment::zoom(this));
        scheduleRefresh();
    }
    return QWidget::event(event);
}

} // namespace qvl
