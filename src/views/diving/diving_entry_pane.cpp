/*
 * Shows a team's divers for one event on the left and, on the right, the chosen diver's dive sheet
 * or a placeholder. Ticks, menus and keys change the stored entry or the model's filters and then
 * call refresh(), which reads the rows again and redraws from them. Two states run side by side:
 * m_athleteID is the diver shown on the right, while the flow context holds the keyboard cursor,
 * and a step that should move both has to set both. Row views and the detail widget are kept as
 * long as their ids stay the same, so a refresh does not pull a widget away from under the user.
 */
#include "views/diving/diving_entry_pane.h"

#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/flow_context.h"
#include "ui/flow_scope.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/zoom_environment.h"
#include "views/common/flow_cursor_ring.h"
#include "views/diving/dive_sheet_editor.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl {

namespace diving_entry_pane {
namespace {

// Button texts treat a single ampersand as the mark of a shortcut letter, so a name has its
// ampersands doubled: "A & B" becomes "A && B" and is shown as "A & B".
QString menuText(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// What the right side shows. Together with an id it decides whether the present detail widget can
// stay.
enum DetailKind { sheet, notEntered, pick };

} // namespace
} // namespace diving_entry_pane

// ----- a row -----

DivingEntryRowView::DivingEntryRowView(QWidget* parent) : QWidget(parent)
{
    // setHighlighted() selects by this name in its style sheet, so the two must change together.
    setObjectName(QStringLiteral("divingEntryRow"));
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(8);
    m_tick = new QCheckBox(this);
    // Ticking with the mouse must not take the keyboard focus away from where it is.
    m_tick->setFocusPolicy(Qt::NoFocus);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(4);
    m_name = plainTextLabel(this);
    m_seal = plainTextLabel(this);
    m_seal->setToolTip(QStringLiteral("Dive-certified"));
    nameLine->addWidget(m_name);
    nameLine->addWidget(m_seal);
    nameLine->addStretch(1);
    m_detail = plainTextLabel(this);
    m_summary = plainTextLabel(this);
    texts->addLayout(nameLine);
    texts->addWidget(m_detail);
    texts->addWidget(m_summary);
    layout->addWidget(m_tick, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
}

// The keyboard cursor wins over the selection: a row with both gets alpha 0.14, a row that is only
// selected 0.08, and any other row an empty style sheet. The sheet is set only when it differs,
// because setting one makes Qt style the row and its children again, and this runs for every row
// at each cursor move.
void DivingEntryRowView::setHighlighted(bool on, bool selected)
{
    m_highlighted = on;
    const QColor accent = kit::accent(palette());
    const double alpha = on ? 0.14 : (selected ? 0.08 : 0.0);
    const QString sheet = alpha > 0 ? QStringLiteral("QWidget#divingEntryRow { background-color: rgba(%1,%2,%3,%4); "
                                                     "border-radius: 6px; }")
                                          .arg(accent.red())
                                          .arg(accent.green())
                                          .arg(accent.blue())
                                          .arg(alpha)
                                    : QString();
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

// Reacts to the press, not the release. Other buttons emit nothing, so a right click opens the
// row's menu without changing the chosen diver.
void DivingEntryRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QWidget::mousePressEvent(event);
}

// ----- the pane -----

DivingEntryPane::DivingEntryPane(StoreFace& store, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID,
                                 FlowEventList eventList, QWidget* parent)
    : EntryPane(parent), m_store(store), m_model(store), m_eventList(std::move(eventList))
{
    setObjectName(QStringLiteral("divingEntryPane"));
    // Goes to the model directly: setContext() of the pane would refresh widgets that are not
    // built yet.
    m_model.setContext(meetID, teamID, eventID);
    QVBoxLayout* layout = paneColumn(this);

    const auto [header, headerLayout] = addPaneHeader(this, layout);
    m_title = plainTextLabel(header);
    m_board = plainTextLabel(header);
    m_badge = plainTextLabel(header);
    m_badge->setToolTip(QStringLiteral("Entering this team's divers (change the team at the top of the page)"));
    m_certified = new QCheckBox(QStringLiteral("Dive-certified only"), header);
    m_certified->setToolTip(QStringLiteral("Show only athletes marked dive-certified on the roster"));
    m_search = new SearchField(QStringLiteral("Name"), header);
    m_search->setMaximumWidth(180);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(m_board);
    headerLayout->addWidget(m_badge);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_certified);
    headerLayout->addWidget(m_search);
    layout->addWidget(paneDivider(this, false));

    auto* split = new QSplitter(Qt::Horizontal, this);
    // Neither side can be dragged down to nothing; each stops at its minimum width.
    split->setChildrenCollapsible(false);
    auto* left = new QWidget(split);
    left->setMinimumWidth(260);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    buildFlowList(left, QString(), {6, 2, 6, 2}, 0);
    leftLayout->addWidget(m_scope, 1);
    leftLayout->addWidget(paneDivider(left, false));
    m_count = plainTextLabel(left);
    m_count->setContentsMargins(8, 8, 8, 8);
    leftLayout->addWidget(m_count);
    m_detailHost = new QWidget(split);
    m_detailHost->setMinimumWidth(520);
    auto* detailLayout = new QVBoxLayout(m_detailHost);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    split->addWidget(left);
    split->addWidget(m_detailHost);
    // Extra width goes to the detail side; the list keeps its size when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 600});
    layout->addWidget(split, 1);

    // clicked, unlike toggled, is emitted for the user's clicks and not for setChecked(), so
    // rebuildHeader() cannot set off another refresh through this box.
    connect(m_certified, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setCertifiedOnly(on);
        refresh();
    });
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_model.setSearch(text);
        refresh();
    });
    refreshOnDatabaseChanges(store);
    refresh();
}


DiveSheetEditor* DivingEntryPane::editor() const { return m_editor; }

QPushButton* DivingEntryPane::enterButton() const { return m_enterButton; }

// Fonts and sizes are computed from the zoom during a refresh, so a zoom change needs one. The
// event still goes on to the base class.
bool DivingEntryPane::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType())
        refresh();
    return EntryPane::event(event);
}

// Asking for the context already shown does nothing. Otherwise m_athleteID is left as it is, and
// the right side is worked out for that diver in the new event.
void DivingEntryPane::setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID)
{
    if (showsContext(m_model, meetID, teamID, eventID))
        return;
    m_model.setContext(meetID, teamID, eventID);
    refresh();
}

// The order matters: the rows and the grid come first because the later steps read them, and the
// highlight comes last because it needs the row views and the current cursor. Assigning m_rows
// makes every pointer handed out by rowOf() stale.
void DivingEntryPane::refresh()
{
    m_rows = m_model.rows();
    m_grid = DivingEntryPaneModel::grid(m_rows);
    rebuildHeader();
    rebuildList();
    rebuildDetail();
    installFlow();
    highlightCurrent();
}

void DivingEntryPane::rebuildHeader()
{
    const double zoom = ZoomEnvironment::zoom(this);
    m_title->setText(m_model.eventTitle());
    m_title->setFont(kit::font(13, zoom, QFont::Bold));
    m_board->setText(m_model.boardLine());
    m_board->setFont(kit::font(10, zoom));
    kit::setTextColor(m_board, kit::secondaryText(palette()));
    m_badge->setText(m_model.teamCode());
    styleTeamChip(m_badge, this, zoom, kit::zoomedPixels(5, zoom));
    {
        const QSignalBlocker block(m_certified);
        m_certified->setChecked(m_model.certifiedOnly());
    }
    // Writing the same text again could move the caret while the user types, so the field is
    // touched only when the model differs.
    if (m_search->text() != m_model.search()) {
        const QSignalBlocker block(m_search);
        m_search->setText(m_model.search());
    }
    m_count->setText(m_model.entryCountText());
    m_count->setFont(kit::font(10, zoom));
    kit::setTextColor(m_count, kit::secondaryText(palette()));
}

// Matches the views to m_rows by athlete id: views without a row go, missing ones are made, and
// the rest are filled again in place. Signals are connected only when a view is made, so a reused
// view does not react twice.
void DivingEntryPane::rebuildList()
{
    const double zoom = ZoomEnvironment::zoom(this);
    QSet<QUuid> listed;
    for (const DivingEntryRow& row : m_rows)
        listed.insert(row.id);
    for (auto it = m_rowViews.begin(); it != m_rowViews.end();) {
        if (!listed.contains(it.key())) {
            // Later: the row's own tick box may be the sender of this change.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_rowViews.erase(it);
        } else {
            ++it;
        }
    }
    // The ring's cells are registered afresh below, so it keeps no tick box of a row that has
    // gone.
    m_ring->clearCells();
    int position = 0;
    for (const DivingEntryRow& row : m_rows) {
        DivingEntryRowView* view = m_rowViews.value(row.id);
        if (!view) {
            view = new DivingEntryRowView(m_listHost);
            // The handlers below keep the id and not the row, because the view outlives the vector
            // that the row sits in.
            const QUuid id = row.id;
            connect(view, &DivingEntryRowView::clicked, this, [this, id] { selectAthlete(id); });
            connect(view->m_tick, &QCheckBox::clicked, this, [this, id](bool on) {
                // The cursor moves to the clicked row first, so the refresh that follows already
                // highlights it.
                m_scope->context()->move({id, 0}, FlowCellKind::toggle);
                setEntered(id, on);
            });
            connect(view, &QWidget::customContextMenuRequested, this,
                    [this, id, view](const QPoint& at) { showRowMenu(id, view->mapToGlobal(at)); });
            m_rowViews.insert(id, view);
        }
        // A view already in the layout is moved, not added twice. If A, C becomes C, A, then C
        // goes to place 0 and A to place 1, and views waiting for deletion end up behind the
        // listed ones.
        m_listLayout->insertWidget(position++, view);
        {
            const QSignalBlocker block(view->m_tick);
            // The tick follows the stored entry and not the click: if the entry was not made, the
            // box goes back to unticked here.
            view->m_tick->setChecked(row.entry.has_value());
        }
        view->m_name->setText(row.athlete.displayName());
        view->m_name->setFont(kit::font(13, zoom, row.entry ? QFont::DemiBold : QFont::Normal));
        view->m_seal->setVisible(row.athlete.isDiveCertified);
        view->m_seal->setPixmap(kit::symbol(QStringLiteral("checkmark.seal"), kit::secondaryText(palette()))
                                    .pixmap(kit::zoomedPixels(11, zoom)));
        view->m_detail->setText(m_model.rowDetail(row));
        view->m_summary->setText(m_model.rowSummary(row));
        view->m_summary->setVisible(row.entry.has_value());
        for (QLabel* label : {view->m_detail, view->m_summary}) {
            label->setFont(kit::font(10, zoom));
            kit::setTextColor(label, kit::secondaryText(palette()));
        }
        m_ring->setCellWidget({row.id, 0}, view->m_tick);
    }
}

// Works out what to show as a kind and a key: the entry's id for a sheet, the athlete's id for a
// diver without an entry, and no key for the "Pick a diver" text. Entering the shown diver
// therefore changes both and swaps the placeholder for the editor. An athlete who is no longer in
// the store counts as nobody chosen.
void DivingEntryPane::rebuildDetail()
{
    int kind = diving_entry_pane::pick;
    std::optional<QUuid> key;
    std::optional<MeetEntry> entry;
    if (m_athleteID) {
        entry = m_model.entryOf(*m_athleteID);
        if (entry) {
            kind = diving_entry_pane::sheet;
            key = entry->id;
        } else if (m_store.index().athlete(m_athleteID)) {
            kind = diving_entry_pane::notEntered;
            key = m_athleteID;
        }
    }
    // With the same kind and key the widget stays. Otherwise each refresh would replace the open
    // editor, and with it the focus and the cell being typed in.
    if (m_detail && kind == m_detailKind && key == m_detailKey) {
        if (kind == diving_entry_pane::notEntered)
            m_enterButton->setText(
                diving_entry_pane::menuText(QStringLiteral("Enter ") + m_store.index().athleteName(m_athleteID)));
        return;
    }
    if (m_detail) {
        // Later: the "Enter" button of the placeholder may be the sender.
        m_detail->hide();
        m_detailHost->layout()->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detail = nullptr;
    // Both are null unless their kind is shown, so callers of editor() and enterButton() have to
    // check.
    m_editor = nullptr;
    m_enterButton = nullptr;
    m_detailKind = kind;
    m_detailKey = key;
    const double zoom = ZoomEnvironment::zoom(this);
    if (kind == diving_entry_pane::sheet) {
        auto* editor = new DiveSheetEditor(m_store, entry->id, m_model.meetID(), m_model.eventID(), m_detailHost);
        editor->setOnLeave([this](bool backwards) { leaveSheet(backwards); });
        editor->setOnEscape([this] { focusEventList(); });
        m_editor = editor;
        m_detail = editor;
    } else if (kind == diving_entry_pane::notEntered) {
        auto* box = new QWidget(m_detailHost);
        auto* column = new QVBoxLayout(box);
        column->setSpacing(12);
        column->addStretch(1);
        const QString name = m_store.index().athleteName(m_athleteID);
        auto* empty = new EmptyState(QStringLiteral("figure.pool.swim"), name,
                                     QStringLiteral("Not entered in this diving event yet."), box);
        empty->setZoom(zoom);
        // The title is a name from the roster: shown as typed, never as markup
        // and never through the interface-text table.
        const QList<QLabel*> labels = empty->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        // The title is taken to be the second label directly inside the empty state. The size
        // check guards the index, and a change in the order of those labels would have to be
        // followed here.
        if (labels.size() > 1) {
            labels.at(1)->setTextFormat(Qt::PlainText);
            labels.at(1)->setText(name);
            labels.at(1)->setObjectName(QStringLiteral("notEnteredName"));
        }
        m_enterButton = new QPushButton(diving_entry_pane::menuText(QStringLiteral("Enter ") + name), box);
        m_enterButton->setDefault(true);
        // A copy, so that the button enters the diver it names whatever m_athleteID holds by then.
        const QUuid id = *m_athleteID;
        connect(m_enterButton, &QPushButton::clicked, this, [this, id] { setEntered(id, true); });
        column->addWidget(empty);
        column->addWidget(m_enterButton, 0, Qt::AlignHCenter);
        column->addSpacing(kit::zoomedPixels(40, zoom));
        column->addStretch(1);
        m_detail = box;
    } else {
        auto* empty = new EmptyState(QStringLiteral("arrow.left"), QStringLiteral("Pick a diver"),
                                     QStringLiteral("Tick a diver to enter them, then key their dive list: one dive "
                                                    "per round, e.g. 401B, with V for a voluntary dive."),
                                     m_detailHost);
        empty->setZoom(zoom);
        m_detail = empty;
    }
    m_detailHost->layout()->addWidget(m_detail);
}

// Returns null for an athlete who is not listed, for instance one hidden by the search. The
// pointer leads into m_rows and must not be kept across a refresh.
const DivingEntryRow* DivingEntryPane::rowOf(const QUuid& athleteID) const
{
    for (const DivingEntryRow& row : m_rows) {
        if (row.id == athleteID)
            return &row;
    }
    return nullptr;
}

// Changes the right side and the highlight but not the keyboard cursor; callers that want the
// cursor on the diver move it themselves. Without an id the right side goes back to "Pick a
// diver".
void DivingEntryPane::selectAthlete(const std::optional<QUuid>& athleteID)
{
    m_athleteID = athleteID;
    rebuildDetail();
    highlightCurrent();
}

void DivingEntryPane::setEntered(const QUuid& athleteID, bool entered)
{
    // A diver hidden by the search or the filter can still be entered from the right side, so a
    // missing row is built here from the store. An athlete unknown to the store changes nothing.
    std::optional<DivingEntryRow> row;
    if (const DivingEntryRow* listed = rowOf(athleteID))
        row = *listed;
    else if (const Athlete* athlete = m_store.index().athlete(athleteID))
        row = DivingEntryRow{athleteID, *athlete, m_model.entryOf(athleteID)};
    if (!row)
        return;
    m_model.setEntered(*row, entered);
    // Entering also chooses the diver, which opens the new sheet. Removing leaves the choice
    // alone: if the diver shown loses the entry, the refresh puts the placeholder with its "Enter"
    // button there.
    if (entered)
        m_athleteID = athleteID;
    refresh();
}

// The entry decides the choices: "Enter" without one, otherwise "Dive sheet" and "Remove Entry".
// An athlete who is not listed gets an empty menu. The menu belongs to the given parent.
QMenu* DivingEntryPane::makeRowMenu(const QUuid& athleteID, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const DivingEntryRow* row = rowOf(athleteID);
    if (!row)
        return menu;
    if (!row->entry) {
        menu->addAction(QStringLiteral("Enter"), this, [this, athleteID] { setEntered(athleteID, true); });
    } else {
        menu->addAction(QStringLiteral("Dive sheet"), this, [this, athleteID] { selectAthlete(athleteID); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Remove Entry"), this, [this, athleteID] { setEntered(athleteID, false); });
    }
    return menu;
}

void DivingEntryPane::showRowMenu(const QUuid& athleteID, const QPoint& global)
{
    QMenu* menu = makeRowMenu(athleteID, this);
    // popup() returns at once, so the menu cannot be deleted here; without this attribute one
    // would stay behind in the pane after each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

// The flow holds a copy of the grid, so it is set again on every refresh. Its callbacks look rows
// up by id when they run and so see the current list.
void DivingEntryPane::installFlow()
{
    FlowContext* ctx = m_scope->context();
    KeyboardFlow flow;
    flow.grid = m_grid;
    flow.current = [ctx] { return ctx->at(); };
    flow.go = [this, ctx](const FlowFocus& cell) {
        ctx->move(cell, FlowCellKind::toggle);
        selectAthlete(cell.row);
    };
    flow.act = [this](const FlowFocus& cell, const FlowAction& action) {
        // The tick is the only thing to act on in a row; typing, steps and clearing are ignored.
        if (action.kind != FlowAction::Kind::toggle)
            return;
        if (const DivingEntryRow* row = rowOf(cell.row))
            setEntered(row->id, !row->entry.has_value());
    };
    flow.tab = [this, ctx](const FlowFocus& cell, bool backwards) {
        const DivingEntryRow* row = rowOf(cell.row);
        // Only a forward Tab on an entered diver goes into the sheet; in every other case false
        // reports the key as not handled.
        if (backwards || !row || !row->entry)
            return false;
        // The list gives up its cursor before the editor starts its own. selectAthlete() has to
        // come before start(), because it is what creates the editor for this diver.
        ctx->release();
        selectAthlete(row->id);
        if (m_editor)
            m_editor->start(FlowStart{FlowStart::Place::first(), QUuid::createUuid()});
        return true;
    };
    flow.leave = [this](bool) { focusEventList(); };
    flow.escape = [this] { focusEventList(); };
    flow.canEnter = [this] {
        // isFocused is an optional callback, so it is tested before it is called.
        const bool listFocused = m_eventList.isFocused && m_eventList.isFocused();
        return (listFocused || m_scope->context()->at().has_value()) && !m_rows.empty();
    };
    flow.enter = [this, ctx] {
        if (m_rows.empty())
            return;
        // Entry goes to the chosen diver if listed, otherwise to the first row. With rows A, B, C
        // and B chosen the cursor lands on B; once a search hides B it lands on the first row
        // left.
        QUuid target = m_rows.front().id;
        if (m_athleteID && rowOf(*m_athleteID))
            target = *m_athleteID;
        ctx->move({target, 0}, FlowCellKind::toggle);
        selectAthlete(target);
    };
    flow.release = [ctx] { ctx->dropSelection(); };
    m_monitor->setFlow(flow);
}

// Releases the list's cursor even when the owner gave no focus callback.
void DivingEntryPane::focusEventList()
{
    m_scope->context()->release();
    if (m_eventList.focus)
        m_eventList.focus();
}

// Going backwards returns to the diver's own row, or does nothing if that row is hidden. Going
// forwards moves to the next diver's row: with rows A, B, C, leaving B leads to C, while leaving
// C, or a diver who is not listed, leads to the event list.
void DivingEntryPane::leaveSheet(bool backwards)
{
    FlowContext* ctx = m_scope->context();
    if (backwards) {
        if (m_athleteID && rowOf(*m_athleteID))
            ctx->move({*m_athleteID, 0}, FlowCellKind::toggle);
        return;
    }
    // Written as i + 1 < size() because size() - 1 would wrap around to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < m_rows.size(); ++i) {
        if (m_athleteID && m_rows[i].id == *m_athleteID) {
            const QUuid next = m_rows[i + 1].id;
            // The editor that called us goes with the new selection: finish
            // the move once its call has returned.
            QTimer::singleShot(0, this, [this, next] {
                selectAthlete(next);
                m_scope->context()->move({next, 0}, FlowCellKind::toggle);
            });
            return;
        }
    }
    focusEventList();
}

// Cursor and chosen diver can be on different rows, so each view is told both. Only the cursor's
// row is scrolled into view; without a cursor the scroll position stays.
void DivingEntryPane::highlightCurrent()
{
    const std::optional<FlowFocus> at = m_scope->context()->at();
    for (auto it = m_rowViews.cbegin(); it != m_rowViews.cend(); ++it)
        it.value()->setHighlighted(at && at->row == it.key(), m_athleteID == it.key());
    if (at) {
        if (DivingEntryRowView* view = m_rowViews.value(at->row))
            m_scroll->ensureWidgetVisible(view, 0, 0);
    }
}

// Only registers a maker; no pane is built until that is called. The new pane belongs to the
// parent passed in.
void installDivingEntryPane()
{
    setDivingEntryPaneMaker([](StoreFace& store, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID,
                               FlowEventList eventList, QWidget* parent) -> EntryPane* {
        return new DivingEntryPane(store, meetID, teamID, eventID, std::move(eventList), parent);
    });
}

} // namespace qvl
