#pragma once

// A team's entries in one meet as a DSV club entries list: the step from the
// database to the list's plain input (events without diving, seed times in
// the meet's metre course, each swimmer once with DSV-ID, birth year and
// nation), the build, and the written file. Only reads the database.

#include "formats/dsv/dsv_entries_export.h"
#include "formats/export/export_package.h"
#include "model/athlete.h"
#include "model/database_index.h"
#include "model/meet.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QDate>
#include <QSet>
#include <QStringList>

#include <vector>

namespace qvl {

struct DSVEntriesPackage {
    ExportPackage package;
    DSVEntriesExport::Output output;
};

// The list in format 7 when `version` is 7, else 8; named by the list's file
// name rule ("….DSV7"), kind "Meet Entries (DSV7)". `today` names a list
// without dates. Never fails.
DSVEntriesPackage dsvEntriesPackage(const Meet& meet, const Team& team, const TeamDatabase& database,
                                    const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                                    int version, const std::vector<DSVEntriesExport::OfficialInfo>& officials,
                                    const QDate& today = QDate::currentDate());

// The list's input alone (what the package builds from).
DSVEntriesExport::Input dsvEntriesInput(const Meet& meet, const Team& team, const TeamDatabase& database,
                                        const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                                        const std::vector<DSVEntriesExport::OfficialInfo>& officials);

DSVEntriesExport::EventInfo dsvEventInfo(const MeetEvent& event);
// Not scratched, and of the team: by its own team, else (without one) by its
// athlete's first team.
bool dsvEntryBelongsToTeam(const MeetEntry& entry, const QUuid& teamID, const DatabaseIndex& index);
DSVEntriesExport::SwimmerInfo dsvSwimmerInfo(const Athlete& athlete, const QString& clubNation,
                                             const QSet<QUuid>& relayOnlyIDs);

} // namespace qvl

namespace qvl {

// What the list could not carry, as the export's closing alert says it, in a
// fixed order; empty when there is nothing to say.
QStringList dsvEntriesWarnings(const DSVEntriesExport::Output& output);

} // namespace qvl
