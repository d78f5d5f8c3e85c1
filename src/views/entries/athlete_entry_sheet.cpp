/*
 * Shows one athlete's events in a meet as a scrolling list in which each event can be entered,
 * flagged and given a custom time, with the relays below it and a relay-only box in the footer.
 * Edits go from a row's controls to the model, and refresh() then reads everything back from the
 * model into the widgets, so the widgets hold no state of their own that counts. Changes announced
 * by the store, the zoom or the palette take the same way through scheduleRefresh(), which gathers
 * them into one later pass. Row views are kept per event ID and reused between passes, while the
 * rows in m_rows are replaced each time.
 */
#include "views/entries/athlete_entry_sheet.h"

#include "model/swim_time.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/kit_style.h"
#include "ui/time_field.h"
#include "ui/zoom_environment.h"
#include "views/common/event_pane.h"
#include "views/entries/entries_by_event_model.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace {

// A fixed red for counts over the limit and times below the cut; unlike the other text colours set
// here it does not depend on the palette.
const QColor kRed(220, 38, 38);

} // namespace

// Builds the controls without content or connections: updateRowView() fills them and makeRowView()
// connects them. The controls that need an entry sit together in m_editor, so hiding that one
// widget hides them all.
AthleteEntrySheetRowView::AthleteEntrySheetRowView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    m_tick = new QCheckBox(this);
    m_tick->setToolTip(QStringLiteral("Entered"));
    m_number = plainTextLabel(this);
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each row has a layout of its own, so only a fixed width makes the titles start at the same
    // place in all rows.
    m_number->setFixedWidth(40);
    m_title = plainTextLabel(this);
    m_notEligible = plainTextLabel(this, QStringLiteral("not eligible"));
    m_belowCut = plainTextLabel(this, QStringLiteral("below cut"));
    m_seed = plainTextLabel(this);
    m_seed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_seed->setFixedWidth(92);
    m_editor = new QWidget(this);
    auto* editor = new QHBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    m_scr = plainTextLabel(m_editor, QStringLiteral("SCR"));
    m_exh = new QCheckBox(QStringLiteral("Exh"), m_editor);
    m_exh->setToolTip(QStringLiteral("Exhibition"));
    m_bonus = new QCheckBox(QStringLiteral("Bonus"), m_editor);
    m_bonus->setToolTip(QStringLiteral("Bonus entry"));
    m_time = new OptionalTimeField(QString(), m_editor);
    m_time->setToolTip(QStringLiteral("Custom entry time (blank = best time)"));
    editor->addWidget(m_scr);
    editor->addWidget(m_exh);
    editor->addWidget(m_bonus);
    editor->addWidget(m_time);
    layout->addWidget(m_tick);
    layout->addWidget(m_number);
    layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(m_notEligible);
    layout->addWidget(m_belowCut);
    layout->addWidget(m_seed);
    layout->addWidget(m_editor);
    // With this policy a right click emits customContextMenuRequested, which makeRowView()
    // answers; the default policy would not emit it.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

AthleteEntrySheet::AthleteEntrySheet(StoreFace& store, const QUuid& meetID, const Athlete& athlete,
                                     QWidget* parent)
    : QWidget(parent), m_store(store), m_model(store, meetID, athlete)
{
    setObjectName(QStringLiteral("athleteEntrySheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(8, 8, 8, 8);
    headerLayout->setSpacing(2);
    m_name = plainTextLabel(header);
    m_counts = plainTextLabel(header);
    m_bonusLine = plainTextLabel(header);
    headerLayout->addWidget(m_name);
    headerLayout->addWidget(m_counts);
    headerLayout->addWidget(m_bonusLine);
    layout->addWidget(header);
    layout->addWidget(paneDivider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHost = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_listHost);
    m_listLayout->setContentsMargins(4, 2, 4, 2);
    m_listLayout->setSpacing(0);
    // The relay part and the stretch go into the list layout before any event row exists.
    // refresh() inserts the rows at index 0 and up, which keeps them above this header, and the
    // stretch stays last and takes the spare height.
    m_relaysHeader = plainTextLabel(m_listHost, QStringLiteral("Relays"));
    QFont headerFont = m_relaysHeader->font();
    headerFont.setBold(true);
    m_relaysHeader->setFont(headerFont);
    m_relaysHeader->setContentsMargins(6, 10, 6, 2);
    m_listLayout->addWidget(m_relaysHeader);
    m_relaysLayout = new QVBoxLayout;
    m_relaysLayout->setContentsMargins(12, 0, 6, 0);
    m_listLayout->addLayout(m_relaysLayout);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listHost);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(paneDivider(this));

    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(8, 8, 8, 8);
    m_relayOnly = new QCheckBox(QStringLiteral("Relay-only swimmer (exported on the roster with no individual events)"),
                                footer);
    footerLayout->addWidget(m_relayOnly);
    footerLayout->addStretch(1);
    layout->addWidget(footer);

    // clicked comes from the user only, not from setChecked(), so showing the stored state in
    // refresh() does not write it back to the model.
    connect(m_relayOnly, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setRelayOnly(on);
        refresh();
    });
    connect(&store, &StoreFace::databaseChanged, this, &AthleteEntrySheet::scheduleRefresh);
    connect(&store, &StoreFace::databaseSwitched, this, &AthleteEntrySheet::scheduleRefresh);
    refresh();
}

void AthleteEntrySheet::setAthlete(const Athlete& athlete)
{
    // An equal athlete costs no refresh. The whole value is compared, not just the ID, so a
    // changed field of the same athlete gets through.
    if (athlete == m_model.athlete())
        return;
    m_model.setAthlete(athlete);
    refresh();
}

void AthleteEntrySheet::setMeetID(const QUuid& meetID)
{
    if (meetID == m_model.meetID())
        return;
    m_model.setMeetID(meetID);
    refresh();
}

// Gathers a burst of signals into one refresh: if the store reports three changes before control
// returns to the event loop, the first sets the flag and starts the timer, and the other two
// return at once.
void AthleteEntrySheet::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Having the sheet as context drops the call if the sheet is destroyed first. The flag is
    // cleared before refresh(), so a change arriving during the pass can schedule another one.
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

// Creates and connects the view of one event. The handlers keep the event ID, which is fixed for
// the view, but read m_entryID at the moment of the signal, because a reused view may gain, lose
// or change its entry. Without an entry the flag and time handlers leave the model alone.
AthleteEntrySheetRowView* AthleteEntrySheet::makeRowView(const QUuid& eventID)
{
    auto* view = new AthleteEntrySheetRowView(m_listHost);
    connect(view->m_tick, &QCheckBox::clicked, this, [this, eventID](bool on) {
        if (const AthleteEntryEventRow* row = rowOf(eventID)) {
            // rowOf() points into m_rows, which refresh() replaces; the copy stays valid whatever
            // the edit sets off.
            const AthleteEntryEventRow copy = *row;
            m_model.setEntered(copy, on);
        }
        // Runs even when nothing was written, so that a box the user has just flipped goes back to
        // what the model says.
        refresh();
    });
    connect(view->m_exh, &QCheckBox::clicked, this, [this, view](bool on) {
        if (view->m_entryID)
            m_model.setFlag(*view->m_entryID, EntryFlag::exhibition, on);
        refresh();
    });
    connect(view->m_bonus, &QCheckBox::clicked, this, [this, view](bool on) {
        if (view->m_entryID)
            m_model.setFlag(*view->m_entryID, EntryFlag::bonus, on);
        refresh();
    });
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
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, eventID](const QPoint& pos) {
        // The menu belongs to the sheet, not to the row view, so a refresh that drops the row does
        // not destroy an open menu. popup() returns at once, hence the menu deletes itself on
        // closing.
        QMenu* menu = makeRowMenu(eventID, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->mapToGlobal(pos));
    });
    return view;
}

// The pointer is valid only until the next refresh() assigns m_rows; it is null when the event is
// not listed.
const AthleteEntryEventRow* AthleteEntrySheet::rowOf(const QUuid& eventID) const
{
    const auto it = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                 [&](const AthleteEntryEventRow& r) { return r.event.id == eventID; });
    return it == m_rows.cend() ? nullptr : &*it;
}

// Brings the whole sheet in line with the model. Rows are matched by event ID: known views are
// updated in place, which keeps a control alive while its own signal is being handled, new events
// get a view, and views left over are removed.
void AthleteEntrySheet::refresh()
{
    const double zoom = ZoomEnvironment::zoom(this);
    const bool comma = usesDecimalComma();
    const QPalette& pal = palette();

    m_name->setText(m_model.name());
    m_name->setFont(kit::font(13, zoom, QFont::Bold));
    m_counts->setText(m_model.countsLine());
    m_counts->setFont(kit::font(10, zoom));
    kit::setTextColor(m_counts, m_model.countsOver() ? kRed : kit::secondaryText(pal));
    setOptionalText(m_bonusLine, m_model.bonusLine());
    m_bonusLine->setFont(kit::font(10, zoom));
    kit::setTextColor(m_bonusLine, m_model.bonusOver() ? kRed : kit::secondaryText(pal));

    m_rows = m_model.eventRows();
    const bool bonusOn = m_model.bonusRuleIsOn();
    QHash<QUuid, AthleteEntrySheetRowView*> kept;
    std::vector<QUuid> order;
    for (const AthleteEntryEventRow& row : m_rows) {
        // take() empties m_rowViews step by step, so after the loop it holds just the views whose
        // events are no longer listed.
        AthleteEntrySheetRowView* view = m_rowViews.take(row.event.id);
        if (!view)
            view = makeRowView(row.event.id);
        updateRowView(view, row, zoom, comma, bonusOn);
        kept.insert(row.event.id, view);
        order.push_back(row.event.id);
    }
    for (AthleteEntrySheetRowView* gone : std::as_const(m_rowViews)) {
        m_listLayout->removeWidget(gone);
        gone->hide();
        // Deletion waits for the event loop because refresh() may be running inside a click
        // handler of this very row. Until then the view is hidden and out of the layout.
        gone->deleteLater();
    }
    m_rowViews = kept;
    // The layout is touched only when the sequence of events changed. All rows are taken out first
    // so that index i counts placed rows only: going from A, B, C to C, A puts C at 0 and A at 1,
    // with the relay header following at 2.
    if (order != m_order) {
        for (const QUuid& id : order)
            m_listLayout->removeWidget(m_rowViews.value(id));
        for (size_t i = 0; i < order.size(); ++i)
            m_listLayout->insertWidget(int(i), m_rowViews.value(order[i]));
        m_order = std::move(order);
    }
    // A child created under a parent that is already visible starts hidden, so new rows need this
    // call.
    for (AthleteEntrySheetRowView* view : std::as_const(m_rowViews))
        view->show();

    // Relays: plain texts, rebuilt each time.
    qDeleteAll(m_relayLabels);
    m_relayLabels.clear();
    const std::vector<MeetEntry> relays = m_model.relayEntries();
    m_relaysHeader->setVisible(!relays.empty());
    for (const MeetEntry& relay : relays) {
        QLabel* label = plainTextLabel(m_listHost, m_model.relayRowText(relay));
        m_relaysLayout->addWidget(label);
        m_relayLabels.append(label);
    }

    const QSignalBlocker block(m_relayOnly);
    m_relayOnly->setChecked(m_model.isRelayOnly());
}

// Fills a view from its row and may run any number of times on the same view. The entry ID is set
// first, since the handlers of the view act on it.
void AthleteEntrySheet::updateRowView(AthleteEntrySheetRowView* view, const AthleteEntryEventRow& row, double zoom,
                                      bool comma, bool bonusOn)
{
    const QPalette& pal = palette();
    const bool entered = row.entry.has_value();
    view->m_entryID = entered ? std::optional<QUuid>(row.entry->id) : std::nullopt;
    setCheckedQuietly(view->m_tick, entered);
    // An event the athlete is not eligible for cannot be entered, but one already entered keeps
    // its tick enabled so that the entry can be taken out again.
    view->m_tick->setEnabled(row.eligible || entered);
    view->m_number->setText(eventNumberText(row.event));
    kit::setTextColor(view->m_number, kit::secondaryText(pal));
    view->m_title->setText(m_model.eventTitle(row.event));
    kit::setTextColor(view->m_title, row.eligible ? pal.color(QPalette::Text) : kit::secondaryText(pal));
    view->m_notEligible->setVisible(!row.eligible);
    view->m_notEligible->setFont(kit::font(10, zoom));
    kit::setTextColor(view->m_notEligible, kit::tertiaryText(pal));
    view->m_belowCut->setVisible(AthleteEntrySheetModel::isBelowCut(row));
    view->m_belowCut->setFont(kit::font(10, zoom));
    kit::setTextColor(view->m_belowCut, kRed);
    view->m_seed->setText(AthleteEntrySheetModel::seedText(row, comma));
    // The application's fonts draw digits of one width, so seeds line up.
    view->m_seed->setFont(kit::font(13, zoom));
    view->m_editor->setVisible(entered);
    // Without an entry the editor is hidden and its controls keep their old values; they are set
    // anew as soon as the row has an entry.
    if (entered) {
        const MeetEntry& e = *row.entry;
        view->m_scr->setVisible(e.isScratched.value_or(false));
        view->m_scr->setFont(kit::font(10, zoom, QFont::DemiBold));
        kit::setTextColor(view->m_scr, brandWarning().resolved(pal));
        setCheckedQuietly(view->m_exh, e.isExhibition);
        view->m_bonus->setVisible(bonusOn);
        setCheckedQuietly(view->m_bonus, e.isBonus);
        view->m_time->setSeconds(e.customTime);
        view->m_time->setZoom(zoom);
    }
}

// Gives an empty menu when the event is no longer listed. Each action carries its own copy of the
// row as it was when the menu was built, because m_rows may have been replaced by the time the
// user picks one.
QMenu* AthleteEntrySheet::makeRowMenu(const QUuid& eventID, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const AthleteEntryEventRow* row = rowOf(eventID);
    if (!row)
        return menu;
    const AthleteEntryEventRow copy = *row;
    for (const EntryMenuItem& item : AthleteEntrySheetModel::menu(copy)) {
        if (item.dividerBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(item.title);
        action->setEnabled(item.enabled);
        const EntryRowAction what = item.action;
        connect(action, &QAction::triggered, this, [this, copy, what] {
            m_model.perform(copy, what);
            refresh();
        });
    }
    return menu;
}

// Reads the labels on screen rather than the model, so a change still waiting for its scheduled
// refresh does not show here yet.
QStringList AthleteEntrySheet::relayTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_relayLabels)
        texts << label->text();
    return texts;
}

bool AthleteEntrySheet::event(QEvent* event)
{
    // Fonts and text colours are worked out in refresh() from the zoom and palette of that moment,
    // so either change needs a new pass. The event still goes on to QWidget.
    if (event->type() == ZoomEnvironment::changeEventType() || event->type() == QEvent::PaletteChange)
        scheduleRefresh();
    return QWidget::event(event);
}

} // namespace qvl
