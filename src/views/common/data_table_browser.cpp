/*
 * Builds a record page from the top down in one vertical layout and turns widget events into calls
 * on the subclass. The table doesn't exist until addTable has run, so showSelection and the
 * context menu depend on that call. Store signals only schedule the refresh, while selection
 * changes and deletions reach the subclass at once.
 */
#include "views/common/data_table_browser.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/zoom_environment.h"
#include "views/common/page_bars.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qvl {

DataTableBrowser::DataTableBrowser(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    m_layout = stackedPageLayout(this);
}

void DataTableBrowser::addTable(const QString& name, QAbstractItemModel* model, std::vector<DataTableColumn> columns,
                                const QString& key, UserDefaults& defaults, int minimumSectionSize)
{
    m_layout->addWidget(kit::divider(Qt::Horizontal, this));
    m_table = new QTableView(this);
    m_table->setObjectName(name);
    // A view doesn't own the model it is given, so parenting the model to the table makes the two
    // die together.
    model->setParent(m_table);
    m_table->setModel(model);
    setUpDataTable(m_table);
    m_layout->addWidget(m_table, 1);
    m_columns = new DataTableColumnLayout(
        this, m_table, std::move(columns), key, defaults, [this] { return ZoomEnvironment::zoom(this); },
        ZoomEnvironment::changeEventType(), minimumSectionSize);
    connect(m_table, &QWidget::customContextMenuRequested, this, &DataTableBrowser::showContextMenu);
    // The selection model exists only once setModel has run, and another setModel call would
    // replace it and leave this connection behind.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_syncingSelection)
            tableSelectionChanged();
    });
    ListKeyCommands::install(m_table, [this] { deleteSelection(); });
}

QHBoxLayout* DataTableBrowser::addFooter()
{
    m_layout->addWidget(kit::divider(Qt::Horizontal, this));
    auto* footer = new QWidget(this);
    QHBoxLayout* row = paddedBarRow(footer);
    m_delete = kit::destructiveButton(localized(QStringLiteral("Delete selected")), footer);
    row->addWidget(m_delete);
    m_layout->addWidget(footer);
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelection(); });
    return row;
}

void DataTableBrowser::refreshOnChangesOf(StoreFace& store)
{
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refreshLater.schedule(); });
    connect(&store, &StoreFace::databaseSwitched, this, [this] { m_refreshLater.schedule(); });
}

// The selection signal arrives during select(), so raising the flag around that one call is enough
// to keep it from tableSelectionChanged. ClearAndSelect replaces the old selection, so an empty
// one deselects every row.
void DataTableBrowser::showSelection(const QItemSelection& selection)
{
    m_syncingSelection = true;
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void DataTableBrowser::showContextMenu(const QPoint& pos)
{
    QMenu* menu = contextMenuAt(m_table->indexAt(pos));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns while the menu is still open, so the menu has to delete itself on closing.
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

} // namespace qvl
