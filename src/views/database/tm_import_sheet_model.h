#pragma once

// The TEAM MANAGER import without its widgets: reading a picked file (an
// ".mdb", a ".tm8bak" or a backup ".zip" holding one) into a preview of its
// tables, and the options sheet that chooses what to bring in, runs the
// import on a worker thread over a copy of the open database and applies the
// result as one undoable edit "Import TM Database".
//
// The worker halves are plain functions of values: they open their own
// reader, change only their own copy and touch no QObject. Results come back
// to the main thread by a queued call.

#include "formats/teammanager/tm_database_importer.h"
#include "formats/teammanager/tm_schema_guess.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace qvl {

class StoreFace;

// A file ready for the options sheet.
struct MdbPreview {
    QUuid id = QUuid::createUuid();
    // The file opened: the chosen one, or an archive's member written out.
    QString path;
    std::shared_ptr<const TMSchemaGuess> guess;
};

// Worker side of the preview. A ".zip" gives its first member whose name ends
// in "mdb" (any case), written under a new UUID name into `extractDir` (owner
// only); any other file is read where it is. None when no Jet database can be
// read from it.
std::optional<MdbPreview> readTeamManagerPreview(const QString& chosenPath, const QString& extractDir);
// The alert detail when a picked file gives no preview.
QString teamManagerOpenFailureDetail(const QString& chosenPath);
// The alert detail when a picked Access database has none of TEAM MANAGER's
// tables.
QString teamManagerForeignDatabaseDetail(const QString& chosenPath);

// The report of one TEAM MANAGER import.
ImportReport teamManagerReport(const TMDatabaseImporter::Summary& summary, const QString& fileName);
// Opens `path` again and imports into `db`; a file that can't be opened
// gives the one note saying so.
TMDatabaseImporter::Summary importTeamManagerFile(const QString& path, const TMSchemaGuess& guess,
                                                  const TMDatabaseImporter::Options& options, TeamDatabase& db);

class MdbOptionsSheetModel : public QObject {
    Q_OBJECT
public:
    // The completion gets the run's report and whether the run stopped
    // before it changed anything (nothing was applied).
    using Completion = std::function<void(const ImportReport& report, bool stopped)>;

    // `preview` carries its guess.
    MdbOptionsSheetModel(StoreFace& store, MdbPreview preview, QString onlyTeamCode, Completion onDone,
                         QObject* parent = nullptr);

    const MdbPreview& preview() const { return m_preview; }
    const TMSchemaGuess& guess() const { return *m_preview.guess; }
    QString fileName() const;
    // "<table>  ·  <n> cols" per table of the file.
    QStringList tableLines() const;

    bool importAthletes = true;
    bool importMeets = true;
    bool importResults = true;
    bool importEntries = true;
    bool importRecords = true;
    bool importStandards = true;
    bool importCodes = true;
    bool useDateRange = false;
    QDate meetsFrom;
    QDate meetsTo;
    bool onlyAthletesInRange = false;

    bool busy() const { return m_busy; }

    // The file's first and last meet starts (today when it lists none); the
    // range switch keeps its state.
    void pickEveryMeet();
    // Switches the range on and sets it to the last `months` months.
    void pickLastMonths(int months);
    // Meet starts inside the range as it stands (not reordered).
    qsizetype meetsInRange() const;
    // "12 of 40 meets".
    QString meetsLine() const;
    bool canImport() const;
    // The options of a run: the switches, the page's team code, merging on,
    // and with the range on its two days in order.
    TMDatabaseImporter::Options runOptions() const;

    // What runs the import: `importTeamManagerFile` unless a test injects a
    // failure. It may throw; the sheet turns that into the report's note and
    // keeps the database as it was.
    using Importer = std::function<TMDatabaseImporter::Summary(
        const QString& path, const TMSchemaGuess& guess, const TMDatabaseImporter::Options& options, TeamDatabase& db)>;
    void setImporter(Importer importer) { m_importer = std::move(importer); }

    // Starts the import on a worker thread; finishes on the main thread by
    // applying it and calling the completion. Does nothing while busy.
    void runImport();
    // Runs it on this thread (tests and callers without an event loop use it).
    void runImportNow();

Q_SIGNALS:
    void changed();
    // After the completion was called.
    void finished(const qvl::ImportReport& report);

private:
    struct Start {
        QString path;
        std::optional<QUuid> databaseID;
        QDateTime updatedAt;
        quint64 revision = 0;
        TMDatabaseImporter::Options options;
    };
    Start begin();
    void finish(const Start& start, TMDatabaseImporter::Summary summary, TeamDatabase result);

    StoreFace& m_store;
    MdbPreview m_preview;
    QString m_onlyTeamCode;
    Completion m_onDone;
    Importer m_importer = importTeamManagerFile;
    bool m_busy = false;
};

} // namespace qvl
