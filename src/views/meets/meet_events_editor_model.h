#pragma once

// The Events tab of the meet editor without widgets: the page state (which
// kind of events is shown, the selection, the table face kept under
// "qvl.meetEvents.columns", the import request of a sheet that is open),
// the rows and the texts around the table, and the actions Add, Duplicate,
// Delete and events from a file, each one named, undoable edit.
//
// Nothing of the meet is kept: every read goes to the store's index, so
// undo, redo, sync and edits made elsewhere show at once. Main thread only.

#include "model/meet.h"
#include "views/meets/meet_events_import.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class UserDefaults;

class MeetEventsEditorModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete: the message and informative text; true to go on.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    // The texts and names of the actions.
    struct Texts {
        static QString add() { return QStringLiteral("Add"); }
        static QString fromFile() { return QStringLiteral("From File…"); }
        static QString fromFileHelp();
        static QString duplicate() { return QStringLiteral("Duplicate"); }
        static QString duplicateHelp()
        {
            return QStringLiteral("Copies of the selected events, numbered after the last one");
        }
        static QString remove() { return QStringLiteral("Delete"); }
        static QString removeMenuItem() { return QStringLiteral("Delete…"); }
        static QString faceTitle() { return QStringLiteral("Show"); }
        static QString faceHelp();
        static QString eventsFace() { return QStringLiteral("Events"); }
        static QString timesAndFeesFace() { return QStringLiteral("Times & Fees"); }
        static QString addActionName() { return QStringLiteral("Add Event"); }
        // "Duplicate Event" for one copy, else "Duplicate Events".
        static QString duplicateActionName(qsizetype copies);
        // "Delete Event" for one event, else "Delete Events".
        static QString deleteActionName(qsizetype events);
    };

    // The question before a delete.
    struct DeleteQuestion {
        // The IDs the delete acts on: the meet's events found in the set.
        QSet<QUuid> eventIDs;
        QString message;
        QString informativeText;
    };

    MeetEventsEditorModel(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                          QObject* parent = nullptr);

    static QString columnsKey();

    StoreFace& store() const { return m_store; }
    const QUuid& meetID() const { return m_meetID; }

    // The delete question; the shared warning alert unless replaced.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- page state -----
    EventKind kind() const { return m_kind; }
    // Also empties the selection: Delete acts on every ID it is given, and
    // IDs kept from the other kind would delete events no longer shown.
    void setKind(EventKind kind);
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    // The stored face value, whatever it is; 1 shows "Times & Fees", any
    // other value "Events".
    qint64 storedColumns() const;
    bool showsTimesAndFees() const { return storedColumns() == 1; }
    void setShowsTimesAndFees(bool timesAndFees);

    // ----- what is shown -----
    // The stored meet, else a blank default meet.
    Meet meet() const;
    // The meet's events of the shown kind by number, then letter (plain text
    // order); equal ones keep their stored order.
    std::vector<MeetEvent> rows() const;
    std::vector<QUuid> rowIDs() const;
    // "12 events" (also "1 events": the count is one text with a number).
    QString countText() const;
    // "· Template: " and the meet's template name; none without a name.
    std::optional<QString> templateLine() const;
    QString kindNote() const;
    bool canActOnSelection() const { return !m_selection.isEmpty(); }

    // ----- actions -----
    // "Add Event": a new event of the shown kind after the kind's highest
    // number. The selection stays. No edit when the meet is missing.
    void addEvent();
    // Copies of the shown rows among the IDs, in row order, numbered after
    // the highest shown number, appended and then selected. No edit, and
    // the selection kept, when none of the IDs is a shown row.
    void duplicateEvents(const QSet<QUuid>& ids);
    // None when the set holds none of the meet's events.
    std::optional<DeleteQuestion> deleteQuestion(const QSet<QUuid>& ids) const;
    // Asks, then deletes the meet's events among the IDs with their entries;
    // their swims stay, unlinked. Then the selection is empty. A question
    // not confirmed changes nothing.
    void deleteEvents(const QSet<QUuid>& ids);

    // ----- events from a file -----
    bool offersEventsFromFile() const;
    // The open panel, then the file read on a worker into a request for this
    // meet; true when the reading started. The request waits for its sheet
    // once `eventsRequestReady` is emitted.
    bool importEventsFromFile();
    // The reading of the chosen file, to show and cancel while it runs.
    MeetEventsFileReading& eventsFileReading() const { return *m_eventsReading; }
    const std::optional<MeetEventsImportRequest>& eventsRequest() const { return m_eventsRequest; }
    // The sheet applied the import: the entry events are shown.
    void eventsImportDone();
    void eventsSheetDismissed();

Q_SIGNALS:
    // The page state changed (kind, selection, face, the reading of an
    // events file, request).
    void changed();
    // An events file was read: `eventsRequest()` waits for its sheet.
    void eventsRequestReady();

private:
    StoreFace& m_store;
    UserDefaults& m_defaults;
    QUuid m_meetID;
    EventKind m_kind = EventKind::entry;
    QSet<QUuid> m_selection;
    std::optional<MeetEventsImportRequest> m_eventsRequest;
    MeetEventsFileReading* m_eventsReading;
    Confirm m_confirm;
};

} // namespace qvl
