/*
 * Shows a team's coaches as an editable table with add and remove buttons, kept in step with the
 * store. CoachesTableModel maps rows to coach IDs and passes reads and writes to CoachesModel,
 * CoachCellDelegate commits text at each keystroke, and CoachesSection builds the widgets and
 * copies the view's selection into the model. The store's databaseChanged signal runs refresh():
 * an unchanged ID list only updates the cells, while a changed one resets the table and restores
 * the selection from the model.
 */
#include "views/roster/teams_coaches_table.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace teams_coaches_table {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// Maps a column to the Coach member it edits. The result is null for the head and certifications
// columns, which data() and setData() handle on their own, so callers must test it before use.
QString Coach::*textField(int column)
{
    switch (column) {
    case CoachesTableModel::first:
        return &Coach::firstName;
    case CoachesTableModel::last:
        return &Coach::lastName;
    case CoachesTableModel::title:
        return &Coach::title;
    case CoachesTableModel::phone:
        return &Coach::phone;
    case CoachesTableModel::cell:
        return &Coach::cell;
    case CoachesTableModel::email:
        return &Coach::email;
    default:
        return nullptr;
    }
}

// Dynamic property that marks a line field as already filled. setEditorData() sets it at the first
// fill and leaves the field alone from then on.
constexpr const char* kFilled = "qvlFilled";

QString columnTitle(int column)
{
    // The column number is the index, so the order here must match the column numbers of
    // CoachesTableModel, and a new column needs a title at its place.
    static const char* const titles[] = {"First", "Last", "Title", "Phone", "Cell", "Email", "Head", "Certifications"};
    if (column < 0 || column >= CoachesTableModel::columns)
        return {};
    return localized(QString::fromLatin1(titles[column]));
}

// Text cells edited in a line field that writes at every keystroke. The
// field is filled once, when it opens: the rows are refreshed after each
// write, and putting the stored (normalised) certification line back into
// the field would swallow a trailing blank or ";" as it is typed.
class CoachCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(option);
        auto* field = new QLineEdit(parent);
        field->setFrame(false);
        field->setPlaceholderText(index.data(CoachesTableModel::placeholderRole).toString());
        // commitData is a signal and so not const, while createEditor() is; the cast lets the
        // connection emit it.
        auto* self = const_cast<CoachCellDelegate*>(this);
        // textEdited fires only for the user's changes, not for setText(), so filling the field in
        // setEditorData() does not write to the store.
        connect(field, &QLineEdit::textEdited, self, [self, field] { Q_EMIT self->commitData(field); });
        return field;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills option->text from the cell and has to run first, or the test below
        // would look at an empty option.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!option->text.isEmpty())
            return;
        const QString placeholder = index.data(CoachesTableModel::placeholderRole).toString();
        // The head column gives no placeholder, so its checkbox cell is drawn unchanged.
        if (placeholder.isEmpty())
            return;
        option->text = placeholder;
        // The style draws text only with this feature set, and an empty cell may come without it.
        option->features |= QStyleOptionViewItem::HasDisplay;
        const QColor shade = option->palette.color(QPalette::PlaceholderText);
        option->palette.setColor(QPalette::Text, shade);
        // The highlighted colour is changed as well, so a placeholder in a selected row does not
        // look like entered text.
        option->palette.setColor(QPalette::HighlightedText, shade);
    }

public:
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* field = qobject_cast<QLineEdit*>(editor);
        if (!field || field->property(kFilled).toBool())
            return;
        field->setText(index.data(Qt::EditRole).toString());
        field->setProperty(kFilled, true);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Runs at each keystroke through commitData and again when the field closes with a commit.
        // That last call brings the same text, which editCoach() recognises as no change.
        if (auto* field = qobject_cast<QLineEdit*>(editor))
            model->setData(index, field->text(), Qt::EditRole);
    }
};

} // namespace
} // namespace teams_coaches_table

// ----- rows -----------------------------------------------------------------------------------

CoachesTableModel::CoachesTableModel(CoachesModel& coaches, QObject* parent)
    : QAbstractTableModel(parent), m_coaches(coaches)
{
    // Filled without reset signals, as no view can be attached during construction.
    for (const Coach& coach : m_coaches.coaches())
        m_ids.append(coach.id);
}

void CoachesTableModel::refresh()
{
    QList<QUuid> ids;
    for (const Coach& coach : m_coaches.coaches())
        ids.append(coach.id);
    // The same coaches in the same order need only new cell contents. A reset would close the open
    // line field, and since typing writes at every keystroke, that would end the editing after one
    // character.
    if (ids == m_ids) {
        // With no rows the last index would be row -1, which is invalid, so nothing is emitted.
        if (!m_ids.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_ids.size()) - 1, columns - 1));
        return;
    }
    // The IDs may change only between these two calls; views drop their indexes and selection on
    // the reset.
    beginResetModel();
    m_ids = ids;
    endResetModel();
}

int CoachesTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_ids.size());
}

int CoachesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant CoachesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QUuid id = m_ids.at(index.row());
    const int column = index.column();
    if (column == head) {
        if (role == Qt::CheckStateRole)
            return m_coaches.isHead(id) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == placeholderRole) {
        return column == certifications ? localized(QStringLiteral("Name (exp M/D/Y); …"))
                                        : teams_coaches_table::columnTitle(column);
    }
    // Display, editor and tooltip share one text, so a cell shortened on screen can still be read
    // in full.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    if (column == certifications)
        return m_coaches.certificationsText(id);
    if (QString Coach::*field = teams_coaches_table::textField(column))
        return m_coaches.text(id, field);
    return {};
}

// True means that the cell takes such a value, not that a coach changed: an equal value makes no
// edit. No dataChanged is sent from here; the cells are updated through refresh() when the store
// reports the change.
bool CoachesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return false;
    const QUuid id = m_ids.at(index.row());
    const int column = index.column();
    if (column == head && role == Qt::CheckStateRole) {
        m_coaches.setHead(id, Qt::CheckState(value.toInt()) == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    if (column == certifications) {
        m_coaches.setCertificationsText(id, value.toString());
        return true;
    }
    if (QString Coach::*field = teams_coaches_table::textField(column)) {
        m_coaches.setText(id, field, value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags CoachesTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The head cell is toggled by its checkbox and never opens a line field, so it is not marked
    // editable.
    if (index.column() == head)
        return base | Qt::ItemIsUserCheckable;
    return base | Qt::ItemIsEditable;
}

QVariant CoachesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return teams_coaches_table::columnTitle(section);
}

// ----- the section ----------------------------------------------------------------------------

CoachesSection::CoachesSection(StoreFace& store, const QUuid& teamID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, teamID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("coachesSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(teams_coaches_table::px(8, zoom));

    m_rows = new CoachesTableModel(m_model, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("coachesTable"));
    m_table->setModel(m_rows);
    // A view does not take ownership of its delegate; the table as parent deletes it.
    m_table->setItemDelegate(new teams_coaches_table::CoachCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // One line per row, shortened with its full text in the tooltip: the
    // table is exactly as tall as its rows.
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height and the header's 28 below must fit CoachesModel::tableHeight(), which
    // reserves 26 per coach and 30 more. With the scroll bars off, taller rows would be cut off at
    // the bottom.
    m_table->verticalHeader()->setDefaultSectionSize(teams_coaches_table::px(26, zoom));
    m_table->verticalHeader()->setMinimumSectionSize(teams_coaches_table::px(20, zoom));
    m_table->horizontalHeader()->setFixedHeight(teams_coaches_table::px(28, zoom));
    // Widths are shared out by fitColumns whenever the table's width changes.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->resizeSection(CoachesTableModel::head, teams_coaches_table::px(40, zoom));
    // The columns share the viewport's width, so its events are watched rather than those of the
    // section.
    m_table->viewport()->installEventFilter(this);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_table);
    // The selection model is created by setModel(), so this connection must come after it; setting
    // another model later would leave it on the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CoachesSection::selectionChanged);
    // Connected after setModel(), so the view's own reset runs first and cannot wipe the selection
    // restored here.
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        // Rows made anew lose their selection in the view; show the model's.
        m_refreshing = true;
        // The reset clears the view's selection without a signal, so m_model still holds the IDs.
        // The flag set above keeps selectionChanged() from writing the restored selection back.
        QItemSelection selection;
        for (const QUuid& id : m_model.selection()) {
            const int row = m_rows->rowOf(id);
            if (row >= 0)
                selection.select(m_rows->index(row, 0), m_rows->index(row, CoachesTableModel::columns - 1));
        }
        m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        m_refreshing = false;
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, &CoachesSection::showContextMenu);
    // The Delete key asks first, unlike the Remove button and the context menu, which remove at
    // once.
    ListKeyCommands::install(m_table, [this] { m_model.confirmRemoveSelectedCoaches(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(teams_coaches_table::px(8, zoom));
    m_add = new QPushButton(localized(QStringLiteral("Add Coach")), this);
    m_add->setObjectName(QStringLiteral("addCoachButton"));
    m_remove = new QPushButton(localized(QStringLiteral("Remove Coach")), this);
    m_remove->setObjectName(QStringLiteral("removeCoachButton"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Nothing is updated by hand here; the new row arrives through databaseChanged and refresh().
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addCoach(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_model.removeSelectedCoaches(); });

    connect(&store, &StoreFace::databaseChanged, this, &CoachesSection::refresh);
    // Sets the height and the Remove button for the first time, since the signal comes only with a
    // later change.
    refresh();
}

void CoachesSection::refresh()
{
    // The rows come first, because the height below is computed from their new number.
    m_rows->refresh();
    m_table->setFixedHeight(teams_coaches_table::px(CoachesModel::tableHeight(m_rows->rowCount()), m_zoom));
    // Removing coaches empties the model's selection without passing through selectionChanged(),
    // so the button is brought up to date here too.
    m_remove->setEnabled(m_model.canRemove());
}

bool CoachesSection::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden table's viewport can change its width without a resize event
    // reaching here; it is measured again when it is shown.
    if (watched == m_table->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitColumns();
    // The base filter lets the event through, so the viewport still handles its own resize and
    // show.
    return QWidget::eventFilter(watched, event);
}

// Each flexible column gets the width its title needs and an equal share of
// what is left; when even the titles do not fit, the flexible columns share
// the width equally. "Head" keeps its fixed width.
void CoachesSection::fitColumns()
{
    QHeaderView* header = m_table->horizontalHeader();
    const int headWidth = teams_coaches_table::px(40, m_zoom);
    const int available = m_table->viewport()->width();
    int needed = headWidth;
    QList<int> widths(CoachesTableModel::columns, 0);
    for (int column = 0; column < CoachesTableModel::columns; ++column) {
        if (column == CoachesTableModel::head)
            continue;
        widths[column] = header->sectionSizeHint(column);
        needed += widths[column];
    }
    constexpr int flexible = CoachesTableModel::columns - 1;
    // Example with a 40 pixel head column, seven flexible ones and titles needing 350: at 743 wide
    // the spare is 353, so each gains 50 and 3 are left over. At 300 wide the spare is -90 and
    // each gets 260 / 7 = 37.
    const int spare = available - needed;
    // Sum of the flexible widths so far. Certifications takes what remains, so it has to be the
    // last column visited: in the 300 example, 260 less 6 times 37 leaves it 38.
    int shared = 0;
    for (int column = 0; column < CoachesTableModel::columns; ++column) {
        if (column == CoachesTableModel::head) {
            header->resizeSection(column, headWidth);
            continue;
        }
        int width = spare >= 0 ? widths[column] + spare / flexible : (available - headWidth) / flexible;
        // The pixels the division leaves over go to the last column.
        if (column == CoachesTableModel::certifications)
            width = std::max(1, available - headWidth - shared);
        // A viewport narrower than the head column gives a negative share, which is raised to 1
        // because a section cannot have a negative size.
        header->resizeSection(column, std::max(1, width));
        shared += width;
    }
}

void CoachesSection::selectionChanged()
{
    if (m_refreshing)
        return;
    QSet<QUuid> ids;
    // The set is rebuilt from all selected rows, not from the signal's differences. Selecting by
    // rows gives one index per row, and the IDs stay valid when rows later move.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        ids.insert(m_rows->coachID(index.row()));
    m_model.setSelection(ids);
    m_remove->setEnabled(m_model.canRemove());
}

void CoachesSection::showContextMenu(const QPoint& position)
{
    // The position is in viewport coordinates, as indexAt() expects, and is mapped through the
    // viewport again to open the menu. A click below the last row has no index and opens none.
    const QModelIndex index = m_table->indexAt(position);
    if (!index.isValid())
        return;
    const QUuid clicked = m_rows->coachID(index.row());
    // A menu opened on a selected row applies to the whole selection, on
    // another row to that row alone.
    const QSet<QUuid> ids = m_model.selection().contains(clicked) ? m_model.selection() : QSet<QUuid>{clicked};
    QMenu menu(this);
    QAction* remove = menu.addAction(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)),
                                     localized(QStringLiteral("Remove")));
    remove->setEnabled(!ids.isEmpty());
    // The IDs are captured by value, so the action removes what was chosen when the menu opened,
    // even if the rows or the selection change before it is triggered.
    connect(remove, &QAction::triggered, this, [this, ids] { m_model.removeCoaches(ids); });
    menu.exec(m_table->viewport()->mapToGlobal(position));
}

} // namespace qvl
