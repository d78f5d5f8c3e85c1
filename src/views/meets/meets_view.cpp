#include "views/meets/meets_view.h"

#include "app/navigation_state.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/search_field.h"
#include "ui/zoom_environment.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace {

constexpr int kIDRole = Qt::UserRole + 1;
constexpr int kDetailRole = Qt::UserRole + 2;

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

QFrame* divider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, kit::separator(pal));
    line->setPalette(pal);
    return line;
}

// Two lines per meet: the name, medium weight, and the caption line with its
// dates, course, event counts and results.
class MeetRowDelegate : public QStyledItemDelegate {
public:
    MeetRowDelegate(double zoom, QObject* parent) : QStyledItemDelegate(parent), m_zoom(zoom) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        const QRect box = option.rect.adjusted(px(10, m_zoom), px(5, m_zoom), -px(10, m_zoom), -px(5, m_zoom));
        const QFont nameFont = kit::font(kit::bodySize, m_zoom, QFont::Medium);
        const QFont detailFont = kit::font(kit::captionSize, m_zoom);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics detailMetrics(detailFont);
        painter->save();
        painter->setFont(nameFont);
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect nameBox(box.left(), box.top(), box.width(), nameMetrics.height());
        painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, box.width()));
        painter->setFont(detailFont);
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : kit::secondaryText(pal));
        const QRect detailBox(box.left(), nameBox.bottom() + px(2, m_zoom), box.width(), detailMetrics.height());
        painter->drawText(detailBox, Qt::AlignLeft | Qt::AlignVCenter,
                          detailMetrics.elidedText(index.data(kDetailRole).toString(), Qt::ElideRight, box.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(option);
        Q_UNUSED(index);
        const QFontMetrics nameMetrics(kit::font(kit::bodySize, m_zoom, QFont::Medium));
        const QFontMetrics detailMetrics(kit::font(kit::captionSize, m_zoom));
        return {px(280, m_zoom), nameMetrics.height() + detailMetrics.height() + px(12, m_zoom)};
    }

private:
    double m_zoom;
};

} // namespace

MeetsView::MeetsView(DatabaseStore& store, NavigationState& navigation, DataWindowStore& dataWindow,
                     UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_model(store, navigation, dataWindow, defaults)
{
    setObjectName(QStringLiteral("meetsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model.appeared();
    connect(&m_model, &MeetsPageModel::changed, this, &MeetsView::refresh);
    connect(&store, &DatabaseStore::databaseChanged, this, &MeetsView::refresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &MeetsView::refresh);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, [this] {
        m_model.dataWindowChanged();
        refresh();
    });
    connect(&dataWindow, &DataWindowStore::teamSeasonChanged, this, &MeetsView::refresh);
    rebuild();
}

bool MeetsView::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom)
        scheduleRebuild();
    return QWidget::event(event);
}

void MeetsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

void MeetsView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void MeetsView::rebuild()
{
    m_zoom = ZoomEnvironment::zoom(this);
    const double zoom = m_zoom;
    delete m_body;
    m_shownRows.clear();
    m_detailMeetID.reset();
    m_detailPlaceholderKey.clear();

    m_body = new QWidget(this);
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // ----- the list column -----
    m_column = new QWidget(m_body);
    m_column->setObjectName(QStringLiteral("meetsListColumn"));
    m_column->setFixedWidth(px(300, zoom));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new SearchField(QStringLiteral("Meet name or pool"), m_column);
    m_search->setZoom(zoom);
    m_search->setText(m_model.search());
    auto* searchBox = new QWidget(m_column);
    auto* searchLayout = new QVBoxLayout(searchBox);
    const int margin = px(8, zoom);
    searchLayout->setContentsMargins(margin, margin, margin, margin);
    searchLayout->addWidget(m_search);
    column->addWidget(searchBox);
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });

    m_showEarlier = new QCheckBox(localized(QStringLiteral("Show earlier meets")), m_column);
    m_showEarlier->setObjectName(QStringLiteral("showEarlierBox"));
    connect(m_showEarlier, &QCheckBox::toggled, this, [this](bool on) { m_model.setShowEarlier(on); });
    m_line = new DataWindowShowingLine(&m_model.dataWindow(), m_model.detailText(), m_showEarlier, m_column);
    m_line->setZoom(zoom);
    connect(m_line, &DataWindowShowingLine::preferencesRequested, this,
            [this] { m_model.navigation().setSelection(SidebarItem::preferences); });
    auto* lineBox = new QWidget(m_column);
    auto* lineLayout = new QVBoxLayout(lineBox);
    lineLayout->setContentsMargins(margin, 0, margin, px(6, zoom));
    lineLayout->addWidget(m_line);
    column->addWidget(lineBox);

    m_list = new QListWidget(m_column);
    m_list->setObjectName(QStringLiteral("meetsList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setItemDelegate(new MeetRowDelegate(zoom, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &MeetsView::listSelectionChanged);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &MeetsView::showContextMenu);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_model.selectOnly({item->data(kIDRole).toUuid()});
    });
    ListKeyCommands::install(m_list, [this] { m_model.deleteMeets(m_model.selection()); });

    column->addWidget(divider(QFrame::HLine, m_column));
    auto* bar = new QWidget(m_column);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(margin, margin, margin, margin);
    barRow->setSpacing(px(6, zoom));
    const QColor ink = palette().color(QPalette::ButtonText);
    m_add = new QPushButton(kit::symbol(QStringLiteral("calendar.badge.plus"), ink), localized(QStringLiteral("Add Meet")), bar);
    m_add->setObjectName(QStringLiteral("addMeetButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addMeet(); });
    m_duplicate = new QToolButton(bar);
    m_duplicate->setObjectName(QStringLiteral("duplicateButton"));
    m_duplicate->setIcon(kit::symbol(QStringLiteral("square.split.2x2"), ink));
    m_duplicate->setToolTip(localized(QStringLiteral("Duplicate the selected meets")));
    m_duplicate->setAccessibleName(localized(QStringLiteral("Duplicate")));
    connect(m_duplicate, &QToolButton::clicked, this, [this] { m_model.duplicateMeets(m_model.selection()); });
    m_delete = new QToolButton(bar);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)));
    m_delete->setToolTip(localized(QStringLiteral("Delete the selected meets")));
    m_delete->setAccessibleName(localized(QStringLiteral("Delete")));
    connect(m_delete, &QToolButton::clicked, this, [this] { m_model.deleteMeets(m_model.selection()); });
    barRow->addWidget(m_add);
    barRow->addWidget(m_duplicate);
    barRow->addWidget(m_delete);
    barRow->addStretch(1);
    m_eventsFromFile = nullptr;
    if (m_model.offersEventsFromFile()) {
        m_eventsFromFile = new QPushButton(kit::symbol(QStringLiteral("square.and.arrow.down"), ink),
                                           localized(QStringLiteral("Events from File…")), bar);
        m_eventsFromFile->setToolTip(localized(QStringLiteral(
            "Meet events from Zephane (.lxf / .lef) or a Hy-Tek events file (.ev3 / .hyv) — into a new meet or the "
            "selected one")));
        connect(m_eventsFromFile, &QPushButton::clicked, this, &MeetsView::runEventsFromFile);
        barRow->addWidget(m_eventsFromFile);
    }
    column->addWidget(bar);
    row->addWidget(m_column);
    m_divider = divider(QFrame::VLine, m_body);
    row->addWidget(m_divider);

    // ----- the detail -----
    m_detailHolder = new QWidget(m_body);
    auto* detailLayout = new QVBoxLayout(m_detailHolder);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_detailHolder, 1);

    layout()->addWidget(m_body);
    refresh();
}

void MeetsView::refresh()
{
    if (m_refreshing || !m_body)
        return;
    m_refreshing = true;
    const bool listShown = m_model.listShown();
    m_column->setVisible(listShown);
    m_divider->setVisible(listShown);
    showChecked(m_showEarlier, m_model.showEarlier());
    m_showEarlier->setVisible(m_model.offersShowEarlier());
    const QList<Meet> meets = m_model.visibleMeets();
    m_line->setDetail(m_model.detailText(meets.size()));
    if (m_search->text() != m_model.search()) {
        const QSignalBlocker block(m_search);
        m_search->setText(m_model.search());
    }
    refreshList(meets);
    const bool any = !m_model.selection().isEmpty();
    m_duplicate->setEnabled(any);
    m_delete->setEnabled(any);
    refreshDetail();
    m_refreshing = false;
}

void MeetsView::refreshList(const QList<Meet>& meets)
{
    QList<QStringList> rows;
    rows.reserve(meets.size());
    for (const Meet& meet : meets)
        rows.append({meet.id.toString(QUuid::WithoutBraces), meet.name, m_model.rowDetail(meet)});
    const QSignalBlocker block(m_list);
    if (rows != m_shownRows) {
        // Texts change in place while the rows stay (a name being typed);
        // otherwise the rows are made again.
        bool sameIDs = rows.size() == m_shownRows.size();
        for (qsizetype i = 0; sameIDs && i < rows.size(); ++i)
            sameIDs = rows.at(i).first() == m_shownRows.at(i).first();
        if (!sameIDs) {
            m_list->clear();
            for (const Meet& meet : meets) {
                auto* item = new QListWidgetItem(m_list);
                item->setData(kIDRole, meet.id);
            }
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QListWidgetItem* item = m_list->item(int(i));
            item->setText(rows.at(i).at(1));
            item->setData(kDetailRole, rows.at(i).at(2));
            item->setToolTip(rows.at(i).at(1));
        }
        m_shownRows = rows;
    }
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool selected = m_model.selection().contains(item->data(kIDRole).toUuid());
        if (item->isSelected() != selected)
            item->setSelected(selected);
    }
    m_list->viewport()->update();
}

void MeetsView::refreshDetail()
{
    const std::optional<QUuid> edited = m_model.editedMeetID();
    if (edited) {
        if (m_editor && m_detailMeetID == edited)
            return;
        delete m_detail;
        auto model = std::make_unique<MeetEditorModel>(m_model.store(), m_model.navigation(), m_model.defaults(),
                                                       *edited, [this] { return m_model.now(); });
        ListHiddenBinding binding{[this] { return m_model.listHidden(); },
                                  [this](bool hidden) { m_model.setListHidden(hidden); }};
        m_editor = new MeetEditor(std::move(model), binding, m_zoom, m_detailHolder);
        m_detail = m_editor;
        m_detailMeetID = edited;
        m_detailPlaceholderKey.clear();
        m_detailHolder->layout()->addWidget(m_detail);
        return;
    }
    const QString key = m_model.placeholderTitle();
    if (!m_editor && m_detail && key == m_detailPlaceholderKey)
        return;
    delete m_detail;
    auto* placeholder = new EmptyState(QStringLiteral("calendar"), m_model.placeholderTitle(),
                                       m_model.placeholderMessage(), m_detailHolder);
    placeholder->setZoom(m_zoom);
    m_detail = placeholder;
    m_detailMeetID.reset();
    m_detailPlaceholderKey = key;
    m_detailHolder->layout()->addWidget(m_detail);
}

void MeetsView::listSelectionChanged()
{
    if (m_refreshing)
        return;
    QSet<QUuid> ids;
    for (const QListWidgetItem* item : m_list->selectedItems())
        ids.insert(item->data(kIDRole).toUuid());
    m_model.setSelection(ids);
}

QSet<QUuid> MeetsView::idsAt(const QPoint& position) const
{
    QListWidgetItem* item = m_list->itemAt(position);
    if (!item)
        return {};
    // A menu opened on a selected row applies to the whole selection, on
    // another row to that row alone.
    if (item->isSelected())
        return m_model.selection();
    return {item->data(kIDRole).toUuid()};
}

void MeetsView::showContextMenu(const QPoint& position)
{
    const QSet<QUuid> ids = idsAt(position);
    if (ids.isEmpty())
        return;
    QMenu menu(this);
    const bool one = ids.size() == 1;
    menu.addAction(localized(QStringLiteral("Edit")), this, [this, ids] { m_model.selectOnly(ids); })->setEnabled(one);
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicateMeets(ids); });
    menu.addSeparator();
    menu.addAction(localized(QStringLiteral("Entries")), this,
                   [this, ids] { m_model.openMeet(ids, SidebarItem::entries); })
        ->setEnabled(one);
    menu.addAction(localized(QStringLiteral("Results")), this,
                   [this, ids] { m_model.openMeet(ids, SidebarItem::results); })
        ->setEnabled(one);
    menu.addSeparator();
    QAction* remove = menu.addAction(localized(QStringLiteral("Delete…")), this, [this, ids] { m_model.deleteMeets(ids); });
    remove->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)));
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void MeetsView::runEventsFromFile()
{
    if (!m_model.importEventsFromFile() || !m_model.eventsRequest())
        return;
    QPointer<MeetsView> self(this);
    meetEventsImportHooks().presentSheet(
        this, *m_model.eventsRequest(),
        [self] {
            if (self)
                self->m_model.eventsImportDone();
        },
        [self] {
            if (self)
                self->m_model.eventsSheetDismissed();
        });
}

} // namespace qvl
