#pragma once
// One swim event of one meet in one round, apart from its widgets: which
// swims it lists and in which order, what a row shows, placing and scoring
// the listed swims, and adding swims from the meet's entries, for one
// athlete, or as a relay. Each action is one undoable edit of the store and
// leaves the new or found swim selected.

#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/swim_result.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;
class StoreFace;
struct KeyByEventState;
struct TeamDatabase;

// Places first (1 before 2, any place before none); then a valid time
// (above 0, status ok) before none; then the lower stored time.
bool swimListsBefore(const SwimResult& a, const SwimResult& b);

// The swims of the meet (index order) in the round that belong to the
// event, in list order (stable).
std::vector<SwimResult> eventSwims(const QUuid& meetID, const Meet& meet, const MeetEvent& event, Round round,
                                   const DatabaseIndex& index);

// What a row shows.
// "1", "2"; "—" without a place.
QString swimPlaceText(const SwimResult& swim);
// The athlete's display name ("—" when unknown); a relay's team code, a
// space and the quoted letter ("ABC 'A'", " 'A'" when the team is gone).
QString swimNameText(const SwimResult& swim, const DatabaseIndex& index);
// The time ("NT" without one, a decimal comma when in use) for status ok,
// else the status code ("DQ", "NS", "SCR", "DNF", "DFS").
QString swimMarkText(const SwimResult& swim);

// The dual-meet points by place for meets without scoring settings.
std::vector<double> dualMeetPoints(bool relay, bool college);

// The body of the "Place & Score" edit over the swims with the IDs: places
// by time among the valid, non-exhibition swims (exhibition swims too when
// `placeExhibition`), a time within 0.005 s of the one before sharing its
// place; then points: 0 outside a final, the scoring engine's for a meet
// with scoring settings, else the dual table shared among ties. Only
// `place` and `points` change.
void placeAndScoreSwims(TeamDatabase& database, const QSet<QUuid>& ids, bool placeExhibition, bool isFinal,
                        const Meet& meet, bool isRelay, const std::vector<double>& dualTable);

// The result event the new swims of `event` belong to: the event itself
// when it is a result event; else the meet's first result twin, created as
// a copy of the entry event when there is none, with the entry event's
// swims moved onto it. An unknown meet leaves everything as it is.
QUuid resolveResultEvent(const MeetEvent& event, const QUuid& meetID, TeamDatabase& database);

// The swim every addition starts from.
SwimResult blankSwim(const QUuid& meetID, const Meet& meet, const MeetEvent& event, Round round);
// Copies exhibition, heat, lane, a true bonus flag and a seed time above 0.
void takeOverEntry(SwimResult& swim, const MeetEntry& entry);

// "Time Trial swims are placed but never score; only finals earn team
// points."
QString placedNoticeText(Round round);

class EventResultsModel {
public:
    // `state` is the host's round and selection; the selection is pruned to
    // the listed swims at once.
    EventResultsModel(StoreFace& store, const QUuid& meetID, const MeetEvent& event, KeyByEventState& state);

    const QUuid& meetID() const { return m_meetID; }
    const MeetEvent& event() const { return m_event; }
    void setEvent(const MeetEvent& event) { m_event = event; }
    Round round() const;
    void setRound(Round round);
    const QSet<QUuid>& selection() const;
    void setSelection(const QSet<QUuid>& selection);

    Meet meet() const;
    std::vector<SwimResult> swims() const;
    std::vector<QUuid> swimIDs() const;

    // Drops selected IDs the pane does not list; writes only when one goes.
    void pruneSelection();

    // The entries offered to the event: not scratched, of an event of the
    // meet with this event's gender, stroke, distance and relay kind.
    std::vector<MeetEntry> offeredEntries() const;
    // "From entries (3)".
    QString fromEntriesLabel() const;
    // The relay menu: every team of the database, labelled "ABC relay".
    struct RelayMenuItem {
        QUuid teamID;
        QString label;
    };
    std::vector<RelayMenuItem> relayMenuItems() const;
    // The add-a-swim sheet's gender filter: none for a mixed event.
    std::optional<Gender> pickerGender() const;
    // "Women Open 100 Freestyle" (an open event always reads "Open").
    QString title() const;

    void placeAndScore();
    void addSwimsFromEntries();
    void addSwim(const QUuid& athleteID);
    void addRelaySwim(const QUuid& teamID);

private:
    // False when the store refused the edit.
    [[nodiscard]] bool storeNewSwims(const QString& actionName, std::vector<SwimResult> swims);

    StoreFace& m_store;
    QUuid m_meetID;
    MeetEvent m_event;
    KeyByEventState& m_state;
};

} // namespace qvl
