#pragma once

// Putting a meet program read from a file into the database: as a new meet,
// or into a meet already there (matched events updated or kept, events the
// file no longer lists optionally removed with this meet's entries for them).
// Nothing here reports an error: a destination meet that is gone changes
// nothing and gives an empty outcome.

#include "io/import/meet_events_file.h"
#include "model/team_database.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class MeetEventsImport {
public:
    MeetEventsImport() = delete;

    // Where the program goes: a meet of the database, or a new meet.
    struct Destination {
        std::optional<QUuid> existingMeetID; // none: a new meet

        static Destination existing(const QUuid& id) { return Destination{id}; }
        static Destination newMeet() { return Destination{}; }
        bool isNewMeet() const { return !existingMeetID.has_value(); }
        bool operator==(const Destination&) const = default;
    };

    struct Outcome {
        std::optional<QUuid> meetID; // none when the meet was not found
        bool meetCreated = false;
        qint64 added = 0;
        qint64 updated = 0;
        qint64 kept = 0;
        qint64 removed = 0;
        qint64 entriesRemoved = 0;
        qint64 sessionsAdded = 0;

        bool operator==(const Outcome&) const = default;
    };

    struct PreviewCounts {
        qint64 newEvents = 0;          // file events without a match
        qint64 matched = 0;            // distinct meet events matched
        qint64 matchedWithEntries = 0; // of those, referred to by an entry of this meet
        qint64 missing = 0;            // entry events of the meet that no file event matches

        bool operator==(const PreviewCounts&) const = default;
    };

    // The positions (ascending) of the meet's entry events that a file event
    // stands for: same number and gender, and unless `ignoringAges` the same
    // age group, in which case at most the first one. Result events are never
    // candidates; letter, stroke and distance play no part.
    static std::vector<size_t> candidates(const MeetEvent& fileEvent, const std::vector<MeetEvent>& meetEvents,
                                          bool ignoringAges);

    // What applying the file to `meet` would match, add and leave out;
    // changes nothing. File events are not added as they are counted, so two
    // file events that match only each other both count as new.
    static PreviewCounts preview(const MeetEventsFile& file, const Meet& meet, const SharedList<MeetEntry>& entries);

    static Outcome apply(const MeetEventsFile& file, const Destination& destination, bool updateMatched,
                         bool removeMissing, TeamDatabase& db);

    // "new meet · 24 events added · 3 sessions added".
    static QString summaryText(const Outcome& outcome);
};

} // namespace qvl
