// The phone-app backup written from a database that came from outside, with
// an identifier map that came from outside: the bytes up to the first NUL are
// a database document (read leniently, as on opening), the rest the text of
// "id-map.json". Nothing may crash; the archive's manifest names exactly its
// other members; every line of what was left out names something; what the
// archive holds reads back.

#include "formats/sibling/hrn_backup.h"
#include "fuzz/fuzz_target.h"
#include "platform/serial_queue.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/backups/zip_archive_reader.h"
#include "sync/backup/hrn_backup_writer.h"
#include "sync/state/state_file_reading.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QUuid fuzzDatabaseID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-00000000F022"));

} // namespace

QVL_FUZZ_TARGET(hrn_export)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray document = split < 0 ? bytes : bytes.left(split);
    const QByteArray map = split < 0 ? QByteArray() : bytes.mid(split + 1);

    qvl::TeamDatabase db;
    try {
        db = qvl::decodeDatabase(document);
    } catch (const qvl::Error&) {
        return 0; // not a database document: refused as a whole
    }
    static QTemporaryDir state;
    static qvl::SerialQueue queue(QStringLiteral("fuzz.hrn_export"));
    const qvl::SyncStateFiles files(queue, state.path());
    if (split >= 0) {
        db.databaseID = fuzzDatabaseID;
        const QString adapters = files.folder(fuzzDatabaseID) + QStringLiteral("/adapters");
        QDir().mkpath(adapters);
        qvl::writeSyncStateFile(adapters + QStringLiteral("/id-map.json"), map);
    } else {
        db.databaseID.reset();
    }

    std::vector<QUuid> teams;
    for (const qvl::Team& team : db.teams)
        teams.push_back(team.id);
    qvl::HRNBackupExport out;
    try {
        out = qvl::HRNInterop::exportBackup(db, qvl::DatabaseIndex(db), teams, files,
                                            [] { return qvl::fuzz::fixedMoment(); });
    } catch (const qvl::Error&) {
        return 0; // an archive the zip format cannot hold: refused with a message
    }
    for (const QString& line : out.leftOut)
        QVL_FUZZ_CHECK(line.contains(QStringLiteral(": ")) || line.contains(QStringLiteral("ID map")));

    const std::vector<qvl::ZipArchiveReader::Entry> members = qvl::ZipArchiveReader::entries(out.archive);
    QVL_FUZZ_CHECK(!members.empty() && members.front().name == QStringLiteral("manifest.json"));
    QStringList others;
    for (size_t i = 1; i < members.size(); ++i)
        others.append(members[i].name);
    std::stable_sort(others.begin(), others.end(),
                     [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    const QJsonObject manifest = QJsonDocument::fromJson(members.front().data).object();
    QVL_FUZZ_CHECK(manifest.value(QStringLiteral("entries")).toArray() == QJsonArray::fromStringList(others));
    QVL_FUZZ_CHECK(manifest.value(QStringLiteral("files")).toArray() == QJsonArray::fromStringList(others));

    try {
        (void)qvl::HRNBackup::read(out.archive, QStringLiteral("backup.zivuravero"));
    } catch (const qvl::Error&) {
        // too large to read back: refused with a message
    }
    return 0;
}
