#pragma once
// The read-only relay panel beside the entries grid: per relay event of the
// meet, the team's relays with their legs filled and seed times, and a
// summary line. Pure: built from the lists the page hands over and the
// database value.

#include "model/meet.h"
#include "model/meet_entry.h"

#include <QString>

#include <vector>

namespace qvl {

class DatabaseIndex;
struct TeamDatabase;

struct RelaysStripLine {
    QString team;  // "ABC 'A'"
    QString legs;  // "3/4 legs"
    bool legsShort = false; // fewer than four legs: drawn amber
    QString seed;  // "1:45.30", "NT"
    bool operator==(const RelaysStripLine&) const = default;
};

struct RelaysStripSection {
    QString title;    // "#12 200 Free Relay"
    QString subtitle; // "F 11-12"
    QString count;    // the section's relays
    std::vector<RelaysStripLine> lines;
    bool operator==(const RelaysStripSection&) const = default;
};

struct RelaysStripModel {
    // No relay events: only the note, no sections and no summary.
    bool hasRelayEvents = false;
    std::vector<RelaysStripSection> sections;
    QString summary; // "2 relays · 7 legs filled · 6 swimmers"

    bool operator==(const RelaysStripModel&) const = default;

    static QString title() { return QStringLiteral("Relays"); }
    static QString openEntriesTitle() { return QStringLiteral("Open Entries"); }
    static QString noRelayEventsText() { return QStringLiteral("This meet has no relay events."); }

    static RelaysStripModel build(const std::vector<MeetEvent>& relayEvents, const std::vector<MeetEntry>& relayEntries,
                                  const Meet& meet, const TeamDatabase& database, const DatabaseIndex& index,
                                  bool decimalComma);
    // The legs among the first four slots that name an athlete.
    static qint64 legsFilled(const MeetEntry& entry);
};

} // namespace qvl
