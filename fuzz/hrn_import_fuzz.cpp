// Phone-app backups imported into a small database. The first byte chooses
// the options (bit 0: only the first team's code; bit 1: imported as a
// damaged backup, add-only); the rest is read as an archive and as a single
// store file. Nothing may crash; the database still writes and reads back;
// importing the same bytes again adds no team, athlete, coach, facility,
// record row or standard set.

#include "formats/sibling/hrn_backup.h"
#include "fuzz/fuzz_target.h"
#include "platform/error.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/backup/hrn_import.h"

#include <QTimeZone>

namespace hrn_import_fuzz {
namespace {

using namespace qvl;

TeamDatabase smallDatabase()
{
    TeamDatabase db = DatabaseStore::newDatabase();
    Team team;
    team.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    team.code = QStringLiteral("ABC");
    team.name = QStringLiteral("ABC Alpha");
    db.teams.append(team);
    Athlete athlete;
    athlete.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000010"));
    athlete.firstName = QStringLiteral("Ann");
    athlete.lastName = QStringLiteral("Adams");
    athlete.gender = Gender::female;
    athlete.teamID = team.id;
    db.athletes.append(athlete);
    TimeStandardSet set;
    set.name = QStringLiteral("Cuts");
    set.designators = {Designator{QUuid::createUuid(), QStringLiteral("A"), QString()},
                       Designator{QUuid::createUuid(), QStringLiteral("B"), QString()}};
    db.standards.append(set);
    return db;
}

qsizetype recordRows(const TeamDatabase& db)
{
    qsizetype rows = 0;
    for (const RecordSet& set : db.recordSets)
        rows += qsizetype(set.rows.size());
    return rows;
}

void check(const QByteArray& bytes, const QString& fileName, unsigned char choice)
{
    std::optional<HRNBackup> backup;
    try {
        backup = HRNBackup::read(bytes, fileName);
    } catch (const Error&) {
        return; // too large to read: refused with a message
    }
    if (!backup)
        return;
    ImportOptions options;
    if ((choice & 1) && !backup->teams.empty())
        options.onlyTeamCode = hrnTeamCode(backup->teams.front());
    if (choice & 2)
        backup->damage.append(QStringLiteral("teams.json couldn't be read."));

    const QDateTime now(QDate(2025, 3, 9), QTime(12, 0), QTimeZone::utc());
    auto clock = [now] { return now; };
    TeamDatabase db = smallDatabase();
    importHRNBackup(*backup, fileName, db, options, SyncIDMap(), clock);

    const QByteArray written = qvl::encodeDatabase(db);
    const TeamDatabase again = qvl::decodeDatabase(written);
    QVL_FUZZ_CHECK(qvl::encodeDatabase(again) == written);

    const TeamDatabase first = db;
    const ImportReport second = importHRNBackup(*backup, fileName, db, options, SyncIDMap(), clock);
    QVL_FUZZ_CHECK(db.teams.size() == first.teams.size());
    QVL_FUZZ_CHECK(db.athletes.size() == first.athletes.size());
    QVL_FUZZ_CHECK(db.coaches.size() == first.coaches.size());
    QVL_FUZZ_CHECK(db.facilities.size() == first.facilities.size());
    QVL_FUZZ_CHECK(db.standards.size() == first.standards.size());
    QVL_FUZZ_CHECK(recordRows(db) == recordRows(first));
    QVL_FUZZ_CHECK(second.teamsAdded == 0 && second.athletesAdded == 0 && second.recordsAdded == 0);
}

} // namespace
} // namespace hrn_import_fuzz

QVL_FUZZ_TARGET(hrn_import)
{
    if (size == 0)
        return 0;
    const unsigned char choice = data[0];
    const QByteArray bytes = qvl::fuzz::bytesOf(data + 1, size - 1);
    hrn_import_fuzz::check(bytes, QStringLiteral("backup.zivuravero"), choice);
    hrn_import_fuzz::check(bytes, QStringLiteral("teams.json"), choice);
    return 0;
}
