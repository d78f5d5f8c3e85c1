#pragma once
// What the Entries page computes from the open database each time it draws:
// the counts line of its header and which view (or which empty state) its
// content area shows. Pure.

#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class DatabaseIndex;
struct TeamDatabase;

// The three ways of working, in the order of the mode picker.
enum class EntriesMode { byEvent = 0, byName = 1, browse = 2 };

struct EntriesCounts {
    qint64 individual = 0;
    qint64 relay = 0;
    bool operator==(const EntriesCounts&) const = default;
};

// The meet's entries (from the index) that count for `teamID`, or all of
// them with no team; an entry with no team counts only then. Scratched,
// exhibition, alternate and bonus entries count like any other.
EntriesCounts entriesCounts(const QUuid& meetID, const std::optional<QUuid>& teamID, const DatabaseIndex& index);

// "12 ind · 3 relays", followed by " (ABC)" with the chosen team's code
// (" ()" when the index lacks that team). The wording is Home's meet row's.
QString entriesCountsLine(const QUuid& meetID, const std::optional<QUuid>& teamID, const DatabaseIndex& index);

// What the content area shows, the first that applies.
enum class EntriesContent {
    chooseMeet,    // no meet, or the meet is gone
    noEntryEvents, // the meet has no events of the entry kind (every mode)
    browse,
    byEvent,
    byName,
    chooseTeam, // no team, or a team the database no longer has
};
EntriesContent entriesContent(const std::optional<QUuid>& meetID, const std::optional<QUuid>& teamID,
                              EntriesMode mode, const TeamDatabase& database, const DatabaseIndex& index);

// The symbol, title and message of an empty content area.
struct EntriesEmptyText {
    QString icon;
    QString title;
    QString message;
};
EntriesEmptyText entriesEmptyText(EntriesContent content, const TeamDatabase& database);

} // namespace qvl
