#pragma once
// The entries spreadsheet export sheet apart from its widgets: the chosen
// template (remembered on this computer at every change), the team, the
// nation code (remembered upper-cased), the summary line, the preview of the
// file's first lines, the suggested file name and the bytes, and the save
// through the store's save panel. The database is only read. Main thread
// only.

#include "reports/entries_export/entries_csv_template.h"
#include "reports/entries_export/entry_export_record.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class UserDefaults;
struct Meet;

// One option of a team picker: none for "All teams".
struct TeamOption {
    std::optional<QUuid> id;
    QString title;
    bool operator==(const TeamOption&) const = default;
};
// "All teams", then every team of the database by code.
std::vector<TeamOption> allTeamsOptions(const StoreFace& store);

// A file extension taken from stored settings is safe in a file name only
// when it is 1 to 16 ASCII letters and digits; anything else gives "csv".
QString safeFileExtension(const QString& extension);

class EntriesCSVExportSheetModel {
public:
    static inline const QString nationKey = QStringLiteral("qvl.entriesCSVNationCode");

    EntriesCSVExportSheetModel(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                               const std::optional<QUuid>& teamID);

    static QString title() { return QStringLiteral("Export Entries Spreadsheet"); }
    const Meet* meet() const;
    // "Mar 1–2, 2026 · Short course yards" under the meet's name.
    QString meetSubtitle() const;

    // ----- choices -----
    const std::vector<EntriesCSVTemplate>& templates() const { return m_templates; }
    const QString& templateID() const { return m_templateID; }
    void setTemplateID(const QString& id);
    // The sheet came on screen: a template that is no longer listed gives
    // way to the General Entry List.
    void appear();
    // The editor closed: the list is read again; the choice stays.
    void reloadTemplates();
    // The chosen template, else the General Entry List.
    const EntriesCSVTemplate& selectedTemplate() const;
    std::vector<const EntriesCSVTemplate*> builtInTemplates() const;
    std::vector<const EntriesCSVTemplate*> userTemplates() const;

    const std::optional<QUuid>& teamID() const { return m_teamID; }
    void setTeamID(const std::optional<QUuid>& teamID) { m_teamID = teamID; }
    std::vector<TeamOption> teamOptions() const;

    const QString& nation() const { return m_nation; }
    void setNation(const QString& text);
    bool showsNationRow() const;

    // ----- what the sheet shows -----
    std::vector<EntryExportRecord> exportRecords() const;
    QString summaryLine() const;
    QString previewText() const;
    QString exportButtonTitle() const;
    bool canExport() const { return !exportRecords().empty(); }

    // ----- the file -----
    QString fileName() const;
    QByteArray fileBytes() const;
    // Offers the file in the store's save panel. `saved` runs once the file
    // was written (after the toast); nothing runs when the user cancels or
    // the write fails (the panel has said why). False when no panel was
    // offered: the meet is gone or the store has no presenter.
    bool exportFile(std::function<void()> saved);

private:
    QStringList lines() const;

    StoreFace& m_store;
    UserDefaults& m_defaults;
    QUuid m_meetID;
    std::optional<QUuid> m_teamID;
    std::vector<EntriesCSVTemplate> m_templates;
    QString m_templateID;
    QString m_nation;
};

} // namespace qvl
