/*
 * Turns the stored meet and a few page fields into table rows and texts, and the user's actions
 * into named store edits. Reads look the meet up by its ID on each call, so a missing meet gives
 * no rows and no edit. Duplicate and Delete work out their events first, then run the edit, and
 * change the selection only when the edit went through. A file import takes a longer path: the
 * reading started here later emits a request, which is held until its sheet is dismissed.
 */
#include "views/meets/meet_events_editor_model.h"

#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/saturating_arithmetic.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "ui/alerts.h"
#include "ui/list_commands.h"
#include "views/meets/event_list_edits.h"

#include <algorithm>

namespace qvl {

QString MeetEventsEditorModel::Texts::fromFileHelp()
{
    return QStringLiteral("Entry events from Zephane (.lxf / .lef) or a Hy-Tek events file (.ev3 / .hyv); events "
                          "already here are matched by number, gender and age group");
}

QString MeetEventsEditorModel::Texts::faceHelp()
{
    return QStringLiteral("Events: gender, ages, distance and stroke, rounds, session. Times & Fees: qualifying "
                          "times, fee and division.");
}

QString MeetEventsEditorModel::Texts::duplicateActionName(qsizetype copies)
{
    return copies == 1 ? QStringLiteral("Duplicate Event") : QStringLiteral("Duplicate Events");
}

QString MeetEventsEditorModel::Texts::deleteActionName(qsizetype events)
{
    return events == 1 ? QStringLiteral("Delete Event") : QStringLiteral("Delete Events");
}

MeetEventsEditorModel::MeetEventsEditorModel(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                                             QObject* parent)
    : QObject(parent), m_store(store), m_defaults(defaults), m_meetID(meetID),
      m_eventsReading(new MeetEventsFileReading(store, this)),
      m_confirm([](const QString& message, const QString& informativeText) {
          return runConfirmAlert(message, informativeText, QStringLiteral("Delete"));
      })
{
    // The reading is a child QObject, so it is destroyed with this model. Its busy changes are
    // passed on as page changes.
    connect(m_eventsReading, &MeetEventsFileReading::busyChanged, this, &MeetEventsEditorModel::changed);
    connect(m_eventsReading, &MeetEventsFileReading::requestReady, this,
            [this](const MeetEventsImportRequest& request) {
                // Stored before either signal, so a slot that calls eventsRequest() finds the new
                // request.
                m_eventsRequest = request;
                Q_EMIT changed();
                Q_EMIT eventsRequestReady();
            });
}

QString MeetEventsEditorModel::columnsKey()
{
    return QStringLiteral("qvl.meetEvents.columns");
}

void MeetEventsEditorModel::setKind(EventKind kind)
{
    if (kind == m_kind)
        return;
    // Both fields change before the one signal, so no listener sees the new kind with the old
    // kind's selection.
    m_kind = kind;
    m_selection.clear();
    Q_EMIT changed();
}

void MeetEventsEditorModel::setSelection(const QSet<QUuid>& selection)
{
    // An equal set emits nothing, so a table that writes its selection back while refreshing does
    // not start another round.
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

qint64 MeetEventsEditorModel::storedColumns() const
{
    return m_defaults.integerValue(columnsKey(), 0);
}

void MeetEventsEditorModel::setShowsTimesAndFees(bool timesAndFees)
{
    // The key is checked too, so a first explicit choice of "Events" is written as 0 although the
    // face does not change. A stored 5 already shows "Events"; asking for that face again leaves
    // the 5 in place.
    if (timesAndFees == showsTimesAndFees() && m_defaults.contains(columnsKey()))
        return;
    m_defaults.setValue(columnsKey(), timesAndFees ? 1 : 0);
    Q_EMIT changed();
}

Meet MeetEventsEditorModel::meet() const
{
    if (const Meet* found = m_store.index().meet(m_meetID))
        return *found;
    return Meet();
}

std::vector<MeetEvent> MeetEventsEditorModel::rows() const
{
    std::vector<MeetEvent> rows;
    if (const Meet* found = m_store.index().meet(m_meetID)) {
        for (const MeetEvent& event : found->events) {
            if (event.kind == m_kind)
                rows.push_back(event);
        }
    }
    // Numbers compare as integers and letters only break ties: 12, 3B, 3A becomes 3A, 3B, 12.
    std::stable_sort(rows.begin(), rows.end(), [](const MeetEvent& a, const MeetEvent& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return a.letter < b.letter;
    });
    return rows;
}

std::vector<QUuid> MeetEventsEditorModel::rowIDs() const
{
    std::vector<QUuid> ids;
    for (const MeetEvent& event : rows())
        ids.push_back(event.id);
    return ids;
}

QString MeetEventsEditorModel::countText() const
{
    return localized(QStringLiteral("%1 events")).arg(rows().size());
}

std::optional<QString> MeetEventsEditorModel::templateLine() const
{
    const Meet* found = m_store.index().meet(m_meetID);
    // A missing meet, no template name and an empty one all give no line.
    if (!found || !found->templateName || found->templateName->isEmpty())
        return std::nullopt;
    return localized(QStringLiteral("· Template: ")) + *found->templateName;
}

QString MeetEventsEditorModel::kindNote() const
{
    if (m_kind == EventKind::entry)
        return localized(QStringLiteral(
            "Entry events define what athletes can be entered in and carry qualifying times. Add Events from File… "
            "fills this list from a host's .ev3/.hyv or a Zephane .lxf/.lef."));
    return localized(
        QStringLiteral("Result events describe what was actually swum; results imports create them automatically."));
}

void MeetEventsEditorModel::addEvent()
{
    // Checked before mutate, so that a missing meet does not leave a named edit that adds nothing.
    if (!m_store.index().meet(m_meetID))
        return;
    const EventKind kind = m_kind;
    const QUuid meetID = m_meetID;
    (void)m_store.mutate(Texts::addActionName(), [&](TeamDatabase& db) { appendNewEvent(db, kind, meetID); });
}

void MeetEventsEditorModel::duplicateEvents(const QSet<QUuid>& ids)
{
    const std::vector<MeetEvent> shown = rows();
    if (shown.empty())
        return;
    // The front row exists because of the check above. Every shown row counts here, not just the
    // chosen ones, so a copy cannot take the number of an unselected event.
    qint64 highest = shown.front().number;
    for (const MeetEvent& event : shown)
        highest = std::max(highest, event.number);
    std::vector<MeetEvent> copies;
    QSet<QUuid> copyIDs;
    for (const MeetEvent& event : shown) {
        if (!ids.contains(event.id))
            continue;
        MeetEvent copy = event;
        // Entries and results point at events by ID, so with a fresh one the copy starts with none
        // of them attached.
        copy.id = QUuid::createUuid();
        copy.kind = m_kind;
        // copies.size() is the number made so far: with 12 as the highest, the first copy gets 12
        // + (1 + 0) = 13 and the second 14. Plain + would be undefined behaviour if a qint64
        // overflowed.
        copy.number = saturatingAdd(highest, saturatingAdd(1, qint64(copies.size())));
        copyIDs.insert(copy.id);
        copies.push_back(copy);
    }
    if (copies.empty())
        return;
    const QUuid meetID = m_meetID;
    // When the edit fails, the old selection stays, since the copies' IDs name nothing in the
    // store.
    if (!m_store.mutate(Texts::duplicateActionName(qsizetype(copies.size())),
                        [&](TeamDatabase& db) { appendEvents(db, copies, meetID); }))
        return;
    setSelection(copyIDs);
}

std::optional<MeetEventsEditorModel::DeleteQuestion> MeetEventsEditorModel::deleteQuestion(
    const QSet<QUuid>& ids) const
{
    const Meet* found = m_store.index().meet(m_meetID);
    if (!found || ids.isEmpty())
        return std::nullopt;
    // Only the meet's own events count: a stale or foreign ID in the set must
    // not make the question name more events than the delete removes.
    DeleteQuestion question;
    for (const MeetEvent& event : found->events) {
        if (ids.contains(event.id))
            question.eventIDs.insert(event.id);
    }
    if (question.eventIDs.isEmpty())
        return std::nullopt;
    // Generic because it is applied to both entries and results. A record without an event ID
    // never matches.
    const auto attached = [&](const auto& record) {
        return record.meetID == m_meetID && record.eventID && question.eventIDs.contains(*record.eventID);
    };
    const TeamDatabase& db = m_store.db();
    const qint64 entries = std::count_if(db.entries.cbegin(), db.entries.cend(), attached);
    const qint64 swims = std::count_if(db.results.cbegin(), db.results.cend(), attached);
    QString detail;
    // With nothing attached the detail stays empty. One kind is enough to give both sentences: 0
    // entries and 2 swims still begins with "0 entries".
    if (entries + swims > 0) {
        detail = (entries == 1 ? QStringLiteral("1 entry") : QString::number(entries) + QStringLiteral(" entries"))
            + QStringLiteral(" in these events will be deleted. ") + pluralizedCount(swims, QStringLiteral("swim"))
            + QStringLiteral(" are kept (with their stroke, distance and times) but no longer linked to an event.");
    }
    const auto texts = deleteConfirmationTexts(question.eventIDs.size(), QStringLiteral("event"), std::nullopt, detail);
    if (!texts)
        return std::nullopt;
    question.message = texts->first;
    question.informativeText = texts->second;
    return question;
}

void MeetEventsEditorModel::deleteEvents(const QSet<QUuid>& ids)
{
    const std::optional<DeleteQuestion> question = deleteQuestion(ids);
    // The alert is asked only when there is a question. m_confirm must hold a callable, because
    // calling an empty std::function throws.
    if (!question || !m_confirm(question->message, question->informativeText))
        return;
    const QUuid meetID = m_meetID;
    // Uses the question's IDs rather than the caller's set, so the action name, the confirmed text
    // and the removal all speak of the same events.
    if (!m_store.mutate(Texts::deleteActionName(question->eventIDs.size()),
                        [&](TeamDatabase& db) { removeEvents(db, question->eventIDs, meetID); }))
        return;
    // Empties the whole selection, including IDs that were not part of this delete.
    setSelection({});
}

bool MeetEventsEditorModel::offersEventsFromFile() const
{
    return meetEventsImportHooks().available();
}

bool MeetEventsEditorModel::importEventsFromFile()
{
    const MeetEventsImportHooks& hooks = meetEventsImportHooks();
    if (!hooks.available() || !m_store.presenter())
        return false;
    const std::optional<QString> path = m_store.presenter()->chooseOpenFile(QStringLiteral("Events from File…"),
                                                                            meetEventsFileExtensions(), {});
    if (!path)
        return false;
    // True says only that the reading began. Its outcome comes later, through requestReady or the
    // store's error alert.
    m_eventsReading->start(*path, m_meetID);
    return true;
}

void MeetEventsEditorModel::eventsImportDone()
{
    // Leaves the request in place; eventsSheetDismissed() drops it. If entry events are already
    // shown, setKind returns early and the selection stays.
    setKind(EventKind::entry);
}

void MeetEventsEditorModel::eventsSheetDismissed()
{
    // A second dismissal finds no request and emits nothing.
    if (!m_eventsRequest)
        return;
    m_eventsRequest.reset();
    Q_EMIT changed();
}

} // namespace qvl
