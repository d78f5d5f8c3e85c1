#include "views/entries/entries_browser.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace {

const QString kLayoutKey = QStringLiteral("entries.browse.columns");

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    kit::setTextColor(line, kit::separator(parent->palette()));
    return line;
}

QString fieldOf(const EntriesBrowserRow& row, int column)
{
    switch (column) {
    case 0: return row.event;
    case 1: return row.name;
    case 2: return row.team;
    case 3: return row.seed;
    case 4: return row.hl;
    case 5: return row.bonus;
    case 6: return row.scratch;
    case 7: return row.flags;
    default: return {};
    }
}

} // namespace

const std::vector<EntriesBrowserColumn>& entriesBrowserColumns()
{
    static const std::vector<EntriesBrowserColumn> columns{
        {QStringLiteral("Event"), QStringLiteral("event"), 70, 170},
        {QStringLiteral("Athlete / Relay"), QStringLiteral("name"), 120, 220},
        {QStringLiteral("Team"), QStringLiteral("team"), 32, 60},
        {QStringLiteral("Seed"), QStringLiteral("seed"), 52, 140},
        {QStringLiteral("H/L"), QStringLiteral("hl"), 30, 50},
        {QStringLiteral("Bonus"), QStringLiteral("bonus"), 30, 50},
        {QStringLiteral("Scratch"), QStringLiteral("scratch"), 34, 54},
        {QStringLiteral("Flags"), QStringLiteral("flags"), 30, 70},
    };
    return columns;
}

void EntriesBrowserTableModel::setRows(std::vector<EntriesBrowserRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int EntriesBrowserTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EntriesBrowserTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entriesBrowserColumns().size());
}

QVariant EntriesBrowserTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::DisplayRole)
        return fieldOf(m_rows[size_t(index.row())], index.column());
    if (role == Qt::ToolTipRole && index.column() == 1)
        return m_rows[size_t(index.row())].name;
    return {};
}

QVariant EntriesBrowserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < int(entriesBrowserColumns().size()))
        return localized(entriesBrowserColumns()[size_t(section)].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

EntriesBrowser::EntriesBrowser(DatabaseStore& store, const QUuid& meetID, const std::optional<QUuid>& teamID,
                               QWidget* parent, UserDefaults* defaults, std::function<bool(qint64)> confirm)
    : QWidget(parent), m_store(store), m_defaults(defaults ? *defaults : UserDefaults::standard()),
      m_confirm(std::move(confirm)), m_meetID(meetID), m_teamID(teamID)
{
    setObjectName(QStringLiteral("entriesBrowser"));
    if (!m_confirm)
        m_confirm = [](qint64 count) { return confirmDelete(count, QStringLiteral("entry"), QStringLiteral("entries")); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ZFont caption = ZFont::textStyle(TextStyle::caption);
    caption.size = 10;
    caption.base.setPixelSize(10);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    ZoomedPadding::apply(header, kAllEdges, 8);
    auto* showLabel = new QLabel(localized(QStringLiteral("Show")), header);
    m_show = new QComboBox(header);
    m_show->setObjectName(QStringLiteral("entriesShowTeam"));
    m_show->setToolTip(localized(QStringLiteral("Entries already made; the list follows the team chosen above")));
    auto* showBox = new QWidget(header);
    auto* showLayout = new QHBoxLayout(showBox);
    showLayout->setContentsMargins(0, 0, 0, 0);
    showLayout->addWidget(showLabel);
    showLayout->addWidget(m_show, 1);
    ZoomedFlexibleFrame::apply(showBox, {std::nullopt, std::nullopt, 200, std::nullopt, std::nullopt, std::nullopt});
    ZoomedControlSize::apply(m_show, ControlSize::small);
    headerLayout->addWidget(showBox);
    headerLayout->addStretch(1);
    layout->addWidget(header);
    layout->addWidget(horizontalDivider(this));
    connect(m_show, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_show->itemData(index);
        showTeam(data.isValid() && !data.isNull() ? std::optional<QUuid>(data.toUuid()) : std::nullopt);
    });

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("entriesBrowseTable"));
    m_model = new EntriesBrowserTableModel(m_table);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSortingEnabled(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setSectionsMovable(true);
    columns->setSectionsClickable(false);
    columns->setSortIndicatorShown(false);
    columns->setStretchLastSection(false);
    columns->setMinimumSectionSize(30);
    columns->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_table, 1);
    connect(m_table, &QWidget::customContextMenuRequested, this, &EntriesBrowser::showContextMenu);
    connect(columns, &QWidget::customContextMenuRequested, this, &EntriesBrowser::showHeaderMenu);
    connect(columns, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        enforceMinimum(logical, newSize);
        if (!m_layingOut)
            saveLayout();
    });
    connect(columns, &QHeaderView::sectionMoved, this, [this] {
        if (!m_layingOut)
            saveLayout();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EntriesBrowser::tableSelectionChanged);
    ListKeyCommands::install(m_table, [this] { deleteEntries(m_state.selection); });

    layout->addWidget(horizontalDivider(this));
    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    ZoomedPadding::apply(footer, kAllEdges, 8);
    m_delete = new QPushButton(localized(QStringLiteral("Delete selected")), footer);
    m_delete->setObjectName(QStringLiteral("destructive"));
    {
        // Red while it can delete; the disabled look stays the style's.
        QPalette pal = m_delete->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::ButtonText, QColor(QStringLiteral("#d0312d")));
        m_delete->setPalette(pal);
    }
    m_scratch = new QPushButton(localized(QStringLiteral("Scratch")), footer);
    m_scratch->setToolTip(localized(QStringLiteral("Scratch the selected entries (entered, then withdrawn)")));
    m_footer = new QLabel(footer);
    m_footer->setTextFormat(Qt::PlainText);
    ZoomedFont::apply(m_footer, caption);
    kit::setTextColor(m_footer, kit::secondaryText(palette()));
    footerLayout->addWidget(m_delete);
    footerLayout->addWidget(m_scratch);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_footer);
    layout->addWidget(footer);
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteEntries(m_state.selection); });
    connect(m_scratch, &QPushButton::clicked, this,
            [this] { runFlagAction(entriesBrowserFlagActions().front(), m_state.selection); });

    connect(&store, &DatabaseStore::databaseChanged, this, &EntriesBrowser::scheduleRefresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &EntriesBrowser::scheduleRefresh);

    if (!restoreLayout())
        applyDefaultLayout();
    fitRowHeight();
    refresh();
}

double EntriesBrowser::zoom() const
{
    return ZoomEnvironment::zoom(this);
}

void EntriesBrowser::applyDefaultLayout()
{
    m_layingOut = true;
    QHeaderView* columns = m_table->horizontalHeader();
    const auto& list = entriesBrowserColumns();
    for (int logical = 0; logical < int(list.size()); ++logical) {
        columns->setSectionHidden(logical, false);
        const int visual = columns->visualIndex(logical);
        if (visual != logical)
            columns->moveSection(visual, logical);
        columns->resizeSection(logical, int(std::lround(list[size_t(logical)].idealWidth * zoom())));
    }
    m_layingOut = false;
}

bool EntriesBrowser::restoreLayout()
{
    const QByteArray state = m_defaults.dataValue(kLayoutKey);
    if (state.isEmpty())
        return false;
    QHeaderView* columns = m_table->horizontalHeader();
    m_layingOut = true;
    bool restored = columns->restoreState(state);
    if (restored) {
        int visible = 0;
        for (int i = 0; i < columns->count(); ++i)
            visible += columns->isSectionHidden(i) ? 0 : 1;
        restored = columns->count() == int(entriesBrowserColumns().size()) && visible > 0;
    }
    m_layingOut = false;
    if (!restored) {
        applyDefaultLayout();
        return false;
    }
    for (int logical = 0; logical < columns->count(); ++logical)
        enforceMinimum(logical, columns->sectionSize(logical));
    return true;
}

void EntriesBrowser::saveLayout()
{
    m_defaults.setValue(kLayoutKey, m_table->horizontalHeader()->saveState());
}

void EntriesBrowser::enforceMinimum(int logical, int newSize)
{
    const auto& list = entriesBrowserColumns();
    if (logical < 0 || logical >= int(list.size()))
        return;
    QHeaderView* columns = m_table->horizontalHeader();
    // Hiding a section first sizes it to 0.
    if (newSize == 0 || columns->isSectionHidden(logical))
        return;
    const int minimum = int(std::ceil(list[size_t(logical)].minWidth));
    if (newSize < minimum)
        columns->resizeSection(logical, minimum);
}

void EntriesBrowser::showHeaderMenu(const QPoint& pos)
{
    QHeaderView* columns = m_table->horizontalHeader();
    QMenu menu(this);
    const auto& list = entriesBrowserColumns();
    int visible = 0;
    for (int i = 0; i < columns->count(); ++i)
        visible += columns->isSectionHidden(i) ? 0 : 1;
    for (int logical = 0; logical < int(list.size()); ++logical) {
        QAction* action = menu.addAction(localized(list[size_t(logical)].title));
        action->setCheckable(true);
        action->setChecked(!columns->isSectionHidden(logical));
        // The last shown column stays.
        action->setEnabled(columns->isSectionHidden(logical) || visible > 1);
        connect(action, &QAction::toggled, this, [this, logical](bool shown) {
            QHeaderView* header = m_table->horizontalHeader();
            header->setSectionHidden(logical, !shown);
            if (shown)
                enforceMinimum(logical, header->sectionSize(logical));
            saveLayout();
        });
    }
    menu.addSeparator();
    connect(menu.addAction(localized(QStringLiteral("Reset Columns"))), &QAction::triggered, this, [this] {
        applyDefaultLayout();
        saveLayout();
    });
    menu.exec(columns->mapToGlobal(pos));
}

void EntriesBrowser::setMeetID(const QUuid& meetID)
{
    if (meetID == m_meetID)
        return;
    m_meetID = meetID;
    // The commands act on the selection whatever rows show, so entries of
    // the meet shown before must not stay in it.
    m_state.selection.clear();
    refresh();
}

void EntriesBrowser::setTeamID(const std::optional<QUuid>& teamID)
{
    m_teamID = teamID;
    if (m_appeared) {
        m_state.followPageTeam(teamID);
        refresh();
    }
}

void EntriesBrowser::showTeam(const std::optional<QUuid>& teamID)
{
    m_state.shownTeam = teamID;
    refresh();
}

void EntriesBrowser::setSelection(const QSet<QUuid>& ids)
{
    m_state.selection = ids;
    selectVisibleRows();
    refresh();
}

void EntriesBrowser::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_state.followPageTeam(m_teamID);
    refresh();
}

void EntriesBrowser::runFlagAction(const EntriesBrowserFlagAction& action, const QSet<QUuid>& ids)
{
    EntriesBrowserState::setFlag(m_store, ids, action.actionName, action.change);
    refresh();
}

void EntriesBrowser::deleteEntries(const QSet<QUuid>& ids)
{
    m_state.confirmAndDelete(m_store, ids, m_confirm);
    refresh();
}

QMenu* EntriesBrowser::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const auto& actions = entriesBrowserFlagActions();
    for (size_t i = 0; i < actions.size(); ++i) {
        QAction* item = menu->addAction(localized(actions[i].title));
        item->setEnabled(!ids.isEmpty());
        const EntriesBrowserFlagAction action = actions[i];
        connect(item, &QAction::triggered, this, [this, action, ids] { runFlagAction(action, ids); });
        if (i == 1)
            menu->addSeparator();
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(localized(QStringLiteral("Delete…")));
    remove->setObjectName(QStringLiteral("destructive"));
    remove->setEnabled(!ids.isEmpty());
    connect(remove, &QAction::triggered, this, [this, ids] { deleteEntries(ids); });
    return menu;
}

void EntriesBrowser::showContextMenu(const QPoint& pos)
{
    const QModelIndex index = m_table->indexAt(pos);
    QSet<QUuid> ids;
    if (index.isValid()) {
        const QUuid clicked = m_model->rows()[size_t(index.row())].id;
        ids = m_state.selection.contains(clicked) ? m_state.selection : QSet<QUuid>{clicked};
    }
    QMenu* menu = makeContextMenu(ids, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

void EntriesBrowser::refreshShowPicker()
{
    const QSignalBlocker block(m_show);
    m_show->clear();
    m_show->addItem(localized(QStringLiteral("All teams")), QVariant());
    std::vector<Team> teams(m_store.db().teams.cbegin(), m_store.db().teams.cend());
    sortTeamsByCode(teams);
    int current = m_state.shownTeam ? -1 : 0;
    for (const Team& team : teams) {
        const TeamPickerRow row = teamPickerRow(team);
        m_show->addItem(row.text, row.id ? QVariant(*row.id) : QVariant());
        if (m_state.shownTeam && row.id == m_state.shownTeam && current < 0)
            current = m_show->count() - 1;
    }
    m_show->setCurrentIndex(current);
}

void EntriesBrowser::selectVisibleRows()
{
    m_syncingSelection = true;
    QItemSelection selection;
    const auto& rows = m_model->rows();
    const int lastColumn = m_model->columnCount() - 1;
    for (int r = 0; r < int(rows.size()); ++r) {
        if (m_state.selection.contains(rows[size_t(r)].id))
            selection.select(m_model->index(r, 0), m_model->index(r, lastColumn));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void EntriesBrowser::tableSelectionChanged()
{
    if (m_syncingSelection)
        return;
    // Entries that no row shows keep their place in the selection.
    QSet<QUuid> next = m_state.selection;
    for (const EntriesBrowserRow& row : m_model->rows())
        next.remove(row.id);
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        next.insert(m_model->rows()[size_t(index.row())].id);
    m_state.selection = next;
    const bool any = !m_state.selection.isEmpty();
    m_delete->setEnabled(any);
    m_scratch->setEnabled(any);
    m_footer->setText(entriesBrowserFooter(qsizetype(m_model->rows().size()), m_state.selection.size()));
}

void EntriesBrowser::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void EntriesBrowser::refresh()
{
    refreshShowPicker();
    m_model->setRows(entriesBrowserRows(m_meetID, m_state.shownTeam, m_store.db(), m_store.index()));
    selectVisibleRows();
    const bool any = !m_state.selection.isEmpty();
    m_delete->setEnabled(any);
    m_scratch->setEnabled(any);
    m_footer->setText(entriesBrowserFooter(qsizetype(m_model->rows().size()), m_state.selection.size()));
}

void EntriesBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appear();
}

void EntriesBrowser::fitRowHeight()
{
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + kit::zoomedPixels(6, zoom()));
}

bool EntriesBrowser::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == ZoomEnvironment::changeEventType())
        fitRowHeight();
    if (event->type() == ZoomEnvironment::changeEventType() && m_defaults.dataValue(kLayoutKey).isEmpty())
        applyDefaultLayout();
    return QWidget::event(event);
}

} // namespace qvl
