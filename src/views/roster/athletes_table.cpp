/*
 * Feeds the Athletes table from two lists, columns and rows, and paints its cells. The view asks
 * the model for a cell by logical column; the model looks up that column's key and takes the row's
 * text under it. Inactivity travels through a role of its own, which the cell delegate reads to
 * dim the text and draw the tag. The view passes its zoom on to the delegate and notes the
 * modifiers of a press or key before Qt changes the selection.
 */
#include "views/roster/athletes_table.h"

#include "model/localization.h"
#include "ui/inactive_tag.h"
#include "ui/kit_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace qvl {

namespace {

// The ten sortable columns (Athlete to Status) dim their text for inactive
// athletes; the Status cell shows the inactive tag instead of a text.
constexpr int kDimmedColumns = 10;

} // namespace

// Holds a plain pointer to the model and reads its columns while painting, so a new column list
// needs no word to the delegate. The model must live as long as the delegate paints.
class AthletesCellDelegate : public QStyledItemDelegate {
public:
    AthletesCellDelegate(const AthletesTableModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    void setZoom(double zoom) { m_zoom = zoom; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The index carries the logical column, so dragging a header elsewhere does not change
        // what is dimmed: columns 0 to 9 are, 10 and up keep their colour.
        if (index.column() < kDimmedColumns && index.data(AthletesTableModel::inactiveRole).toBool()) {
            const QColor dimmed = kit::secondaryText(option->palette);
            option->palette.setColor(QPalette::Text, dimmed);
            option->palette.setColor(QPalette::WindowText, dimmed);
        }
    }

public:

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base paints background, selection and text first and the tag goes on top. The model
        // gives the Status cell an empty text, so no words lie beneath the tag.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() >= m_model->columns().size()
            || m_model->columns().at(index.column()).key != QLatin1String("status")
            || !index.data(AthletesTableModel::inactiveRole).toBool())
            return;
        const QSize tag = InactiveTag::size(m_zoom);
        const int margin = kit::zoomedPixels(4, m_zoom);
        // Centred on the row: with the cell's centre at y 50 and a tag 16 high, the top is 50 - 8
        // = 42. The clip below keeps a tag wider than its column out of the next cell.
        QRectF box(option.rect.left() + margin, option.rect.center().y() - tag.height() / 2.0, tag.width(),
                   tag.height());
        painter->save();
        painter->setClipRect(option.rect);
        InactiveTag::paint(*painter, box, option.palette, m_zoom);
        painter->restore();
    }

private:
    double m_zoom = 1.0;
    const AthletesTableModel* m_model;
};

void AthletesTableModel::setColumns(const QList<AthleteColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int AthletesTableModel::columnOf(const QString& key) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).key == key)
            return i;
    }
    return -1;
}

void AthletesTableModel::setRows(QList<AthleteRow> rows)
{
    // A reset makes the view's selection model drop its selection without a selectionChanged
    // signal, so whoever sets rows has to select them again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AthletesTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AthletesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant AthletesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const AthleteRow& row = m_rows.at(index.row());
    const AthleteColumn& column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column.key == QLatin1String("status"))
            return QString(); // the tag is drawn by the delegate
        return row.text(column.key);
    case Qt::ToolTipRole:
        return index.column() == 0 ? QVariant(row.name) : QVariant();
    case Qt::TextAlignmentRole:
        if (column.sort == AthleteColumnSort::number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case inactiveRole:
        return row.isInactive();
    default:
        return {};
    }
}

QVariant AthletesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const AthleteColumn& column = m_columns.at(section);
    if (role == Qt::DisplayRole)
        return column.customTitle ? column.header : localized(column.header);
    if (role == Qt::ToolTipRole)
        return column.customTitle ? column.header : localized(column.pickerTitle);
    return {};
}

AthletesTableView::AthletesTableView(QWidget* parent) : QTableView(parent) {}

void AthletesTableView::setTableModel(AthletesTableModel* model)
{
    setModel(model);
    // setItemDelegate() takes no ownership, so the view is given as parent. The zoom may have been
    // set before the delegate existed, hence it is passed on here.
    m_delegate = new AthletesCellDelegate(model, this);
    m_delegate->setZoom(m_zoom);
    setItemDelegate(m_delegate);
}

void AthletesTableView::setZoom(double zoom)
{
    m_zoom = zoom;
    if (m_delegate)
        m_delegate->setZoom(zoom);
}

void AthletesTableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The menu decides from the clicked row whether it acts on the
        // selection or on that row; the press itself selects nothing.
        event->accept();
        return;
    }
    // Set before the base call, which changes the selection at once: listeners read
    // lastChangeExtends() while that call is still running.
    m_extends = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    QTableView::mousePressEvent(event);
}

void AthletesTableView::keyPressEvent(QKeyEvent* event)
{
    m_extends = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    QTableView::keyPressEvent(event);
}

} // namespace qvl
