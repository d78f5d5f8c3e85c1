#include "views/results/results_browser.h"

#include "app/zoom_environment.h"
#include "app/zoomed_font.h"
#include "app/zoomed_modifiers.h"
#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/coalesced_call.h"
#include "ui/data_table.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/search_field.h"
#include "views/common/page_bars.h"
#include "views/results/swim_batch_menu.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>


namespace qvl {

namespace {

const QString kLayoutKey = QStringLiteral("results.browse.columns");

} // namespace

// ----- ResultsBrowserTableModel -------------------------------------------------

ResultsBrowserTableModel::ResultsBrowserTableModel(QObject* parent)
    : DataTableModel<ResultsBrowserRow>(resultsBrowserColumns(), parent)
{
}

void ResultsBrowserTableModel::setRows(std::vector<ResultsBrowserRow> rows)
{
    if (rows != this->rows())
        DataTableModel<ResultsBrowserRow>::setRows(std::move(rows));
}

QString ResultsBrowserTableModel::cellText(const ResultsBrowserRow& row, int column) const
{
    return resultsBrowserCell(row, column);
}

// ----- ResultsBrowser ----------------------------------------------------------------

ResultsBrowser::ResultsBrowser(DatabaseStore& store, const QUuid& meetID, QWidget* parent, UserDefaults* defaults,
                               SwimBatchActions::Confirm confirm)
    : QWidget(parent), m_store(store), m_defaults(defaults ? *defaults : UserDefaults::standard()),
      m_model(store, meetID), m_actions(store, std::move(confirm))
{
    setObjectName(QStringLiteral("resultsBrowser"));
    QVBoxLayout* layout = stackedPageLayout(this);

    auto* bar = new QWidget(this);
    QHBoxLayout* barLayout = paddedBarRow(bar);
    m_search = new SearchField(localized(QStringLiteral("Name or event")), bar);
    m_search->setObjectName(QStringLiteral("resultsBrowseSearch"));
    m_count = captionLabel(bar);
    barLayout->addWidget(m_search);
    barLayout->addStretch(1);
    barLayout->addWidget(m_count);
    layout->addWidget(bar);
    layout->addWidget(kit::divider(Qt::Horizontal, this));
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setSearch(text);
        refresh();
    });

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("resultsBrowseTable"));
    m_tableModel = new ResultsBrowserTableModel(m_table);
    m_table->setModel(m_tableModel);
    setUpDataTable(m_table);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table, 1);
    m_columns = new DataTableColumnLayout(
        this, m_table, resultsBrowserColumns(), kLayoutKey, m_defaults,
        [this] { return ZoomEnvironment::zoom(this); }, ZoomEnvironment::changeEventType(), 20);
    connect(m_table, &QWidget::customContextMenuRequested, this, &ResultsBrowser::showContextMenu);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultsBrowser::tableSelectionChanged);
    ListKeyCommands::install(m_table, [this] { deleteSelection(); });

    layout->addWidget(kit::divider(Qt::Horizontal, this));
    auto* footer = new QWidget(this);
    QHBoxLayout* footerLayout = paddedBarRow(footer);
    m_delete = kit::destructiveButton(localized(QStringLiteral("Delete selected")), footer);
    m_delete->setAutoDefault(false);
    m_selected = captionLabel(footer);
    footerLayout->addWidget(m_delete);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_selected);
    layout->addWidget(footer);
    connect(m_delete, &QPushButton::clicked, this, &ResultsBrowser::deleteSelection);

    connect(&store, &DatabaseStore::databaseChanged, this, [this] { m_refreshLater.schedule(); });
    connect(&store, &DatabaseStore::databaseSwitched, this, [this] { m_refreshLater.schedule(); });

    refresh();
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
    QMenu* menu = makeContextMenu(m_tableModel->menuTargets(m_table->indexAt(pos), m_model.selection()), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

void ResultsBrowser::selectVisibleRows()
{
    m_syncingSelection = true;
    m_table->selectionModel()->select(m_tableModel->selectionOf(m_model.selection()),
                                      QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void ResultsBrowser::tableSelectionChanged()
{
    if (m_syncingSelection)
        return;
    m_model.selection() = m_tableModel->selectionAfter(m_model.selection(), m_table->selectionModel()->selectedRows());
    m_delete->setEnabled(!m_model.selection().isEmpty());
    m_selected->setText(m_model.selectedText());
}

void ResultsBrowser::refresh()
{
    m_tableModel->setRows(m_model.rows());
    selectVisibleRows();
    m_count->setText(ResultsBrowserModel::countText(qsizetype(m_tableModel->rows().size())));
    m_delete->setEnabled(!m_model.selection().isEmpty());
    m_selected->setText(m_model.selectedText());
}

} // namespace qvl
