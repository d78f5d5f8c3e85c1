/*
 * Keeps an event list on the left and a matching detail widget on the right in step with one list
 * model. Every path that moves the choice or the data (a click, chooseEvent, another meet, a
 * refresh) changes the model first and then redraws from it. The list is refilled from the model's
 * events, while the right side is replaced only when its kind or message changes, so a pane in use
 * survives a move between events. The diving pane's maker is held process-wide and shared by all
 * such views.
 */
#include "views/results/results_key_by_event.h"

#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "views/entries/entries_by_event_model.h"
#include "views/results/event_results_pane.h"

#include <QListWidget>

namespace qvl {

namespace results_key_by_event {
namespace {

DivingResultsPaneMaker& divingResultsPaneMaker()
{
    // A function-local static is built on first use, so a maker can be installed even while other
    // statics are still being initialised.
    static DivingResultsPaneMaker maker;
    return maker;
}

} // namespace
} // namespace results_key_by_event

void setDivingResultsPaneMaker(DivingResultsPaneMaker maker)
{
    results_key_by_event::divingResultsPaneMaker() = std::move(maker);
}

ResultsKeyByEvent::ResultsKeyByEvent(StoreFace& store, const QUuid& meetID, QWidget* parent,
                                     UserDefaults* defaults)
    // Room for the swims list beside the result editor: in the smallest
    // window the events list gives way first, down to its minimum.
    : KeyByEventFrame(store, QStringLiteral("results.events"), 630, parent), m_store(store),
      m_model(store, meetID, defaults ? *defaults : UserDefaults::standard())
{
    setObjectName(QStringLiteral("resultsKeyByEvent"));
    makeList()->setObjectName(QStringLiteral("resultsEventList"));
    useEventRows(EventRowMark::check);
    connect(list(), &QListWidget::itemSelectionChanged, this, &ResultsKeyByEvent::listSelectionChanged);
    // The first drawing makes no initial choice of its own; that waits for appear().
    refresh();
}

ResultsKeyByEvent::~ResultsKeyByEvent()
{
    // The pane works on this view's state: it goes first.
    list()->disconnect(this);
    // Runs in the destructor body because members such as m_model are destroyed before the base
    // class deletes its child widgets.
    dropDetail();
}

EventResultsPane* ResultsKeyByEvent::pane() const
{
    return qobject_cast<EventResultsPane*>(detail());
}

void ResultsKeyByEvent::setMeetID(const QUuid& meetID)
{
    if (meetID == m_model.meetID())
        return;
    m_model.setMeetID(meetID);
    refresh();
}

void ResultsKeyByEvent::chooseEvent(const std::optional<QUuid>& eventID)
{
    m_model.setEventID(eventID);
    rebuildList();
    rebuildDetail();
}

void ResultsKeyByEvent::focusEventList()
{
    focusList();
}

void ResultsKeyByEvent::appear()
{
    // Later shows must not choose again, or they would override what the user picked meanwhile.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model.chooseInitialEvent();
    refresh();
    if (QListWidgetItem* item = list()->currentItem())
        list()->scrollToItem(item);
}

void ResultsKeyByEvent::listSelectionChanged()
{
    // The list already shows this choice, so only the right side follows.
    m_model.setEventID(listChoice());
    rebuildDetail();
}

void ResultsKeyByEvent::refresh()
{
    // The model has to take in the changed data before either side reads its events and selection.
    m_model.databaseChanged();
    rebuildList();
    rebuildDetail();
}

void ResultsKeyByEvent::rebuildList()
{
    const Preferences& prefs = m_store.db().preferences;
    std::vector<EventRow> rows;
    for (const MeetEvent& event : m_model.events()) {
        rows.push_back({event.id, eventNumberText(event), event.title(prefs.genderDesignation, prefs.openDesignation),
                        m_model.eventHasSwims(event)});
    }
    fillEventRows(rows, m_model.eventID());
}

void ResultsKeyByEvent::rebuildDetail()
{
    const ResultsDetailKind kind = m_model.detailKind();
    const QString message = m_model.noEventMessage();
    // A swims pane is reused and just handed the new event. The pointer is checked as well as the
    // kind, since m_detailKind starts with a value before any widget exists.
    if (kind == ResultsDetailKind::swims && m_detailKind == kind && pane()) {
        pane()->setEvent(*m_model.selectedEvent());
        return;
    }
    // The cast fails for the "not available" page, which is also of the diving kind, so only an
    // installed pane gets new IDs.
    if (auto* diving = qobject_cast<DivingResultsHostPane*>(detail()); diving && kind == ResultsDetailKind::diving) {
        diving->setContext(m_model.meetID(), m_model.selectedEvent()->id);
        return;
    }
    // For the two message pages an unchanged kind and message mean the widget can stay. Swims
    // never stop here: without a usable pane they need a new one.
    if (detail() && kind == m_detailKind && kind != ResultsDetailKind::swims && message == m_detailMessage)
        return;
    dropDetail();
    m_detailKind = kind;
    m_detailMessage = message;
    replaceDetail([&](QWidget* parent) -> QWidget* {
        switch (kind) {
        case ResultsDetailKind::none:
            return new EmptyState(QStringLiteral("arrow.left"), QStringLiteral("Pick an event"), message, parent);
        case ResultsDetailKind::diving:
            // An empty std::function tests false, which leads to the fallback page below.
            if (const DivingResultsPaneMaker& maker = results_key_by_event::divingResultsPaneMaker())
                return maker(m_store, m_model.meetID(), m_model.selectedEvent()->id, parent);
            return new EmptyState(QStringLiteral("figure.pool.swim"), QStringLiteral("Diving results"),
                                  QStringLiteral("Keying dives and diving scores is not available yet."), parent);
        case ResultsDetailKind::swims:
            break;
        }
        return new EventResultsPane(m_store, m_model.meetID(), *m_model.selectedEvent(), m_model.state(),
                                    flowEventList(), parent);
    });
}

} // namespace qvl
