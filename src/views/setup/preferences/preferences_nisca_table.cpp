// The NISCA power-point table of the preferences: its state, and importing
// a table file or removing the imported one.

#include "views/setup/preferences/preferences_page_model.h"

#include "analysis/nisca_table.h"
#include "model/age_group_system.h"
#include "model/dates.h"
#include "model/dd_column.h"
#include "model/meet_scoring_settings.h"
#include "model/localization.h"
#include "model/meet_age_settings.h"
#include "model/reference_lists.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "platform/error.h"
#include "store/repairs/load_time_checks.h"
#include "store/store_presenter.h"
#include "store/history/typing_run.h"
#include "ui/file_dialog_folders.h"
#include "ui/number_field_format.h"
#include "ui/url_opener.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvl {

// Copies the row count and the imported flag out of the shared table. niscaStatus reads these
// copies and not the table, so this has to run after anything that changes the table; it emits no
// signal itself.
void PreferencesPageModel::refreshNISCAState()
{
    const NISCATable& table = NISCATable::shared();
    m_niscaCount = table.rowCount();
    m_niscaImported = table.imported();
}

// `warning` may be null; otherwise it is written on every call, true just when the count is 0. The
// count is tested before the imported flag, so an imported table with no rows still reads as none
// loaded.
QString PreferencesPageModel::niscaStatus(bool* warning) const
{
    if (warning)
        *warning = m_niscaCount == 0;
    if (m_niscaCount == 0)
        return localized(QStringLiteral("No NISCA table loaded. NISCA points are 0 until you import one."));
    if (m_niscaImported)
        return localized(QStringLiteral("Imported NISCA table: %1 cuts")).arg(m_niscaCount);
    return localized(QStringLiteral("NISCA table: %1 cuts")).arg(m_niscaCount);
}

QString PreferencesPageModel::niscaNote() const
{
    return QStringLiteral(
        "Import NISCA's table as a CSV: gender, event, points, time (for example "
        "\u201CF, 100 Free, 200, 47.08\u201D or \u201CM, 200 Medley Relay, 520, 1:30.15\u201D). An imported table "
        "is saved on this computer and used by every database.");
}

// Returns nullopt when the file cannot be opened or is over the size limit; callers cannot tell
// the two apart.
std::optional<QString> PreferencesPageModel::readTableFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Refuses an oversized file before any of it is read into memory.
    if (file.size() > NISCATable::maxFileBytes)
        return std::nullopt;
    // Asking for one byte more than the limit catches a file that grew after the size test or
    // whose reported size was too low. A file of exactly maxFileBytes passes; one byte more makes
    // the result too long, and it is refused instead of being cut off and parsed as a shorter
    // table.
    const QByteArray bytes = file.read(NISCATable::maxFileBytes + 1);
    if (bytes.size() > NISCATable::maxFileBytes)
        return std::nullopt;
    return decodeNISCATableText(bytes);
}

// Runs choose, read, parse and report in that order. Each failure shows one error and returns
// before the cached state is refreshed; without a presenter, or when the choice is cancelled, it
// ends silently.
void PreferencesPageModel::importNISCATable()
{
    StorePresenter* presenter = m_store.presenter();
    if (!presenter)
        return;
    const std::optional<QString> path = presenter->chooseOpenFile(
        localized(QStringLiteral("Import NISCA Table…")),
        {QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("txt")}, QString());
    if (!path || path->isEmpty())
        return;
    const QString title = QStringLiteral("NISCA table");
    const QString name = QFileInfo(*path).fileName();
    const std::optional<QString> text = readTableFile(*path);
    if (!text) {
        m_store.showError(title, localized(QStringLiteral("Couldn't read ")) + name + QLatin1Char('.'));
        return;
    }
    NISCATable::ParseResult result;
    try {
        result = NISCATable::shared().importCSV(*text);
    } catch (const Error& error) {
        m_store.showError(title, localized(QStringLiteral("Couldn't save the NISCA table: ")) + error.detail());
        return;
    }
    // The file was readable but held no cut, so the error names the four columns expected.
    if (result.rows.empty()) {
        m_store.showError(title, localized(QStringLiteral("No NISCA cuts found in ")) + name +
                                     localized(QStringLiteral(". Expected: gender, event, points, time.")));
        return;
    }
    refreshNISCAState();
    QString detail = localized(QStringLiteral("Imported %1 NISCA cuts.")).arg(qint64(result.rows.size()));
    if (!result.unreadableLines.empty()) {
        // At most 12 line numbers are listed. With 15 skipped lines the first 12 appear followed
        // by an ellipsis; with exactly 12 there is no ellipsis.
        QStringList numbers;
        for (size_t i = 0; i < result.unreadableLines.size() && i < 12; ++i)
            numbers << QString::number(result.unreadableLines[i]);
        QString list = numbers.join(QStringLiteral(", "));
        if (result.unreadableLines.size() > 12)
            list += QChar(0x2026);
        detail += QLatin1Char(' ') + localized(QStringLiteral("Skipped lines: %1.")).arg(list);
    }
    // Nothing here rescores a meet, so the message ends by naming the command that does.
    detail += QLatin1Char(' ') + localized(QStringLiteral("Run \"Recalculate power points\" on a meet to rescore it."));
    m_store.postMessage(title, detail);
}

// Returns true only when the table was imported, the user confirmed and the table is gone
// afterwards.
bool PreferencesPageModel::removeImportedNISCATable()
{
    // The copies may be older than the shared table, so they are renewed before the imported flag
    // decides whether there is anything to remove.
    refreshNISCAState();
    if (!m_niscaImported)
        return false;
    StorePresenter* presenter = m_store.presenter();
    if (!presenter)
        return false;
    // No table ships with the program, so removing the imported one leaves
    // none: NISCA points become 0 until another is imported.
    const int choice = presenter->askWithRoles(
        localized(QStringLiteral("Remove the imported NISCA table?")),
        localized(QStringLiteral("No NISCA table will be loaded and NISCA points will be 0 in every database on this "
                                 "computer until you import one again.")),
        {AlertButton{localized(QStringLiteral("Remove Table")), AlertButtonRole::destructive},
         AlertButton{localized(QStringLiteral("Cancel")), AlertButtonRole::cancel, true}});
    // The answer is the position of the button in the list above, 0 being "Remove Table".
    // Reordering the buttons would turn a cancel into a removal.
    if (choice != 0)
        return false;
    NISCATable::shared().revertToBuiltInTable();
    // Reading the state again is how success is judged: an imported flag that is still set means
    // the removal failed. The signal goes out before that test, so the page updates in either
    // case.
    refreshNISCAState();
    Q_EMIT changed();
    if (m_niscaImported) {
        m_store.showError(QStringLiteral("NISCA table"),
                          localized(QStringLiteral("Couldn't remove the imported NISCA table.")));
        return false;
    }
    return true;
}

} // namespace qvl
