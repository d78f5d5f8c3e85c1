/*
 * Shows a meet's events in a list beside a header and an entry pane for the chosen event and team.
 * m_eventID holds the choice, and list clicks, the previous and next buttons and the remembered
 * event all change it through selectEvent, which then brings the list, header and pane into line.
 * refresh redraws the same three parts from the store without changing the choice. The pane widget
 * is reused while the kind of event stays the same. The first event is picked in appear(), and
 * choices are remembered from then on.
 */
#include "views/entries/entries_by_event.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/per_meet_memory.h"
#include "views/common/view_lookups.h"
#include "views/entries/individual_entry_pane.h"
#include "views/entries/relay_entry_pane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>


namespace qvl {

namespace entries_by_event {
namespace {

// Used both to read and to write the remembered event; with two different prefixes a saved choice
// would not be found again.
const QString kPrefix = QString::fromLatin1(kEntriesEventPrefix);

// The size is set on the ZFont and on its base font alike, so that the two agree.
ZFont captionFont()
{
    ZFont font = ZFont::textStyle(TextStyle::caption);
    font.size = 10;
    font.base.setPixelSize(10);
    return font;
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // By default QLabel guesses whether its text is markup; plain text shows event titles exactly
    // as they are written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain-shadow line is drawn in the frame's foreground colour, so setting the text colour is
    // what colours the divider.
    kit::setTextColor(line, kit::separator(parent->palette()));
    return line;
}

} // namespace
} // namespace entries_by_event

namespace entries_by_event {
namespace {
// A static inside the function is created on first use, so a maker can be registered during
// start-up whatever order the files are initialised in. It starts empty, and the reference
// returned lets the setter replace it.
DivingEntryPaneMaker& divingEntryPaneMaker()
{
    static DivingEntryPaneMaker maker;
    return maker;
}
} // namespace
} // namespace entries_by_event

// Applies to the whole program and to panes made afterwards. Register it before a diving event is
// shown, since a pane already in place is kept while the kind stays the same.
void setDivingEntryPaneMaker(DivingEntryPaneMaker maker)
{
    entries_by_event::divingEntryPaneMaker() = std::move(maker);
}

// The pane each kind of event gets. The entry panes of each kind come in
// their own files; until one is there, its place says so.
QWidget* EntriesByEvent::makePane(EntryPaneKind kind, const std::optional<QUuid>& eventID, QWidget* parent)
{
    switch (kind) {
    case EntryPaneKind::none:
        return new EmptyState(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Pick an event"), QString(),
                              parent);
    case EntryPaneKind::individual: {
        // The pane gets pointers to this view's own fields, so the filter and the two switches
        // keep their values when a pane of another kind replaces it. The pane must therefore not
        // outlive this view.
        return new IndividualEntryPane(m_store, m_meetID, m_teamID, eventID.value_or(QUuid()),
                                       IndividualPaneState{&m_filter, &m_swimUp, &m_onlyQualified}, flowEventList(),
                                       parent);
    }
    case EntryPaneKind::relay: {
        return new RelayEntryPane(m_store, m_meetID, m_teamID, eventID.value_or(QUuid()), flowEventList(),
                                  m_dataWindow, parent);
    }
    case EntryPaneKind::diving:
        if (const DivingEntryPaneMaker& maker = entries_by_event::divingEntryPaneMaker()) {
            return maker(m_store, m_meetID, m_teamID, eventID.value_or(QUuid()), flowEventList(), parent);
        }
        return new EmptyState(QStringLiteral("figure.pool.swim"), QStringLiteral("Diving entries"),
                              QStringLiteral("Entering divers is not available yet."), parent);
    }
    // Reached for a value outside the cases above. The result must not be null, because
    // rebuildPane names the widget straight away.
    return new QWidget(parent);
}

EntriesByEvent::EntriesByEvent(StoreFace& store, const QUuid& meetID, const QUuid& teamID, QWidget* parent,
                               UserDefaults* defaults)
    // The pane is as wide as a ticked swimmer's row needs (name, seed, the
    // four boxes, the time, heat and lane); the event list gives up the rest.
    : KeyByEventFrame(store, QStringLiteral("entries.events"), 580, parent), m_store(store),
      m_defaults(defaults ? *defaults : UserDefaults::standard()), m_meetID(meetID), m_teamID(teamID)
{
    setObjectName(QStringLiteral("entriesByEvent"));
    makeList()->setObjectName(QStringLiteral("entryEventList"));
    useEventRows(EventRowMark::count);
    connect(list(), &QListWidget::itemSelectionChanged, this, &EntriesByEvent::listSelectionChanged);

    m_header = new QWidget(right());
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setSpacing(8);
    ZoomedPadding::apply(m_header, Edges(Edge::leading) | Edge::trailing, 10);
    ZoomedPadding::apply(m_header, Edges(Edge::top) | Edge::bottom, 6);
    const QKeySequence previousKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Up);
    const QKeySequence nextKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Down);
    m_previous = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp),
                                 localized(QStringLiteral("Previous Event")), m_header);
    m_previous->setShortcut(previousKey);
    m_previous->setToolTip(localized(QStringLiteral("Previous event (%1)")).arg(previousKey.toString(QKeySequence::NativeText)));
    m_next = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                             localized(QStringLiteral("Next Event")), m_header);
    m_next->setShortcut(nextKey);
    m_next->setToolTip(localized(QStringLiteral("Next event (%1)")).arg(nextKey.toString(QKeySequence::NativeText)));
    for (QPushButton* button : {m_previous, m_next}) {
        // The buttons can be reached with Tab but take no focus when clicked, so stepping with the
        // mouse leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        ZoomedControlSize::apply(button, ControlSize::small);
    }
    connect(m_previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(+1); });
    m_number = entries_by_event::plainLabel(QString(), m_header);
    kit::setTextColor(m_number, kit::secondaryText(palette()));
    // In a narrow pane the event's name takes a second line rather than be
    // cut.
    m_title = entries_by_event::plainLabel(QString(), m_header);
    QFont semibold = m_title->font();
    semibold.setWeight(QFont::DemiBold);
    m_title->setFont(semibold);
    m_title->setWordWrap(true);
    // Ignoring the width hint stops a long title from widening the pane; the label gets the space
    // left over in the row and wraps within it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_counter = entries_by_event::plainLabel(QString(), m_header);
    ZoomedFont::apply(m_counter, entries_by_event::captionFont());
    kit::setTextColor(m_counter, kit::secondaryText(palette()));
    headerLayout->addWidget(m_previous);
    headerLayout->addWidget(m_next);
    headerLayout->addWidget(m_number);
    headerLayout->addWidget(m_title, 1);
    headerLayout->addWidget(m_counter);
    addAboveDetail(m_header);
    m_headerDivider = entries_by_event::horizontalDivider(right());
    addAboveDetail(m_headerDivider);
    // Has to come after the widgets above are made, because it fills and shows or hides them.
    // Picking an event is left to appear().
    refresh();
}

void EntriesByEvent::setMeetID(const QUuid& meetID)
{
    if (meetID == m_meetID)
        return;
    m_meetID = meetID;
    refresh();
}

// The chosen event stays as it is; the counts in the list and the contents of the pane change to
// the new team.
void EntriesByEvent::setTeamID(const QUuid& teamID)
{
    if (teamID == m_teamID)
        return;
    m_teamID = teamID;
    refresh();
}

// Read from the store on each call, so callers get the current events rather than a kept list.
std::vector<MeetEvent> EntriesByEvent::listedEvents() const
{
    return listedEntryEvents(lookupMeetForView(m_store, m_meetID));
}

// Searches the meet's full set of events, not just the listed ones. It returns a copy, and nothing
// when the event has been removed, even though m_eventID still holds its ID.
std::optional<MeetEvent> EntriesByEvent::selectedEvent() const
{
    if (!m_eventID)
        return std::nullopt;
    const Meet meet = lookupMeetForView(m_store, m_meetID);
    for (const MeetEvent& event : meet.events) {
        if (event.id == *m_eventID)
            return event;
    }
    return std::nullopt;
}

void EntriesByEvent::appear()
{
    if (m_appeared)
        return;
    // Set before the selection below, because selectEvent saves a choice only once this is true.
    // The refresh comes next so that the list has its rows when one is to be selected. An event
    // chosen earlier is kept and just scrolled to.
    m_appeared = true;
    refresh();
    // The first selection is a change like any later one: a remembered event
    // that is gone gives way to the first, which becomes the memory.
    if (!m_eventID)
        selectEvent(initialEventID(listedEvents(), rememberedEventID(entries_by_event::kPrefix, m_meetID, m_defaults)));
    else if (QListWidgetItem* item = list()->currentItem())
        list()->scrollToItem(item);
}

void EntriesByEvent::selectEvent(const std::optional<QUuid>& eventID)
{
    // Stops repeated work when the list reports the event that is already chosen.
    if (eventID == m_eventID)
        return;
    // Stored first, since the three updates below read m_eventID rather than the argument.
    m_eventID = eventID;
    selectInList();
    const auto listed = listedEvents();
    rebuildHeader(listed);
    rebuildPane();
    if (!m_appeared)
        return;
    if (eventID) {
        if (QListWidgetItem* item = list()->currentItem())
            list()->scrollToItem(item);
    }
    // A cleared choice is passed on as well, not just a new event.
    rememberEventID(eventID, entries_by_event::kPrefix, m_meetID, m_defaults);
}

void EntriesByEvent::selectInList()
{
    QListWidget* events = list();
    // Without the block, moving the selection here would emit itemSelectionChanged and lead back
    // into selectEvent while it is still running.
    const QSignalBlocker block(events);
    for (int i = 0; i < events->count(); ++i) {
        QListWidgetItem* item = events->item(i);
        if (m_eventID && item->data(kEventIDRole).toUuid() == *m_eventID) {
            // After a click the row is already current and selected, so there is nothing to move.
            if (!item->isSelected() || events->currentItem() != item) {
                events->setCurrentItem(item);
                item->setSelected(true);
            }
            return;
        }
    }
    // Reached when no event is chosen or the chosen one has no row in the list.
    events->clearSelection();
}

// A delta of -1 asks for the previous listed event and +1 for the next. When there is no event to
// go to, the choice stays.
void EntriesByEvent::step(int delta)
{
    if (const auto next = steppedEventID(listedEvents(), m_eventID, delta))
        selectEvent(next);
}

void EntriesByEvent::focusEventList()
{
    focusList();
}

void EntriesByEvent::listSelectionChanged()
{
    selectEvent(listChoice());
}

// The list and the header share one reading of the events, so the counter and the enabled buttons
// match the rows shown.
void EntriesByEvent::refresh()
{
    const auto listed = listedEvents();
    rebuildList(listed);
    rebuildHeader(listed);
    rebuildPane();
}

// Counts belong to the current team, and titles depend on the gender and open designations in the
// preferences, so a change to any of these needs a new fill. m_eventID goes along so that the
// refilled list can mark the chosen row.
void EntriesByEvent::rebuildList(const std::vector<MeetEvent>& listed)
{
    const Preferences& prefs = m_store.db().preferences;
    std::vector<EventRow> rows;
    rows.reserve(listed.size());
    for (const MeetEvent& event : listed) {
        rows.push_back({event.id, eventNumberText(event), event.title(prefs.genderDesignation, prefs.openDesignation),
                        QVariant::fromValue(teamEntryCount(m_meetID, m_teamID, event.id, m_store.index()))});
    }
    fillEventRows(rows, m_eventID);
}

void EntriesByEvent::rebuildHeader(const std::vector<MeetEvent>& listed)
{
    const bool shown = !listed.empty();
    m_header->setVisible(shown);
    m_headerDivider->setVisible(shown);
    // The buttons and counter go by the event's place among the listed events, while the number
    // and title go by selectedEvent(), so the counter and the title are shown or hidden
    // separately.
    const EventNavigation nav = eventNavigation(listed, m_eventID);
    m_previous->setEnabled(nav.previousEnabled);
    m_next->setEnabled(nav.nextEnabled);
    const auto selected = selectedEvent();
    m_number->setVisible(selected.has_value());
    m_title->setVisible(selected.has_value());
    if (selected) {
        const Preferences& prefs = m_store.db().preferences;
        m_number->setText(eventNumberText(*selected));
        m_title->setText(selected->title(prefs.genderDesignation, prefs.openDesignation));
    }
    m_counter->setVisible(nav.position.has_value());
    m_counter->setText(nav.counter);
}

// Kept for relay panes made later, which get it from makePane, and handed at once to a relay pane
// already on screen.
void EntriesByEvent::setDataWindow(DataWindowStore* dataWindow)
{
    m_dataWindow = dataWindow;
    if (auto* relays = qobject_cast<RelayEntryPane*>(pane()))
        relays->setDataWindow(dataWindow);
}

void EntriesByEvent::rebuildPane()
{
    const auto selected = selectedEvent();
    const EntryPaneKind kind = entryPaneKind(selected);
    const std::optional<QUuid> eventID = selected ? std::optional<QUuid>(selected->id) : std::nullopt;
    // Going from one individual event to another keeps the widget and gives it the new context;
    // going from an individual event to a relay replaces it. The pane() test covers the first
    // call, when there is no widget yet and m_paneKind says nothing about one.
    if (pane() && kind == m_paneKind) {
        m_paneEventID = eventID;
        // The cast gives null for a pane that is not an EntryPane, such as the empty state, which
        // has no context to update.
        if (auto* entryPane = qobject_cast<EntryPane*>(pane()); entryPane && eventID)
            entryPane->setContext(m_meetID, m_teamID, *eventID);
        return;
    }
    // The lambda captures local variables by reference, so it must run before this method returns.
    replaceDetail([&](QWidget* parent) {
        QWidget* made = makePane(kind, eventID, parent);
        made->setObjectName(QStringLiteral("entryPane"));
        return made;
    });
    // Recorded after the swap, so that the next call compares against the pane actually in place.
    m_paneKind = kind;
    m_paneEventID = eventID;
}

} // namespace qvl
