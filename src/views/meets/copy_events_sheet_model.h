#pragma once

// The sheet that copies one kind of events, with the sessions they may
// refer to, from another meet into the meet the events editor is editing,
// without widgets: its page state, the meets it offers and the copy itself,
// one named, undoable "Copy Events" edit. Main thread only.

#include "model/meet.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
struct TeamDatabase;

// The body of the copy. Each event becomes a copy of `kind` with a new ID
// and everything else kept (number and letter too: nothing is renumbered);
// without `includeCuts` all seven qualifying values are 0. A copy whose kind,
// number and letter the target already holds (earlier copies of this run
// included) is skipped. Then every session of `source` whose number the
// target lacks is appended with a new ID, whatever the events did. No change
// when the target meet is missing.
void copyEvents(TeamDatabase& database, const std::vector<MeetEvent>& events, EventKind kind, bool includeCuts,
                const Meet& source, const QUuid& targetMeetID);

class CopyEventsSheetModel {
public:
    struct Texts {
        static QString title() { return QStringLiteral("Copy events from another meet"); }
        static QString fromMeet() { return QStringLiteral("From meet"); }
        static QString placeholder() { return QStringLiteral("Choose\u2026"); }
        static QString copyPicker() { return QStringLiteral("Copy"); }
        static QString includeCuts() { return QStringLiteral("Include qualifying times"); }
        static QString cancel() { return QStringLiteral("Cancel"); }
        static QString copy() { return QStringLiteral("Copy"); }
    };

    // `kind` is the kind the editor shows: the copies take it.
    CopyEventsSheetModel(StoreFace& store, const QUuid& targetMeetID, EventKind kind);

    const QUuid& targetMeetID() const { return m_targetMeetID; }
    EventKind kind() const { return m_kind; }

    const std::optional<QUuid>& sourceID() const { return m_sourceID; }
    void setSourceID(const std::optional<QUuid>& id) { m_sourceID = id; }
    EventKind sourceKind() const { return m_sourceKind; }
    void setSourceKind(EventKind kind) { m_sourceKind = kind; }
    bool includeCuts() const { return m_includeCuts; }
    void setIncludeCuts(bool include) { m_includeCuts = include; }

    // Every meet of the database but the target, in stored order.
    QList<Meet> offeredMeets() const;
    // A source is chosen.
    bool canCopy() const { return m_sourceID.has_value(); }

    // Copies the source's events of the source kind as one "Copy Events"
    // edit. False, with nothing changed, when no source is chosen or it is no
    // longer in the database: the sheet then stays open. True after the edit
    // (also when the target has gone, which makes the edit change nothing):
    // the sheet closes.
    bool copy();

private:
    StoreFace& m_store;
    QUuid m_targetMeetID;
    EventKind m_kind;
    std::optional<QUuid> m_sourceID;
    EventKind m_sourceKind = EventKind::entry;
    bool m_includeCuts = true;
};

} // namespace qvl
