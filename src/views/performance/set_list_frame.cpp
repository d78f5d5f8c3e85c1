/*
 * Shows a model's sets in a list and, beside it, an editor or an empty state for the current
 * selection. Selection goes both ways: the view reports the user's selection to the model, and the
 * model's signal brings back refreshList() and refreshDetail(), which also run when the store's
 * database changes. The m_syncing flag keeps the list's own updates from being taken for the
 * user's. The editor and the context menu come from callbacks, so the frame itself knows nothing
 * of a set's contents.
 */
#include "views/performance/set_list_frame.h"

#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/performance/performance_widgets.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace {

// Each item carries its set's ID and caption under these roles; the ID is what links a row to the
// model, as row numbers change when sets come and go.
constexpr int kIDRole = Qt::UserRole + 1;
constexpr int kCaptionRole = Qt::UserRole + 2;

// Two lines per set: the name in medium weight, the caption below it in the
// secondary colour at 10 points.
class SetRowDelegate : public QStyledItemDelegate {
public:
    // The owner is both the parent that deletes the delegate and the widget whose zoom is looked
    // up at each paint.
    explicit SetRowDelegate(QWidget* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    // Lets the style draw the row without its text, which gives the usual background and
    // selection, and then draws the two lines on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Must be read before the next line clears it; if the text stayed in, the style would draw
        // the name a second time beneath ours.
        const QString name = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const double zoom = ZoomEnvironment::zoom(m_owner);
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette& pal = opt.palette;
        const QRect r = opt.rect.adjusted(kit::zoomedPixels(8, zoom), kit::zoomedPixels(4, zoom),
                                          -kit::zoomedPixels(8, zoom), -kit::zoomedPixels(4, zoom));
        painter->save();
        const QFont nameFont = kit::font(13, zoom, QFont::Medium);
        const QFont captionFont = kit::font(10, zoom);
        const QFontMetrics nameMetrics(nameFont);
        painter->setFont(nameFont);
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(r.left(), r.top(), r.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(name, Qt::ElideRight, r.width()));
        painter->setFont(captionFont);
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : kit::secondaryText(pal));
        const QFontMetrics captionMetrics(captionFont);
        // The caption starts one pixel below the name's line: with the inset rectangle's top at 4
        // and a name 16 pixels high, it starts at 21.
        painter->drawText(QRect(r.left(), r.top() + nameMetrics.height() + 1, r.width(), captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(index.data(kCaptionRole).toString(), Qt::ElideRight, r.width()));
        painter->restore();
    }

    // Uses the same two fonts as paint(), so change them together. The extra 10 cover, at a zoom
    // of 1, the insets of 4 above and below and the one-pixel gap.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(option);
        Q_UNUSED(index);
        const double zoom = ZoomEnvironment::zoom(m_owner);
        const int height = QFontMetrics(kit::font(13, zoom, QFont::Medium)).height() +
                           QFontMetrics(kit::font(10, zoom)).height() + kit::zoomedPixels(10, zoom);
        return {kit::zoomedPixels(200, zoom), height};
    }

private:
    QWidget* m_owner;
};

QFrame* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    // A plain QFrame line is drawn in the WindowText colour, so that is the role to change.
    pal.setColor(QPalette::WindowText, kit::separator(pal));
    line->setPalette(pal);
    return line;
}

} // namespace

// The model is held by reference and has to outlive the frame.
SetListFrame::SetListFrame(SetListModel& model, EditorMaker makeEditor, MenuFiller fillMenu, QWidget* parent)
    : QWidget(parent), m_model(model), m_makeEditor(std::move(makeEditor)), m_fillMenu(std::move(fillMenu))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("setListColumn"));
    ZoomedFrame::apply(column, 260.0, std::nullopt, Qt::AlignTop | Qt::AlignLeft);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    m_list = new QListView(column);
    m_list->setObjectName(QStringLiteral("setList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Holds because sizeHint() ignores the index; a row height that depended on its set would
    // break the layout of the list.
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setItemDelegate(new SetRowDelegate(m_list));
    m_items = new QStandardItemModel(m_list);
    m_list->setModel(m_items);
    columnLayout->addWidget(m_list, 1);
    columnLayout->addWidget(divider(Qt::Horizontal, column));

    auto* bar = new QWidget(column);
    bar->setObjectName(QStringLiteral("setListBottomBar"));
    m_bar = new QHBoxLayout(bar);
    m_bar->setSpacing(2);
    ZoomedPadding::apply(bar, kAllEdges, 6);
    m_plus = symbolButton(QStringLiteral("plus"), QStringLiteral("New"), bar);
    m_duplicate = symbolButton(QStringLiteral("plus.square.on.square"), QStringLiteral("Duplicate"), bar);
    m_minus = symbolButton(QStringLiteral("minus"), QStringLiteral("Delete"), bar);
    m_bar->addWidget(m_plus);
    m_bar->addWidget(m_duplicate);
    m_bar->addWidget(m_minus);
    m_bar->addStretch(1);
    columnLayout->addWidget(bar);

    row->addWidget(column);
    row->addWidget(divider(Qt::Vertical, this));
    m_detailArea = new QWidget(this);
    m_detailArea->setObjectName(QStringLiteral("setDetailArea"));
    auto* detailLayout = new QVBoxLayout(m_detailArea);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_detailArea, 1);

    connect(m_plus, &QToolButton::clicked, this, [this] { m_model.newSet(); });
    connect(m_duplicate, &QToolButton::clicked, this, [this] { m_model.duplicate(m_model.selection()); });
    connect(m_minus, &QToolButton::clicked, this, [this] { m_model.deleteSets(m_model.selection()); });
    ListKeyCommands::install(m_list, [this] { m_model.deleteSets(m_model.selection()); });
    // menuTargets() gives the whole selection if the row belongs to it, and edit() then narrows
    // that to a single set.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        const QUuid id = index.data(kIDRole).toUuid();
        m_model.edit(m_model.menuTargets(id));
    });
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = makeContextMenu(pos);
        // popup() returns at once, so the menu has to delete itself when it closes; otherwise each
        // right click would leave one more menu hanging on the frame.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    // Has to come after setModel(), which gives the view a new selection model.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionFromView(); });
    connect(&m_model, &SetListModel::selectionChanged, this, [this] {
        refreshList();
        refreshDetail();
    });
    connect(&m_model.store(), &StoreFace::databaseChanged, this, [this] {
        refreshList();
        refreshDetail();
    });
    refreshList();
    refreshDetail();
}

// The bar already ends in a stretch, so a widget appended here lands at the trailing edge.
void SetListFrame::setBottomBarExtra(QWidget* extra)
{
    extra->setParent(m_bar->parentWidget());
    m_bar->addWidget(extra);
}

std::optional<QUuid> SetListFrame::idAt(const QPoint& viewportPos) const
{
    const QModelIndex index = m_list->indexAt(viewportPos);
    if (!index.isValid())
        return std::nullopt;
    return index.data(kIDRole).toUuid();
}

// The targets are fixed when the menu is made: the whole selection if the row under the point is
// part of it, that row alone if not, and an empty set over empty space.
QMenu* SetListFrame::makeContextMenu(const QPoint& viewportPos)
{
    auto* menu = new QMenu(this);
    m_fillMenu(menu, m_model.menuTargets(idAt(viewportPos)));
    return menu;
}

// Brings rows, selection and buttons in line with the model. Removing rows or selecting them makes
// the view signal a selection change; m_syncing stops selectionFromView() from writing such a
// passing state into the model.
void SetListFrame::refreshList()
{
    m_syncing = true;
    const QList<SetListRow> rows = m_model.rows();
    // Rows are updated in place while the list keeps its length, so that the
    // view keeps its scroll position and current row.
    if (m_items->rowCount() != rows.size())
        m_items->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        QStandardItem* item = m_items->item(i);
        // Rows added by setRowCount() have no item yet.
        if (!item) {
            item = new QStandardItem;
            m_items->setItem(i, item);
        }
        item->setEditable(false);
        if (item->text() != rows[i].name)
            item->setText(rows[i].name);
        item->setToolTip(rows[i].name);
        item->setData(rows[i].caption, kCaptionRole);
        item->setData(rows[i].id, kIDRole);
    }
    // The selection is rebuilt by ID, since a row updated in place may now show another set. If B
    // is selected in A, B and the list becomes C, A, B, the selection has to move from row 1 to
    // row 2.
    QItemSelection selection;
    for (int i = 0; i < rows.size(); ++i)
        if (m_model.selection().contains(rows[i].id))
            selection.select(m_items->index(i, 0), m_items->index(i, 0));
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const bool any = !m_model.selection().isEmpty();
    m_duplicate->setEnabled(any);
    m_minus->setEnabled(any);
    m_syncing = false;
}

void SetListFrame::selectionFromView()
{
    if (m_syncing)
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        ids.insert(index.data(kIDRole).toUuid());
    // IDs selected that the list does not show (a set gone by undo) stay
    // selected only as long as the user does not change the selection.
    m_model.setSelection(ids);
}

// Replaces the detail widget only when there is another set to edit or another title to show.
// Store changes also come here, and rebuilding the editor on each of them would cost the user the
// focus and cursor position in it. Going from two selected sets to three changes the count in the
// title, so the empty state is made again.
void SetListFrame::refreshDetail()
{
    const std::optional<QUuid> setID = m_model.editedSetID();
    // The model returns an empty state exactly when it has no set to edit, which is why the else
    // branch below can read it without a check.
    const std::optional<SetListEmptyState> empty = m_model.emptyState();
    const QString title = empty ? empty->title : QString();
    if (m_detail && setID == m_detailSetID && title == m_detailTitle)
        return;
    if (m_detail) {
        // Off screen at once; deleted once control is back in the event loop
        // (the old editor may be the sender of the change being handled).
        m_detail->hide();
        m_detailArea->layout()->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detailSetID = setID;
    m_detailTitle = title;
    QWidget* detail = nullptr;
    if (setID) {
        detail = m_makeEditor(*setID, m_detailArea);
    } else {
        auto* state = new EmptyState(empty->icon, empty->title, empty->message, m_detailArea);
        state->setZoom(ZoomEnvironment::zoom(this));
        detail = state;
    }
    m_detail = detail;
    m_detailArea->layout()->addWidget(detail);
    detail->show();
}

} // namespace qvl
