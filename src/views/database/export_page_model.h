#pragma once

// The Export page without widgets: its choices, the rows of its pickers, the
// card texts, which button is enabled, the choices filled when the page
// comes on screen, and one action per button, each ending in the shared
// save step. The page never changes the database. Main thread only.

#include "io/export_actions.h"
#include "model/meet_picker_row.h"
#include "model/team.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace qvl {

class StoreFace;
class PageNavigation;

// A picker row of a standard or record set.
struct SetPickerRow {
    QString text;
    std::optional<QUuid> id;
    bool operator==(const SetPickerRow&) const = default;
};

class ExportPageModel : public QObject {
    Q_OBJECT
public:
    ExportPageModel(StoreFace& store, PageNavigation& navigation, QObject* parent = nullptr);

    StoreFace& store() const { return m_store; }
    // The clock that names the files; tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The pool the backup is written on; the global pool by default.
    void setThreadPool(QThreadPool* pool) { m_pool = pool; }

    const ExportChoices& choices() const { return m_choices; }
    // Changes the choices (the pickers and switches); emits `changed`.
    void updateChoices(const std::function<void(ExportChoices&)>& change);

    // The page came on screen: the empty meet, team, standard-set and
    // record-set choices are filled (the navigation's meet, else the newest;
    // the first team and sets). Choices already made stay, even stale ones.
    void appeared();

    // ----- picker rows: "Choose…" (none) first -----
    QList<MeetPickerRow> meetRows() const;   // newest first
    QList<TeamPickerRow> teamRows() const;   // in stored order, "CODE — Name"
    QList<SetPickerRow> standardRows() const;
    QList<SetPickerRow> recordRows() const;  // "Name (L)"

    // "TEAM-Entries-Meet-Date.zip with .hy3", with " + .cl2" while on.
    QString entriesSubtitle() const;
    // "Officials…", with ": 2" before the ellipsis once
    // officials are stored for the chosen meet and team.
    QString officialsButtonTitle() const;
    qint64 dsvOfficialsCount() const;

    // ----- enabling -----
    bool meetChosen() const;
    bool teamChosen() const;
    bool canExportEntries() const;       // also the DSV row
    bool canExportResultsZip() const;
    bool canExportResultsSD3() const;    // also ".ev3" and ".zkx"
    bool canExportTeamFiles() const;     // best times, roster zip
    bool canExportStandards() const;
    bool canExportRecords() const;
    // Some team, and a chosen team that still exists; not while one is
    // being written.
    bool canExportBackup() const;
    bool writingBackup() const { return m_writingBackup; }

    // ----- actions -----
    void exportEntriesZip();
    void exportEntriesHY3Only();
    void exportDSVEntries(int version);
    // Asks for the officials sheet of the chosen meet and team.
    void showOfficials();
    void exportResultsZip();
    void exportResultsSD3();
    void exportMeetEvents();
    void exportBestTimes();
    void exportRosterZip();
    void exportAthletesCSV();
    void exportStandards();
    void exportRecords();
    void exportZKMeet();
    // The chosen team, or every team in stored order, written as a phone
    // backup on a worker from the database of the moment, then saved.
    void exportHRNBackup();
    void exportAllTables();

Q_SIGNALS:
    void changed();
    void officialsRequested();

private:
    ExportActions actions();
    // The entries exports of a team with no entries in the meet say so and
    // write nothing; false then.
    bool hasEntriesOrSays();
    // Hands a built package to the save step; a package that cannot be
    // built (a clock the zip format cannot stamp) is reported instead.
    void save(const std::function<std::optional<ExportPackage>(const ExportActions&)>& build);
    void finishBackup(const std::optional<ExportPackage>& package, const QStringList& leftOut,
                      const std::optional<Error>& failure);

    StoreFace& m_store;
    PageNavigation& m_navigation;
    ExportChoices m_choices;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    QThreadPool* m_pool = nullptr;
    bool m_writingBackup = false;
};

} // namespace qvl
