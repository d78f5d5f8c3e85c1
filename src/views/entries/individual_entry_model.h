#pragma once
// The rules of the individual-event entry pane apart from its widgets: which
// athletes of the swim team are listed for one event and what each row
// shows (entry, seed, counts, limit, bonus standing, age note), the checks
// made when an athlete is ticked in, "Enter all listed" and "Remove all",
// the flag, scratch and removal edits, the writes of the custom time, heat
// and lane, the texts of a row and of the header's cut line, the row menu,
// and the keyboard grid with its moves.
//
// The model keeps IDs and switches only; every call reads the store's
// current database and index. Edits are named undoable edits of the store;
// the custom time, heat and lane are "Edit Entry". Main thread only.

#include "analysis/eligibility_engine.h"
#include "analysis/entry_time.h"
#include "model/athlete.h"
#include "model/bonus_entry_rule.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/shared_list.h"
#include "store/edits/record_edits.h"
#include "ui/athlete_filter.h"
#include "ui/flow_grid.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
struct TeamDatabase;

struct IndividualEntryRow {
    QUuid id; // the athlete's
    Athlete athlete;
    std::optional<MeetEntry> entry;
    EntryTime entryTime;
    EligibilityEngine::EntryCounts counts; // over the whole meet
    QString limit;                         // "over", "max" or ""
    std::optional<BonusStatus> bonus;      // only while the meet's bonus rule is on
    CutCheck cut = CutCheck::noCut();      // the entry time against the bonus cut
    QString ageNote;                       // "swim-up", "too young", "too old", "age unknown" or ""
};

// The bonus cut check of an entry time in an individual event: the time
// (converted to the meet's course and rounded to hundredths when it was swum
// in another course) against the athlete's bonus cut, equal making it. No
// cut while the meet's rule is off, for relays and diving, or when the
// athlete has none; `cannotCompare` without a time.
CutCheck bonusCutCheck(const EntryTime& time, const MeetEvent& event, const Athlete& athlete, const Meet& meet,
                       const TeamDatabase& database);

// The limit status of a row: the meet's limits against the athlete's counts
// over the whole meet, and the session's limits (when the event has a
// session) against the counts of that session's events. "over" when either
// is over, else "max" when either is at its limit, else "".
QString individualLimitStatus(const EligibilityEngine::EntryCounts& meetCounts,
                              const EligibilityEngine::EntryCounts& sessionCounts, const Meet& meet,
                              const Session* session);

// A time in the shown form: "1:05.43", or "1:05,43" with the decimal comma.
QString shownSwimTime(double seconds, bool decimalComma);

// The edits of one entry that the pane and the athlete sheet share. Each
// named edit is made also when the entry is gone (it then changes nothing);
// the "Edit Entry" writes are not, so that they never empty the redo stack.
// The stored flag (false for a missing entry).
bool storedEntryFlag(const TeamDatabase& db, const QUuid& entryID, EntryFlag flag);
bool storedEntryScratched(const TeamDatabase& db, const QUuid& entryID);
// "Mark …" or "Clear …" setting the flag to `value`.
void writeEntryFlag(StoreFace& store, const QUuid& entryID, EntryFlag flag, bool value);
// "Toggle …" negating the stored flag.
void toggleStoredEntryFlag(StoreFace& store, const QUuid& entryID, EntryFlag flag);
// "Scratch Entry" (scratched) or "Unscratch Entry" (no scratch value).
void writeEntryScratched(StoreFace& store, const QUuid& entryID, bool scratched);
// The stored entry changed by `change`, written as the undoable "Edit Entry"
// (a run of typing in one field one step); no write at all when the entry is
// gone or nothing changes.
void writeEntryEdit(StoreFace& store, const QUuid& entryID, const std::function<void(MeetEntry&)>& change);
// A committed custom time: a time above 0 (rounded to hundredths) sets it,
// anything else clears it; `customCourse` stays, unless the time was typed
// with a course letter ("35.11L", as the entries grid takes it): then that
// course is the time's, in the same edit.
void writeEntryCustomTime(StoreFace& store, const QUuid& entryID, const std::optional<double>& seconds,
                          const std::optional<Course>& course = std::nullopt);

// The report of "Enter all listed": "1 entered · 1 without the qualifying
// time skipped · 1 with no time skipped", a skipped part only when counted.
QString enterAllListedDetail(qint64 entered, qint64 withoutCut, qint64 withoutTime);

// One item of a row's context menu.
enum class EntryRowAction { enter, scratch, unscratch, toggleExhibition, toggleBonus, toggleAlternate, remove };
struct EntryMenuItem {
    QString title;
    EntryRowAction action = EntryRowAction::enter;
    bool destructive = false;
    bool dividerBefore = false;
    bool enabled = true;

    bool operator==(const EntryMenuItem&) const = default;
};

// The tag under a row's details.
struct EntryRowTag {
    enum class Tone { amber, red };
    QString text; // empty: no tag
    Tone tone = Tone::amber;
};

// The columns of a row in the keyboard grid.
namespace IndividualEntryColumn {
inline constexpr qint64 tick = 0, exhibition = 1, alternate = 2, bonus = 3, scratched = 4, customTime = 5, heat = 6,
                        lane = 7;
}

class IndividualEntryModel {
public:
    explicit IndividualEntryModel(StoreFace& store);

    void setMeetID(const QUuid& id) { m_meetID = id; }
    void setEventID(const QUuid& id) { m_eventID = id; }
    void setTeamID(const QUuid& id) { m_teamID = id; }
    void setFilter(const AthleteFilter& filter) { m_filter = filter; }
    void setSwimUp(bool on) { m_swimUp = on; }
    void setOnlyQualified(bool on) { m_onlyQualified = on; }
    const QUuid& meetID() const { return m_meetID; }
    const QUuid& eventID() const { return m_eventID; }
    const QUuid& teamID() const { return m_teamID; }
    const AthleteFilter& filter() const { return m_filter; }
    bool swimUp() const { return m_swimUp; }
    bool onlyQualified() const { return m_onlyQualified; }

    // The meet and the event; default records stand in for missing ones.
    Meet meet() const;
    MeetEvent event() const;

    // ----- rows -----
    std::vector<IndividualEntryRow> rows() const;

    // ----- entering -----
    // Ticks an athlete in (with the qualifying-time and no-time checks, which
    // show an error and enter nobody when they fail) or out ("Delete Entry").
    void setEntered(const IndividualEntryRow& row, bool entered);
    // Enters every listed active athlete without an entry who passes the
    // checks, in one edit "Enter All", and reports what was entered and
    // skipped; nothing at all when nobody is left to enter.
    void enterAllListed();
    // Deletes the entries of the given rows in one edit; no edit without any.
    void removeListedEntries(const std::vector<IndividualEntryRow>& rows);

    // ----- edits of one entry (a missing entry still gets its named edit) -----
    void removeEntry(const QUuid& entryID);
    // "Scratch Entry" (scratched) or "Unscratch Entry" (no scratch value).
    void setScratched(const QUuid& entryID, bool scratched);
    // "Toggle Exhibition" and the like: negates the stored value.
    void toggleFlag(const QUuid& entryID, EntryFlag flag);
    // The checkboxes: the stored value (false for a missing entry), and
    // "Mark …"/"Clear …" writes.
    bool flag(const QUuid& entryID, EntryFlag flag) const;
    void setFlag(const QUuid& entryID, EntryFlag flag, bool value);
    bool isScratched(const QUuid& entryID) const;

    // ----- "Edit Entry" -----
    // The stored entry, or a default entry when it is gone.
    MeetEntry storedEntry(const QUuid& entryID) const;
    // A committed custom time: a time above 0 (rounded to hundredths) sets
    // it, anything else clears it; `customCourse` stays. Heat and lane are
    // stored as typed. Nothing is written when the entry is gone, so such a
    // write can never empty the redo stack.
    void setCustomTime(const QUuid& entryID, const std::optional<double>& seconds,
                       const std::optional<Course>& course = std::nullopt);
    void setHeat(const QUuid& entryID, qint64 heat);
    void setLane(const QUuid& entryID, qint64 lane);

    // ----- texts -----
    // "age 12 (swim-up) · 2 ind / 1 rel · <proof>".
    QString detailLine(const IndividualEntryRow& row) const;
    // "Bonus 2 of 1 — made 1 cut — over the limit"; empty without a bonus.
    static QString bonusLine(const IndividualEntryRow& row);
    static bool bonusIsOver(const IndividualEntryRow& row);
    EntryRowTag tag(const IndividualEntryRow& row) const;
    QString seedText(const IndividualEntryRow& row, bool decimalComma) const;
    // "OVER", "MAX" or "".
    static QString limitBadge(const IndividualEntryRow& row);
    // The header's cut line, "cuts: Y 1:00.00  L 1:05.43"; empty when the
    // event has no qualifying value.
    static QString cutsLine(const MeetEvent& event, bool decimalComma);
    // The team badge's code ("" for a missing team).
    QString teamCode() const;

    // ----- menu -----
    static std::vector<EntryMenuItem> menu(const IndividualEntryRow& row);
    void perform(const IndividualEntryRow& row, EntryRowAction action);

    // ----- keyboard grid -----
    static FlowGrid grid(const std::vector<IndividualEntryRow>& rows);
    // Space on a cell: the tick enters or takes out; columns 1 to 4 negate
    // their flag as read from the database; others do nothing.
    void toggleCell(const IndividualEntryRow& row, qint64 column);
    // Where entering the grid starts: the remembered cell (or the nearest to
    // its left in that row) while its row is listed, else the first cell.
    static std::optional<FlowFocus> enterStart(const FlowGrid& grid, const std::optional<FlowFocus>& resumeAt);

private:
    struct Listing;
    Listing listing() const;
    std::optional<IndividualEntryRow> makeRow(const Athlete& athlete, const Listing& listing) const;
    enum class Refusal { none, qualifying, noTime };
    Refusal refusal(const IndividualEntryRow& row, const Meet& meet, const MeetEvent& event) const;
    MeetEntry newEntry(const IndividualEntryRow& row, const Meet& meet, const SharedList<MeetEntry>& taken) const;

    StoreFace& m_store;
    QUuid m_meetID;
    QUuid m_eventID;
    QUuid m_teamID;
    AthleteFilter m_filter;
    bool m_swimUp = false;
    bool m_onlyQualified = false;
};

} // namespace qvl
