/*
 * Brings a host's meet events and a time-standard set into a team database, and counts what was
 * done in a report. An events import first settles which meet receives the data, then fills in
 * entry limits, missing sessions and missing events, and sorts the events last. A standards import
 * looks for a set of the same name and either appends or replaces. Both work directly on the
 * database they are given.
 */
#include "io/hytek_file_imports.h"

#include "io/import_adoption.h"

#include <algorithm>

namespace qvl {

ImportReport importEV3Events(const EV3Meet& file, const QString& fileName, TeamDatabase& db,
                             const ImportOptions& options)
{
    ImportReport report;
    report.kind = QStringLiteral("Meet Events (EV3/HYV)");
    report.fileName = fileName;

    // Only the target meet of the options is honoured here.
    ImportOptions meetOptions;
    meetOptions.targetMeetID = options.targetMeetID;
    const QUuid meetID = adoptImportedMeet(file.name, file.startDate, file.endDate, file.ageUpDate, file.courseMode,
                                           file.facility, db, meetOptions, report);
    const auto found = std::find_if(db.meets.cbegin(), db.meets.cend(), [&](const Meet& m) { return m.id == meetID; });
    if (found == db.meets.cend())
        return report;
    // The search uses const iterators; the index then gives a reference that can be written
    // through.
    Meet& meet = db.meets[found - db.meets.cbegin()];

    // A limit of 0 or less in the file leaves the meet's own limit as it was.
    if (file.maxIndividual > 0)
        meet.eligibility.maxIndividualEntries = file.maxIndividual;
    if (file.maxRelay > 0)
        meet.eligibility.maxRelayEntries = file.maxRelay;
    if (file.maxCombined > 0)
        meet.eligibility.maxCombinedEntries = file.maxCombined;

    // Sessions are matched by number alone, and one the meet already has keeps its own data.
    for (const Session& session : file.sessions) {
        const bool present = std::any_of(meet.sessions.cbegin(), meet.sessions.cend(),
                                         [&](const Session& s) { return s.number == session.number; });
        if (!present)
            meet.sessions.push_back(session);
    }

    // The check runs against the growing list, so an entry event 12A listed twice in the file is
    // added once and counted once as a duplicate.
    for (const MeetEvent& event : file.events) {
        const bool present = std::any_of(meet.events.cbegin(), meet.events.cend(), [&](const MeetEvent& e) {
            return e.kind == EventKind::entry && e.number == event.number && e.letter == event.letter;
        });
        if (present) {
            report.duplicatesSkipped += 1;
            continue;
        }
        meet.events.push_back(event);
        // Stored in order and told, as every import stores an age group.
        orderImportedAgeGroup(meet.events.back().lowAge, meet.events.back().highAge, report);
        report.eventsAdded += 1;
    }
    sortEventsByNumber(meet.events);
    return report;
}

ImportReport importHytekStandards(const TimeStandardSet& set, const QString& fileName, TeamDatabase& db)
{
    ImportReport report;
    report.kind = QStringLiteral("Time Standards (STD)");
    report.fileName = fileName;
    const auto same = std::find_if(db.standards.cbegin(), db.standards.cend(), [&](const TimeStandardSet& s) {
        return s.name.compare(set.name, Qt::CaseInsensitive) == 0;
    });
    if (same == db.standards.cend()) {
        db.standards.append(set);
    } else {
        TimeStandardSet replacement = set;
        // The id is copied before the old set is overwritten.
        replacement.id = same->id;
        db.standards[same - db.standards.cbegin()] = std::move(replacement);
    }
    // A replacement counts as 1 too.
    report.standardsAdded = 1;
    return report;
}

} // namespace qvl
