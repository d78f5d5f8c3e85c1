/*
 * Shows one team's relays for one event as a list of cards under a header of tools, and joins the
 * cards' cells into one keyboard grid. Edits go to m_model or a card's own model; refresh() then
 * reads the relays again and brings header, cards, keyboard flow and highlight into line. Cards
 * outlive a refresh: m_cards holds them by entry id, m_order the order they were last laid out in.
 * The cursor lives in the scope's FlowContext, which the cards, the flow callbacks and the
 * highlight share.
 */
#include "views/entries/relay_entry_pane.h"

#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/folding_bar_row.h"
#include "ui/brand_palette.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/flow_scope.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "views/common/flow_cursor_ring.h"
#include "views/entries/copy_relays_sheet.h"
#include "views/entries/relay_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace {

const QString kEmptyIcon = QStringLiteral("person.2.wave.2");
const QString kEmptyTitle = QStringLiteral("No relays yet");

} // namespace

// The model gets its meet, team and event before the widgets are made, because the empty state
// already asks it for a message. refresh() comes last, since it writes to the header, the stack
// and the list.
RelayEntryPane::RelayEntryPane(StoreFace& store, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID,
                               FlowEventList eventList, DataWindowStore* dataWindow, QWidget* parent)
    : EntryPane(parent), m_store(store), m_model(store), m_eventList(std::move(eventList)), m_dataWindow(dataWindow)
{
    setObjectName(QStringLiteral("relayEntryPane"));
    pointModelAt(m_model, meetID, teamID, eventID);

    QVBoxLayout* layout = paneColumn(this);

    // Header.
    const auto [header, headerLayout] = addPaneHeader(this, layout);
    m_title = plainTextLabel(header);
    m_teamChip = plainTextLabel(header);
    m_teamChip->setToolTip(QStringLiteral("Entering this team's relays (change the team at the top of the page)"));
    m_splits = new QCheckBox(QStringLiteral("Use relay splits"), header);
    m_splits->setToolTip(QStringLiteral("Include non-lead-off relay splits when finding the best relay"));
    m_add = new QPushButton(QStringLiteral("Add Relay"), header);
    m_findBest = new QPushButton(QStringLiteral("Find Best Relay"), header);
    m_tools = new QToolButton(header);
    m_tools->setText(QStringLiteral("Relay Tools"));
    m_tools->setPopupMode(QToolButton::InstantPopup);
    m_tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolsMenu = new QMenu(m_tools);
    m_tools->setMenu(m_toolsMenu);
    buildToolsMenu();
    // The event's name stays whole ("Girls 9-10 200 Medley Relay"): in a
    // narrow pane the switch and the buttons go onto a line of their own.
    auto* fold = new FoldingBarRow(header, headerLayout);
    fold->pickers()->addWidget(m_title);
    fold->pickers()->addWidget(m_teamChip);
    fold->controls()->addStretch(1);
    fold->controls()->addWidget(m_splits);
    fold->controls()->addWidget(m_add);
    fold->controls()->addWidget(m_findBest);
    fold->controls()->addWidget(m_tools);
    layout->addWidget(paneDivider(this));

    // The body: the empty state or the cards, inside the grid's scope.
    m_stack = new QStackedWidget(this);
    m_empty = new EmptyState(kEmptyIcon, kEmptyTitle, m_model.emptyMessage(), m_stack);
    // The text is also kept as a property, which rebuildList() compares to tell whether the empty
    // state must be replaced.
    m_empty->setProperty("message", m_model.emptyMessage());
    m_stack->addWidget(m_empty);
    buildFlowList(m_stack, QStringLiteral("relayCardList"), {}, 12);
    m_stack->addWidget(m_scope);
    layout->addWidget(m_stack, 1);

    m_splits->setChecked(m_model.useNonLeadOff());
    connect(m_splits, &QCheckBox::toggled, this, [this](bool on) { m_model.setUseNonLeadOff(on); });
    connect(m_add, &QPushButton::clicked, this, &RelayEntryPane::addRelay);
    connect(m_findBest, &QPushButton::clicked, this, &RelayEntryPane::findBestRelay);
    refreshOnDatabaseChanges(store);
    refresh();
}

// Out of line: the pane's own data window is complete only here.
RelayEntryPane::~RelayEntryPane() = default;

// Does nothing when the model already shows these ids, so repeated calls keep the cursor, the
// splits switch and an open copy sheet.
void RelayEntryPane::setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID)
{
    if (showsContext(m_model, meetID, teamID, eventID))
        return;
    // Another event or team is a fresh pane: splits count again, no
    // keyboard cell is current and no copy sheet stays open.
    pointModelAt(m_model, meetID, teamID, eventID);
    // setChecked() emits toggled only when the box changes, so the model is set directly too: a
    // switch turned off through model() alone would otherwise stay off.
    m_model.setUseNonLeadOff(true);
    m_splits->setChecked(true);
    m_scope->context()->release();
    m_scrolledTo.reset();
    if (m_copySheet)
        m_copySheet->reject();
    refresh();
}

// The order matters: the grid and the cards come from m_relays, installFlow() copies the new grid
// into the flow, and highlightCurrent() needs the cards of newly added relays to exist.
void RelayEntryPane::refresh()
{
    m_relays = m_model.relays();
    m_grid = RelayEntryModel::grid(m_relays);
    rebuildHeader();
    rebuildList();
    installFlow();
    highlightCurrent();
}

void RelayEntryPane::buildToolsMenu()
{
    m_toolsMenu->addAction(QStringLiteral("Seed these relays from best relay times"), this,
                           [this] { m_model.seedRelays(); });
    m_toolsMenu->addSeparator();
    m_toolsMenu->addAction(QStringLiteral("Build A/B relays for every relay event (empty events only)"), this,
                           [this] { m_model.buildRelays(true); });
    m_toolsMenu->addAction(QStringLiteral("Rebuild A/B relays for every relay event"), this,
                           [this] { m_model.buildRelays(false); });
    m_toolsMenu->addAction(QStringLiteral("Copy relays from another meet\u2026"), this, [this] { openCopySheet(); });
    m_toolsMenu->addAction(QStringLiteral("Capture lead-off splits from this meet's results"), this,
                           [this] { m_model.captureLeadOffs(); });
    m_toolsMenu->addSeparator();
    m_toolsMenu->addAction(QStringLiteral("Copy relay summary to clipboard"), this, &RelayEntryPane::copySummary);
}

// Fonts, widths and tinted icons are worked out again at each refresh because they depend on zoom
// and palette; event() schedules a refresh when either changes.
void RelayEntryPane::rebuildHeader()
{
    const double zoom = ZoomEnvironment::zoom(this);
    m_title->setText(m_model.eventTitle());
    m_title->setFont(kit::font(13, zoom, QFont::Bold));
    m_teamChip->setText(m_model.teamCode());
    styleTeamChip(m_teamChip, this, zoom, 5);
    m_tools->setMinimumWidth(kit::zoomedPixels(120, zoom));
    m_add->setIcon(kit::symbol(QStringLiteral("plus"), kit::accent(palette())));
    m_findBest->setIcon(kit::symbol(QStringLiteral("wand.and.stars"), kit::accent(palette())));
    m_tools->setIcon(kit::symbol(QStringLiteral("ellipsis.circle"), kit::accent(palette())));
}

// Registers the new card's cells with m_ring under entry id and column, skipping columns without a
// widget. The card is not yet in the layout: rebuildList() places it, because a new id makes the
// order differ from m_order.
RelayCardView* RelayEntryPane::makeCard(const QUuid& entryID)
{
    auto* card = new RelayCardView(m_store, m_model.meetID(), m_model.eventID(), entryID, m_scope->context(),
                                   m_listHost);
    for (qint64 column = RelayCardColumn::exhibition; column <= RelayCardColumn::lastAlternate; ++column) {
        if (QWidget* cell = card->cellWidget(column))
            m_ring->setCellWidget({entryID, column}, cell);
    }
    return card;
}

void RelayEntryPane::rebuildList()
{
    // The empty state's text follows the event.
    const QString message = m_model.emptyMessage();
    if (m_empty->property("message").toString() != message) {
        auto* fresh = new EmptyState(kEmptyIcon, kEmptyTitle, message, m_stack);
        fresh->setProperty("message", message);
        // The new page goes in before the old one leaves, so the stack is never without an empty
        // state. Removing the current page makes the stack pick another, which is why
        // setCurrentWidget() below runs in every case.
        m_stack->insertWidget(0, fresh);
        m_stack->removeWidget(m_empty);
        m_empty->deleteLater();
        m_empty = fresh;
    }
    m_stack->setCurrentWidget(m_relays.empty() ? static_cast<QWidget*>(m_empty) : m_scope);

    const double zoom = ZoomEnvironment::zoom(this);
    const int pad = kit::zoomedPixels(16, zoom);
    m_listLayout->setContentsMargins(pad, pad, pad, pad);
    m_listLayout->setSpacing(kit::zoomedPixels(12, zoom));
    // Cards are kept per relay and updated in place.
    QHash<QUuid, RelayCardView*> kept;
    std::vector<QUuid> order;
    // take() moves each card still needed out of m_cards, so what remains afterwards belongs to
    // relays that are gone. With cards A, B, C and relays A, C, D, the cards A and C are reused, D
    // is made and B is left over.
    for (const MeetEntry& relay : m_relays) {
        RelayCardView* card = m_cards.take(relay.id);
        if (!card)
            card = makeCard(relay.id);
        card->refresh(zoom);
        kept.insert(relay.id, card);
        order.push_back(relay.id);
    }
    const bool anyGone = !m_cards.isEmpty();
    // Hidden at once, because deleteLater() waits for the event loop.
    for (RelayCardView* gone : std::as_const(m_cards)) {
        m_listLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_cards = kept;
    // The ring must not keep cells of a deleted card. It is emptied as a whole, so the remaining
    // cards' cells are registered again.
    if (anyGone) {
        m_ring->clearCells();
        for (const QUuid& id : order) {
            for (qint64 column = RelayCardColumn::exhibition; column <= RelayCardColumn::lastAlternate; ++column) {
                if (QWidget* cell = m_cards.value(id)->cellWidget(column))
                    m_ring->setCellWidget({id, column}, cell);
            }
        }
    }
    // Skipped while ids and order are unchanged, so an ordinary update moves no widgets. Filling
    // from index 0 upwards leaves finished positions alone: to turn A, B into B, A, the card B is
    // taken out and put at 0, then A at 1. show() is for cards made while the list is already
    // visible.
    if (order != m_order) {
        for (qsizetype i = 0; i < qsizetype(order.size()); ++i) {
            RelayCardView* card = m_cards.value(order[size_t(i)]);
            m_listLayout->removeWidget(card);
            m_listLayout->insertWidget(int(i), card);
            card->show();
        }
        m_order = order;
    }
}

std::vector<RelayCardView*> RelayEntryPane::cardsInOrder() const
{
    std::vector<RelayCardView*> cards;
    for (const QUuid& id : m_order)
        cards.push_back(m_cards.value(id));
    return cards;
}

// The flow holds a copy of the grid, so it is built anew at each refresh; otherwise it would keep
// the old rows. The callbacks read the cursor from ctx when they run, not when they are set.
void RelayEntryPane::installFlow()
{
    FlowContext* ctx = m_scope->context();
    KeyboardFlow flow;
    flow.grid = m_grid;
    flow.current = [ctx] { return ctx->at(); };
    flow.go = [this, ctx](const FlowFocus& cell) { ctx->move(cell, m_grid.cellKind(cell)); };
    flow.act = [this](const FlowFocus& cell, const FlowAction& action) { apply(FlowCommand::make(cell, action)); };
    flow.tab = [](const FlowFocus&, bool) { return false; };
    flow.leave = [this](bool) { leaveGrid(); };
    flow.leaveVertically = [](int, qint64) {};
    flow.escape = [this] { leaveGrid(); };
    flow.canEnter = [this] { return m_eventList.isFocused && m_eventList.isFocused(); };
    flow.enter = [this, ctx] {
        if (const std::optional<FlowFocus> first = m_grid.firstCell())
            ctx->move(*first, m_grid.cellKind(*first));
    };
    flow.release = [ctx] {
        // A click elsewhere forgets a current choice; a text cell keeps its place.
        ctx->dropSelection();
    };
    m_monitor->setFlow(flow);
}

void RelayEntryPane::apply(const FlowCommand& command)
{
    // Every card hears the command; only the card of its row acts on it.
    for (RelayCardView* card : std::as_const(m_cards))
        card->model().apply(command);
    refresh();
}

// Clears the cursor before the event list takes the focus back; without a focus callback only the
// cursor is cleared.
void RelayEntryPane::leaveGrid()
{
    m_scope->context()->release();
    if (m_eventList.focus)
        m_eventList.focus();
}

// m_scrolledTo remembers the row last scrolled to: moving from leg 1 to leg 2 of one relay keeps
// the row, so the list does not jump back if the user has scrolled away. A row without a card
// leaves it unchanged, so the next call tries again.
void RelayEntryPane::highlightCurrent()
{
    const std::optional<FlowFocus> at = m_scope->context()->at();
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setHighlighted(at && at->row == it.key());
    // Scrolled when the current row changes to a relay, not on every publish.
    if (at && at->row != m_scrolledTo) {
        if (RelayCardView* card = m_cards.value(at->row)) {
            m_scroll->ensureWidgetVisible(card, 0, 0);
            m_scrolledTo = at->row;
        }
    } else if (!at) {
        m_scrolledTo.reset();
    }
}

void RelayEntryPane::addRelay()
{
    m_model.addRelay();
    refresh();
}

void RelayEntryPane::findBestRelay()
{
    m_model.findBestRelay();
    refresh();
}

void RelayEntryPane::copySummary()
{
    QApplication::clipboard()->setText(m_model.summaryText());
    m_model.reportSummaryCopied();
}

CopyRelaysSheet* RelayEntryPane::copySheet() const
{
    return m_copySheet.data();
}

// An open sheet is returned instead of a second one. Without a data window from outside, the pane
// makes its own and keeps it in m_ownDataWindow, so the reference given to the sheet does not end
// with this call; later calls reuse it.
CopyRelaysSheet* RelayEntryPane::openCopySheet()
{
    if (m_copySheet)
        return m_copySheet;
    if (!m_dataWindow) {
        m_ownDataWindow = std::make_unique<DataWindowStore>(UserDefaults::standard());
        m_dataWindow = m_ownDataWindow.get();
    }
    m_copySheet = openCopyRelaysSheet(m_store, *m_dataWindow, m_model.meetID(), m_model.teamID(),
                                      ZoomEnvironment::zoom(this), this);
    return m_copySheet;
}

bool RelayEntryPane::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType() || event->type() == QEvent::PaletteChange)
        scheduleRefresh();
    return EntryPane::event(event);
}

} // namespace qvl
