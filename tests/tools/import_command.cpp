#include "import_command.h"

#include "io/best_time_import.h"
#include "io/best_time_rows.h"
#include "io/hy3_import.h"
#include "io/sdif_import.h"
#include "formats/sibling/hrn_backup.h"
#include "platform/error.h"
#include "sync/backup/hrn_import.h"
#include "store/database_store.h"
#include "store/text_decoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <functional>

namespace qvl::tools {

namespace {

// Larger than any meet file; keeps a wrong path from filling memory.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

QJsonObject reportJson(const ImportReport& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), r.kind);
    o.insert(QStringLiteral("fileName"), r.fileName);
    const std::pair<const char*, qint64> counts[] = {
        {"teamsAdded", r.teamsAdded},         {"athletesAdded", r.athletesAdded},
        {"athletesMatched", r.athletesMatched}, {"meetsAdded", r.meetsAdded},
        {"eventsAdded", r.eventsAdded},       {"entriesAdded", r.entriesAdded},
        {"resultsAdded", r.resultsAdded},     {"relaysAdded", r.relaysAdded},
        {"duplicatesSkipped", r.duplicatesSkipped}, {"notFasterSkipped", r.notFasterSkipped},
        {"resultsUpdated", r.resultsUpdated}, {"entriesUpdated", r.entriesUpdated},
        {"standardsAdded", r.standardsAdded}, {"recordsAdded", r.recordsAdded},
    };
    for (const auto& [name, value] : counts)
        o.insert(QLatin1String(name), double(value));
    o.insert(QStringLiteral("exceptions"), QJsonArray::fromStringList(r.exceptions));
    return o;
}

bool readBounded(const QString& path, QByteArray& bytes, QByteArray& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err += "cannot read " + path.toUtf8() + '\n';
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        err += path.toUtf8() + " is larger than 64 MB\n";
        return false;
    }
    bytes = file.read(kMaxFileBytes);
    return true;
}

// The database as the program stores it, written whole or not at all.
bool saveDatabase(const TeamDatabase& db, const QString& path, QByteArray& err)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        err += "cannot write " + path.toUtf8() + ": " + file.errorString().toUtf8() + '\n';
        return false;
    }
    const QByteArray bytes = DatabaseStore::encodeDatabase(db);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        err += "cannot write " + path.toUtf8() + ": " + file.errorString().toUtf8() + '\n';
        return false;
    }
    return true;
}

} // namespace

int importCommand(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    if (arguments.isEmpty())
        return 2;
    const QString kind = arguments.front();
    QString path;
    QString into;
    QString save;
    QString only;
    bool twice = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--twice"))
            twice = true;
        else if (a == QLatin1String("--into") && i + 1 < arguments.size())
            into = arguments.at(++i);
        else if (a == QLatin1String("--save") && i + 1 < arguments.size() && save.isEmpty())
            save = arguments.at(++i);
        else if (a == QLatin1String("--only") && i + 1 < arguments.size() && kind == QLatin1String("hrn"))
            only = arguments.at(++i);
        else if (!a.startsWith(QLatin1String("--")) && path.isEmpty())
            path = a;
        else
            return 2;
    }
    if (path.isEmpty()
        || !(kind == QLatin1String("hy3") || kind == QLatin1String("sdif") || kind == QLatin1String("best")
             || kind == QLatin1String("hrn")))
        return 2;

    QByteArray bytes;
    if (!readBounded(path, bytes, err))
        return 2;
    TeamDatabase db = DatabaseStore::newDatabase();
    if (!into.isEmpty()) {
        QByteArray dbBytes;
        if (!readBounded(into, dbBytes, err))
            return 2;
        try {
            db = DatabaseStore::decodeDatabase(dbBytes);
        } catch (const std::exception& e) {
            err += "cannot open " + into.toUtf8() + ": " + e.what() + '\n';
            return 2;
        }
    }
    const QString text = kind == QLatin1String("hrn") ? QString() : decodeTextFile(bytes);
    const QString fileName = QFileInfo(path).fileName();
    ImportOptions options;
    options.onlyTeamCode = only;

    std::function<ImportReport(TeamDatabase&)> run;
    if (kind == QLatin1String("hrn")) {
        std::optional<HRNBackup> backup;
        try {
            backup = HRNBackup::read(bytes, fileName);
        } catch (const Error& e) {
            err += e.title().toUtf8() + ' ' + e.detail().toUtf8() + '\n';
            return 2;
        }
        if (!backup) {
            err += fileName.toUtf8() + " didn't decode as a phone-app backup\n";
            return 2;
        }
        // The import reads no sync state here: the database is the file's.
        run = [backup = *backup, fileName, options](TeamDatabase& d) {
            return importHRNBackup(backup, fileName, d, options, SyncIDMap(), [] { return QDateTime::currentDateTime(); });
        };
    } else if (kind == QLatin1String("hy3")) {
        const HY3File file = HY3File::parse(text);
        run = [file, fileName, options](TeamDatabase& d) { return importHY3File(file, fileName, d, options); };
    } else if (kind == QLatin1String("sdif")) {
        const SDIFFile file = SDIFFile::parse(text);
        run = [file, fileName, options](TeamDatabase& d) { return importSDIFFile(file, fileName, d, options); };
    } else if (fileName.toLower().endsWith(QLatin1String("hy3"))) {
        const HY3File file = HY3File::parse(text);
        const auto rows = bestTimeRowsFromHY3(file, true);
        run = [rows, file, fileName, options](TeamDatabase& d) {
            return fileImportedBestTimes(rows, QStringLiteral("Best Times (HY3)"), fileName, file.startDate, d,
                                         options, true, true, true);
        };
    } else {
        const SDIFFile file = SDIFFile::parse(text);
        const auto rows = bestTimeRowsFromSDIF(file, true);
        run = [rows, file, fileName, options](TeamDatabase& d) {
            return fileImportedBestTimes(rows, QStringLiteral("Best Times (SDIF)"), fileName, file.startDate, d,
                                         options, true, true, true);
        };
    }

    QJsonArray reports;
    reports.append(reportJson(run(db)));
    if (twice)
        reports.append(reportJson(run(db)));
    if (!save.isEmpty() && !saveDatabase(db, save, err))
        return 2;
    out += QJsonDocument(reports).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace qvl::tools
