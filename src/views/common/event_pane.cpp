/*
 * Turns bursts of store changes into single redraws, and builds the widgets, selection handling
 * and row painting that event panes share. A store signal goes to scheduleRefresh, which queues
 * one refresh() on the event loop. A results pane calls buildHeaderAndList first, because it
 * creates m_list; setRows then gives that list its model, which the selection helpers read, and
 * placeListBeside puts it into the split. Row painting starts with beginRow, and each draw helper
 * then takes its share off the rectangle in RowPaint.
 */
#include "views/common/event_pane.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/flow_context.h"
#include "ui/flow_scope.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/flow_cursor_ring.h"
#include "views/common/place_and_score_label.h"
#include "views/common/round_picker_row.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

// ----- EventPane -----

void EventPane::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // The zero timer fires once control is back in the event loop. With the pane as context
    // object, the call is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh(), so that a change published during the redraw queues another
        // one instead of being swallowed.
        m_refreshPending = false;
        refresh();
    });
}

void EventPane::refreshOnDatabaseChanges(StoreFace& store)
{
    connect(&store, &StoreFace::databaseChanged, this, &EventPane::scheduleRefresh);
    connect(&store, &StoreFace::databaseSwitched, this, &EventPane::scheduleRefresh);
}

void EventPane::setZoomedSplit(ResizableSplit* split)
{
    m_split = split;
}

bool EventPane::event(QEvent* event)
{
    // Null until setZoomedSplit is called, and again once the split is destroyed, since m_split is
    // a QPointer.
    if (m_split) {
        if (event->type() == ZoomEnvironment::changeEventType()) {
            m_split->setZoom(ZoomEnvironment::zoom(this));
            scheduleRefresh();
        } else if (event->type() == QEvent::Show) {
            // Showing the pane only brings the split up to the current zoom; unlike a change of
            // zoom it asks for no refresh.
            m_split->setZoom(ZoomEnvironment::zoom(this));
        }
    }
    return QWidget::event(event);
}

// ----- parts -----

QLabel* plainTextLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setCheckedQuietly(QCheckBox* box, bool on)
{
    // Signals stay blocked until the function returns, so handlers connected to the box don't take
    // this for a click by the user.
    const QSignalBlocker block(box);
    box->setChecked(on);
}

void setOptionalText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
    label->setVisible(!text.isEmpty());
}

QFrame* paneDivider(QWidget* parent, bool tinted)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // A plain frame line is drawn in the foreground colour, which is what lets a text colour tint
    // it; a raised or sunken one uses the palette's light and dark shades.
    line->setFrameShadow(QFrame::Plain);
    if (tinted)
        kit::setTextColor(line, kit::separator(parent->palette()));
    return line;
}

QVBoxLayout* paneColumn(QWidget* pane)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

PaneHeader addPaneHeader(QWidget* pane, QVBoxLayout* column)
{
    auto* header = new QWidget(pane);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 8, 8);
    column->addWidget(header);
    return {header, row};
}

// Colours and font size are resolved once and fixed in the chip, so call this again when the zoom
// or the palette changes. The font follows the zoom, while the padding and corner radius are plain
// pixels.
void styleTeamChip(QLabel* chip, const QWidget* pane, double zoom, int padding)
{
    chip->setFont(kit::font(10, zoom, QFont::DemiBold));
    QColor fill = brandTint().resolved(pane);
    fill.setAlphaF(0.14f);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: rgba(%2,%3,%4,%5); "
                                       "border-radius: 7px; padding: 0 %6px; }")
                            .arg(brandAccent().resolved(pane).name())
                            .arg(fill.red())
                            .arg(fill.green())
                            .arg(fill.blue())
                            .arg(fill.alphaF())
                            .arg(padding));
}

// The scope is a child of `parent` and owns the rest through the parent chain, but it is put into
// no layout here: the caller has to place it.
FlowListParts makeFlowList(QWidget* parent, const QString& hostName, const QMargins& margins, int spacing)
{
    FlowListParts parts;
    parts.scope = new FlowScope(parent);
    auto* scopeLayout = new QVBoxLayout(parts.scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    parts.scroll = new QScrollArea(parts.scope);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keys reach the rows through the grid's key monitor, never as the focus.
    parts.scroll->setFocusPolicy(Qt::NoFocus);
    parts.host = new QWidget(parts.scroll);
    if (!hostName.isEmpty())
        parts.host->setObjectName(hostName);
    parts.layout = new QVBoxLayout(parts.host);
    parts.layout->setContentsMargins(margins);
    parts.layout->setSpacing(spacing);
    // The stretch pushes the rows to the top. Rows have to be inserted before it; one appended
    // after it would sit at the bottom of the pane.
    parts.layout->addStretch(1);
    parts.scroll->setWidget(parts.host);
    scopeLayout->addWidget(parts.scroll);
    // The ring is a child of the host, not of the scroll area, so it scrolls along with the rows
    // it surrounds.
    parts.ring = new FlowCursorRing(parts.scope->context(), parts.host);
    parts.monitor = new KeyboardFlowMonitor(parts.scope);
    // It only watches keys (an application event filter); it needs no place
    // on screen.
    parts.monitor->hide();
    return parts;
}

// ----- EventGridPane -----

EventGridPane::~EventGridPane()
{
    // The rows' signals must not reach the pane once it is going.
    if (m_scope)
        m_scope->context()->disconnect(this);
}

// Needs buildFlowList to have run, since m_scope is null until then.
FlowContext* EventGridPane::flowContext() const
{
    return m_scope->context();
}

void EventGridPane::buildFlowList(QWidget* parent, const QString& hostName, const QMargins& margins, int spacing)
{
    const FlowListParts list = makeFlowList(parent, hostName, margins, spacing);
    m_scope = list.scope;
    m_scroll = list.scroll;
    m_listHost = list.host;
    m_listLayout = list.layout;
    m_ring = list.ring;
    m_monitor = list.monitor;
    connect(m_scope->context(), &FlowContext::currentChanged, this, &EventGridPane::highlightCurrent);
}

// ----- the results panes -----

QVBoxLayout* ResultsListPane::buildHeaderAndList(const ResultsHeaderSpec& spec, const QString& listName)
{
    QWidget* pane = this;
    installKitSymbols();
    QVBoxLayout* column = paneColumn(this);
    auto* header = new QWidget(pane);
    header->setObjectName(spec.objectName);
    auto* row = new QHBoxLayout(header);
    ZoomedPadding::apply(header, kAllEdges, 8);
    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    // A long event name in a narrow pane takes a second line instead of
    // being cut off at the pickers.
    m_title->setWordWrap(true);
    // Ignored lets the title shrink below the width of its text, so the controls beside it keep
    // their room. This policy replaces the one word wrap gave the label, so height-for-width has
    // to be set again or the second line gets no room.
    QSizePolicy titlePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titlePolicy.setHeightForWidth(true);
    m_title->setSizePolicy(titlePolicy);
    ZFont bold = ZFont::textStyle(TextStyle::body);
    bold.size = 13;
    bold.base.setPixelSize(13);
    bold.weight = QFont::Bold;
    bold.base.setBold(true);
    ZoomedFont::apply(m_title, bold);

    m_round = new QComboBox(header);
    m_round->setObjectName(spec.roundPickerName);
    for (Round round : spec.rounds)
        addRoundPickerRow(m_round, round);
    pickRound(m_round, spec.round);
    ZoomedFrame::apply(m_round, spec.roundPickerWidth, std::nullopt);

    m_addButton = new QToolButton(header);
    m_addButton->setObjectName(spec.addButtonName);
    m_addButton->setText(spec.addButtonText);
    m_addButton->setIcon(symbolIcon(QStringLiteral("plus"), pane->palette()));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own: a press opens the menu at once. The menu is still empty
    // here.
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_addButton);
    m_addButton->setMenu(m_addMenu);
    ZoomedFrame::apply(m_addButton, 130, std::nullopt);

    m_placeAndScore = new QPushButton(header);
    m_placeAndScore->setObjectName(spec.placeButtonName);
    applyPlaceAndScoreLabel(m_placeAndScore);
    m_placeAndScore->setToolTip(spec.placeButtonHelp);
    for (QWidget* control : std::initializer_list<QWidget*>{m_round, m_addButton, m_placeAndScore})
        ZoomedControlSize::apply(control, ControlSize::small);

    row->addWidget(m_title, 1);
    row->addWidget(m_round);
    row->addWidget(m_addButton);
    row->addWidget(m_placeAndScore);
    column->addWidget(header);
    column->addWidget(paneDivider(pane));
    m_list = makeResultsList(pane, listName);
    // `activated` fires only when the user picks a row, so setting the picker from code, as
    // pickRound does above, doesn't call setRound.
    connect(m_round, qOverload<int>(&QComboBox::activated), this, [this] { setRound(pickedRound(m_round)); });
    connect(m_placeAndScore, &QPushButton::clicked, this, [this] { placeAndScore(); });
    // For a scroll area this signal gives viewport coordinates, the same ones popUpListMenu maps
    // from.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showContextMenu(at); });
    return column;
}

void ResultsListPane::setRows(QAbstractItemModel* rows, QAbstractItemDelegate* delegate, int idRole)
{
    m_idRole = idRole;
    // The view takes ownership of neither the model nor the delegate, so something else has to
    // keep both alive while the list uses them.
    m_list->setModel(rows);
    m_list->setItemDelegate(delegate);
    // setModel creates the selection model, so the connection has to come after it. A model set on
    // the list later would bring a new selection model that lacks this connection.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_showingSelection)
            rowsChosen(selectedRowIDs(m_list, m_idRole));
    });
}

ResultsListPane::SelectionHost ResultsListPane::placeListBeside(QVBoxLayout* column, const QString& hostName,
                                                               const SplitGeometry& geometry)
{
    SelectionHost host;
    host.widget = new QWidget(this);
    host.widget->setObjectName(hostName);
    host.layout = new QVBoxLayout(host.widget);
    host.layout->setContentsMargins(0, 0, 0, 0);
    // The split takes over both widgets; until this point m_list has no place in any layout.
    auto* split = new ResizableSplit(geometry, m_list, host.widget, this);
    setZoomedSplit(split);
    column->addWidget(split, 1);
    return host;
}

void ResultsListPane::markSelectedRows(const QSet<QUuid>& ids, bool followSingle)
{
    // withoutChoosing clears its flag at the end instead of restoring the earlier value, so
    // calling this inside another withoutChoosing ends the outer one's silence as well.
    withoutChoosing([&] { showRowSelection(m_list, ids, m_idRole, followSingle); });
}

QListView* makeResultsList(QWidget* parent, const QString& objectName)
{
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

// The list must already have a model. IDs that match no row are ignored, and an empty set clears
// the selection.
void showRowSelection(QListView* list, const QSet<QUuid>& ids, int idRole, bool followSingle)
{
    QAbstractItemModel* rows = list->model();
    QItemSelection selection;
    QModelIndex single;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QModelIndex index = rows->index(i, 0);
        if (ids.contains(index.data(idRole).toUuid())) {
            selection.select(index, index);
            single = index;
        }
    }
    // All rows go in with one call, so listeners see a single change and not one for every row.
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The test is on the IDs asked for, not on the rows found: with two IDs of which only one is
    // in the list, that row is marked but not scrolled to.
    if (followSingle && ids.size() == 1 && single.isValid()) {
        // NoUpdate moves the current index and leaves the selection just made as it is.
        list->selectionModel()->setCurrentIndex(single, QItemSelectionModel::NoUpdate);
        list->scrollTo(single);
    }
}

QSet<QUuid> selectedRowIDs(const QListView* list, int idRole)
{
    QSet<QUuid> ids;
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
        ids.insert(index.data(idRole).toUuid());
    return ids;
}

QSet<QUuid> rowsForClick(const QModelIndex& index, int idRole, const QSet<QUuid>& selection)
{
    if (!index.isValid())
        return {};
    const QUuid clicked = index.data(idRole).toUuid();
    // With A and B selected, a click on B gives both, while a click on C gives C alone.
    return selection.contains(clicked) ? selection : QSet<QUuid>{clicked};
}

void popUpListMenu(QMenu* menu, const QListView* list, const QPoint& position)
{
    // popup() returns at once, so the menu has to outlive this call. It must be allocated with
    // new, and not be used after it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list->viewport()->mapToGlobal(position));
}

// ----- ResultsRowDelegate -----

double ResultsRowDelegate::zoom() const
{
    return ZoomEnvironment::zoom(m_view);
}

// Call this before the draw helpers, which read their colours, zoom and remaining room from its
// result.
ResultsRowDelegate::RowPaint ResultsRowDelegate::beginRow(QPainter* painter, const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const
{
    RowPaint row;
    row.option = option;
    QStyleOptionViewItem& opt = row.option;
    initStyleOption(&opt, index);
    // initStyleOption fills in the display text. Clearing it makes the style draw only the item's
    // background and selection, leaving the texts to the helpers.
    opt.text.clear();
    // The option may come without a widget; the application's style then stands in.
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    row.zoom = zoom();
    row.selected = opt.state & QStyle::State_Selected;
    const QPalette& pal = opt.palette;
    row.text = row.selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    row.secondary = row.selected ? pal.color(QPalette::HighlightedText) : kit::secondaryText(pal);
    row.gap = kit::zoomedPixels(8, row.zoom);
    // With a margin of 4 and a gap of 8, a row 300 wide starting at 0 leaves x from 4 to 291.
    row.rect = opt.rect.adjusted(kit::zoomedPixels(4, row.zoom), 0, -row.gap, 0);
    return row;
}

void ResultsRowDelegate::drawPlace(QPainter* painter, RowPaint& row, const QString& place)
{
    const QRect& rect = row.rect;
    const QRect placeBox(rect.left(), rect.top(), kit::zoomedPixels(26, row.zoom), rect.height());
    painter->setPen(row.secondary);
    painter->drawText(placeBox, Qt::AlignRight | Qt::AlignVCenter, place);
    // Continuing that example, a box 26 wide covers 4 to 29, and the next text starts at 37.
    row.rect.setLeft(placeBox.right() + row.gap);
}

// The right-hand helpers work inwards: the first one called gets the outermost place, and the next
// starts a gap to its left.
void ResultsRowDelegate::drawTrailingFigure(QPainter* painter, RowPaint& row, int width, const QString& text)
{
    const QFont& font = row.option.font;
    QFont mono = font;
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    const int boxWidth = kit::zoomedPixels(width, row.zoom);
    // QRect's right edge is the last pixel inside it, hence the + 1: a box 60 wide ending at 291
    // starts at 232.
    const QRect box(row.rect.right() - boxWidth + 1, row.rect.top(), boxWidth, row.rect.height());
    painter->setFont(mono);
    painter->setPen(row.text);
    painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    // The other helpers draw with whatever font the painter holds, so the row's font has to be put
    // back.
    painter->setFont(font);
    row.rect.setRight(box.left() - row.gap);
}

void ResultsRowDelegate::drawExhibition(QPainter* painter, RowPaint& row, bool exhibition)
{
    // No room is taken for a row without the mark, so its remaining texts can run further right.
    if (!exhibition)
        return;
    const QRect& rect = row.rect;
    const int width = QFontMetrics(row.option.font).horizontalAdvance(QStringLiteral("X"));
    painter->setPen(row.secondary);
    painter->drawText(QRect(rect.right() - width + 1, rect.top(), width, rect.height()), Qt::AlignCenter,
                      QStringLiteral("X"));
    row.rect.setRight(rect.right() - width - row.gap);
}

} // namespace qvl
