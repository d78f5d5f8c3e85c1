#pragma once
// What a cell of the entries grid does: a click enters or removes, a
// Shift- or Alt-click (or a menu item) asks for a custom entry time, and the
// context menu sets the entry's exhibition, bonus and alternate marks, its
// custom time, or removes it. Each action is at most one named, undoable
// edit of the store. Main thread only.

#include "model/meet_entry.h"
#include "views/entries/grid/entries_grid_rows.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;
class StoreFace;
struct TeamDatabase;

// What a click ended in.
enum class GridClickOutcome { prompted, removed, notEligible, belowCut, added, noTime, refused };

enum class GridMenuAction {
    toggleExhibition,
    toggleBonus,
    toggleAlternate,
    setCustomTime,
    useBestTime,
    remove,
    enter,
    enterWithCustomTime,
};

struct GridMenuItem {
    QString title;
    GridMenuAction action = GridMenuAction::enter;
    bool enabled = true;
    bool destructive = false;
    bool dividerBefore = false;
    bool operator==(const GridMenuItem&) const = default;
};

class EntriesGridActions {
public:
    // Asks for a text: message, informative text, initial text; none when
    // cancelled. The application's alert by default; tests script it.
    using Prompt = std::function<std::optional<QString>(const QString&, const QString&, const QString&)>;

    explicit EntriesGridActions(StoreFace& store, Prompt prompt = {});

    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

    // The team being entered; a new entry counts for it.
    void setTeamID(const std::optional<QUuid>& teamID) { m_teamID = teamID; }

    // The click, decided in order: the custom time modifier opens the
    // prompt; an entered cell is removed; a cell the athlete isn't eligible
    // for says so; a missed cut the meet enforces is refused; with a time
    // (or NT entries allowed) the athlete is entered; else "No time".
    GridClickOutcome cellTapped(const EntriesGridCell& cell, const EntriesGridRowData& row, const MeetEvent& event,
                                const Meet& meet, bool customTimeModifier = false);
    std::vector<GridMenuItem> cellMenu(const EntriesGridCell& cell) const;
    void runMenuAction(GridMenuAction action, const EntriesGridCell& cell, const EntriesGridRowData& row,
                       const MeetEvent& event, const Meet& meet);
    // True when the database was changed.
    bool promptCustomTime(const EntriesGridCell& cell, const EntriesGridRowData& row, const MeetEvent& event,
                          const Meet& meet);

    void toggleExhibition(const QUuid& entryID);
    void toggleBonus(const QUuid& entryID);
    void toggleAlternate(const QUuid& entryID);
    void clearCustomTime(const QUuid& entryID);
    void removeEntry(const QUuid& entryID);

    // The entry a click makes, before `prepareNewEntry`.
    MeetEntry newEntry(const Athlete& athlete, const MeetEvent& event, const Meet& meet) const;

    // The prompt's texts.
    static QString promptInformativeText(const Athlete& athlete, const MeetEvent& event, const Meet& meet);
    QString promptInitialText(const EntriesGridCell& cell, bool decimalComma) const;

    // ----- the edits the actions share -----
    // Marks a new individual entry bonus when its time misses the meet's
    // bonus cut (never clears the mark), and gives it the next free heat and
    // lane when the meet has a lane setup.
    static void prepareNewEntry(MeetEntry& entry, const MeetEvent& event, const Athlete& athlete, const Meet& meet,
                                const TeamDatabase& database, const DatabaseIndex& index);
    // The "Set Entry Time" edit: sets (time above 0) or clears the custom
    // time of the existing entry, else appends the new entry when the time
    // is above 0.
    static void applyEntryTime(TeamDatabase& database, const std::optional<QUuid>& existing, const Meet& meet,
                               const MeetEntry& newEntry, double time);
    // Changes the first entry with the ID; nothing when none has it.
    static void updateEntry(const QUuid& id, TeamDatabase& database, const std::function<void(MeetEntry&)>& change);

private:
    const MeetEntry* findEntry(const std::optional<QUuid>& id) const;

    StoreFace& m_store;
    Prompt m_prompt;
    std::optional<QUuid> m_teamID;
};

} // namespace qvl
