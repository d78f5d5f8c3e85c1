/*
 * Draws the entry list of one individual event and turns clicks, typed values and grid keys into
 * calls on the model. Control runs in a circle: a widget signal writes to the caller's state or,
 * through the model, to the store, and a refresh then reads the rows again and writes them into
 * the widgets. Row views are keyed by athlete and reused from one refresh to the next, so their
 * slots look up the current row or entry ID when they run. The keyboard grid, the ring's cells and
 * the highlight use the same athlete and column pairs, which is why they are renewed along with
 * the rows.
 */
#include "views/entries/individual_entry_pane.h"

#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/flow_scope.h"
#include "ui/folding_bar_row.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/time_field.h"
#include "ui/zoom_environment.h"
#include "views/common/flow_cursor_ring.h"
#include "views/common/flow_focusing_bindings.h"
#include "views/entries/seed_slot_field.h"
#include "views/meets/check_cuts_sheet.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace {

// The four flag boxes of a row are built here so that they share one focus rule; a mouse click
// still works on a box that takes no focus.
QCheckBox* flagCheckBox(const QString& label, const QString& help, QWidget* parent)
{
    auto* box = new QCheckBox(label, parent);
    box->setToolTip(help);
    // Keys reach the box through the grid's key monitor, never as the focus.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Maps the columns 1 to 3 to their stored flag, for example column 2 to `alternate`. Scratched
// (column 4) is no `EntryFlag` and would fall into the default as exhibition, so `flagClicked` has
// to branch off that column before it calls this.
EntryFlag flagOfColumn(qint64 column)
{
    switch (column) {
    case IndividualEntryColumn::alternate:
        return EntryFlag::alternate;
    case IndividualEntryColumn::bonus:
        return EntryFlag::bonus;
    default:
        return EntryFlag::exhibition;
    }
}

// In a menu title Qt takes a single "&" as the mark of a shortcut letter and does not draw it;
// doubled, it shows as itself: "A & B" becomes "A && B".
QString escapedMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// ----- one row -----

IndividualEntryRowView::IndividualEntryRowView(QWidget* parent) : QWidget(parent)
{
    // A row has two lines: `m_line` with the tick, the texts, the seed and at first the editor,
    // and `m_below`, which stays empty until `fitEditor` moves the editor there.
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(6, 5, 6, 5);
    lines->setSpacing(4);
    auto* layout = new QHBoxLayout;
    m_line = layout;
    // Close enough that a ticked swimmer's boxes, time, heat and lane fit
    // the pane of the smallest window.
    layout->setSpacing(6);
    lines->addLayout(layout);
    m_below = new QHBoxLayout;
    m_below->setSpacing(0);
    // This stretch stays in the lower line for good, so an editor added after it sits at the right
    // edge.
    m_below->addStretch(1);
    lines->addLayout(m_below);

    m_tick = new QCheckBox(this);
    m_tick->setFocusPolicy(Qt::NoFocus);
    m_tick->setToolTip(QStringLiteral("Entered"));
    layout->addWidget(m_tick, 0, Qt::AlignVCenter);

    auto* details = new QWidget(this);
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    m_name = new ElidedLabel(details);
    m_name->setObjectName(QStringLiteral("entryRowName"));
    // As wide as the whole name when the row has the room (the stretch
    // beside it takes only what is left), down to a letter and "…".
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_badge = plainTextLabel(details);
    m_badge->setContentsMargins(4, 0, 4, 0);
    nameLine->addWidget(m_name);
    nameLine->addWidget(m_badge);
    nameLine->addStretch(1);
    column->addLayout(nameLine);
    // The detail line (age, counts, the best time's meet) gives up width
    // before the entry's boxes and time do.
    m_detail = new ElidedLabel(details);
    m_bonus = plainTextLabel(details);
    m_tag = plainTextLabel(details);
    column->addWidget(m_detail);
    column->addWidget(m_bonus);
    column->addWidget(m_tag);
    // The details are the only item with a stretch factor, so spare width goes to the texts and
    // the seed and boxes keep to the right.
    layout->addWidget(details, 1);

    m_seed = plainTextLabel(this);
    m_seed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a starting width; `updateRowView` sets it again from the font at the current zoom, and
    // `fitEditor` counts with whatever width is set.
    m_seed->setFixedWidth(100);
    layout->addWidget(m_seed);

    // Boxes, time, heat and lane share one parent widget, so that they can be shown, hidden and
    // moved between the two lines as a single block.
    m_editor = new QWidget(this);
    auto* editor = new QHBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(2);
    m_exh = flagCheckBox(QStringLiteral("Exh"), QStringLiteral("Exhibition"), m_editor);
    m_alt = flagCheckBox(QStringLiteral("Alt"), QStringLiteral("Alternate"), m_editor);
    m_bonusBox = flagCheckBox(QStringLiteral("Bonus"), QStringLiteral("Bonus entry"), m_editor);
    m_scr = flagCheckBox(QStringLiteral("Scr"), QStringLiteral("Scratched (entered, then withdrawn)"), m_editor);
    m_time = new OptionalTimeField(QString(), m_editor);
    m_time->setToolTip(QStringLiteral("Custom entry time (blank = best time)"));
    m_heat = new SeedSlotField(QStringLiteral("H"), QStringLiteral("Heat"), m_editor);
    m_lane = new SeedSlotField(QStringLiteral("L"), QStringLiteral("Lane"), m_editor);
    for (QWidget* w : {static_cast<QWidget*>(m_exh), static_cast<QWidget*>(m_alt),
                       static_cast<QWidget*>(m_bonusBox), static_cast<QWidget*>(m_scr),
                       static_cast<QWidget*>(m_time)})
        editor->addWidget(w, 0, Qt::AlignVCenter);
    editor->addSpacing(4);
    editor->addWidget(m_heat, 0, Qt::AlignVCenter);
    editor->addWidget(m_lane, 0, Qt::AlignVCenter);
    // A ticked row makes room for its boxes from the name and the detail
    // line, which end in "…": the row never grows wider than the list, so
    // ticking a swimmer scrolls nothing sideways and moves no other row.
    layout->addWidget(m_editor);
    // With this policy a right click arrives as the signal `customContextMenuRequested`, which
    // `makeRowView` connects to the row menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

bool IndividualEntryRowView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A new width, or the boxes shown or hidden by a tick.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        fitEditor();
    return handled;
}

// Adds up what the row would need on one line and moves the editor below when that exceeds the
// width. With margins of 12, a tick of 20, texts of 200, a seed of 100, an editor of 330 and three
// gaps of 6 the sum is 680: a row 700 wide keeps one line, one 640 wide takes two. The sum does
// not depend on where the editor is now, so the answer cannot flip back and forth.
void IndividualEntryRowView::fitEditor()
{
    if (!m_line || !m_below)
        return;
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    // The name with its badge, or the detail line under it (a custom time
    // or a best time's meet makes it the longer), whichever is wider.
    int name = m_name->sizeHint().width();
    // `isVisibleTo` asks whether the badge would show if the row did, so the sum is also right
    // while the row itself is still hidden. The 6 is the spacing of the name line.
    if (m_badge->isVisibleTo(this))
        name += m_badge->sizeHint().width() + 6;
    const int texts = std::max(name, m_detail->isVisibleTo(this) ? m_detail->sizeHint().width() : 0);
    const int across = margins.left() + margins.right() + m_tick->sizeHint().width() + texts + m_seed->width()
                       + m_editor->sizeHint().width() + 3 * m_line->spacing();
    // Below only while it is shown: an unticked row keeps one line.
    const bool below = m_editor->isVisibleTo(this) && across > width();
    // The layout that holds the editor is itself the record of the current state. Moving the
    // widget causes a new layout request and so another call of this method; that call finds both
    // values equal and stops here, which ends the loop.
    const bool isBelow = m_below->indexOf(m_editor) >= 0;
    if (below == isBelow)
        return;
    if (below) {
        m_line->removeWidget(m_editor);
        m_below->addWidget(m_editor);
    } else {
        m_below->removeWidget(m_editor);
        m_line->addWidget(m_editor);
    }
}

// Gives null for the tick and for the time, heat and lane columns. Callers that loop from
// `exhibition` to `scratched` use the result unchecked, so those four columns must stay
// consecutive and each must have its case here.
QCheckBox* IndividualEntryRowView::flagBox(qint64 column) const
{
    switch (column) {
    case IndividualEntryColumn::exhibition:
        return m_exh;
    case IndividualEntryColumn::alternate:
        return m_alt;
    case IndividualEntryColumn::bonus:
        return m_bonusBox;
    case IndividualEntryColumn::scratched:
        return m_scr;
    default:
        return nullptr;
    }
}

void IndividualEntryRowView::setHighlighted(bool on)
{
    // Each refresh calls this for every row; leaving early spares a repaint of the rows whose
    // state stays the same.
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    update();
}

void IndividualEntryRowView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kit::accent(palette());
    // The accent at 14 percent opacity tints the row's background; the child widgets are painted
    // after their parent and so lie on top of it.
    fill.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

// ----- the pane -----

IndividualEntryPane::IndividualEntryPane(StoreFace& store, const QUuid& meetID, const QUuid& teamID,
                                         const QUuid& eventID, IndividualPaneState state, FlowEventList eventList,
                                         QWidget* parent)
    : EntryPane(parent), m_store(store), m_model(store), m_state(state), m_eventList(std::move(eventList))
{
    setObjectName(QStringLiteral("individualEntryPane"));
    // The model needs its meet, team and event before the first `refresh` at the end of this
    // constructor reads rows from it.
    pointModelAt(m_model, meetID, teamID, eventID);

    QVBoxLayout* layout = paneColumn(this);

    // Header.
    const auto [header, headerLayout] = addPaneHeader(this, layout);
    m_title = plainTextLabel(header);
    m_teamBadge = plainTextLabel(header);
    m_teamBadge->setContentsMargins(5, 0, 5, 0);
    m_teamBadge->setToolTip(QStringLiteral("Entering this team (change it at the top of the page)"));
    m_cuts = plainTextLabel(header);
    m_swimUpBox = new QCheckBox(QStringLiteral("Swim up"), header);
    m_swimUpBox->setToolTip(QStringLiteral("Allow younger athletes to enter this age group"));
    m_onlyQualifiedBox = new QCheckBox(QStringLiteral("Only qualified"), header);
    m_inactiveBox = new QCheckBox(QStringLiteral("Inactive"), header);
    m_inactiveBox->setToolTip(QStringLiteral("Also list inactive athletes (those already entered are always listed)"));
    m_checkCuts = new QPushButton(QStringLiteral("Check Cuts\u2026"), header);
    m_checkCuts->setToolTip(QStringLiteral("Bonus-entry problems for the whole meet"));
    m_search = new SearchField(QStringLiteral("Name"), header);
    // Narrow enough that the event name beside it shows whole at 1280.
    m_search->setMaximumWidth(130);
    // The event's name stays whole ("#3 Girls 9-10 25 Butterfly"): in a
    // narrow pane the cuts, the boxes and the search field go onto a line of
    // their own.
    auto* fold = new FoldingBarRow(header, headerLayout);
    fold->pickers()->addWidget(m_title);
    fold->pickers()->addWidget(m_teamBadge);
    fold->controls()->addWidget(m_cuts);
    fold->controls()->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(m_swimUpBox), static_cast<QWidget*>(m_onlyQualifiedBox),
                       static_cast<QWidget*>(m_inactiveBox), static_cast<QWidget*>(m_checkCuts),
                       static_cast<QWidget*>(m_search)})
        fold->controls()->addWidget(w);
    layout->addWidget(paneDivider(this));

    // The list, inside the grid's scope.
    buildFlowList(this, QStringLiteral("individualEntryList"), {6, 2, 6, 2}, 0);
    layout->addWidget(m_scope, 1);
    layout->addWidget(paneDivider(this));

    // Footer.
    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(8, 8, 8, 8);
    auto* hint = plainTextLabel(footer);
    hint->setText(QStringLiteral("\u2713 to enter \u00B7 right side shows the seed time TM would use"));
    auto* keys = plainTextLabel(footer);
    keys->setText(QStringLiteral("Tab: next box \u00B7 \u2191 \u2193: athlete \u00B7 Space: tick \u00B7 Esc: events"));
    keys->setToolTip(QStringLiteral("Tab goes across the athlete's boxes and round again; \u2191 and \u2193 go to the "
                                    "same box for the athlete above or below; Space ticks a checkbox; Esc goes back "
                                    "to the event list."));
    hint->setObjectName(QStringLiteral("footerHint"));
    keys->setObjectName(QStringLiteral("footerKeys"));
    m_enterAll = new QPushButton(QStringLiteral("Enter all listed"), footer);
    m_removeAll = new QPushButton(QStringLiteral("Remove all"), footer);
    hint->setFont(kit::font(10, 1));
    kit::setTextColor(hint, kit::secondaryText(palette()));
    keys->setFont(kit::font(10, 1));
    kit::setTextColor(keys, kit::tertiaryText(palette()));
    // The two hints stacked, so that both fit beside the buttons.
    auto* hints = new QVBoxLayout;
    hints->setSpacing(1);
    hints->addWidget(hint);
    hints->addWidget(keys);
    footerLayout->addLayout(hints);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_enterAll);
    footerLayout->addWidget(m_removeAll);
    layout->addWidget(footer);

    // The switches live in the caller's state, and `refresh` copies them from there into the
    // model. Without a state pointer nothing is stored, and the refresh sets the box back to the
    // model's value. `clicked` comes only from the user, not from `setChecked`, so redrawing the
    // header does not start another refresh.
    connect(m_swimUpBox, &QCheckBox::clicked, this, [this](bool on) {
        if (m_state.swimUp)
            *m_state.swimUp = on;
        refresh();
    });
    connect(m_onlyQualifiedBox, &QCheckBox::clicked, this, [this](bool on) {
        if (m_state.onlyQualified)
            *m_state.onlyQualified = on;
        refresh();
    });
    connect(m_inactiveBox, &QCheckBox::clicked, this, [this](bool on) {
        if (m_state.filter)
            m_state.filter->setIncludesInactive(on);
        refresh();
    });
    // Each change of the text filters the list at once. With no filter in the state, the refresh
    // finds the field different from the model's search text and puts the model's text back.
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        if (m_state.filter)
            m_state.filter->search = text;
        refresh();
    });
    connect(m_checkCuts, &QPushButton::clicked, this,
            [this] { openCheckCutsSheet(m_store, m_model.meetID(), ZoomEnvironment::zoom(this), this); });
    connect(m_enterAll, &QPushButton::clicked, this, [this] {
        m_model.enterAllListed();
        refresh();
    });
    // Takes the rows of the last refresh, so an athlete whom the search or a switch keeps off the
    // list keeps the entry.
    connect(m_removeAll, &QPushButton::clicked, this, [this] {
        m_model.removeListedEntries(m_rows);
        refresh();
    });
    refreshOnDatabaseChanges(store);
    // Has to come after the header and the list are built, since it writes into their widgets
    // right away.
    refresh();
}

// Asking for the context already shown costs nothing. Otherwise the row views and `m_resumeAt` are
// kept: both go by athlete ID, so a swimmer listed in both events keeps the same view, and the
// grid can be entered again at the same swimmer.
void IndividualEntryPane::setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID)
{
    if (showsContext(m_model, meetID, teamID, eventID))
        return;
    pointModelAt(m_model, meetID, teamID, eventID);
    refresh();
}

// Each pointer of the state may be null; the model then keeps the value it has. It runs at the
// start of every refresh, so a change that someone else made to the shared state is picked up too.
void IndividualEntryPane::pushState()
{
    if (m_state.filter)
        m_model.setFilter(*m_state.filter);
    if (m_state.swimUp)
        m_model.setSwimUp(*m_state.swimUp);
    if (m_state.onlyQualified)
        m_model.setOnlyQualified(*m_state.onlyQualified);
}

// The order matters: the switches decide which rows the model lists, the grid is made from these
// rows, the key flow takes a copy of the grid, and the highlight needs the row views that
// `rebuildList` has just brought up to date.
void IndividualEntryPane::refresh()
{
    pushState();
    m_rows = m_model.rows();
    m_grid = IndividualEntryModel::grid(m_rows);
    rebuildHeader();
    rebuildList();
    installFlow();
    highlightCurrent();
}

void IndividualEntryPane::rebuildHeader()
{
    const double zoom = ZoomEnvironment::zoom(this);
    const MeetEvent event = m_model.event();
    const Meet meet = m_model.meet();
    m_title->setText(event.title(m_store.db().preferences.genderDesignation, OpenDesignation::open));
    m_title->setFont(kit::font(13, zoom, QFont::Bold));
    m_teamBadge->setText(m_model.teamCode());
    styleTeamChip(m_teamBadge, this, zoom, 5);
    setOptionalText(m_cuts, IndividualEntryModel::cutsLine(event, usesDecimalComma()));
    m_cuts->setFont(kit::font(10, zoom));
    kit::setTextColor(m_cuts, kit::secondaryText(palette()));
    {
        // The boxes are set from the model without signals, as this is a display of the state and
        // not an edit of it.
        const QSignalBlocker a(m_swimUpBox), b(m_onlyQualifiedBox), c(m_inactiveBox);
        m_swimUpBox->setChecked(m_model.swimUp());
        m_onlyQualifiedBox->setChecked(m_model.onlyQualified());
        m_inactiveBox->setChecked(m_model.filter().includesInactive());
    }
    // While the user types, field and filter already agree and the field is left alone. Only a
    // search text changed from elsewhere is written, with signals blocked because `textChanged`
    // would lead back into `refresh`.
    if (m_search->text() != m_model.filter().search) {
        const QSignalBlocker block(m_search);
        m_search->setText(m_model.filter().search);
    }
    // The button is there only while the meet has a bonus rule and that rule is on.
    m_checkCuts->setVisible(meet.bonusRule && meet.bonusRule->isOn);
}

// Makes and connects the view of one athlete, once for the life of that view. Its place in the
// list layout comes later, in `rebuildList`. The slots hold the athlete's ID and not a row,
// because the rows are replaced at every refresh.
IndividualEntryRowView* IndividualEntryPane::makeRowView(const QUuid& athleteID)
{
    auto* view = new IndividualEntryRowView(m_listHost);
    FlowContext* ctx = m_scope->context();
    connect(view->m_tick, &QCheckBox::clicked, this, [this, athleteID](bool on) { tickClicked(athleteID, on); });
    for (qint64 column = IndividualEntryColumn::exhibition; column <= IndividualEntryColumn::scratched; ++column) {
        connect(view->flagBox(column), &QCheckBox::clicked, this,
                [this, athleteID, column](bool on) { flagClicked(athleteID, column, on); });
    }
    // The entry ID is read from the view when the edit arrives, since the same view can show no
    // entry, then a new one, or the entry of another event. Without an entry the edit is dropped.
    // Heat and lane below work in the same way.
    connect(view->m_time, &OptionalTimeField::secondsEdited, this, [this, view](const std::optional<double>& s) {
        if (view->m_entryID)
            m_model.setCustomTime(*view->m_entryID, s);
    });
    // "35.11L" as the entries grid takes it: the seed and its course.
    view->m_time->takeCourseLetter();
    connect(view->m_time, &OptionalTimeField::secondsEditedInCourse, this,
            [this, view](const std::optional<double>& s, Course course) {
                if (view->m_entryID)
                    m_model.setCustomTime(*view->m_entryID, s, course);
            });
    connect(view->m_heat, &SeedSlotField::valueEdited, this, [this, view](qint64 value) {
        if (view->m_entryID)
            m_model.setHeat(*view->m_entryID, value);
    });
    connect(view->m_lane, &SeedSlotField::valueEdited, this, [this, view](qint64 value) {
        if (view->m_entryID)
            m_model.setLane(*view->m_entryID, value);
    });
    // The position comes in the row's own coordinates, whereas the menu is placed on the screen,
    // hence the mapping.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view, athleteID](const QPoint& pos) { showRowMenu(athleteID, view->mapToGlobal(pos)); });
    view->m_time->setFlow(FlowFieldFocus{ctx, {athleteID, IndividualEntryColumn::customTime}});
    view->m_heat->setFlow(FlowFieldFocus{ctx, {athleteID, IndividualEntryColumn::heat}});
    view->m_lane->setFlow(FlowFieldFocus{ctx, {athleteID, IndividualEntryColumn::lane}});
    m_ring->setCellWidget({athleteID, IndividualEntryColumn::tick}, view->m_tick);
    for (qint64 column = IndividualEntryColumn::exhibition; column <= IndividualEntryColumn::scratched; ++column)
        m_ring->setCellWidget({athleteID, column}, view->flagBox(column));
    return view;
}

// Matches the views with the new rows. With views for A, B and C and rows for A, C and D, A and C
// are taken out of the hash and updated, D gets a new view, and B, left over in the hash, is
// removed. Keeping the views instead of building all of them anew leaves a field that is being
// typed in, and its focus, in place.
void IndividualEntryPane::rebuildList()
{
    const double zoom = ZoomEnvironment::zoom(this);
    const bool comma = usesDecimalComma();
    QHash<QUuid, IndividualEntryRowView*> kept;
    std::vector<QUuid> order;
    order.reserve(m_rows.size());
    for (const IndividualEntryRow& row : m_rows) {
        // `take` also removes the view from the hash, so after the loop the hash holds exactly the
        // views that no row has claimed.
        IndividualEntryRowView* view = m_rowViews.take(row.id);
        if (!view)
            view = makeRowView(row.id);
        updateRowView(view, row, zoom, comma);
        kept.insert(row.id, view);
        order.push_back(row.id);
    }
    // Rows no longer listed go; their ring cells with them.
    for (IndividualEntryRowView* gone : std::as_const(m_rowViews)) {
        m_listLayout->removeWidget(gone);
        gone->hide();
        // Deletion waits for the event loop because this can run inside a click of a box in that
        // very row: unticking an athlete may drop the row from the list, and deleting it at once
        // would destroy the sender of the signal being handled.
        gone->deleteLater();
    }
    m_rowViews = kept;
    // A new or a vanished row always changes the order, so a new view is sure to reach the layout
    // here and the ring is sure to lose the cells of a deleted one. When the order is the same,
    // only the contents of the views have changed and the layout is not touched.
    if (order != m_order) {
        m_ring->clearCells();
        // All listed views leave the layout first; each can then be inserted at its row number
        // without older positions shifting the index.
        for (const QUuid& id : order) {
            IndividualEntryRowView* view = m_rowViews.value(id);
            m_listLayout->removeWidget(view);
        }
        for (size_t i = 0; i < order.size(); ++i) {
            IndividualEntryRowView* view = m_rowViews.value(order[i]);
            m_listLayout->insertWidget(int(i), view);
            m_ring->setCellWidget({order[i], IndividualEntryColumn::tick}, view->m_tick);
            for (qint64 column = IndividualEntryColumn::exhibition; column <= IndividualEntryColumn::scratched;
                 ++column)
                m_ring->setCellWidget({order[i], column}, view->flagBox(column));
        }
        m_order = std::move(order);
    }
    // A child widget made under a parent that is already visible starts out hidden, so new views
    // are shown here, filled and in place. For a kept view this changes nothing.
    for (IndividualEntryRowView* view : std::as_const(m_rowViews))
        view->show();
}

// Writes one row into its view, for new and kept views alike. A kept view still has its former
// look, so every text, colour and font that depends on the row is set in both cases and not only
// when it applies.
void IndividualEntryPane::updateRowView(IndividualEntryRowView* view, const IndividualEntryRow& row, double zoom,
                                        bool comma)
{
    const QPalette& pal = palette();
    const bool entered = row.entry.has_value();
    // The slots for time, heat and lane read this ID; clearing it for an athlete without an entry
    // turns their writes off.
    view->m_entryID = entered ? std::optional<QUuid>(row.entry->id) : std::nullopt;
    setCheckedQuietly(view->m_tick, entered);

    view->m_name->setFullText(row.athlete.displayName());
    view->m_name->setVisible(!row.athlete.displayName().isEmpty());
    view->m_name->setFont(kit::font(15, zoom, entered ? QFont::DemiBold : QFont::Normal));
    kit::setTextColor(view->m_name, row.athlete.isInactive ? kit::secondaryText(pal) : pal.color(QPalette::Text));

    const QString badge = IndividualEntryModel::limitBadge(row);
    setOptionalText(view->m_badge, badge);
    if (!badge.isEmpty()) {
        // "Over" is red on a stronger ground, "max" uses the warning colour. For "over" the
        // placeholders fill to "color: #dc2626" and "rgba(220,38,38,0.2)".
        const bool over = row.limit == QLatin1String("over");
        const QColor color = over ? QColor(220, 38, 38) : brandWarning().resolved(pal);
        view->m_badge->setFont(kit::font(10, zoom, QFont::Medium));
        view->m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: rgba(%2,%3,%4,%5); "
                                                    "border-radius: 3px; padding: 0 4px; }")
                                         .arg(color.name())
                                         .arg(color.red())
                                         .arg(color.green())
                                         .arg(color.blue())
                                         .arg(over ? 0.2 : 0.14));
    }

    const QString detail = m_model.detailLine(row);
    view->m_detail->setFullText(detail);
    view->m_detail->setVisible(!detail.isEmpty());
    view->m_detail->setFont(kit::font(12, zoom));
    kit::setTextColor(view->m_detail, kit::secondaryText(pal));

    setOptionalText(view->m_bonus, IndividualEntryModel::bonusLine(row));
    view->m_bonus->setFont(kit::font(10, zoom));
    kit::setTextColor(view->m_bonus,
                      IndividualEntryModel::bonusIsOver(row) ? QColor(220, 38, 38) : kit::secondaryText(pal));

    const EntryRowTag tag = m_model.tag(row);
    setOptionalText(view->m_tag, tag.text);
    view->m_tag->setFont(kit::font(10, zoom));
    kit::setTextColor(view->m_tag,
                      tag.tone == EntryRowTag::Tone::red ? QColor(220, 38, 38) : brandWarning().resolved(pal));

    view->m_seed->setText(m_model.seedText(row, comma));
    // The application's fonts draw digits of one width, so seeds line up;
    // the column is as wide as the longest seed a row can show.
    view->m_seed->setFont(kit::font(15, zoom));
    // Measured anew at each refresh, because the font grows with the zoom; the 4 added pixels are
    // a little slack.
    view->m_seed->setFixedWidth(QFontMetrics(view->m_seed->font()).horizontalAdvance(QStringLiteral("00:00.00Y")) + 4);

    // Showing or hiding the editor changes the layout, and `fitEditor` then decides which line it
    // goes on. While it is hidden its fields keep old values; they are overwritten below as soon
    // as the row has an entry.
    view->m_editor->setVisible(entered);
    if (entered) {
        const MeetEntry& e = *row.entry;
        setCheckedQuietly(view->m_exh, e.isExhibition);
        setCheckedQuietly(view->m_alt, e.isAlternate);
        setCheckedQuietly(view->m_bonusBox, e.isBonus);
        // An entry without a stored scratch value counts as not scratched.
        setCheckedQuietly(view->m_scr, e.isScratched.value_or(false));
        view->m_time->setSeconds(e.customTime);
        view->m_heat->setValue(e.heat);
        view->m_lane->setValue(e.lane);
        view->m_time->setZoom(zoom);
        const QFont callout = kit::font(12, zoom);
        for (qint64 column = IndividualEntryColumn::exhibition; column <= IndividualEntryColumn::scratched; ++column)
            view->flagBox(column)->setFont(callout);
    }
}

// The pointer leads into `m_rows` and holds only until the next refresh replaces that vector.
// Callers copy the row or the entry ID before they start anything that can refresh, and they
// handle null for an athlete who is no longer listed.
const IndividualEntryRow* IndividualEntryPane::rowOf(const QUuid& athleteID) const
{
    const auto it =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const IndividualEntryRow& r) { return r.id == athleteID; });
    return it == m_rows.cend() ? nullptr : &*it;
}

// Enters or takes out the athlete by way of a binding tied to the tick's grid cell. A row that has
// gone since it was drawn causes only a refresh.
void IndividualEntryPane::tickClicked(const QUuid& athleteID, bool checked)
{
    const IndividualEntryRow* row = rowOf(athleteID);
    if (!row) {
        refresh();
        return;
    }
    const IndividualEntryRow copy = *row;
    FlowBinding<bool> binding;
    binding.get = [copy] { return copy.entry.has_value(); };
    binding.set = [this, copy](const bool& on) { m_model.setEntered(copy, on); };
    flowFocusingBinding(m_scope->context(), binding, {athleteID, IndividualEntryColumn::tick}).write(checked);
    // The clicked cell becomes the place where the keyboard next enters the grid.
    m_resumeAt = FlowFocus{athleteID, IndividualEntryColumn::tick};
    // A refused tick changes nothing in the store: the box goes back now.
    refresh();
}

// A flag needs an entry to be stored in; without one the refresh puts the box back. Unlike the
// tick, which compares with the copied row, the binding here reads the present value from the
// store by entry ID.
void IndividualEntryPane::flagClicked(const QUuid& athleteID, qint64 column, bool checked)
{
    const IndividualEntryRow* row = rowOf(athleteID);
    if (!row || !row->entry) {
        refresh();
        return;
    }
    const QUuid entryID = row->entry->id;
    FlowBinding<bool> binding;
    if (column == IndividualEntryColumn::scratched) {
        binding.get = [this, entryID] { return m_model.isScratched(entryID); };
        binding.set = [this, entryID](const bool& on) { m_model.setScratched(entryID, on); };
    } else {
        const EntryFlag flag = flagOfColumn(column);
        binding.get = [this, entryID, flag] { return m_model.flag(entryID, flag); };
        binding.set = [this, entryID, flag](const bool& on) { m_model.setFlag(entryID, flag, on); };
    }
    flowFocusingBinding(m_scope->context(), binding, {athleteID, column}).write(checked);
    m_resumeAt = FlowFocus{athleteID, column};
    refresh();
}

// Runs at every refresh because the flow keeps its own copy of the grid, which would otherwise go
// on listing former rows. The callbacks read `m_grid` and the rows through `this` and so see the
// current ones.
void IndividualEntryPane::installFlow()
{
    FlowContext* ctx = m_scope->context();
    KeyboardFlow flow;
    flow.grid = m_grid;
    flow.current = [ctx] { return ctx->at(); };
    flow.go = [this, ctx](const FlowFocus& cell) {
        ctx->move(cell, m_grid.cellKind(cell));
        m_resumeAt = cell;
    };
    flow.act = [this](const FlowFocus& cell, const FlowAction& action) {
        // Only the toggle is handled; other actions on a cell have no effect in this pane.
        if (action.kind != FlowAction::Kind::toggle)
            return;
        const IndividualEntryRow* row = rowOf(cell.row);
        if (!row)
            return;
        const IndividualEntryRow copy = *row;
        m_model.toggleCell(copy, cell.column);
        refresh();
    };
    flow.tab = [](const FlowFocus&, bool) { return false; };
    flow.leave = [this](bool) { leaveGrid(); };
    flow.leaveVertically = [](int, qint64) {};
    flow.escape = [this] { leaveGrid(); };
    // The grid can be entered only from the event list while that list has the focus, and only if
    // there are rows. A caller that gives no `isFocused` function thereby rules out entry by
    // keyboard.
    flow.canEnter = [this] { return m_eventList.isFocused && m_eventList.isFocused() && !m_grid.rows.empty(); };
    flow.enter = [this] { enterGrid(); };
    flow.release = [ctx] {
        // A click elsewhere forgets a current box; a text cell keeps its place.
        ctx->dropSelection();
    };
    m_monitor->setFlow(flow);
}

void IndividualEntryPane::leaveGrid()
{
    // The current cell is given up before the event list takes the focus. `m_resumeAt` stays as it
    // is, so coming back can lead to the same box.
    m_scope->context()->release();
    if (m_eventList.focus)
        m_eventList.focus();
}

void IndividualEntryPane::enterGrid()
{
    // The start can differ from the remembered cell, for instance when that athlete is no longer
    // listed; the cell really used is therefore remembered below. Without a start nothing moves.
    const std::optional<FlowFocus> start = IndividualEntryModel::enterStart(m_grid, m_resumeAt);
    if (!start)
        return;
    m_scope->context()->move(*start, m_grid.cellKind(*start));
    m_resumeAt = start;
}

// Without a current cell the comparison fails for each row, which clears the old highlight. The
// current cell may also name an athlete who is no longer listed; the lookup then gives null and
// nothing is scrolled.
void IndividualEntryPane::highlightCurrent()
{
    const std::optional<FlowFocus> at = m_scope->context()->at();
    for (auto it = m_rowViews.cbegin(); it != m_rowViews.cend(); ++it)
        it.value()->setHighlighted(at && at->row == it.key());
    if (at) {
        if (IndividualEntryRowView* view = m_rowViews.value(at->row))
            m_scroll->ensureWidgetVisible(view, 0, 0);
    }
}

// The hash of views has no order of its own; `m_order` holds the one in the layout.
std::vector<IndividualEntryRowView*> IndividualEntryPane::rowViewsInOrder() const
{
    std::vector<IndividualEntryRowView*> views;
    for (const QUuid& id : m_order)
        views.push_back(m_rowViews.value(id));
    return views;
}

// Builds the menu without showing it; an athlete who is not listed gets an empty one. The menu
// belongs to the given parent.
QMenu* IndividualEntryPane::makeRowMenu(const QUuid& athleteID, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const IndividualEntryRow* row = rowOf(athleteID);
    if (!row)
        return menu;
    // The user picks an item some time later, when a refresh may have replaced the rows, so each
    // action carries its own copy of the row as it was when the menu was built.
    const IndividualEntryRow copy = *row;
    for (const EntryMenuItem& item : IndividualEntryModel::menu(copy)) {
        if (item.dividerBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(escapedMenuText(item.title));
        action->setEnabled(item.enabled);
        if (item.destructive)
            action->setProperty("destructive", true);
        // Copied out because `item` refers into a list that is gone once the loop ends, while the
        // slot runs later.
        const EntryRowAction what = item.action;
        connect(action, &QAction::triggered, this, [this, copy, what] {
            m_model.perform(copy, what);
            refresh();
        });
    }
    return menu;
}

void IndividualEntryPane::showRowMenu(const QUuid& athleteID, const QPoint& global)
{
    QMenu* menu = makeRowMenu(athleteID, this);
    // `popup` returns at once, so the menu has to outlive this method; it deletes itself on
    // closing, otherwise each right click would leave one more child on the pane.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

// Fonts and colours are set by hand from the zoom and the palette during a refresh, so a change of
// either needs a new one. The event still goes on to the base class.
bool IndividualEntryPane::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType())
        scheduleRefresh();
    else if (event->type() == QEvent::PaletteChange)
        scheduleRefresh();
    return EntryPane::event(event);
}

} // namespace qvl
