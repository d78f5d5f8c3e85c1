#include "views/roster/teams_view.h"

#include "model/localization.h"
#include "store/database_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/roster_merge_actions.h"
#include "ui/zoom_environment.h"
#include "views/roster/roster_merge_sheets.h"
#include "views/roster/teams_editor.h"

#include <QDialog>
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

// Two lines per team: code and name in medium weight, and the caption line
// with the team type and its athlete counts.
class TeamRowDelegate : public QStyledItemDelegate {
public:
    TeamRowDelegate(double zoom, QObject* parent) : QStyledItemDelegate(parent), m_zoom(zoom) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        const QWidget* widget = option.widget;
        if (QStyle* style = widget ? widget->style() : nullptr)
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

QToolButton* barButton(const QString& title, const QString& symbol, const QColor& tint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(localized(title));
    button->setIcon(kit::symbol(symbol, tint));
    // The title under its symbol: four titled buttons side by side would not
    // fit the list column's width.
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TeamsView::TeamsView(const PageEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_model(environment.store)
{
    setObjectName(QStringLiteral("teamsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_model, &TeamsPageModel::changed, this, &TeamsView::refresh);
    connect(&m_model, &TeamsPageModel::mergeRequested, this, &TeamsView::openMergeSheet);
    connect(&environment.store, &DatabaseStore::databaseChanged, this, &TeamsView::refresh);
    connect(&environment.store, &DatabaseStore::databaseSwitched, this, &TeamsView::refresh);
    rebuild();
}

bool TeamsView::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom)
        scheduleRebuild();
    return QWidget::event(event);
}

void TeamsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

void TeamsView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void TeamsView::rebuild()
{
    m_zoom = ZoomEnvironment::zoom(this);
    const double zoom = m_zoom;
    delete m_body;
    m_shownRows.clear();
    m_detailTeamID.reset();
    m_detailKey.clear();

    m_body = new QWidget(this);
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // ----- the list column -----
    auto* column = new QWidget(m_body);
    column->setObjectName(QStringLiteral("teamsListColumn"));
    column->setFixedWidth(px(300, zoom));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    m_list = new QListWidget(column);
    m_list->setObjectName(QStringLiteral("teamsList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setItemDelegate(new TeamRowDelegate(zoom, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    columnLayout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TeamsView::listSelectionChanged);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &TeamsView::showContextMenu);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { m_model.editFirst({item->data(kIDRole).toUuid()}); });
    ListKeyCommands::install(m_list, [this] { m_model.deleteTeams(m_model.selection()); });

    columnLayout->addWidget(divider(QFrame::HLine, column));
    auto* bar = new QWidget(column);
    bar->setObjectName(QStringLiteral("teamsBottomBar"));
    auto* barRow = new QHBoxLayout(bar);
    const int margin = px(8, zoom);
    barRow->setContentsMargins(margin, margin, margin, margin);
    barRow->setSpacing(px(4, zoom));
    const QColor ink = palette().color(QPalette::ButtonText);
    m_add = barButton(QStringLiteral("Add Team"), QStringLiteral("plus"), ink, bar);
    m_add->setObjectName(QStringLiteral("addTeamButton"));
    connect(m_add, &QToolButton::clicked, this, [this] { m_model.newTeam(); });
    m_duplicate = barButton(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), ink, bar);
    m_duplicate->setObjectName(QStringLiteral("duplicateTeamsButton"));
    connect(m_duplicate, &QToolButton::clicked, this, [this] { m_model.duplicateTeams(m_model.selection()); });
    m_merge = barButton(QStringLiteral("Merge…"), QStringLiteral("arrow.triangle.merge"), ink, bar);
    m_merge->setObjectName(QStringLiteral("mergeTeamsButton"));
    m_merge->setToolTip(localized(QStringLiteral("Merge the selected teams into one (the same club under two codes)")));
    connect(m_merge, &QToolButton::clicked, this, [this] { m_model.mergeTeams(m_model.selection()); });
    m_delete = barButton(QStringLiteral("Delete"), QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a), bar);
    m_delete->setObjectName(QStringLiteral("deleteTeamsButton"));
    connect(m_delete, &QToolButton::clicked, this, [this] { m_model.deleteTeams(m_model.selection()); });
    for (QToolButton* button : {m_add, m_duplicate, m_merge, m_delete}) {
        button->setFont(kit::font(kit::smallControlSize, zoom));
        button->setIconSize(QSize(px(14, zoom), px(14, zoom)));
        barRow->addWidget(button);
    }
    barRow->addStretch(1);
    columnLayout->addWidget(bar);
    row->addWidget(column);
    row->addWidget(divider(QFrame::VLine, m_body));

    // ----- the detail -----
    m_detailHolder = new QWidget(m_body);
    auto* detailLayout = new QVBoxLayout(m_detailHolder);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_detailHolder, 1);

    layout()->addWidget(m_body);
    refresh();
}

void TeamsView::refresh()
{
    if (m_refreshing || !m_body)
        return;
    m_refreshing = true;
    refreshList();
    m_duplicate->setEnabled(m_model.canDuplicate());
    m_merge->setEnabled(m_model.canMerge());
    m_delete->setEnabled(m_model.canDelete());
    refreshDetail();
    publishMergeActions();
    m_refreshing = false;
}

void TeamsView::refreshList()
{
    const QList<Team> teams = m_model.listedTeams();
    QList<QStringList> rows;
    rows.reserve(teams.size());
    for (const Team& team : teams)
        rows.append({team.id.toString(QUuid::WithoutBraces), TeamsPageModel::rowTitle(team), m_model.rowDetail(team)});
    const QSignalBlocker block(m_list);
    if (rows != m_shownRows) {
        // Texts change in place while the rows stay (a name being typed);
        // otherwise the rows are made again.
        bool sameIDs = rows.size() == m_shownRows.size();
        for (qsizetype i = 0; sameIDs && i < rows.size(); ++i)
            sameIDs = rows.at(i).first() == m_shownRows.at(i).first();
        if (!sameIDs) {
            m_list->clear();
            for (const Team& team : teams) {
                auto* item = new QListWidgetItem(m_list);
                item->setData(kIDRole, team.id);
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

void TeamsView::refreshDetail()
{
    const TeamsPageModel::Detail kind = m_model.detail();
    if (kind == TeamsPageModel::Detail::editor) {
        const std::optional<QUuid> edited = m_model.editedTeamID();
        if (m_editor && m_detailTeamID == edited)
            return;
        delete m_detail;
        m_editor = new TeamEditor(m_model.store(), *edited, m_zoom, m_detailHolder);
        m_detail = m_editor;
        m_detailTeamID = edited;
        m_detailKey.clear();
        m_detailHolder->layout()->addWidget(m_detail);
        return;
    }
    const bool multiple = kind == TeamsPageModel::Detail::multiSelection;
    const QString key = multiple ? m_model.multiSelectionTitle() : TeamsPageModel::emptyTitle();
    if (!m_editor && m_detail && key == m_detailKey)
        return;
    delete m_detail;
    m_detailTeamID.reset();
    m_detailKey = key;
    if (!multiple) {
        auto* empty = new EmptyState(QStringLiteral("person.3"), TeamsPageModel::emptyTitle(),
                                     TeamsPageModel::emptyMessage(), m_detailHolder);
        empty->setZoom(m_zoom);
        m_detail = empty;
        m_detailHolder->layout()->addWidget(m_detail);
        return;
    }
    auto* panel = new QWidget(m_detailHolder);
    panel->setObjectName(QStringLiteral("teamsMultiSelectionPanel"));
    auto* stack = new QVBoxLayout(panel);
    stack->setSpacing(px(12, m_zoom));
    stack->addStretch(1);
    auto* state = new EmptyState(QStringLiteral("person.3"), m_model.multiSelectionTitle(),
                                 TeamsPageModel::multiSelectionMessage(), panel);
    state->setZoom(m_zoom);
    state->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    stack->addWidget(state);
    m_panelMerge = new QPushButton(localized(QStringLiteral("Merge Teams…")), panel);
    m_panelMerge->setObjectName(QStringLiteral("panelMergeButton"));
    connect(m_panelMerge, &QPushButton::clicked, this, [this] { m_model.mergeTeams(m_model.selection()); });
    stack->addWidget(m_panelMerge, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    m_detail = panel;
    m_detailHolder->layout()->addWidget(m_detail);
}

void TeamsView::publishMergeActions()
{
    // The action reads the selection when it runs, so it is published again
    // only when it comes or goes (not at every keystroke in the editor).
    const bool offered = m_model.canMerge();
    if (m_mergeOffered == offered)
        return;
    m_mergeOffered = offered;
    RosterMergeActionsKey::publish(this, m_model.mergeActions());
}

void TeamsView::listSelectionChanged()
{
    if (m_refreshing)
        return;
    QSet<QUuid> ids;
    for (const QListWidgetItem* item : m_list->selectedItems())
        ids.insert(item->data(kIDRole).toUuid());
    m_model.setSelection(ids);
}

QSet<QUuid> TeamsView::idsAt(const QPoint& position) const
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

void TeamsView::showContextMenu(const QPoint& position)
{
    const QSet<QUuid> ids = idsAt(position);
    if (ids.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(localized(QStringLiteral("Edit")), this, [this, ids] { m_model.editFirst(ids); })
        ->setEnabled(ids.size() == 1);
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicateTeams(ids); });
    menu.addAction(localized(QStringLiteral("Merge Teams…")), this, [this, ids] { m_model.mergeTeams(ids); })
        ->setEnabled(ids.size() >= 2);
    menu.addSeparator();
    QAction* remove
        = menu.addAction(localized(QStringLiteral("Delete…")), this, [this, ids] { m_model.deleteTeams(ids); });
    remove->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)));
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void TeamsView::openMergeSheet()
{
    const std::optional<TeamsPageModel::MergeRequest> request = m_model.mergeRequest();
    if (!request)
        return;
    if (m_sheet)
        m_sheet->close();
    QPointer<TeamsView> self(this);
    m_sheet = openTeamMergeSheet(m_environment, request->ids, this, [self](const QUuid& survivor) {
        if (self)
            self->m_model.mergeFinished(survivor);
    });
    const QUuid requestID = request->id;
    connect(m_sheet, &QObject::destroyed, this, [this, requestID] {
        // Only this request's sheet clears the request; a newer one stays.
        if (m_model.mergeRequest() && m_model.mergeRequest()->id == requestID)
            m_model.clearMergeRequest();
    });
}

} // namespace qvl
