#pragma once
// The rules of one athlete's entry sheet at one meet (the right-hand side of
// entries by name), apart from its widgets: the header texts (name, age,
// counts and limits, bonus standing), one row per individual entry event
// with its eligibility, entry and seed, entering and taking out, the row
// menu, the flag, scratch and custom-time edits, the relays the athlete
// swims in with their leg texts, and the relay-only marker.
//
// Unlike entering by event, nothing checks qualifying times, missing times
// or limits here, and a new entry takes the athlete's own team. Only an
// athlete of the event's gender and age is entered; one already entered can
// always be taken out. The model keeps the meet's ID and the athlete's
// record; everything else is read from the store at each call. Main thread
// only.

#include "analysis/entry_time.h"
#include "model/athlete.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "store/edits/record_edits.h"
#include "views/entries/individual_entry_model.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

struct AthleteEntryEventRow {
    MeetEvent event;
    std::optional<MeetEntry> entry;
    bool eligible = false;
    EntryTime seed;
};

class AthleteEntrySheetModel {
public:
    AthleteEntrySheetModel(StoreFace& store, const QUuid& meetID, const Athlete& athlete);

    void setMeetID(const QUuid& id) { m_meetID = id; }
    void setAthlete(const Athlete& athlete) { m_athlete = athlete; }
    const QUuid& meetID() const { return m_meetID; }
    const Athlete& athlete() const { return m_athlete; }
    Meet meet() const;

    // ----- header -----
    QString name() const;
    // "age 12 at this meet · 3 individual, 1 relay entries · limit 5i/3r"
    // (the limit part only with an individual maximum).
    QString countsLine() const;
    // Red only when over a limit.
    bool countsOver() const;
    // Empty unless the meet's bonus rule is on.
    QString bonusLine() const;
    bool bonusOver() const;
    bool bonusRuleIsOn() const;

    // ----- events -----
    std::vector<AthleteEntryEventRow> eventRows() const;
    QString eventTitle(const MeetEvent& event) const;
    static bool isBelowCut(const AthleteEntryEventRow& row);
    static QString seedText(const AthleteEntryEventRow& row, bool decimalComma);
    // Ticking in an athlete who may swim the event (nothing otherwise, and
    // nothing when entered), or out (the entry is deleted whatever its
    // flags).
    void setEntered(const AthleteEntryEventRow& row, bool entered);
    static std::vector<EntryMenuItem> menu(const AthleteEntryEventRow& row);
    void perform(const AthleteEntryEventRow& row, EntryRowAction action);
    // The scratch toggle: the opposite of the row's drawn state.
    void toggleScratch(const AthleteEntryEventRow& row);
    bool flag(const QUuid& entryID, EntryFlag flag) const;
    void setFlag(const QUuid& entryID, EntryFlag flag, bool value);
    void setCustomTime(const QUuid& entryID, const std::optional<double>& seconds,
                       const std::optional<Course>& course = std::nullopt);

    // ----- relays -----
    // The meet's relay entries with the athlete in a leg or prelims leg.
    std::vector<MeetEntry> relayEntries() const;
    // "#14 200 Freestyle Relay 'B' — leg 3"; empty when the event is gone.
    QString relayRowText(const MeetEntry& entry) const;
    // "leg 2 · prelims alternate", "alternate", or "relay".
    QString relayLegDescription(const MeetEntry& entry) const;

    // ----- relay-only -----
    bool isRelayOnly() const;
    void setRelayOnly(bool on);

private:
    MeetEntry newEntry() const;

    StoreFace& m_store;
    QUuid m_meetID;
    Athlete m_athlete;
};

} // namespace qvl
