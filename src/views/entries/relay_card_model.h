#pragma once
// One relay entry as its card edits it: the entry read back (or a
// placeholder once it is gone), the letter, seed, exhibition, heat, lane and
// six athlete slots written as "Edit Entry", the title and the
// aggregate of the legs' best times, the undoable deletion and the keyboard
// grid's commands on the card's row. Also what each slot offers: the
// team's eligible athletes with their leg times, sorted for the slot's
// stroke, and the list the keyboard steps and types through.
//
// The model keeps IDs only; every call reads the store's current database
// and index. Main thread only.

#include "analysis/relay_candidates.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "ui/flow_grid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// The columns of a relay's row in the keyboard grid.
namespace RelayCardColumn {
inline constexpr qint64 seed = 1, exhibition = 2, heat = 3, lane = 4, firstLeg = 5, firstAlternate = 9,
                        lastAlternate = 10;
}

// Slots 0-3 are the legs in swimming order, 4 and 5 the alternates.
inline constexpr qsizetype kRelaySlotCount = 6;
inline constexpr qsizetype kRelayLegCount = 4;

// One option of a slot's picker: the athlete it chooses (none empties the
// slot) and its text.
struct RelaySlotOption {
    std::optional<QUuid> athleteID;
    QString text;
    bool operator==(const RelaySlotOption&) const = default;
};

// What the keyboard steps and types through on a slot, as two parallel
// lists; the first entry is the empty choice.
struct RelayKeyboardOptions {
    std::vector<std::optional<QUuid>> ids;
    QStringList names;
};

class RelayCardModel {
public:
    RelayCardModel(StoreFace& store, const QUuid& meetID, const QUuid& eventID, const QUuid& entryID);

    const QUuid& entryID() const { return m_entryID; }
    Meet meet() const;
    MeetEvent event() const;

    // ----- the entry -----
    // The stored relay, or a placeholder (letter "A", no team, no legs)
    // while the entry is gone.
    MeetEntry entry() const;
    bool exists() const;
    // Replaces the stored entry with `changed` ("Edit Entry"); a
    // write for a missing entry, or one that changes nothing, reaches no
    // store operation (it would empty the redo stack).
    void writeEntry(const MeetEntry& changed);
    void setLetter(const QString& letter);
    // A cleared seed or one of 0 stores none; the seed's course stays.
    void setSeed(const std::optional<double>& seconds, const std::optional<Course>& course = std::nullopt);
    void setExhibition(bool on);
    void setHeat(qint64 heat);
    void setLane(qint64 lane);

    std::optional<QUuid> legAthlete(qsizetype slot) const;
    // Puts the athlete (or none) into the slot, first emptying any other
    // slot that holds the same athlete; the slots grow to six.
    void setLegAthlete(const std::optional<QUuid>& athleteID, qsizetype slot);

    // "Delete Entry", undoable; no question asked.
    void deleteRelay();

    // ----- texts -----
    // "ABC 'B'" ("" for the code of an unknown team).
    QString title() const;
    // "2 leg(s) unassigned" while a leg has no swimmer, "1 leg(s) without a
    // best time" when every leg has one but not every swimmer a time, else
    // "aggregate 1:45.67" (decimal comma as the user chose).
    QString aggregateText() const;
    // "Back", "Breast", "Fly", "Free" for a medley relay, else "Leg 1" …
    QString legLabel(qsizetype slot) const;
    // The letters the letter picker offers.
    static QStringList letters();

    // ----- keyboard -----
    // Applies a command addressed to this card's row; others change nothing.
    void apply(const FlowCommand& command);

    // ----- what the slots offer -----
    // The team's eligible active athletes (every team's for a relay
    // without a team), by name, each with leg times that count flying-start
    // relay splits.
    QList<RelayCandidate> candidates() const;
    Stroke legStroke(qsizetype slot) const;
    qint64 legDistance() const;
    // By the time in the slot's stroke, untimed last; ties keep name order.
    QList<RelayCandidate> sortedCandidates(const QList<RelayCandidate>& candidates, qsizetype slot) const;
    // "Roe, Ann  (25.10ˢ)"; the bare name without a time.
    QString candidateLabel(const RelayCandidate& candidate, qsizetype slot) const;
    // The row that still shows a slot's athlete who is no longer offered:
    // the name and " (inactive)" or " (not eligible)".
    std::optional<RelaySlotOption> missingAthleteRow(qsizetype slot, const QList<RelayCandidate>& candidates) const;
    // "—", then the sorted candidates (with times on legs, bare names on
    // alternates), then the missing athlete's row.
    std::vector<RelaySlotOption> legOptions(qsizetype slot, const QList<RelayCandidate>& candidates) const;
    std::vector<RelaySlotOption> alternateOptions(qsizetype slot, const QList<RelayCandidate>& candidates) const;
    std::vector<RelaySlotOption> slotOptions(qsizetype slot, const QList<RelayCandidate>& candidates) const;
    // Unlike the pickers, leaves out athletes held by the other slots.
    RelayKeyboardOptions keyboardOptions(qsizetype slot) const;
    // The athlete's best time for the leg (its stroke at the leg distance,
    // under the meet's course mode); none for an unknown athlete.
    std::optional<double> legBestTime(const QUuid& athleteID, qsizetype leg) const;

private:
    StoreFace& m_store;
    QUuid m_meetID;
    QUuid m_eventID;
    QUuid m_entryID;
};

} // namespace qvl
