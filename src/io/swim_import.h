#pragma once

// Handing imported swims to the database without doubling them. A swim with
// an owner (its athlete, or a relay's team) is recognised by its slot (meet,
// owner, race, round, leg type: everything but the time), so a corrected
// time reaches the swim it corrects; a swim without an owner only by its
// exact key, which includes the time.

#include "io/import_options.h"
#include "io/import_report.h"
#include "model/enums.h"
#include "model/team_database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

// One import's lookup tables of the database's swims. Never stored.
//
// An imported swim only ever meets stored swims of its own meet, so the
// tables hold the meets the import has touched, filled the first time a
// swim of the meet arrives: an import costs what it imports and the meets
// it lands in, not a key for every swim of the database.
struct SwimImportIndex {
    // Import key -> every swim holding it, in the order of `results`, for
    // the swims of `indexedMeets` (those this import appended among them).
    QHash<QString, std::vector<QUuid>> swimIDsByKey;
    QSet<QUuid> indexedMeets;
    // The positions of the swims of the meets not indexed yet, by meet, for
    // the first `groupedSize` results; grouped at the first meet indexed.
    QHash<QUuid, std::vector<qsizetype>> positionsByMeet;
    qsizetype groupedSize = -1; // -1: not grouped
    // The swims this import appended.
    QSet<QUuid> addedSwimIDs;
    // The stored swims a swim of this import found (and corrected or
    // skipped): a later swim of the file in the same slot meets them as it
    // meets the file's own, so that the file's last copy does not undo its
    // first.
    QSet<QUuid> foundSwimIDs;
    // Swim id -> its position in `results` (the swims of `indexedMeets`),
    // checked before use and rebuilt when the list was changed behind the
    // index's back.
    QHash<QUuid, qsizetype> positionByID;
};

enum class SwimImportOutcome { added, updated, skipped };

// An individual swim with its athlete, or a relay with its team.
bool hasImportOwner(const SwimResult& swim);

// Meet | owner | relay letter | stroke | distance (diving: D<event>|<board>) |
// round | course | time in hundredths (diving: points) | relay flag.
QString importDuplicateKey(const SwimResult& swim);

// Meet | I|athlete or R|team|LETTER|gender|low-high (open tops as 109) |
// stroke | distance (diving: 0|D<event>) | round | leg type.
QString importSlotKey(const SwimResult& swim);

// The key the index files a swim under: its slot key when it has an owner,
// else "exact|" and its exact key.
QString swimImportKey(const SwimResult& swim);

// An index for an import into `db`: empty until the import's first swim.
SwimImportIndex buildSwimImportIndex(const TeamDatabase& db);
// Whether a stored swim of `swim`'s meet (or one this import added) holds
// `swim`'s import key.
bool swimImportIndexHolds(SwimImportIndex& index, const SwimResult& swim, const TeamDatabase& db);

// Adds one imported swim, corrects the stored swim it reports again, or
// skips it as a duplicate (counted in `duplicatesSkipped`; a correction in
// `resultsUpdated`; the caller counts what is added). A new swim meets a
// stored swim of its key only when their events do not tell them apart: the
// stored swim has no event, the same event, an event its meet no longer
// holds, or the new swim has none.
//
// `carried` says which fields the file has a place for. A field it has no
// place for never overwrites what is stored: a file this program wrote and
// reads back then changes nothing.
struct ImportedSwimFields {
    bool points = true;     // false: the stored points stay
    bool exhibition = true; // false: the stored exhibition mark stays
    bool dqCode = true;     // false: the stored disqualification code stays
    // The age belongs to the athlete in the file, not to the swim: it only
    // fills a stored age of 0.
    bool ageIsAthletes = false;
    // A stored swim is left as it is: a swim that would correct it is
    // counted as a duplicate instead (an import that must not replace).
    bool keepStored = false;
    // The swim's day is only a day of its meet (one date for a line of two
    // rounds, or the meet's start for want of any): it fills a stored swim
    // without a day and never moves one that has its own.
    bool preciseDate = true;
    // The file is the one of a meet's two that holds less of a swim (an
    // SDIF line beside the meet's HY3): a line with the stored swim's own
    // time says nothing new of its status, place, points, exhibition mark
    // or day. It fills those the stored swim lacks and replaces none, so the
    // two files of one meet settle on the same values in either order, and
    // the import counts the swims it disagrees with in
    // `ImportReport::storedValuesKept`.
    bool storedStands = false;
};

// Whether a final read from a file without a time-trial round (an SDIF
// line) is the time trial the meet holds of its swimmer and race. A swim is
// known by its swimmer, race, round and time: the stored final of its event
// and time keeps it a final; failing that, the stored trial of its event and
// time makes it that trial; failing both, a stored final of its event (a
// corrected time) keeps it a final, else a stored trial of its event makes
// it the trial. So a swimmer's trial and final of one race stay two swims,
// whichever file came first. A prelim read from such a line (a trial swum
// in a prelims session, written in the prelim columns) is the stored trial
// of its event and time when no stored prelim is that swim.
bool finalIsStoredTrial(const SwimResult& swim, SwimImportIndex& index, const TeamDatabase& db);

SwimImportOutcome addImportedSwim(const SwimResult& swim, TeamDatabase& db, const ImportOptions& options,
                                  ImportReport& report, SwimImportIndex& index,
                                  const ImportedSwimFields& carried = {});

// The status of a Hy-Tek time code, compared whole and case-sensitively:
// Q disqualified, R no swim, S scratch, D did not finish, X declared false
// start; anything else ok with a time, no swim without one.
ResultStatus hy3ResultStatus(const QString& timeCode, bool hasTime);

} // namespace qvl
