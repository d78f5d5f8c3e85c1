#pragma once

// Applying a sibling meet document to the open database: its events (with
// the meet and its sessions), its roster with entries, or its roster with
// results. One call is one import; it runs inside the store's edit and never
// fails: problems are skipped or become exception lines of the report.

#include "formats/sibling/zk_meet.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "io/swim_placement.h"
#include "model/team_database.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// The meet document of a file chosen on the Import page: the file whole
// (bounded), from a zip archive the first member whose name ends with "zkx",
// "json" or ".bak" (any case), decoded without opening a further archive.
// Throws Error "Couldn't read the file" (the name) when the file cannot be
// read, "Couldn't read the meet file" when it does not decode, "Not a
// Zephane meet" when it is JSON of another kind (ZKMeet::readMeetDocument).
ZKMeet readZephaneMeetFile(const QString& path);

// Relay legs above this are not taken: the leg lists are padded up to the
// leg number, and a file must not be able to make that list huge.
constexpr qint64 maxZephaneRelayLeg = 8;

ImportReport importZephaneMeet(const ZKMeet& meet, const QString& fileName, ZephaneImportPart part, TeamDatabase& db,
                               const ImportOptions& options);

// Every document event as a database event, in order: result events for the
// results part, entry events otherwise.
std::vector<MeetEvent> zephaneMeetEvents(const std::vector<ZKEvent>& events, ZephaneImportPart part);

// The first event whose stable ID is the key and that is not itself a
// swim-off.
std::optional<qsizetype> swimOffParentIndex(const std::vector<ZKEvent>& events, const QString& key);

// One slot per leg number from `from` to `through`, holding its athlete.
RelayLegs orderedRelayLegs(qint64 from, qint64 through, const QHash<qint64, QUuid>& legs);

} // namespace qvl
