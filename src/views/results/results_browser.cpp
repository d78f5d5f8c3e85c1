/*
 * Shows one meet's swims in a searchable table and keeps the widgets in step with the browser's
 * model. Search edits, selection setters and deletions change the model first and then run
 * refresh(), which fetches new rows, puts the selection back on the table and rewrites the
 * captions. Control also runs the other way: a selection change in the table is merged into the
 * model's ID set, which is what the batch actions work from.
 */
#include "views/results/results_browser.h"

#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/search_field.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/page_bars.h"
#include "views/results/swim_batch_menu.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace qvl {

namespace {

// Saved column layouts are found by this string, so changing it drops the layouts users already
// have.
const QString kLayoutKey = QStringLiteral("results.browse.columns");

} // namespace

// ----- ResultsBrowserTableModel -------------------------------------------------

ResultsBrowserTableModel::ResultsBrowserTableModel(QObject* parent)
    : DataTableModel<ResultsBrowserRow>(resultsBrowserColumns(), parent)
{
}

void ResultsBrowserTableModel::setRows(std::vector<ResultsBrowserRow> rows)
{
    // A model reset makes the view lose its selection and current row, so equal rows are left
    // alone. The parameter hides the inherited rows(), hence this->, and the unqualified setRows()
    // would call itself.
    if (rows != this->rows())
        DataTableModel<ResultsBrowserRow>::setRows(std::move(rows));
}

QString ResultsBrowserTableModel::cellText(const ResultsBrowserRow& row, int column) const
{
    return resultsBrowserCell(row, column);
}

// ----- ResultsBrowser ----------------------------------------------------------------

ResultsBrowser::ResultsBrowser(StoreFace& store, const QUuid& meetID, QWidget* parent, UserDefaults* defaults,
                               SwimBatchActions::Confirm confirm)
    : DataTableBrowser(QStringLiteral("resultsBrowser"), parent), m_store(store),
      m_defaults(defaults ? *defaults : UserDefaults::standard()), m_model(store, meetID),
      m_actions(store, std::move(confirm))
{
    auto* bar = new QWidget(this);
    QHBoxLayout* barLayout = paddedBarRow(bar);
    m_search = new SearchField(localized(QStringLiteral("Name or event")), bar);
    m_search->setObjectName(QStringLiteral("resultsBrowseSearch"));
    m_count = captionLabel(bar);
    barLayout->addWidget(m_search);
    barLayout->addStretch(1);
    barLayout->addWidget(m_count);
    pageLayout()->addWidget(bar);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setSearch(text);
        refresh();
    });

    m_tableModel = new ResultsBrowserTableModel;
    addTable(QStringLiteral("resultsBrowseTable"), m_tableModel, resultsBrowserColumns(), kLayoutKey, m_defaults, 20);
    table()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    QHBoxLayout* footerLayout = addFooter();
    // In a dialog, Return can press an auto-default button, and that must not start a deletion.
    deleteButton()->setAutoDefault(false);
    m_selected = captionLabel(footerLayout->parentWidget());
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_selected);

    // These come last because refresh() uses the table, both captions and the delete button
    // created above.
    refreshOnChangesOf(store);
    refresh();
}

void ResultsBrowser::setMeetID(const QUuid& meetID)
{
    if (meetID == m_model.meetID())
        return;
    // The model changes meet before the box is cleared: if clearing fires textChanged, its handler
    // refreshes at once and must already read the new meet. With the box already empty no signal
    // comes, so the refresh below is still needed.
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
    // A copy, so the IDs to delete stay fixed even if the call changes the live selection passed
    // beside them.
    const QSet<QUuid> ids = m_model.selection();
    m_actions.confirmAndDelete(ids, m_model.selection());
    refresh();
}

QMenu* ResultsBrowser::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    SwimMenuActions actions;
    // The actions run after this method has returned, so each lambda holds its own copy of the
    // IDs. They also hold a plain pointer to the browser, which must outlive the menu.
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

QMenu* ResultsBrowser::contextMenuAt(const QModelIndex& clicked)
{
    return makeContextMenu(m_tableModel->menuTargets(clicked, m_model.selection()), this);
}

void ResultsBrowser::selectVisibleRows()
{
    showSelection(m_tableModel->selectionOf(m_model.selection()));
}

void ResultsBrowser::tableSelectionChanged()
{
    // The view knows only the rows shown, so the old set goes in too; otherwise swims hidden by
    // the search would drop out of the selection.
    m_model.selection() = m_tableModel->selectionAfter(m_model.selection(), table()->selectionModel()->selectedRows());
    deleteButton()->setEnabled(!m_model.selection().isEmpty());
    m_selected->setText(m_model.selectedText());
}

void ResultsBrowser::refresh()
{
    // Rows go in before the selection, which is looked up among them. The captions count different
    // things: with 5 swims selected and a search that leaves 3 rows, they read "3 swims" and "5
    // selected".
    m_tableModel->setRows(m_model.rows());
    selectVisibleRows();
    m_count->setText(ResultsBrowserModel::countText(qsizetype(m_tableModel->rows().size())));
    deleteButton()->setEnabled(!m_model.selection().isEmpty());
    m_selected->setText(m_model.selectedText());
}

} // namespace qvl
