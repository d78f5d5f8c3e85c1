/*
 * Turns one meet's entries into the preview lines, the CSV bytes and the printable page of the
 * Japanese entry sheet. Each call finds the meet by its id, gathers the records for the chosen
 * team and gives them to a JapanEntrySheet made on the spot, so preview, file and print draw on
 * the same source and nothing here can go stale. The time format and the encoding live in the user
 * defaults, while the team lives only in this object. Without a meet the row methods return empty
 * lists, and saving and printing return false.
 */
#include "views/entries/export/japan_entry_sheet_export_model.h"

#include "model/team_database.h"
#include "model/text_fields.h"
#include "platform/user_defaults.h"
#include "reports/entries_export/entries_csv_template.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "views/entries/export/entries_report_opener.h"
#include "views/entries/export/sheet_export_save.h"

#include <algorithm>

namespace qvl {

JapanEntrySheetExportModel::JapanEntrySheetExportModel(StoreFace& store, UserDefaults& defaults,
                                                       const QUuid& meetID, const std::optional<QUuid>& teamID)
    : m_store(store), m_defaults(defaults), m_meetID(meetID), m_teamID(teamID)
{
}

QString JapanEntrySheetExportModel::description()
{
    return QStringLiteral(
        "Individual entries grouped by swimmer (種目 → 距離 → 使用タイム → エントリータイム → クラス), then relays (性別 → "
        "種目 → 距離 → チーム名 → エントリータイム → クラス). Web-SWMSYS has no file upload for entries, so keep this "
        "beside you while entering. 競技者番号 comes from each athlete's Federation ID; カナ from Name (Kana).");
}

QString JapanEntrySheetExportModel::missingNumberWarning()
{
    return QStringLiteral("Some swimmers have no 競技者番号. Add it as the athlete's Federation ID.");
}

std::vector<std::pair<QString, QString>> JapanEntrySheetExportModel::timeFormatOptions()
{
    // The raw values are what the user defaults store, so changing them would lose saved choices.
    // The dialog also relies on padded coming first.
    return {{QStringLiteral("padded"), QStringLiteral("mm:ss.00  (01:05.32, 00:28.45)")},
            {QStringLiteral("manual"), QStringLiteral("m:ss.00  (1:05.32, 28.45)")}};
}

const Meet* JapanEntrySheetExportModel::meet() const
{
    // Callers ask again at each use and do not keep the pointer, since an edit of the store may
    // replace or delete the meet.
    return m_store.index().meet(m_meetID);
}

QString JapanEntrySheetExportModel::timeFormatRaw() const
{
    // Returns the stored text as it is, even when unknown; timeFormat() is what turns an unknown
    // value into padded.
    return m_defaults.stringValue(timeFormatKey, QStringLiteral("padded"));
}

void JapanEntrySheetExportModel::setTimeFormatRaw(const QString& raw)
{
    m_defaults.setValue(timeFormatKey, raw);
}

JapanEntrySheet::TimeFormat JapanEntrySheetExportModel::timeFormat() const
{
    return timeFormatRaw() == QLatin1String("manual") ? JapanEntrySheet::TimeFormat::manual
                                                      : JapanEntrySheet::TimeFormat::padded;
}

bool JapanEntrySheetExportModel::useShiftJIS() const
{
    return m_defaults.boolValue(shiftJISKey, false);
}

void JapanEntrySheetExportModel::setUseShiftJIS(bool on)
{
    m_defaults.setValue(shiftJISKey, on);
}

std::vector<EntryExportRecord> JapanEntrySheetExportModel::records() const
{
    const Meet* m = meet();
    if (!m)
        return {};
    // Individual and relay rows are both drawn from this one list, so a change of team affects
    // both sections, the file and the print alike.
    return EntryExportRecord::records(*m, m_teamID, true, false, m_store.db(), m_store.index());
}

std::vector<JapanEntrySheet::IndividualRow> JapanEntrySheetExportModel::individualRows() const
{
    const Meet* m = meet();
    if (!m)
        return {};
    return JapanEntrySheet(*m, m_store.db(), m_store.index(), timeFormat()).individualRows(records());
}

std::vector<JapanEntrySheet::RelayRow> JapanEntrySheetExportModel::relayRows() const
{
    const Meet* m = meet();
    if (!m)
        return {};
    return JapanEntrySheet(*m, m_store.db(), m_store.index(), timeFormat()).relayRows(records());
}

bool JapanEntrySheetExportModel::showsWarning() const
{
    // One individual row without a number is enough. Relay rows are not looked at.
    const auto rows = individualRows();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [](const JapanEntrySheet::IndividualRow& r) { return r.registrationNo.isEmpty(); });
}

QString JapanEntrySheetExportModel::individualSectionTitle() const
{
    // Counts rows and not swimmers: two swimmers with three events each give 6.
    return QStringLiteral("個人種目 (") + QString::number(individualRows().size()) + u')';
}

QString JapanEntrySheetExportModel::relaySectionTitle() const
{
    const auto rows = relayRows();
    if (rows.empty())
        return {};
    return QStringLiteral("リレー種目 (") + QString::number(rows.size()) + u')';
}

std::vector<JapanPreviewRow> JapanEntrySheetExportModel::individualPreview() const
{
    const QString gap = QStringLiteral("  ");
    std::vector<JapanPreviewRow> lines;
    const auto rows = individualRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const JapanEntrySheet::IndividualRow& row = rows[i];
        JapanPreviewRow line;
        // Compares with the previous row only, so it counts on a swimmer's rows standing together.
        // Swimmer numbers 1, 1, 2 give headers on the first and third rows. The test for i == 0
        // must come first, as it keeps rows[i - 1] inside the list.
        if (i == 0 || rows[i - 1].swimmerNo != row.swimmerNo)
            line.header = QString::number(row.swimmerNo) + QStringLiteral(". ") + row.name + gap + row.kana + gap
                          + row.registrationNo;
        line.detail = row.stroke + gap + row.distance + gap + row.timeSource + gap + row.entryTime + gap
                      + row.classLabel + gap + QStringLiteral("(#") + row.eventNumber + u')';
        lines.push_back(line);
    }
    return lines;
}

std::vector<JapanRelayPreviewRow> JapanEntrySheetExportModel::relayPreview() const
{
    const QString gap = QStringLiteral("  ");
    std::vector<JapanRelayPreviewRow> lines;
    for (const JapanEntrySheet::RelayRow& row : relayRows()) {
        // A relay without an entry time shows a dash, so that the line still has something in the
        // time's place.
        lines.push_back({row.gender + gap + row.stroke + gap + row.distance + gap + row.teamName,
                         (row.entryTime.isEmpty() ? QStringLiteral("\u2014") : row.entryTime) + gap + row.classLabel
                             + gap + u'(' + row.swimmers.join(QStringLiteral(" / ")) + u')'});
    }
    return lines;
}

QString JapanEntrySheetExportModel::fileName() const
{
    const Meet* m = meet();
    // The meet's name is typed by users and may hold characters a file name cannot, so it is
    // cleaned before the fixed ending is added.
    return sanitizedFileName(m ? m->name : QString()) + QStringLiteral(" - エントリー表 (Web-SWMSYS).csv");
}

QByteArray JapanEntrySheetExportModel::fileBytes() const
{
    const Meet* m = meet();
    if (!m)
        return {};
    const JapanEntrySheet sheet(*m, m_store.db(), m_store.index(), timeFormat());
    // Without Shift_JIS the file is UTF-8 with a byte order mark, by which spreadsheet programs
    // such as Excel recognise the encoding.
    return encode(useShiftJIS() ? EntriesCSVEncoding::shiftJIS : EntriesCSVEncoding::utf8BOM,
                  sheet.csvText(records()));
}

bool JapanEntrySheetExportModel::saveCSV(std::function<void()> saved)
{
    // Checked before the file is built: without a meet fileBytes() is empty and an empty file
    // would be offered, and without a presenter there is no panel to show.
    if (!meet() || !m_store.presenter())
        return false;
    return saveSheetExport(m_store, {fileName(), fileBytes(), QStringLiteral("Japan entry sheet")}, std::move(saved));
}

bool JapanEntrySheetExportModel::printSheet() const
{
    const Meet* m = meet();
    const std::vector<EntryExportRecord> all = records();
    // An empty std::function tests as false, and calling it would throw, so the opener is checked
    // before the page is built. records() copes with a missing meet, so it may run ahead of this
    // test.
    if (!m || all.empty() || !entriesReportOpener())
        return false;
    const JapanEntrySheet sheet(*m, m_store.db(), m_store.index(), timeFormat());
    entriesReportOpener()(sheet.htmlReport(all), m_store.db());
    return true;
}

} // namespace qvl
