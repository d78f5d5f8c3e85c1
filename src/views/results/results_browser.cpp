#include "views/results/results_browser.h"

#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/search_field.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/results/swim_batch_menu.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace {

const QString kLayoutKey = QStringLiteral("results.browse.columns");

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    kit::setTextColor(line, kit::separator(parent->palette()));
    return line;
}

} // namespace

// ----- ResultsBrowserTableModel -------------------------------------------------

void ResultsBrowserTableModel::setRows(std::vector<ResultsBrowserRow> rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ResultsBrowserTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsBrowserTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(resultsBrowserColumns().size());
}

QVariant ResultsBrowserTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::DisplayRole)
        return resultsBrowserCell(m_rows[size_t(index.row())], index.column());
    return {};
}

QVariant ResultsBrowserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const auto& columns = resultsBrowserColumns();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(columns.size()))
        return {};
    const QString& title = columns[size_t(section)].title;
    return title.isEmpty() ? QString() : localized(title);
}

// ----- ResultsBrowser ----------------------------------------------------------------

ResultsBrowser::ResultsBrowser(DatabaseStore& store, const QUuid& meetID, QWidget* parent, UserDefaults* defaults,
                               SwimBatchActions::Confirm confirm)
    : QWidget(parent), m_store(store), m_defaults(defaults ? *defaults : UserDefaults::standard()),
      m_model(store, meetID), m_actions(store, std::move(confirm))
{
    setObjectName(QStringLiteral("resultsBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ZFont caption = ZFont::textStyle(TextStyle::caption);
    caption.size = 10;
    caption.base.setPixelSize(10);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    ZoomedPadding::apply(bar, kAllEdges, 8);
    m_search = new SearchField(localized(QStringLiteral("Name or event")), bar);
    m_search->setObjectName(QStringLiteral("resultsBrowseSearch"));
    m_count = new QLabel(bar);
    m_count->setTextFormat(Qt::PlainText);
    ZoomedFont::apply(m_count, caption);
    kit::setTextColor(m_count, kit::secondaryText(palette()));
    barLayout->addWidget(m_search);
    barLayout->addStretch(1);
    barLayout->addWidget(m_count);
    layout->addWidget(bar);
    layout->addWidget(horizontalDivider(this));
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setSearch(text);
        refresh();
    });

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("resultsBrowseTable"));
    m_tableModel = new ResultsBrowserTableModel(m_table);
    m_table->setModel(m_tableModel);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    columns->setMinimumSectionSize(20);
    columns->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_table, 1);
    connect(m_table, &QWidget::customContextMenuRequested, this, &ResultsBrowser::showContextMenu);
    connect(columns, &QWidget::customContextMenuRequested, this, &ResultsBrowser::showHeaderMenu);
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
            &ResultsBrowser::tableSelectionChanged);
    ListKeyCommands::install(m_table, [this] { deleteSelection(); });

    layout->addWidget(horizontalDivider(this));
    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    ZoomedPadding::apply(footer, kAllEdges, 8);
    m_delete = new QPushButton(localized(QStringLiteral("Delete selected")), footer);
    m_delete->setObjectName(QStringLiteral("destructive"));
    m_delete->setAutoDefault(false);
    {
        // Red while it can delete; the disabled look stays the style's.
        QPalette pal = m_delete->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::ButtonText, QColor(QStringLiteral("#d0312d")));
        m_delete->setPalette(pal);
    }
    m_selected = new QLabel(footer);
    m_selected->setTextFormat(Qt::PlainText);
    ZoomedFont::apply(m_selected, caption);
    kit::setTextColor(m_selected, kit::secondaryText(palette()));
    footerLayout->addWidget(m_delete);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_selected);
    layout->addWidget(footer);
    connect(m_delete, &QPushButton::clicked, this, &ResultsBrowser::deleteSelection);

    connect(&store, &DatabaseStore::databaseChanged, this, &ResultsBrowser::scheduleRefresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &ResultsBrowser::scheduleRefresh);

    if (!restoreLayout())
        applyDefaultLayout();
    fitRowHeight();
    refresh();
}

double ResultsBrowser::zoom() const
{
    return ZoomEnvironment::zoom(this);
}

void ResultsBrowser::setMeetID(const QUuid& meetID)
{
    if (meetID == m_model.meetID())
        return;
    m_model.setMeetID(meetID);
    m_search->setText(QString());
    refresh();
}

void ResultsBrowser::setSearch(const QString& text)
{
    m_search->setText(text);
    m_model.setSearch(text);
    refresh();
}

void ResultsBrowser::setSelection(const QSet<QUuid>& ids)
{
    m_model.selection() = ids;
    refresh();
}

void ResultsBrowser::deleteSelection()
{
    const QSet<QUuid> ids = m_model.selection();
    m_actions.confirmAndDelete(ids, m_model.selection());
    refresh();
}

QMenu* ResultsBrowser::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    SwimMenuActions actions;
    actions.markExhibition = [this, ids] { m_actions.markExhibition(ids); };
    actions.clearExhibition = [this, ids] { m_actions.clearExhibition(ids); };
    actions.setStatus = [this, ids](ResultStatus status) { m_actions.setStatus(status, ids); };
    actions.confirmAndDelete = [this, ids] {
        m_actions.confirmAndDelete(ids, m_model.selection());
        refresh();
    };
    fillSwimsContextMenu(menu, ids, actions);
    return menu;
}

void ResultsBrowser::showContextMenu(const QPoint& pos)
{
    const QModelIndex index = m_table->indexAt(pos);
    QSet<QUuid> ids;
    if (index.isValid()) {
        const QUuid clicked = m_tableModel->rows()[size_t(index.row())].id;
        ids = m_model.selection().contains(clicked) ? m_model.selection() : QSet<QUuid>{clicked};
    }
    QMenu* menu = makeContextMenu(ids, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

void ResultsBrowser::applyDefaultLayout()
{
    m_layingOut = true;
    QHeaderView* columns = m_table->horizontalHeader();
    const auto& list = resultsBrowserColumns();
    for (int logical = 0; logical < int(list.size()); ++logical) {
        columns->setSectionHidden(logical, false);
        const int visual = columns->visualIndex(logical);
        if (visual != logical)
            columns->moveSection(visual, logical);
        columns->resizeSection(logical, int(std::lround(list[size_t(logical)].idealWidth * zoom())));
    }
    m_layingOut = false;
}

bool ResultsBrowser::restoreLayout()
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
        restored = columns->count() == int(resultsBrowserColumns().size()) && visible > 0;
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

void ResultsBrowser::saveLayout()
{
    m_defaults.setValue(kLayoutKey, m_table->horizontalHeader()->saveState());
}

void ResultsBrowser::enforceMinimum(int logical, int newSize)
{
    const auto& list = resultsBrowserColumns();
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

void ResultsBrowser::showHeaderMenu(const QPoint& pos)
{
    QHeaderView* columns = m_table->horizontalHeader();
    QMenu menu(this);
    const auto& list = resultsBrowserColumns();
    int visible = 0;
    for (int i = 0; i < columns->count(); ++i)
        visible += columns->isSectionHidden(i) ? 0 : 1;
    for (int logical = 0; logical < int(list.size()); ++logical) {
        const QString& title = list[size_t(logical)].title;
        // The flags column has no title; its menu item needs one.
        QAction* action = menu.addAction(title.isEmpty() ? localized(QStringLiteral("Flags")) : localized(title));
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

void ResultsBrowser::selectVisibleRows()
{
    m_syncingSelection = true;
    QItemSelection selection;
    const auto& rows = m_tableModel->rows();
    const int lastColumn = m_tableModel->columnCount() - 1;
    for (int r = 0; r < int(rows.size()); ++r) {
        if (m_model.selection().contains(rows[size_t(r)].id))
            selection.select(m_tableModel->index(r, 0), m_tableModel->index(r, lastColumn));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void ResultsBrowser::tableSelectionChanged()
{
    if (m_syncingSelection)
        return;
    // Swims that the search hides keep their place in the selection.
    QSet<QUuid> next = m_model.selection();
    for (const ResultsBrowserRow& row : m_tableModel->rows())
        next.remove(row.id);
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        next.insert(m_tableModel->rows()[size_t(index.row())].id);
    m_model.selection() = next;
    m_delete->setEnabled(!next.isEmpty());
    m_selected->setText(m_model.selectedText());
}

void ResultsBrowser::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void ResultsBrowser::refresh()
{
    m_tableModel->setRows(m_model.rows());
    selectVisibleRows();
    m_count->setText(ResultsBrowserModel::countText(qsizetype(m_tableModel->rows().size())));
    m_delete->setEnabled(!m_model.selection().isEmpty());
    m_selected->setText(m_model.selectedText());
}

void ResultsBrowser::fitRowHeight()
{
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + kit::zoomedPixels(6, zoom()));
}

bool ResultsBrowser::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == ZoomEnvironment::changeEventType())
        fitRowHeight();
    if (event->type() == ZoomEnvironment::changeEventType() && m_defaults.dataValue(kLayoutKey).isEmpty())
        applyDefaultLayout();
    return QWidget::event(event);
}

} // namespace qvl
