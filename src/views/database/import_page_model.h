#pragma once

// The Import page without its widgets: the options every import uses, the
// cards and the run each starts, the routing of a file handed to the program
// by its extension, the report of the last import and the meet-events
// request that opens the meet events sheet. A run reads its file, refuses it
// through the store's error alert, or applies it as one named edit and
// finishes: the report is shown, logged outside undo and announced.
//
// Everything runs on the main thread; every run is synchronous.

#include "io/import/import_file_reading.h"
#include "io/import/import_runs.h"
#include "io/import_report.h"
#include "io/import/zephane_import.h"
#include "views/database/tm_import_sheet_model.h"
#include "views/meets/meet_events_import.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace qvl {

class DatabaseStore;

// The run a card starts.
enum class ImportCardRun {
    meetFile,    // results and entries (HY3, SDIF)
    bestTimes,
    eventsFile,  // EV3 / HYV into the meet named in the file or the target
    meetEvents,  // opens the meet events sheet
    roster,
    teamManager,
    standards,
    records,
    lenexOrDSV,  // LENEX results, and DSV lists through their LENEX form
    zephane,     // read, then the user chooses the part to import
    harnel,      // not imported yet
};

struct ImportCard {
    int column = 0; // 0, 1 or 2
    QString title;
    QString detail;
    QString symbol;
    QStringList extensions; // offered by the open panel
    ImportCardRun run = ImportCardRun::meetFile;
    // For the kinds not imported yet: the format the refusal names.
    QString laterKind;
};

// A meet document that was read and waits for the user's choice.
struct ZephanePending {
    ZKMeet meet;
    QString fileName;
};

// The page's options, fresh each time the page opens. All switches start on.
struct ImportPageOptions {
    bool addNewAthletes = true;
    bool addNewTeams = true;
    bool matchOnReg = true;
    bool includeSplits = true;
    bool createLeadOff = true;
    bool skipDuplicates = true;
    QString onlyTeamCode;
    std::optional<QUuid> targetMeetID; // none: the meet named in the file
    bool btOnlyFaster = true;
    bool btGroupByDate = true;
    bool btUseSeeds = true;
    bool btRelays = true;
};

class ImportPageModel : public QObject {
    Q_OBJECT
public:
    explicit ImportPageModel(DatabaseStore& store, QObject* parent = nullptr);
    ~ImportPageModel() override;

    // The thirteen cards in column order.
    static const std::vector<ImportCard>& cards();

    ImportPageOptions& options() { return m_options; }
    const ImportPageOptions& options() const { return m_options; }
    // The options of one import; the team code loses its surrounding spaces
    // and tabs.
    ImportOptions importOptions() const;
    ImportRunSettings runSettings() const;

    // "Meet named in the file (create if needed)" (none), then every meet,
    // newest start first.
    std::vector<std::pair<QString, std::optional<QUuid>>> targetMeetChoices() const;

    bool busy() const { return m_busy; }
    const std::optional<ImportReport>& report() const { return m_report; }
    const std::optional<MeetEventsImportRequest>& eventsRequest() const { return m_eventsRequest; }
    // While set, the page asks which part of the document to import.
    const std::optional<ZephanePending>& zkxPending() const { return m_zkxPending; }

    // Reads a meet document (no busy state, no edit) and keeps it for the
    // choice; refuses it through the store's error alert.
    void openZephaneMeet(const QString& path);
    // Imports the chosen part of the waiting document as one edit.
    void importZephaneChoice(ZephaneImportPart part);
    // Drops the waiting document; imports nothing.
    void cancelZephaneChoice();

    // The card's open panel (one file); its completion runs the card's run
    // with the first file. A cancelled panel changes nothing.
    void pick(const ImportCard& card);
    void runCard(const ImportCard& card, const QString& path);
    // Takes the store's pending import, clears it first, and routes it by
    // its extension; nothing when none is pending.
    void handlePendingImport();
    void run(ImportCardRun run, const QString& path, const QString& laterKind = {});

    // The finishing step of every import made on the page.
    void finishImport(const ImportReport& report);
    // The meet events sheet's completion: shown, neither logged nor announced
    // here (the sheet did both).
    void meetEventsImportFinished(const ImportReport& report);
    void clearEventsRequest();

    // Reads a TEAM MANAGER file on a worker thread; back on this thread it
    // opens the options sheet (`tmSheet`) or shows why the file can't be read.
    void previewTeamManagerFile(const QString& path);
    // The options sheet of the last preview; it lives on while its import
    // runs, also after its window closed.
    MdbOptionsSheetModel* tmSheet() const { return m_tmSheet; }

Q_SIGNALS:
    void changed();
    // A meet-events request was made; the page shows the sheet for it.
    void eventsRequestChanged();
    // A preview is ready: the page shows the options sheet for `tmSheet`.
    void tmSheetRequested();
    // A meet document was read (the page asks what to import) or dropped.
    void zkxPendingChanged();

private:
    void showTeamManagerPreview(const QString& chosenPath, std::optional<MdbPreview> preview);

    void runPrepared(const std::function<PreparedImport()>& prepare);
    // "Couldn't import the file": the file needs more memory than there is.
    void showOutOfMemory(const QString& path);
    void runLenex(const QString& path);
    void setBusy(bool busy);

    DatabaseStore& m_store;
    ImportPageOptions m_options;
    bool m_busy = false;
    std::optional<ImportReport> m_report;
    std::optional<MeetEventsImportRequest> m_eventsRequest;
    std::optional<ZephanePending> m_zkxPending;
    // Where archive members are written out, owner only; replaced at the
    // next preview and removed with the page.
    std::unique_ptr<QTemporaryDir> m_tmExtractDir;
    QPointer<MdbOptionsSheetModel> m_tmSheet;
};

// Reads a meet-events file into a request for `targetMeetID` (whether that
// meet still exists is the sheet's to decide); refuses it through the
// store's error alert and gives none.
std::optional<MeetEventsImportRequest> makeMeetEventsRequest(const QString& path,
                                                             const std::optional<QUuid>& targetMeetID,
                                                             DatabaseStore& store);
// The completion of a meet-events open panel: a request from the first path
// handed to `then`; nothing without a path or a request.
void handlePickedMeetEventsFiles(const QStringList& paths, const std::optional<QUuid>& targetMeetID,
                                 DatabaseStore& store, const std::function<void(MeetEventsImportRequest)>& then);

} // namespace qvl
