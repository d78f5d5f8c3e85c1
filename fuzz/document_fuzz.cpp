// Database documents come from anywhere (a file someone sent, a damaged disk).
// Whatever the decoder accepts, the repairs the store runs on opening must
// not fail, and what is then written must read back without losing a record,
// without a member or value the reader does not know, and write again byte
// for byte the same. The store reads and writes large
// documents in parallel: that must read and write exactly what the one-thread
// reader and writer do.

#include "fuzz/fuzz_target.h"
#include "model/database_index.h"
#include "store/repairs/attendance_migration.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/repairs/load_time_checks.h"
#include "store/repairs/schema_repair.h"

#include <QDateTime>

#include <cstdio>

using qvl::DatabaseStore;
using qvl::TeamDatabase;

namespace {

// The document with every date of the seconds from `from` to `to` written as
// one mark: readers default missing dates to the moment of reading, and two
// readings can fall in different seconds.
QByteArray withoutReadingTimes(QByteArray json, const QDateTime& from, const QDateTime& to)
{
    for (QDateTime t = from; t <= to; t = t.addSecs(1))
        json.replace(QByteArray('"' + qvl::formatIsoDate(t).toUtf8() + '"'), QByteArrayLiteral("\"now\""));
    return json;
}

} // namespace

QVL_FUZZ_TARGET(document)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const QDateTime firstRead = qvl::nowWholeSeconds();
    QString refusal;
    TeamDatabase db;
    try {
        db = qvl::decodeDatabase(bytes);
    } catch (const qvl::Error& e) {
        refusal = QString::fromUtf8(e.what()); // refused as a whole, with a message: fine
    }
    // The one-thread reader, which the store falls back to for anything
    // unusual, must agree on the refusal, the records and the drop counts.
    try {
        const TeamDatabase reference = qvl::decodeDocumentSequentially(bytes);
        QVL_FUZZ_CHECK(refusal.isEmpty());
        QVL_FUZZ_CHECK(reference.droppedOnDecode == db.droppedOnDecode);
        // Both readers name the same places of what this version cannot
        // keep, up to the most either keeps (each keeps the first it meets).
        QVL_FUZZ_CHECK(reference.unknownOnDecode == db.unknownOnDecode
                       || (reference.unknownOnDecode.size() >= qvl::JsonUnknownContent::maxPlaces
                           && db.unknownOnDecode.size() >= qvl::JsonUnknownContent::maxPlaces));
        const QByteArray read = qvl::encodeDocumentSequentially(db);
        const QByteArray expected = qvl::encodeDocumentSequentially(reference);
        if (read != expected) {
            // Some records also give a new id to a part read without one, on
            // every read: a difference is a fault only where the one-thread
            // reader reads the document the same twice.
            const QByteArray again = qvl::encodeDocumentSequentially(qvl::decodeDocumentSequentially(bytes));
            const QDateTime lastRead = qvl::nowWholeSeconds().addSecs(1);
            QVL_FUZZ_CHECK(withoutReadingTimes(read, firstRead, lastRead) == withoutReadingTimes(expected, firstRead, lastRead)
                           || withoutReadingTimes(again, firstRead, lastRead) != withoutReadingTimes(expected, firstRead, lastRead));
        }
    } catch (const qvl::JsonWriteError&) {
        QVL_FUZZ_FAIL("a decoded database could not be encoded");
    } catch (const qvl::Error& e) {
        QVL_FUZZ_CHECK(QString::fromUtf8(e.what()) == refusal);
    }
    if (!refusal.isEmpty())
        return 0;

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
        written = qvl::encodeDatabase(db);
    } catch (const qvl::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        QVL_FUZZ_FAIL("a decoded database could not be encoded");
    }

    TeamDatabase reread;
    try {
        reread = qvl::decodeDatabase(written);
    } catch (const qvl::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        QVL_FUZZ_FAIL("the written document could not be read");
    }
    if (!reread.droppedOnDecode.empty())
        std::fprintf(stderr, "dropped on re-reading: %s\n", qPrintable(reread.droppedItemsSummary()));
    QVL_FUZZ_CHECK(reread.droppedOnDecode.empty());
    // What this version writes it reads whole: a document it wrote never
    // looks like a newer version's, which would open read-only for good.
    if (!reread.unknownOnDecode.isEmpty())
        std::fprintf(stderr, "not known on re-reading: %s\n", qPrintable(reread.unknownOnDecode.join(QStringLiteral(", "))));
    QVL_FUZZ_CHECK(reread.unknownOnDecode.isEmpty());
    QVL_FUZZ_CHECK(qvl::encodeDocumentSequentially(db) == written);
    QVL_FUZZ_CHECK(qvl::encodeDatabase(reread) == written);
    return 0;
}
