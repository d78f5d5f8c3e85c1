// Database documents come from anywhere (a file someone sent, a damaged disk).
// Whatever the decoder accepts, the repairs the store runs on opening must
// not fail, and what is then written must read back without losing a record
// and write again byte for byte the same.

#include "fuzz/fuzz_target.h"
#include "model/database_index.h"
#include "store/attendance_migration.h"
#include "store/database_store.h"
#include "store/load_time_checks.h"
#include "store/schema_repair.h"

#include <QDateTime>

#include <cstdio>

using qvl::DatabaseStore;
using qvl::TeamDatabase;

QVL_FUZZ_TARGET(document)
{
    TeamDatabase db;
    try {
        db = DatabaseStore::decodeDatabase(qvl::fuzz::bytesOf(data, size));
    } catch (const qvl::Error&) {
        return 0; // refused as a whole, with a message: fine
    }

    // The checks and repairs of an opened database, all of them whatever the
    // schema version says, at a fixed moment so a finding replays the same.
    const QDateTime now(QDate(2025, 7, 2), QTime(12, 0), Qt::UTC);
    qvl::ageUpAthletes(db, std::nullopt, now);
    qvl::advanceClassYears(db, now);
    if (db.attendanceSessions.isEmpty() && !db.attendance.isEmpty())
        qvl::migrateLegacyAttendanceRecords(db);
    qvl::removeBlankUnusedEvents(db);
    qvl::convertRelayEventSwimsToLegs(db);
    qvl::repairRelayLegs(db, std::nullopt, true);
    qvl::fixMedleyLegStrokes(db);
    const qvl::DatabaseIndex index(db);
    QVL_FUZZ_CHECK(index.athletes.size() <= db.athletes.size());

    // A value the decoder let in must be writable: an encoding error here
    // would make the database impossible to save.
    QByteArray written;
    try {
        written = DatabaseStore::encodeDatabase(db);
    } catch (const qvl::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        QVL_FUZZ_FAIL("a decoded database could not be encoded");
    }

    TeamDatabase reread;
    try {
        reread = DatabaseStore::decodeDatabase(written);
    } catch (const qvl::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        QVL_FUZZ_FAIL("the written document could not be read");
    }
    if (!reread.droppedOnDecode.empty())
        std::fprintf(stderr, "dropped on re-reading: %s\n", qPrintable(reread.droppedItemsSummary()));
    QVL_FUZZ_CHECK(reread.droppedOnDecode.empty());
    QVL_FUZZ_CHECK(DatabaseStore::encodeDatabase(reread) == written);
    return 0;
}
