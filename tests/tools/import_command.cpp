#include "import_command.h"

#include "io/import/import_runs.h"
#include "formats/sibling/hrn_backup.h"
#include "platform/error.h"
#include "sync/backup/hrn_import.h"
#include "tools/sibling_commands.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "views/database/import_page_model.h"
#include "views/database/tm_import_sheet_model.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <functional>
#include <new>
#include <optional>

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
    const QByteArray bytes = qvl::encodeDatabase(db);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        err += "cannot write " + path.toUtf8() + ": " + file.errorString().toUtf8() + '\n';
        return false;
    }
    return true;
}

// The refusal of a results file given as the other of the two formats: it
// would read as a file of nothing, or invent what its records resemble.
void refuseOtherMeetFormat(const QString& kind, const QString& path)
{
    const QString asked = kind == QLatin1String("hy3") ? QStringLiteral("HY3") : QStringLiteral("SDIF");
    const std::optional<QString> format = meetFileFormat(path);
    if (!format || *format == asked)
        return;
    throw Error(QStringLiteral("This is an %1 file").arg(*format),
                QStringLiteral("%1 is an %2 file, not %3; import it as %2. Nothing was imported.")
                    .arg(QFileInfo(path).fileName(), *format, asked));
}

// The Import page's own run for the card of that kind, read as its worker
// reads it; a refusal throws the program's error.
std::function<ImportReport(TeamDatabase&)> pageRun(const QString& kind, const QString& path, const TeamDatabase& db,
                                                   const ImportOptions& options, const QTemporaryDir& extractDir,
                                                   ZephaneImportPart zkxPart)
{
    const QString fileName = QFileInfo(path).fileName();
    if (kind == QLatin1String("tm")) {
        // The page's preview, then the options sheet's run with its opening
        // choices: everything, merged with what is stored.
        std::optional<MdbPreview> preview = readTeamManagerPreview(path, extractDir.path());
        if (!preview)
            throw Error(QStringLiteral("Couldn't open the database"), teamManagerOpenFailureDetail(path));
        if (!preview->guess || preview->guess->tables.isEmpty())
            throw Error(QStringLiteral("Not a TEAM MANAGER database"), teamManagerForeignDatabaseDetail(path));
        TMDatabaseImporter::Options tmOptions;
        tmOptions.onlyTeamCode = options.onlyTeamCode;
        return [preview = std::move(*preview), tmOptions, fileName](TeamDatabase& d) {
            return teamManagerReport(importTeamManagerFile(preview.path, *preview.guess, tmOptions, d), fileName);
        };
    }
    if (kind == QLatin1String("hy3") || kind == QLatin1String("sdif"))
        refuseOtherMeetFormat(kind, path);
    ImportJob job;
    job.path = path;
    job.settings.options = options;
    job.database = db;
    job.run = kind == QLatin1String("zkx")     ? ImportCardRun::zephane
            : kind == QLatin1String("csv")   ? ImportCardRun::roster
            : kind == QLatin1String("hy3") || kind == QLatin1String("sdif") ? ImportCardRun::meetFile
            : kind == QLatin1String("best")  ? ImportCardRun::bestTimes
            : kind == QLatin1String("hrn")   ? ImportCardRun::harnel
                                             : ImportCardRun::lenexOrDSV;
    ImportReading reading = readImportJob(job);
    if (reading.backup) {
        // The import reads no sync state here: the database is the file's.
        return [backup = std::move(reading.backup), fileName, options](TeamDatabase& d) {
            return importHRNBackup(*backup, fileName, d, options, SyncIDMap(), [] { return QDateTime::currentDateTime(); });
        };
    }
    if (reading.zkxPending) {
        // The page asks which part to import and runs that one button's
        // import: each part files the meet's events as its own kind, so
        // running two of them would hold every event twice.
        return [pending = std::move(*reading.zkxPending), options, zkxPart](TeamDatabase& d) {
            return importZephaneMeet(pending.meet, pending.fileName, zkxPart, d, options);
        };
    }
    if (reading.eventsRequest)
        throw Error(QStringLiteral("Not a results file"),
                    fileName + QStringLiteral(" is a meet program: the Import page opens it in the meet events sheet."));
    if (!reading.prepared)
        throw Error(QStringLiteral("Couldn't import the file"), fileName);
    return reading.prepared->apply;
}

// Runs one step of an import as the page does: a fault other than a
// refusal becomes the page's refusal, never an abort.
template<typename Step>
auto asThePageDoes(const QString& fileName, Step&& step)
{
    try {
        return step();
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(QStringLiteral("Couldn't import the file"),
                    QStringLiteral("There is not enough memory to import %1. Nothing was changed.").arg(fileName));
    } catch (const std::exception&) {
        throw Error(QStringLiteral("Couldn't import the file"),
                    QStringLiteral("%1 couldn't be read. Nothing was changed.").arg(fileName));
    }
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
    std::optional<ZephaneImportPart> zkxPart;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--twice"))
            twice = true;
        else if (a == QLatin1String("--part") && i + 1 < arguments.size() && kind == QLatin1String("zkx") && !zkxPart) {
            zkxPart = zephanePartNamed(arguments.at(++i));
            if (!zkxPart)
                return 2;
        }
        else if (a == QLatin1String("--into") && i + 1 < arguments.size())
            into = arguments.at(++i);
        else if (a == QLatin1String("--save") && i + 1 < arguments.size() && save.isEmpty())
            save = arguments.at(++i);
        else if (a == QLatin1String("--only") && i + 1 < arguments.size()
                 && (kind == QLatin1String("hrn") || kind == QLatin1String("tm")))
            only = arguments.at(++i);
        else if (!a.startsWith(QLatin1String("--")) && path.isEmpty())
            path = a;
        else
            return 2;
    }
    static const QStringList kinds{QStringLiteral("hy3"), QStringLiteral("sdif"),  QStringLiteral("best"),
                                   QStringLiteral("hrn"), QStringLiteral("lenex"), QStringLiteral("dsv"),
                                   QStringLiteral("zkx"), QStringLiteral("tm"),    QStringLiteral("csv")};
    if (path.isEmpty() || !kinds.contains(kind))
        return 2;

    // A file that is not there is the caller's mistake; what it holds is
    // the page's to refuse.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        err += "cannot read " + path.toUtf8() + '\n';
        return 2;
    }
    TeamDatabase db = DatabaseStore::newDatabase();
    if (!into.isEmpty()) {
        QByteArray dbBytes;
        if (!readBounded(into, dbBytes, err))
            return 2;
        try {
            db = qvl::decodeDatabase(dbBytes);
        } catch (const std::exception& e) {
            err += "cannot open " + into.toUtf8() + ": " + e.what() + '\n';
            return 2;
        }
    }
    const QString fileName = info.fileName();
    ImportOptions options;
    options.onlyTeamCode = only;

    // Kept for the TEAM MANAGER run, which reads the database from it.
    QTemporaryDir extractDir;
    const std::function<ImportReport(TeamDatabase&)> run
        = asThePageDoes(fileName, [&] {
              return pageRun(kind, path, db, options, extractDir, zkxPart.value_or(ZephaneImportPart::results));
          });
    const auto apply = [&] { return asThePageDoes(fileName, [&] { return run(db); }); };

    QJsonArray reports;
    reports.append(reportJson(apply()));
    if (twice)
        reports.append(reportJson(apply()));
    if (!save.isEmpty() && !saveDatabase(db, save, err))
        return 2;
    out += QJsonDocument(reports).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace qvl::tools
