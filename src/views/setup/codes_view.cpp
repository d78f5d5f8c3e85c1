#include "views/setup/codes_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace qvl {

namespace codes_view {
namespace {

constexpr int kIDRole = Qt::UserRole + 1;
constexpr int kCountRole = Qt::UserRole + 2;

// A table's row: its title at the leading edge, its count at the trailing
// edge in the secondary colour.
void paintTypeRow(QPainter* painter, const SideListCell& cell)
{
    const QFont font = kit::font(kit::bodySize, cell.zoom);
    painter->setFont(font);
    painter->setPen(cell.textColor());
    const QString count = cell.index.data(kCountRole).toString();
    const QFontMetrics metrics(font);
    const int countWidth = metrics.horizontalAdvance(count);
    const QRect box = cell.option.rect.adjusted(cell.px(8), 0, -cell.px(8), 0);
    painter->drawText(box.adjusted(0, 0, -countWidth - cell.px(6), 0), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(cell.index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                         box.width() - countWidth - cell.px(6)));
    painter->setPen(cell.secondaryColor());
    painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, count);
}

int typeRowHeight(double zoom)
{
    return QFontMetrics(kit::font(kit::bodySize, zoom)).height() + kit::zoomedPixels(10, zoom);
}

} // namespace
} // namespace codes_view

// The codes of the table shown. While the same codes are listed only their
// order and texts change (a layout change), so an open cell editor stays
// with its code as the row moves.
class CodesTableModel : public QAbstractTableModel {
public:
    explicit CodesTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Code& code = m_rows.at(index.row());
        if (role == codes_view::kIDRole)
            return code.id;
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return index.column() == 0 ? code.code : code.description;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return localized(section == 0 ? QStringLiteral("Code") : QStringLiteral("Description"));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    QUuid idAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QUuid(); }
    int rowOf(const QUuid& id) const
    {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).id == id)
                return i;
        }
        return -1;
    }

    void setRows(const QList<Code>& rows)
    {
        if (rows == m_rows)
            return;
        QSet<QUuid> before;
        QSet<QUuid> after;
        for (const Code& code : m_rows)
            before.insert(code.id);
        for (const Code& code : rows)
            after.insert(code.id);
        if (before != after || rows.size() != m_rows.size()) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        Q_EMIT layoutAboutToBeChanged();
        const QModelIndexList held = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(held.size());
        for (const QModelIndex& index : held) {
            const QUuid id = m_rows.at(index.row()).id;
            int to = -1;
            for (int i = 0; i < rows.size() && to < 0; ++i)
                to = rows.at(i).id == id ? i : -1;
            moved.append(to >= 0 ? createIndex(to, index.column()) : QModelIndex());
        }
        m_rows = rows;
        changePersistentIndexList(held, moved);
        Q_EMIT layoutChanged();
        // Whole rows, so the view repaints them without reloading the
        // editor of the cell being typed in.
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 1));
    }

private:
    QList<Code> m_rows;
};

namespace codes_view {
namespace {

// Cells edit in place and write every keystroke. The editor knows its
// code's ID, not its row: the row moves as the code is typed.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(CodesPageModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        Q_UNUSED(option);
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(index.column() == 0 ? QStringLiteral("codeCellEditor")
                                                  : QStringLiteral("descriptionCellEditor"));
        editor->setFrame(false);
        const QUuid id = index.data(kIDRole).toUuid();
        const bool isCode = index.column() == 0;
        CodesPageModel* model = &m_model;
        QObject::connect(editor, &QLineEdit::textEdited, editor, [editor, id, isCode, model](const QString& text) {
            if (!isCode) {
                model->editDescription(id, text);
                return;
            }
            const QString upper = text.toUpper();
            if (upper != text) {
                // Upper-casing may lengthen the text ("ß" → "SS"): the
                // cursor keeps its distance from the end.
                const int fromEnd = int(text.size()) - editor->cursorPosition();
                editor->setText(upper);
                editor->setCursorPosition(std::max(0, int(upper.size()) - fromEnd));
            }
            model->editCode(id, upper);
        });
        return editor;
    }

    // Filled once when it opens; afterwards the editor is what the user
    // typed, and its text is never put back under the cursor.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor->property("qvlFilled").toBool())
            return;
        editor->setProperty("qvlFilled", true);
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    // Every keystroke is written already.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        Q_UNUSED(editor);
        Q_UNUSED(model);
        Q_UNUSED(index);
    }

private:
    CodesPageModel& m_model;
};

} // namespace
} // namespace codes_view

CodesView::CodesView(StoreFace& store, QWidget* parent)
    : TablePageFrame(QStringLiteral("codesView"), parent), m_model(store)
{
    connect(&m_model, &CodesPageModel::changed, this, [this] { m_refreshLater.schedule(); });
    // The table follows every edit at once, so a row moves while its code is
    // typed.
    connect(&store, &StoreFace::databaseChanged, this, &CodesView::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &CodesView::refresh);
    rebuild();
}

QWidget* CodesView::buildBody()
{
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_types = sideList(QStringLiteral("codeTypeList"), 200,
                       new SideListDelegate(zoom(), 180, &codes_view::typeRowHeight, &codes_view::paintTypeRow), body);
    for (CodeType type : CodesPageModel::types()) {
        auto* item = new QListWidgetItem(localized(CodesPageModel::typeTitle(type)), m_types);
        item->setData(codes_view::kIDRole, int(type));
    }
    connect(m_types, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing() && row >= 0)
            m_model.setType(CodesPageModel::types().at(row));
    });
    row->addWidget(m_types);
    row->addWidget(kit::divider(Qt::Vertical, body));

    auto* detail = new QWidget(body);
    auto* stack = new QVBoxLayout(detail);
    const int padding = px(16);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(px(6));
    m_header = new QLabel(detail);
    m_header->setObjectName(QStringLiteral("codesHeader"));
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(kit::font(kit::title2Size, zoom()));
    m_header->setContentsMargins(0, 0, 0, px(4));
    stack->addWidget(m_header);
    m_description = new QLabel(detail);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setFont(kit::font(kit::captionSize, zoom()));
    m_description->setWordWrap(true);
    kit::setTextColor(m_description, kit::secondaryText(palette()));
    stack->addWidget(m_description);

    m_table = new QTableView(detail);
    m_table->setObjectName(QStringLiteral("codesTable"));
    m_rows = new CodesTableModel(m_table);
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new codes_view::CellDelegate(m_model, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, px(100));
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setFont(kit::font(kit::bodySize, zoom()));
    connect(m_table, &QTableView::customContextMenuRequested, this, &CodesView::showContextMenu);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CodesView::tableSelectionChanged);
    ListKeyCommands::install(m_table, [this] { m_model.remove(m_model.selection()); });
    stack->addWidget(m_table, 1);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(px(8));
    m_newCode = new QLineEdit(detail);
    m_newCode->setObjectName(QStringLiteral("newCodeField"));
    m_newCode->setPlaceholderText(localized(QStringLiteral("Code")));
    m_newCode->setFixedWidth(px(100));
    m_newDescription = new QLineEdit(detail);
    m_newDescription->setObjectName(QStringLiteral("newDescriptionField"));
    m_newDescription->setPlaceholderText(localized(QStringLiteral("Description")));
    m_add = new QPushButton(localized(QStringLiteral("Add")), detail);
    m_add->setObjectName(QStringLiteral("addCodeButton"));
    m_add->setDefault(true);
    m_delete = kit::destructiveButton(localized(QStringLiteral("Delete")), detail);
    m_delete->setObjectName(QStringLiteral("deleteCodesButton"));
    for (QWidget* control : std::initializer_list<QWidget*>{m_newCode, m_newDescription, m_add, m_delete})
        control->setFont(kit::font(kit::bodySize, zoom()));
    bar->addWidget(m_newCode);
    bar->addWidget(m_newDescription, 1);
    bar->addWidget(m_add);
    bar->addWidget(m_delete);
    stack->addLayout(bar);
    connect(m_newCode, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setNewCode(text); });
    connect(m_newDescription, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.setNewDescription(text); });
    // Return in either field adds, as the page's default button does.
    connect(m_newCode, &QLineEdit::returnPressed, this, [this] { m_model.add(); });
    connect(m_newDescription, &QLineEdit::returnPressed, this, [this] { m_model.add(); });
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.add(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.remove(m_model.selection()); });

    row->addWidget(detail, 1);
    return body;
}

void CodesView::refreshPage()
{
    for (int i = 0; i < m_types->count(); ++i) {
        const CodeType type = CodesPageModel::types().at(i);
        m_types->item(i)->setData(codes_view::kCountRole, QString::number(m_model.count(type)));
    }
    const int current = int(CodesPageModel::types().indexOf(m_model.type()));
    if (m_types->currentRow() != current)
        m_types->setCurrentRow(current);
    m_types->viewport()->update();

    m_header->setText(CodesPageModel::header(m_model.type()));
    m_description->setText(CodesPageModel::typeDescription(m_model.type()));
    m_rows->setRows(m_model.rows());

    QItemSelection selected;
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        if (m_model.selection().contains(m_rows->idAt(r)))
            selected.select(m_rows->index(r, 0), m_rows->index(r, 1));
    }
    if (m_table->selectionModel()->selection() != selected)
        m_table->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);

    if (m_newCode->text() != m_model.newCode())
        m_newCode->setText(m_model.newCode());
    if (m_newDescription->text() != m_model.newDescription())
        m_newDescription->setText(m_model.newDescription());
    m_delete->setEnabled(m_model.canDelete());
}

void CodesView::tableSelectionChanged()
{
    if (refreshing())
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        ids.insert(m_rows->idAt(index.row()));
    m_model.setSelection(ids);
}

void CodesView::fillContextMenu(QMenu& menu, const QPoint& viewportPosition)
{
    const QModelIndex clicked = m_table->indexAt(viewportPosition);
    std::optional<QUuid> clickedID;
    if (clicked.isValid())
        clickedID = m_rows->idAt(clicked.row());
    const QSet<QUuid> ids = CodesPageModel::menuTargets(clickedID, m_model.selection());
    menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicate(ids); })
        ->setEnabled(!ids.isEmpty());
    menu.addSeparator();
    QAction* remove = menu.addAction(localized(QStringLiteral("Delete…")), this, [this, ids] { m_model.remove(ids); });
    remove->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)));
    remove->setEnabled(!ids.isEmpty());
}

void CodesView::showContextMenu(const QPoint& position)
{
    QMenu menu(this);
    fillContextMenu(menu, position);
    menu.exec(m_table->viewport()->mapToGlobal(position));
}

} // namespace qvl
