/*
 * Turns a picked file into a preview and, once the options are chosen, into one edit of the open
 * database. The preview keeps just a path and a schema guess, so the import opens the file a
 * second time. A run has three steps: begin() notes the state of the store, an importer changes a
 * copy of the database, and finish() compares the store with that note before it applies the copy.
 * runImport() does the middle step on a pool thread and queues finish() to the main thread, while
 * runImportNow() does all three in place. Failures travel as a summary marked stopped, which
 * finish() reports without touching the store.
 */
#include "views/database/tm_import_sheet_model.h"

#include "formats/teammanager/mdb_reader.h"
#include "io/tm_import_run.h"
#include "model/dates.h"
#include "store/store_face.h"
#include "store/backups/zip_archive_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <new>

namespace qvl {

namespace {

// Used both when opening throws and when it gives no reader, so the user sees the same note for
// either.
const QString reopenFailed = QStringLiteral("The database could not be reopened for import.");
const QString otherDatabase
    = QStringLiteral("Another database was opened while the import ran, so nothing was imported. Import the file again.");

// A run that stopped with a note and nothing to apply.
TMDatabaseImporter::Summary stoppedWith(const QString& note)
{
    // The stopped mark is what finish() tests to skip the edit; the note reaches the user through
    // the report's exceptions.
    TMDatabaseImporter::Summary summary;
    summary.notes.append(note);
    summary.stopped = true;
    return summary;
}

// Local midday stays on the same date when a clock change moves it by an hour, and it exists on
// days whose midnight is skipped.
QDateTime noonOf(const QDate& day) { return QDateTime(day, QTime(12, 0)); }

// The member of a backup archive that holds the database.
std::optional<QString> extractDatabase(const QString& zipPath, const QString& extractDir)
{
    // A missing file has size 0, so it passes the size test and is turned away by open() instead.
    QFile file(zipPath);
    // An archive larger than the reader would unpack is refused unread.
    if (file.size() > ZipArchiveReader::maxTotalBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The whole archive is held in memory from here; the size test above bounds how much that can
    // be.
    const QByteArray bytes = file.readAll();
    // Only the database member is inflated, within the Jet reader's limit on
    // a database file: the other members of a backup are never unpacked.
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(bytes)) {
        // The test has no dot, so "TEAM.MDB" and "teammdb" both match. The first match decides: if
        // it can't be unpacked the search ends there, without trying a later member.
        if (!member.name.toLower().endsWith(QLatin1String("mdb")))
            continue;
        const std::optional<QByteArray> data = ZipArchiveReader::read(bytes, member, MDBReader::maxFileBytes);
        if (!data)
            return std::nullopt;
        // The member's own name is never used as a path.
        const QString target
            = QDir(extractDir).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".mdb"));
        // The permissions are passed to open() so that the file is created with them rather than
        // narrowed afterwards. A write that stores fewer bytes than were unpacked counts as a
        // failure.
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || out.write(*data) != data->size())
            return std::nullopt;
        // The destructor of `out` flushes and closes the file on return, before the caller opens
        // it by this path.
        return target;
    }
    return std::nullopt;
}

} // namespace

namespace tm_import_sheet_model {

// Shared by guardedImport() and importTeamManagerFile(), since memory can run out while opening as
// well as while importing.
const QString outOfMemory
    = QStringLiteral("The import stopped: the file needs more memory than is available. Nothing was imported.");

// Runs an import and never throws: nothing may leave a pool thread (an
// exception there ends the program), and a run that fails gives back the
// database it was handed, so nothing of it is applied.
TMDatabaseImporter::Summary guardedImport(const MdbOptionsSheetModel::Importer& importer, const QString& path,
                                          const TMSchemaGuess& guess, const TMDatabaseImporter::Options& options,
                                          TeamDatabase& db)
{
    // Taken before the importer runs, because an importer that throws may already have changed
    // part of `db`.
    const TeamDatabase before = db;
    try {
        // bad_alloc derives from std::exception, so its handler has to come first to give the
        // memory note.
        return importer(path, guess, options, db);
    } catch (const std::bad_alloc&) {
        db = before;
        return stoppedWith(outOfMemory);
    } catch (const std::exception& error) {
        db = before;
        return stoppedWith(
            QStringLiteral("The import stopped: %1. Nothing was imported.").arg(QString::fromUtf8(error.what())));
    }
}

} // namespace tm_import_sheet_model

std::optional<MdbPreview> readTeamManagerPreview(const QString& chosenPath, const QString& extractDir)
{
    QString path = chosenPath;
    // Only the last suffix counts, in any case: "Backup.2.ZIP" is unpacked, while "team.tm8bak"
    // goes straight to the reader.
    if (QFileInfo(chosenPath).suffix().toLower() == u"zip") {
        const std::optional<QString> member = extractDatabase(chosenPath, extractDir);
        if (!member)
            return std::nullopt;
        path = *member;
    }
    // The reader lives only for this call. What outlasts it is the path, for opening again, and
    // the guess built from its tables.
    std::unique_ptr<MDBReader> reader = MDBReader::open(path);
    if (!reader)
        return std::nullopt;
    MdbPreview preview;
    preview.path = path;
    // Shared and const, so the sheet and a worker thread can read the same guess without copying
    // it.
    preview.guess = std::make_shared<const TMSchemaGuess>(*reader);
    return preview;
}

QString teamManagerOpenFailureDetail(const QString& chosenPath)
{
    return QFileInfo(chosenPath).fileName()
           + QStringLiteral(" isn't a readable Access/Jet database. If it's from TM, use File \u25B8 Backup in TM and "
                            "pick the .zip here, or the .mdb directly.");
}

QString teamManagerForeignDatabaseDetail(const QString& chosenPath)
{
    return QFileInfo(chosenPath).fileName()
           + QStringLiteral(" is an Access database, but none of its tables is one of TEAM MANAGER's (teams, "
                            "athletes, meets, results). Nothing was imported.");
}

ImportReport teamManagerReport(const TMDatabaseImporter::Summary& summary, const QString& fileName)
{
    // The stopped mark has no place in the report; finish() hands it to the completion separately.
    ImportReport report;
    report.kind = QStringLiteral("TEAM MANAGER database");
    report.fileName = fileName;
    report.teamsAdded = summary.teams;
    report.athletesAdded = summary.athletes;
    report.meetsAdded = summary.meets;
    report.eventsAdded = summary.events;
    report.entriesAdded = summary.entries;
    report.resultsAdded = summary.results;
    report.relaysAdded = summary.relays;
    report.standardsAdded = summary.standards;
    report.recordsAdded = summary.records;
    report.codesAdded = summary.codes;
    report.exceptions = summary.notes;
    return report;
}

TMDatabaseImporter::Summary importTeamManagerFile(const QString& path, const TMSchemaGuess& guess,
                                                  const TMDatabaseImporter::Options& options, TeamDatabase& db)
{
    // The run itself gives the database back whole when it fails; opening the
    // file comes before it and may run out of memory as well.
    std::unique_ptr<MDBReader> reader;
    // Exceptions are caught around the opening alone. One thrown by the run below passes to the
    // caller, where guardedImport() restores the database.
    try {
        reader = MDBReader::open(path);
    } catch (const std::bad_alloc&) {
        return stoppedWith(tm_import_sheet_model::outOfMemory);
    } catch (const std::exception&) {
        return stoppedWith(reopenFailed);
    }
    if (!reader)
        return stoppedWith(reopenFailed);
    return TMImport::run(*reader, guess.tables, guess.standardTables, options, db);
}

MdbOptionsSheetModel::MdbOptionsSheetModel(StoreFace& store, MdbPreview preview, QString onlyTeamCode,
                                           Completion onDone, QObject* parent)
    : QObject(parent), m_store(store), m_preview(std::move(preview)), m_onlyTeamCode(std::move(onlyTeamCode)),
      m_onDone(std::move(onDone))
{
    // guess() dereferences this pointer without a test, and the next line already calls it.
    Q_ASSERT(m_preview.guess);
    // Gives both dates a value before anything can read them. The range switch stays off, so a
    // first run isn't limited by date.
    pickEveryMeet();
}

QString MdbOptionsSheetModel::fileName() const { return QFileInfo(m_preview.path).fileName(); }

QStringList MdbOptionsSheetModel::tableLines() const
{
    QStringList lines;
    for (const TMSchemaGuess::TableSummary& table : guess().tableSummaries)
        lines.append(table.name + QStringLiteral("  \u00B7  ") + QString::number(table.columns.size())
                     + QStringLiteral(" cols"));
    return lines;
}

void MdbOptionsSheetModel::pickEveryMeet()
{
    const QList<QDateTime>& starts = guess().meetStarts;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    if (starts.isEmpty()) {
        meetsFrom = meetsTo = QDate::currentDate();
    } else {
        // The starts needn't be sorted: 12 March, 3 January and 20 February give a range of 3
        // January to 12 March.
        const auto [first, last] = std::minmax_element(starts.cbegin(), starts.cend());
        meetsFrom = calendar.day(*first);
        meetsTo = calendar.day(*last);
    }
    Q_EMIT changed();
}

void MdbOptionsSheetModel::pickLastMonths(int months)
{
    useDateRange = true;
    meetsTo = QDate::currentDate();
    // addMonths() keeps to the end of a shorter month: three months back from 31 May is the last
    // day of February. A result outside the calendar is invalid, and the range then shrinks to
    // today alone.
    const QDate from = meetsTo.addMonths(-months);
    meetsFrom = from.isValid() ? from : meetsTo;
    Q_EMIT changed();
}

qsizetype MdbOptionsSheetModel::meetsInRange() const
{
    return TMDatabaseImporter::countMeets(noonOf(meetsFrom), noonOf(meetsTo), guess().meetStarts);
}

QString MdbOptionsSheetModel::meetsLine() const
{
    return QStringLiteral("%1 of %2 meets").arg(meetsInRange()).arg(guess().meetStarts.size());
}

// An empty range blocks the import only while the range switch is on, so a file without meets can
// still bring in its athletes or records.
bool MdbOptionsSheetModel::canImport() const { return !m_busy && !(useDateRange && meetsInRange() == 0); }

TMDatabaseImporter::Options MdbOptionsSheetModel::runOptions() const
{
    TMDatabaseImporter::Options options;
    options.importAthletes = importAthletes;
    options.importMeets = importMeets;
    options.importResults = importResults;
    options.importEntries = importEntries;
    options.importRecords = importRecords;
    options.importStandards = importStandards;
    options.importCodes = importCodes;
    options.onlyTeamCode = m_onlyTeamCode;
    options.mergeExisting = true;
    // With the range off, neither the dates nor the athletes switch is passed on, so a tick left
    // in a hidden box has no effect. Days picked in reverse are swapped: 10 June to 1 June runs as
    // 1 to 10 June.
    if (useDateRange) {
        options.meetsFrom = noonOf(std::min(meetsFrom, meetsTo));
        options.meetsTo = noonOf(std::max(meetsFrom, meetsTo));
        options.onlyAthletesInRange = onlyAthletesInRange;
    }
    return options;
}

MdbOptionsSheetModel::Start MdbOptionsSheetModel::begin()
{
    // Set before the signal, so that listeners asking canImport() already get false.
    m_busy = true;
    Q_EMIT changed();
    // Options are copied with the state of the store, so switches changed during the run don't
    // affect it, nor a second pass in finish().
    return Start{m_store.currentPath(), m_store.db().databaseID, m_store.db().updatedAt, m_store.revision(),
                 runOptions()};
}

void MdbOptionsSheetModel::runImport()
{
    if (m_busy)
        return;
    const Start start = begin();
    // Copied on the calling thread. The worker gets this copy and never reads the store.
    TeamDatabase copy = m_store.db();
    const QString path = m_preview.path;
    // Holding a share keeps the guess alive for the worker even when the sheet and its model are
    // gone.
    const std::shared_ptr<const TMSchemaGuess> guess = m_preview.guess;
    QPointer<MdbOptionsSheetModel> self(this);
    QThreadPool::globalInstance()->start([self, start, copy, path, guess, importer = m_importer]() mutable {
        TMDatabaseImporter::Summary summary
            = tm_import_sheet_model::guardedImport(importer, path, *guess, start.options, copy);
        // Posted to the application object because the model may be deleted during the run. `self`
        // is tested only inside the queued call, on the main thread; if the model is gone the
        // result is dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, start, summary = std::move(summary), copy = std::move(copy)]() mutable {
                if (self)
                    self->finish(start, std::move(summary), std::move(copy));
            },
            Qt::QueuedConnection);
    });
}

void MdbOptionsSheetModel::runImportNow()
{
    if (m_busy)
        return;
    const Start start = begin();
    TeamDatabase copy = m_store.db();
    TMDatabaseImporter::Summary summary
        = tm_import_sheet_model::guardedImport(m_importer, m_preview.path, *m_preview.guess, start.options, copy);
    finish(start, std::move(summary), std::move(copy));
}

void MdbOptionsSheetModel::finish(const Start& start, TMDatabaseImporter::Summary summary, TeamDatabase result)
{
    // Path and database ID must both match, so another database opened at the same path is still
    // told apart.
    const bool sameDatabase = m_store.currentPath() == start.path && m_store.db().databaseID == start.databaseID;
    if (!sameDatabase) {
        summary = stoppedWith(otherDatabase);
    } else if (!summary.stopped) {
        // Either sign of an edit, a new time stamp or a new revision, makes the imported copy
        // outdated.
        if (m_store.db().updatedAt != start.updatedAt || m_store.revision() != start.revision) {
            // The database was edited while the import ran: import again into
            // what it holds now, so that edit is kept.
            result = m_store.db();
            // This second pass runs on the current thread with the options saved at the start. If
            // it stops, its summary replaces the first one and nothing is applied.
            summary = tm_import_sheet_model::guardedImport(m_importer, m_preview.path, *m_preview.guess,
                                                           start.options, result);
        }
        // A run that stopped gave back the database it was handed; applying
        // that would leave an undo step that undoes nothing.
        if (!summary.stopped
            && !m_store.mutate(QStringLiteral("Import TM Database"), [&](TeamDatabase& db) { db = std::move(result); }))
            summary = stoppedWith(otherDatabase);
    }
    // Built last, so a run that was refused reports its note and not the counts of work that was
    // thrown away.
    const ImportReport report = teamManagerReport(summary, fileName());
    // Cleared before the signal and the completion, so either may start another import.
    m_busy = false;
    Q_EMIT changed();
    if (m_onDone)
        m_onDone(report, summary.stopped);
    Q_EMIT finished(report);
}

} // namespace qvl
