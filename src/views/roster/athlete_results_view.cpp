/*
 * Shows one athlete's swims and passes the user's choices on to the results model. Changes arrive
 * through refresh(), which fetches one listing and fills the line, the table and the bar from it.
 * The selection lives in two places: takeSelection() copies the table's into the model, and
 * showSelection() puts the model's back after the rows were exchanged. m_showingSelection is set
 * while the code itself changes the table, so that takeSelection() does not answer. Deleting by
 * button, key or menu ends in the model's deleteSwims(), and the table catches up through the
 * store's change signal.
 */
#include "views/roster/athlete_results_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace athlete_results_view {
namespace {

const QColor kDestructive(0xd7, 0x3a, 0x3a);

// A small filled five-pointed star in `color`.
QIcon filledStar(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A star with one point up reaches a full radius above its centre but only about 0.81 of it
    // below, so the centre sits a little low. At size 100 the star runs from y = 4 to about 94.
    const QPointF centre(size / 2.0, size / 2.0 + size * 0.04);
    const double radius = size / 2.0;
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting straight up because y grows downwards; even ones
        // lie on the outer radius, odd ones on the inner. At size 10 those are 5 and 2.25.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? radius : radius * 0.45;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    painter.drawPath(path);
    return QIcon(pixmap);
}

// The star of a best swim follows its time.
class TimeColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills in the icon from the model's decoration role; the line after it only
        // moves the icon from the default left side to the right of the text.
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }
};

} // namespace
} // namespace athlete_results_view

// ----- table model -----------------------------------------------------------------------------

void AthleteResultsTableModel::setRows(std::vector<AthleteResultRow> rows)
{
    // A reset would clear the table's selection, so equal rows, compared field by field, change
    // nothing.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AthleteResultsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AthleteResultsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Column::columnTotal);
}

QVariant AthleteResultsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const AthleteResultRow& row = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Column::date: return row.dateText;
        case Column::meet: return row.meet;
        case Column::event: return row.event;
        case Column::round: return row.round;
        case Column::time: return row.time;
        case Column::place: return row.place;
        case Column::points: return row.points;
        case Column::splits: return row.splits;
        default: return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == Column::time && row.best)
        return m_star;
    // Screen readers get the star as words, as the icon itself carries no text.
    if (role == Qt::AccessibleDescriptionRole && index.column() == Column::time && row.best)
        return localized(QStringLiteral("lifetime best"));
    if (role == Qt::TextAlignmentRole && index.column() == Column::time)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole && index.column() == Column::time) {
        // Only the family and the style hint are set here; the delegate takes the rest, such as
        // the zoomed size, from the table's font.
        QFont mono;
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        return mono;
    }
    return {};
}

QVariant AthleteResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One title per Column value in the same order; a column added to the enum needs its title
    // here, or the lookup reads past the array.
    const char* const titles[] = {"Date", "Meet", "Event", "Rd", "Time", "Pl", "Pts", "Splits"};
    return section >= 0 && section < Column::columnTotal ? localized(QString::fromLatin1(titles[section])) : QVariant();
}

// ----- view ------------------------------------------------------------------------------------

AthleteResultsView::AthleteResultsView(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID,
                                       double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, dataWindow, athleteID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("athleteResults"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kit::zoomedPixels(6, zoom));

    m_showAll = new QCheckBox(localized(QStringLiteral("Show all")));
    m_showAll->setObjectName(QStringLiteral("resultsShowAll"));
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setShowAll(on);
        refresh();
    });
    m_line = new DataWindowShowingLine(&dataWindow, QString(), m_showAll, this);
    m_line->setZoom(zoom);
    column->addWidget(m_line);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("athleteResultsTable"));
    m_tableModel = new AthleteResultsTableModel(m_table);
    m_tableModel->setStar(athlete_results_view::filledStar(kit::warning(palette()), kit::zoomedPixels(10, zoom)));
    m_table->setModel(m_tableModel);
    // A view does not own its delegates, so the table is given as the parent that deletes it.
    m_table->setItemDelegateForColumn(AthleteResultsTableModel::time,
                                      new athlete_results_view::TimeColumnDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->setFont(kit::font(kit::bodySize, zoom));
    m_table->horizontalHeader()->setFont(kit::font(kit::captionSize, zoom));
    m_table->setMinimumHeight(kit::zoomedPixels(300, zoom));
    // Widths at zoom 1 for date to points; splits keeps the header's default width. Those of meet
    // and event give way to the stretching set below.
    const double widths[] = {80, 220, 110, 28, 90, 30, 40};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_table->setColumnWidth(c, kit::zoomedPixels(widths[c], zoom));
    // The two text columns share what the others leave: the table is as
    // wide as the inspector and never scrolls sideways.
    m_table->horizontalHeader()->setMinimumSectionSize(kit::zoomedPixels(24, zoom));
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(kit::zoomedPixels(22, zoom));
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint& position) {
        // A row inside the selection stands for the whole selection, another row for itself alone.
        // With three rows selected, a click on one of them offers all three and a click on a
        // fourth only that one. Empty space gives an empty set and so a disabled action.
        const QModelIndex index = m_table->indexAt(position);
        QSet<QUuid> ids;
        if (index.isValid()) {
            const QUuid id = m_tableModel->rows()[size_t(index.row())].id;
            ids = m_model.selection().contains(id) ? m_model.selection() : QSet<QUuid>{id};
        }
        QMenu* menu = makeContextMenu(ids, this);
        // popup() returns at once, so the menu has to delete itself; otherwise each one would stay
        // until the view goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(position));
    });
    // setModel() gives the table a new selection model, so this connection has to come after it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AthleteResultsView::takeSelection);
    ListKeyCommands::install(m_table, [this] { m_model.deleteSwims(m_model.selection()); });
    column->addWidget(m_table, 1);

    auto* bar = new QHBoxLayout;
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("deleteResultsButton"));
    kit::setTextColor(m_delete, athlete_results_view::kDestructive);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.deleteSwims(m_model.selection()); });
    bar->addWidget(m_delete);
    bar->addStretch(1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("resultsSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(m_summary, kit::secondaryText(palette()));
    bar->addWidget(m_summary);
    column->addLayout(bar);

    connect(&store, &StoreFace::databaseChanged, this, &AthleteResultsView::refresh);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, &AthleteResultsView::refresh);
    connect(&dataWindow, &DataWindowStore::teamSeasonChanged, this, &AthleteResultsView::refresh);
    refresh();
}

QMenu* AthleteResultsView::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* remove = menu->addAction(kit::symbol(QStringLiteral("trash"), athlete_results_view::kDestructive),
                                      localized(QStringLiteral("Delete…")));
    remove->setObjectName(QStringLiteral("deleteSwimsAction"));
    remove->setEnabled(!ids.isEmpty());
    // The set is captured by value, so the action deletes the rows the menu was opened on even if
    // the selection changes meanwhile.
    connect(remove, &QAction::triggered, this, [this, ids] { m_model.deleteSwims(ids); });
    return menu;
}

void AthleteResultsView::refresh()
{
    const AthleteResultsListing listing = m_model.listing();
    m_line->setVisible(m_model.showsWindowLine());
    m_line->setDetail(m_model.windowDetail(listing));
    showChecked(m_showAll, m_model.showAll());
    m_summary->setText(AthleteResultsModel::summary(listing));
    // A reset drops the table's selection. The flag keeps the model's copy from being overwritten
    // meanwhile, as that copy is needed to select the rows again.
    m_showingSelection = true;
    m_tableModel->setRows(listing.rows);
    m_showingSelection = false;
    // Rows that left the database leave the selection.
    QSet<QUuid> kept;
    // The test is against the listed rows, so swims the data window hides leave the selection too.
    // With three selected and one of them outside a narrowed window, two stay and the button reads
    // "Delete 2 results".
    for (const AthleteResultRow& row : m_tableModel->rows()) {
        if (m_model.selection().contains(row.id))
            kept.insert(row.id);
    }
    if (kept != m_model.selection())
        m_model.setSelection(kept);
    showSelection();
    refreshBar();
}

void AthleteResultsView::takeSelection()
{
    if (m_showingSelection)
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        ids.insert(m_tableModel->rows()[size_t(index.row())].id);
    m_model.setSelection(ids);
    refreshBar();
}

void AthleteResultsView::showSelection()
{
    m_showingSelection = true;
    QItemSelection selection;
    const std::vector<AthleteResultRow>& rows = m_tableModel->rows();
    // Each range spans the whole row, first to last column, because selectedRows() would not
    // report a row selected only in part.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (m_model.selection().contains(rows[i].id))
            selection.select(m_tableModel->index(int(i), 0), m_tableModel->index(int(i), AthleteResultsTableModel::columnTotal - 1));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

// Reads the model's selection, so it has to run after every change to that; an empty one gives a
// disabled "Delete result".
void AthleteResultsView::refreshBar()
{
    m_delete->setText(m_model.deleteButtonTitle());
    m_delete->setEnabled(!m_model.selection().isEmpty());
}

} // namespace qvl
