/*
 * Shows a list of rows beside a detail and keeps both current with as few writes as it can.
 * rebuild() creates the whole widget tree for the current zoom and ends in refresh(), which runs
 * refreshPage() under a guard flag. showRows(), showRow() and showDetail() compare what they are
 * given with what was last shown and touch only the differences, so the remembered rows must match
 * the list items. User actions run the other way: a selection goes to selectionChosen(), a double
 * click to openRow(), and the Delete key and the menu both end in deleteRows().
 */
#include "ui/list_inspector_page.h"

#include "model/localization.h"
#include "ui/coalesced_call.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/zoom_environment.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace list_inspector_page {

// The item data roles through which writeItem() and showRows() pass a row to the delegate. The id
// is not painted; it leads from an item back to its record.
constexpr int kIDRole = Qt::UserRole + 1;
constexpr int kDetailRole = Qt::UserRole + 2;
constexpr int kTrailingRole = Qt::UserRole + 3;
constexpr int kSymbolRole = Qt::UserRole + 4;
constexpr int kTintRole = Qt::UserRole + 5;
constexpr int kCaptionRole = Qt::UserRole + 6;

// The page's list. Rows take the list's width, so a row whose text changed
// can move another only when its own height changes: the list view's own
// answer to any changed row, a layout of every row and a repaint of the
// whole list, is kept for that case, and otherwise only the row is
// repainted. A key typed into one record's name then costs one row, not the
// list.
class RowList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override
    {
        if (viewMode() == QListView::ListMode && topLeft == bottomRight && topLeft.isValid() && keepsItsHeight(topLeft)) {
            // Calls the base class two levels up on purpose, to skip the list view's own handling
            // and its full layout.
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        QListWidget::dataChanged(topLeft, bottomRight, roles);
    }

private:
    // The new text is already stored when this runs, while the visual rectangle still comes from
    // the last layout. A title that grows from one line to two therefore gives a larger hint than
    // the shown height, and the full layout follows. A row without a valid rectangle has nothing
    // to compare with and also takes the full path.
    bool keepsItsHeight(const QModelIndex& index) const
    {
        if (uniformItemSizes())
            return true;
        const QRect shown = visualRect(index);
        QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
        if (!shown.isValid() || !delegate)
            return false;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return delegate->sizeHint(option, index).height() == shown.height();
    }
};

// Two lines a row: the title in medium weight, and the caption line below.
// A title longer than the row wraps onto more lines (up to three) rather
// than lose its end: two meets named alike differ at their ends.
class TwoLineRowDelegate : public QStyledItemDelegate {
public:
    // The zoom is fixed for the delegate's lifetime, so a new zoom needs a new delegate, which
    // rebuild() creates. `threeLines` adds a second small line below the detail.
    TwoLineRowDelegate(double zoom, bool threeLines, QObject* parent)
        : QStyledItemDelegate(parent), m_zoom(zoom), m_threeLines(threeLines)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With the text cleared, the style draws only the row's background and selection, and the
        // texts are laid out by hand below.
        base.text.clear();
        const QWidget* widget = option.widget;
        if (QStyle* style = widget ? widget->style() : nullptr)
            style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        // These margins reappear in nameRoom() as the 20 points of width and in sizeHint() as part
        // of the 12 points of height. Change them together, or titles wrap at another width than
        // the one measured.
        const QRect box = option.rect.adjusted(px(10), px(5), -px(10), -px(5));
        const QFont nameFont = kit::font(kit::bodySize, m_zoom, QFont::Medium);
        const QFont detailFont = kit::font(kit::captionSize, m_zoom);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics detailMetrics(detailFont);
        painter->save();
        painter->setFont(nameFont);
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The box is one line high at first, so the symbol and the trailing text sit beside the
        // first line even when the title wraps. The symbol takes its room from the right, then the
        // trailing text, and the title gets what remains.
        QRect nameBox(box.left(), box.top(), box.width(), nameMetrics.height());
        const QString symbol = index.data(kSymbolRole).toString();
        if (!symbol.isEmpty()) {
            const int side = nameMetrics.height();
            const QColor tint = index.data(kTintRole).value<QColor>();
            // QRect::right() is the last column inside the rectangle, hence the + 1: with a right
            // edge of 99 and a side of 16 the symbol starts at 84 and fills 84 to 99.
            kit::symbol(symbol, tint.isValid() ? tint : pal.color(QPalette::Text), side)
                .paint(painter, QRect(nameBox.right() - side + 1, nameBox.top(), side, side));
            nameBox.setRight(nameBox.right() - side - px(6));
        }
        const QString trailing = index.data(kTrailingRole).toString();
        if (!trailing.isEmpty()) {
            const QFont trailingFont = kit::font(kit::bodySize, m_zoom);
            const int width = QFontMetrics(trailingFont).horizontalAdvance(trailing);
            painter->save();
            painter->setFont(trailingFont);
            painter->setPen(selected ? pal.color(QPalette::HighlightedText) : kit::secondaryText(pal));
            painter->drawText(nameBox, Qt::AlignRight | Qt::AlignVCenter, trailing);
            painter->restore();
            nameBox.setRight(nameBox.right() - width - px(6));
        }
        const QString name = index.data(Qt::DisplayRole).toString();
        const int lines = nameLines(name, nameBox.width(), nameMetrics);
        nameBox.setHeight(lines * nameMetrics.height());
        // A single line is shortened with an ellipsis, which also covers a long word that cannot
        // wrap. A wrapped title that needs more than the allowed lines is cut off at the bottom of
        // its box.
        if (lines == 1)
            painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                              nameMetrics.elidedText(name, Qt::ElideRight, nameBox.width()));
        else
            painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name);
        painter->setFont(detailFont);
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : kit::secondaryText(pal));
        const QRect detailBox(box.left(), nameBox.bottom() + px(2), box.width(), detailMetrics.height());
        painter->drawText(detailBox, Qt::AlignLeft | Qt::AlignVCenter,
                          detailMetrics.elidedText(index.data(kDetailRole).toString(), Qt::ElideRight, box.width()));
        if (m_threeLines) {
            painter->setPen(selected ? pal.color(QPalette::HighlightedText) : kit::tertiaryText(pal));
            const QRect captionBox(box.left(), detailBox.bottom() + px(1), box.width(), detailMetrics.height());
            painter->drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter,
                              detailMetrics.elidedText(index.data(kCaptionRole).toString(), Qt::ElideRight,
                                                       box.width()));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics nameMetrics(kit::font(kit::bodySize, m_zoom, QFont::Medium));
        const QFontMetrics detailMetrics(kit::font(kit::captionSize, m_zoom));
        // Narrow enough for every list column: rows take the list's width;
        // the title's lines are counted at that width.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The wrap width comes from the viewport, as the row has no final rectangle while it is
        // being measured. Without a view as the option's widget, one line is assumed.
        const int lines =
            view ? nameLines(index.data(Qt::DisplayRole).toString(), nameRoom(view->viewport()->width(), index, nameMetrics),
                             nameMetrics)
                 : 1;
        // The 12 points are the margins above and below, 5 each, and the gap of 2 under the title.
        // At zoom 1, with title lines of 16 pixels and small lines of 12, a title of two lines
        // needs 32 + 12 + 12 = 56 pixels, or 69 with the third line.
        const int captions = m_threeLines ? 2 * detailMetrics.height() + px(1) : detailMetrics.height();
        return {px(120), lines * nameMetrics.height() + captions + px(12)};
    }

    // The room of the title in a row this wide, its symbol and trailing
    // text taken off, as `paint` lays them out.
    int nameRoom(int rowWidth, const QModelIndex& index, const QFontMetrics& nameMetrics) const
    {
        int room = rowWidth - px(20);
        if (!index.data(kSymbolRole).toString().isEmpty())
            room -= nameMetrics.height() + px(6);
        const QString trailing = index.data(kTrailingRole).toString();
        if (!trailing.isEmpty())
            room -= QFontMetrics(kit::font(kit::bodySize, m_zoom)).horizontalAdvance(trailing) + px(6);
        return room;
    }

    // How many lines the title takes wrapped at `room`, at most three.
    static int nameLines(const QString& name, int room, const QFontMetrics& metrics)
    {
        // No room at all counts as one line, so a very narrow column does not make rows grow.
        if (room <= 0 || metrics.horizontalAdvance(name) <= room)
            return 1;
        // The rectangle is made extremely tall so that only its width limits the text.
        const int height = metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, name).height();
        // Divides rounding up: a text 35 pixels high with lines of 16 gives (35 + 15) / 16 = 3
        // lines, while exactly 32 gives 2.
        const int lines = std::max(1, (height + metrics.height() - 1) / metrics.height());
        return std::min(lines, kMostNameLines);
    }

    static constexpr int kMostNameLines = 3;

private:
    int px(double points) const { return kit::zoomedPixels(points, m_zoom); }

    double m_zoom;
    bool m_threeLines;
};

} // namespace list_inspector_page


ListInspectorPage::ListInspectorPage(Setup setup, QWidget* parent) : QWidget(parent), m_setup(std::move(setup))
{
    // Reads the name from `m_setup`, because `setup` has already been moved from. The layout made
    // here stays empty until rebuild() adds the body.
    setObjectName(m_setup.page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

int ListInspectorPage::px(double points) const
{
    return kit::zoomedPixels(points, m_zoom);
}

bool ListInspectorPage::event(QEvent* event)
{
    // The zoom is compared with the one the page was built for, so a notice that changes nothing
    // for this page costs no rebuild.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom)
        scheduleRebuild();
    return QWidget::event(event);
}

void ListInspectorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Dividers and symbols have their colours fixed when they are made, so a new palette needs new
    // widgets and not just a repaint.
    if (event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

void ListInspectorPage::scheduleRebuild()
{
    m_rebuildLater.schedule();
}

// Adds nothing by default, so the list starts at the top of the column. rebuild() calls this
// before it adds the list, so whatever is put into `layout` here ends up above it.
void ListInspectorPage::buildAboveList(QWidget* column, QVBoxLayout* layout, int margin)
{
    Q_UNUSED(column);
    Q_UNUSED(layout);
    Q_UNUSED(margin);
}

void ListInspectorPage::rebuild()
{
    // Must come first, since px() and the delegate below use this zoom.
    m_zoom = ZoomEnvironment::zoom(this);
    // Deleting the body also deletes the column, the list and the detail inside it. The remembered
    // rows and key have to go too: with the old rows kept, showRows() would find nothing changed
    // and leave the new list empty.
    delete m_body;
    m_shownRows.clear();
    m_detailKey.clear();

    m_body = new QWidget(this);
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // ----- the list column -----
    m_column = new QWidget(m_body);
    m_column->setObjectName(m_setup.column);
    m_column->setFixedWidth(px(m_setup.columnWidth));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int margin = px(8);
    buildAboveList(m_column, column, margin);

    m_list = new list_inspector_page::RowList(m_column);
    m_list->setObjectName(m_setup.list);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view does not own its delegate, so the list is also given as its parent.
    m_list->setItemDelegate(new list_inspector_page::TwoLineRowDelegate(m_zoom, m_setup.threeLineRows, m_list));
    // Rows are as tall as their titles' lines, counted again at each width.
    m_list->setUniformItemSizes(false);
    // Lays the rows out again whenever the list is resized, which the wrapped titles need.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ListInspectorPage::listSelectionChanged);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &ListInspectorPage::showContextMenu);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openRow(item->data(list_inspector_page::kIDRole).toUuid()); });
    // Only the delete action is given, so Return and Select All keep the list's own behaviour. The
    // selection is read when the key is pressed, not now.
    ListKeyCommands::install(m_list, [this] { deleteRows(selection()); });

    column->addWidget(kit::divider(Qt::Horizontal, m_column));
    auto* bar = new QWidget(m_column);
    if (!m_setup.bar.isEmpty())
        bar->setObjectName(m_setup.bar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(margin, margin, margin, margin);
    barRow->setSpacing(px(m_setup.barSpacing));
    buildBottomBar(bar, barRow);
    column->addWidget(bar);
    row->addWidget(m_column);
    m_divider = kit::divider(Qt::Vertical, m_body);
    row->addWidget(m_divider);

    // ----- the detail -----
    m_detailHolder = new QWidget(m_body);
    auto* detailLayout = new QVBoxLayout(m_detailHolder);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the detail all the width that the fixed column leaves.
    row->addWidget(m_detailHolder, 1);

    layout()->addWidget(m_body);
    refresh();
}

void ListInspectorPage::refresh()
{
    // A call made while a refresh is running is dropped, not queued. Before the first rebuild()
    // there is nothing to fill.
    if (m_refreshing || !m_body)
        return;
    // The flag also silences listSelectionChanged(), so selection changes made during a refresh
    // are not reported as the user's choice.
    m_refreshing = true;
    refreshPage();
    m_refreshing = false;
}

void ListInspectorPage::showPlaceholder(const QString& key, const QString& symbol, const QString& title,
                                        const QString& message)
{
    // Only the key decides whether a new placeholder is made. A changed title or message under the
    // same key leaves the old one on screen.
    showDetail(key, [this, symbol, title, message](QWidget* holder) {
        auto* state = new EmptyState(symbol, title, message, holder);
        state->setZoom(zoom());
        return state;
    });
}

void ListInspectorPage::setListShown(bool shown)
{
    // Works only once rebuild() has created the column and the divider.
    m_column->setVisible(shown);
    m_divider->setVisible(shown);
}

// `shown` must be what the item holds now, because a field equal in both is not written. Each
// write into an item of the list makes the view check that row again, so skipped fields save work.
// The id is left to the caller.
void ListInspectorPage::writeItem(QListWidgetItem* item, const Row& shown, const Row& row)
{
    if (row.title != shown.title) {
        item->setText(row.title);
        item->setToolTip(row.title);
    }
    if (row.detail != shown.detail)
        item->setData(list_inspector_page::kDetailRole, row.detail);
    if (row.trailing != shown.trailing)
        item->setData(list_inspector_page::kTrailingRole, row.trailing);
    if (row.trailingSymbol != shown.trailingSymbol)
        item->setData(list_inspector_page::kSymbolRole, row.trailingSymbol);
    if (row.trailingTint != shown.trailingTint)
        item->setData(list_inspector_page::kTintRole, row.trailingTint);
    if (row.caption != shown.caption)
        item->setData(list_inspector_page::kCaptionRole, row.caption);
}

void ListInspectorPage::showRows(const QList<Row>& rows, const QSet<QUuid>& selected)
{
    // Blocks the signals of the list widget alone. Selecting by code is then not announced as a
    // choice, while the model still tells the view what to repaint.
    const QSignalBlocker block(m_list);
    if (rows != m_shownRows) {
        // Items are reused only when the same ids stand in the same order. A new title for one row
        // costs one write, but a row added, removed or moved refills the list.
        bool sameIDs = rows.size() == m_shownRows.size();
        for (qsizetype i = 0; sameIDs && i < rows.size(); ++i)
            sameIDs = rows.at(i).id == m_shownRows.at(i).id;
        if (!sameIDs) {
            m_list->clear();
            // Each item is filled before it joins the list: a write into an
            // item of the list measures that row, and while the list waits
            // to lay out the rows just added, measuring one lays out all of
            // them.
            for (const Row& row : rows) {
                auto* item = new QListWidgetItem;
                item->setData(list_inspector_page::kIDRole, row.id);
                writeItem(item, Row{}, row);
                m_list->addItem(item);
            }
        } else {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i) != m_shownRows.at(i))
                    writeItem(m_list->item(int(i)), m_shownRows.at(i), rows.at(i));
            }
        }
        m_shownRows = rows;
    }
    // Runs even when the rows are unchanged, since the selection can differ on its own, and a
    // refilled list has lost its selection. Selected ids without a row are ignored.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool isSelected = selected.contains(item->data(list_inspector_page::kIDRole).toUuid());
        if (item->isSelected() != isSelected)
            item->setSelected(isSelected);
    }
    m_shownSelection = selected;
    // No repaint of the whole list here: each changed item and each change of
    // selection repaints its own row, so a key typed into one record's name
    // repaints that row alone.
}

// The short way for one changed row, without comparing all the others. It answers false and
// changes nothing when the index, the id or the selection does not match what is shown; the caller
// then has to use showRows().
bool ListInspectorPage::showRow(qsizetype index, const Row& row, const QSet<QUuid>& selected)
{
    if (index < 0 || index >= m_shownRows.size() || m_list->count() != m_shownRows.size()
        || m_shownRows.at(index).id != row.id || selected != m_shownSelection)
        return false;
    const QSignalBlocker block(m_list);
    writeItem(m_list->item(int(index)), m_shownRows.at(index), row);
    // Keeps the remembered row equal to the item, which the next comparison relies on.
    m_shownRows[index] = row;
    return true;
}

void ListInspectorPage::showDetail(const QString& key, const std::function<QWidget*(QWidget* holder)>& make)
{
    // The same key keeps the existing widget, and with it the focus and any text being typed.
    if (m_detail && key == m_detailKey)
        return;
    // The old detail goes before the new one is made, so the holder has one detail at a time.
    // Deleting a widget also takes it out of its layout.
    delete m_detail;
    m_detailKey = key;
    m_detail = make(m_detailHolder);
    m_detailHolder->layout()->addWidget(m_detail);
}

void ListInspectorPage::listSelectionChanged()
{
    if (m_refreshing)
        return;
    QSet<QUuid> ids;
    for (const QListWidgetItem* item : m_list->selectedItems())
        ids.insert(item->data(list_inspector_page::kIDRole).toUuid());
    // Passes on the complete new selection, not the difference from the last one.
    selectionChosen(ids);
}

QSet<QUuid> ListInspectorPage::idsAt(const QPoint& position) const
{
    QListWidgetItem* item = m_list->itemAt(position);
    if (!item)
        return {};
    // A menu opened on a selected row applies to the whole selection, on
    // another row to that row alone.
    if (item->isSelected())
        return selection();
    return {item->data(list_inspector_page::kIDRole).toUuid()};
}

void ListInspectorPage::showContextMenu(const QPoint& position)
{
    // The ids are fixed when the menu opens and copied into the Delete action, so it deletes those
    // rows even if the selection changes meanwhile.
    const QSet<QUuid> ids = idsAt(position);
    if (ids.isEmpty() && !m_setup.menuOverEmptySpace)
        return;
    QMenu menu(this);
    fillContextMenu(menu, ids);
    menu.addSeparator();
    QAction* remove = menu.addAction(localized(QStringLiteral("Delete…")), this, [this, ids] { deleteRows(ids); });
    // Over empty space the entry stays visible but cannot be chosen.
    remove->setEnabled(!ids.isEmpty());
    remove->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a)));
    // The list reports the position in its viewport's coordinates, so it is the viewport that maps
    // it to the screen.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

} // namespace qvl
