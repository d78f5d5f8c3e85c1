#pragma once
// The rules of the relay entry pane apart from its widgets: which relays of
// one team are shown for one relay event and in which order, adding an
// empty relay under the next free letter, the keyboard grid over the cards'
// athlete choices, the texts of the header and the empty state, and the
// relay tools: the best lineups of the event, seeding the shown relays, A
// and B relays for every relay event of the meet, capturing lead-off legs
// and the plain-text summary.
//
// The model keeps IDs and the "Use relay splits" switch; every call reads
// the store's current database and index. Each tool is one named, undoable
// edit, recorded also when it changes nothing. Main thread only.

#include "model/meet.h"
#include "model/meet_entry.h"
#include "ui/flow_grid.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

class StoreFace;

class RelayEntryModel {
public:
    explicit RelayEntryModel(StoreFace& store);

    void setMeetID(const QUuid& id) { m_meetID = id; }
    void setEventID(const QUuid& id) { m_eventID = id; }
    void setTeamID(const QUuid& id) { m_teamID = id; }
    const QUuid& meetID() const { return m_meetID; }
    const QUuid& eventID() const { return m_eventID; }
    const QUuid& teamID() const { return m_teamID; }
    // Whether flying-start relay splits count as leg times when lineups
    // are built; on for every new pane.
    bool useNonLeadOff() const { return m_useNonLeadOff; }
    void setUseNonLeadOff(bool on) { m_useNonLeadOff = on; }

    Meet meet() const;
    MeetEvent event() const;

    // The team's relays of the event, by letter; equal letters keep the
    // meet's entry order. Other teams, events, individual entries and
    // relays without a team never show.
    std::vector<MeetEntry> relays() const;
    // The first of "A" to "F" no shown relay holds, else a second "A".
    static QString nextAddLetter(const std::vector<MeetEntry>& relays);
    // Saves a new empty relay (four empty legs) as one undoable edit and
    // answers its id; a null id when the store refused the edit.
    QUuid addRelay();

    // ----- texts -----
    QString eventTitle() const;
    QString teamCode() const;
    // "… best 50 times." or "… best 50 times per stroke." for a medley.
    QString emptyMessage() const;

    // ----- keyboard grid -----
    // The cards' four leg and two alternate choices, row by row.
    static FlowGrid grid(const std::vector<MeetEntry>& relays);

    // ----- tools -----
    // Writes up to three lineups A, B, C as the team's relays of the event
    // ("Find Best Relay"): kept letters update in place, other letters go.
    // Without any lineup shows "Not enough times", changes nothing and
    // answers false; false too when the store refused the edit.
    bool findBestRelay();
    // "Seed Relays": each shown relay whose seed can be found from another
    // source than its own time takes it. Answers the number set (none when
    // the store refused the edit).
    qsizetype seedRelays();
    // "Build Relays": A and B relays of the team in every relay event of
    // the meet; `emptyOnly` leaves events where the team has any relay.
    void buildRelays(bool emptyOnly);
    // "Capture Lead-Offs" over every relay result of the meet.
    void captureLeadOffs();
    // The whole meet's relays of the team as plain text.
    QString summaryText() const;
    // The toast after the summary went to the clipboard.
    void reportSummaryCopied();

private:
    StoreFace& m_store;
    QUuid m_meetID;
    QUuid m_eventID;
    QUuid m_teamID;
    bool m_useNonLeadOff = true;
};

} // namespace qvl
