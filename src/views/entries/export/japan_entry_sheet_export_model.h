#pragma once
// The Japanese entry sheet apart from its widgets: the team, the time
// format and the Shift_JIS switch (both remembered on this computer), the
// preview's rows and texts, and saving or printing the sheet. Everything is
// built again from the store's current database at each call. Main thread
// only.

#include "reports/entries_export/entry_export_record.h"
#include "reports/entries_export/japan_entry_sheet.h"
#include "views/entries/export/entries_csv_export_sheet_model.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class UserDefaults;

// One preview line of the individual section: the swimmer's header line on
// the first row of a swimmer (else empty), then the detail line.
struct JapanPreviewRow {
    QString header;
    QString detail;
    bool operator==(const JapanPreviewRow&) const = default;
};

struct JapanRelayPreviewRow {
    QString title;
    QString detail;
    bool operator==(const JapanRelayPreviewRow&) const = default;
};

class JapanEntrySheetExportModel {
public:
    static inline const QString timeFormatKey = QStringLiteral("qvl.japanEntrySheet.timeFormat");
    static inline const QString shiftJISKey = QStringLiteral("qvl.japanEntrySheet.shiftJIS");

    JapanEntrySheetExportModel(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                               const std::optional<QUuid>& teamID);

    static QString title() { return QStringLiteral("Japan Entry Sheet (Web-SWMSYS)"); }
    static QString description();
    static QString missingNumberWarning();
    // The two options of the time picker: raw value and text.
    static std::vector<std::pair<QString, QString>> timeFormatOptions();

    const Meet* meet() const;
    const std::optional<QUuid>& teamID() const { return m_teamID; }
    void setTeamID(const std::optional<QUuid>& teamID) { m_teamID = teamID; }
    std::vector<TeamOption> teamOptions() const { return allTeamsOptions(m_store); }

    QString timeFormatRaw() const;
    void setTimeFormatRaw(const QString& raw);
    // Manual only for "manual"; padded for anything else.
    JapanEntrySheet::TimeFormat timeFormat() const;
    bool useShiftJIS() const;
    void setUseShiftJIS(bool on);

    std::vector<EntryExportRecord> records() const;
    std::vector<JapanEntrySheet::IndividualRow> individualRows() const;
    std::vector<JapanEntrySheet::RelayRow> relayRows() const;
    bool showsWarning() const;
    QString individualSectionTitle() const;
    // Empty when there is no relay row (no section).
    QString relaySectionTitle() const;
    std::vector<JapanPreviewRow> individualPreview() const;
    std::vector<JapanRelayPreviewRow> relayPreview() const;
    bool canExport() const { return !records().empty(); }

    QString fileName() const;
    QByteArray fileBytes() const;
    // As the export sheet's: false when no panel was offered.
    bool saveCSV(std::function<void()> saved = {});
    // Builds the printable page and hands it to the report opener; false
    // without a meet, a record or an opener.
    bool printSheet() const;

private:
    StoreFace& m_store;
    UserDefaults& m_defaults;
    QUuid m_meetID;
    std::optional<QUuid> m_teamID;
};

} // namespace qvl
