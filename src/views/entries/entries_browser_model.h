#pragma once
// The rows, texts and bulk actions of the entries browser, apart from its
// table: every entry of a meet (individual and relay), listed by event
// number and name, limited to one team or not, with the selection kept as a
// set of entry IDs. Rows are built from the store's database and index on
// every redraw.

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;
class StoreFace;
struct EntryTime;
struct Meet;
struct MeetEntry;
struct MeetEvent;
struct TeamDatabase;

struct EntriesBrowserRow {
    QUuid id;      // the entry's
    QString event; // "#12 100 Free", "(relay only)"
    qint64 num = 0;
    QString name;
    QString team;
    QString seed;
    QString flags; // "Exh", "Alt", "Exh Alt", "RO"
    QString hl;    // "3/4"
    QString bonus;
    QString scratch;
    bool operator==(const EntriesBrowserRow&) const = default;
};

// The seed text of an entry time: the time, its course letter and "'" when
// converted; "%" before it when the fudge factor was used, then "*" before
// that when it misses the event's cut ("*%1:02.34Y'"); "NT" without a time.
// Decimal comma when times use it.
QString entrySeedText(const EntryTime& time);

// The seed column: a custom time with its course letter and " (custom)"
// ("NT (custom)" for a custom time of 0); else the athlete's entry time
// ("*%1:02.34Y'": "*" misses the cut, "%" used the fudge factor, "'"
// converted), "NT" without one; empty without an athlete (a relay with no
// custom time). Decimal comma when times use it.
QString entriesBrowserSeed(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                           const TeamDatabase& database, const DatabaseIndex& index);

// The row of one entry; none for an entry whose event is not the meet's
// unless it is relay-only.
std::optional<EntriesBrowserRow> entriesBrowserRow(const MeetEntry& entry, const Meet& meet,
                                                   const TeamDatabase& database, const DatabaseIndex& index);

// The meet's rows (a gone meet counts as one without events), of
// `shownTeam` only when given, by event number then name (stable).
std::vector<EntriesBrowserRow> entriesBrowserRows(const QUuid& meetID, const std::optional<QUuid>& shownTeam,
                                                  const TeamDatabase& database, const DatabaseIndex& index);

// "12 entries" ("1 entries" too), then " · 2 selected" while any are.
QString entriesBrowserFooter(qsizetype rows, qsizetype selected);

// The context menu's flag commands, in menu order.
struct EntriesBrowserFlagAction {
    QString title;
    QString actionName;
    std::function<void(MeetEntry&)> change;
};
const std::vector<EntriesBrowserFlagAction>& entriesBrowserFlagActions();

// The view state of the browser: the selection (entry IDs, kept when rows
// disappear), the team shown, and the page team it last followed.
class EntriesBrowserState {
public:
    QSet<QUuid> selection;
    std::optional<QUuid> shownTeam;
    std::optional<QUuid> followedTeam;

    // The list follows a new page team, even after the user chose another
    // one under "Show"; the same page team again changes nothing.
    void followPageTeam(const std::optional<QUuid>& pageTeam);

    // One undoable edit applying `change` to the entries; nothing for no IDs.
    static void setFlag(StoreFace& store, const QSet<QUuid>& ids, const QString& actionName,
                        const std::function<void(MeetEntry&)>& change);

    // Asks `confirm` with the number of those IDs whose entries still exist
    // (an undo may have taken some away); on yes, deletes those as one edit
    // ("Delete Entry", "Delete Entries") and drops the IDs from the
    // selection. Nothing happens when none exists, for a no, or when the
    // store refused the edit.
    void confirmAndDelete(StoreFace& store, const QSet<QUuid>& ids, const std::function<bool(qint64)>& confirm);
};

} // namespace qvl
