#include "views/entries/export/entries_csv_export_sheet_model.h"

#include "model/pluralized_count.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/team.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "platform/user_defaults.h"
#include "reports/entries_export/entries_csv_builder.h"
#include "reports/entries_export/entries_csv_template_store.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "views/entries/export/sheet_export_save.h"

#include <algorithm>

namespace qvl {

std::vector<TeamOption> allTeamsOptions(const StoreFace& store)
{
    std::vector<Team> teams(store.db().teams.cbegin(), store.db().teams.cend());
    sortTeamsByCode(teams);
    std::vector<TeamOption> options{{std::nullopt, QStringLiteral("All teams")}};
    for (const Team& team : teams) {
        const TeamPickerRow row = teamPickerRow(team);
        options.push_back({row.id, row.text});
    }
    return options;
}

QString safeFileExtension(const QString& extension)
{
    if (extension.isEmpty() || extension.size() > 16)
        return QStringLiteral("csv");
    for (const QChar c : extension) {
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return QStringLiteral("csv");
    }
    return extension;
}

EntriesCSVExportSheetModel::EntriesCSVExportSheetModel(StoreFace& store, UserDefaults& defaults,
                                                       const QUuid& meetID, const std::optional<QUuid>& teamID)
    : m_store(store), m_defaults(defaults), m_meetID(meetID), m_teamID(teamID)
{
    reloadTemplates();
    m_templateID = EntriesCSVTemplateStore::lastTemplateID(defaults);
    m_nation = defaults.stringValue(nationKey);
}

const Meet* EntriesCSVExportSheetModel::meet() const
{
    return m_store.index().meet(m_meetID);
}

QString EntriesCSVExportSheetModel::meetSubtitle() const
{
    const Meet* m = meet();
    if (!m)
        return {};
    return screenDateRangeText(m->startDate, m->endDate) + QStringLiteral(" \u00B7 ") + courseOptionLabel(m->courseMode.raw);
}

void EntriesCSVExportSheetModel::setTemplateID(const QString& id)
{
    m_templateID = id;
    m_defaults.setValue(EntriesCSVTemplateStore::lastTemplateKey, id);
}

void EntriesCSVExportSheetModel::appear()
{
    const bool listed = std::any_of(m_templates.cbegin(), m_templates.cend(),
                                    [&](const EntriesCSVTemplate& t) { return t.id == m_templateID; });
    if (!listed)
        setTemplateID(EntriesCSVTemplate::general().id);
}

void EntriesCSVExportSheetModel::reloadTemplates()
{
    m_templates = EntriesCSVTemplate::builtIns();
    for (EntriesCSVTemplate& own : EntriesCSVTemplateStore::userTemplates(m_defaults))
        m_templates.push_back(std::move(own));
}

const EntriesCSVTemplate& EntriesCSVExportSheetModel::selectedTemplate() const
{
    for (const EntriesCSVTemplate& t : m_templates) {
        if (t.id == m_templateID)
            return t;
    }
    return EntriesCSVTemplate::general();
}

std::vector<const EntriesCSVTemplate*> EntriesCSVExportSheetModel::builtInTemplates() const
{
    std::vector<const EntriesCSVTemplate*> list;
    for (const EntriesCSVTemplate& t : m_templates) {
        if (t.isBuiltIn)
            list.push_back(&t);
    }
    return list;
}

std::vector<const EntriesCSVTemplate*> EntriesCSVExportSheetModel::userTemplates() const
{
    std::vector<const EntriesCSVTemplate*> list;
    for (const EntriesCSVTemplate& t : m_templates) {
        if (!t.isBuiltIn)
            list.push_back(&t);
    }
    return list;
}

std::vector<TeamOption> EntriesCSVExportSheetModel::teamOptions() const
{
    return allTeamsOptions(m_store);
}

void EntriesCSVExportSheetModel::setNation(const QString& text)
{
    m_nation = text;
    m_defaults.setValue(nationKey, text.toUpper());
}

bool EntriesCSVExportSheetModel::showsNationRow() const
{
    const EntriesCSVTemplate& t = selectedTemplate();
    return t.preamble == EntriesCSVPreamble::splashMeetLine
           || std::any_of(t.columns.cbegin(), t.columns.cend(),
                          [](const EntriesCSVColumn& c) { return c.field == EntriesCSVField::nation; });
}

std::vector<EntryExportRecord> EntriesCSVExportSheetModel::exportRecords() const
{
    const Meet* m = meet();
    if (!m)
        return {};
    const EntriesCSVTemplate& t = selectedTemplate();
    return EntryExportRecord::records(*m, m_teamID, t.includeRelays, t.includeDiving, m_store.db(), m_store.index());
}

QStringList EntriesCSVExportSheetModel::lines() const
{
    const Meet* m = meet();
    if (!m)
        return {};
    const EntriesCSVBuilder builder(selectedTemplate(), *m, m_store.db(), m_store.index(), m_nation.toUpper());
    return builder.lines(exportRecords());
}

QString EntriesCSVExportSheetModel::summaryLine() const
{
    const EntriesCSVTemplate& t = selectedTemplate();
    return pluralizedCount(exportRecords().size(), QStringLiteral("entry row")) + QStringLiteral(". Times are written as ")
           + localized(optionLabel(t.timeStyle)) + QStringLiteral("; no time as \"")
           + (t.noTimeText.isEmpty() ? QStringLiteral("blank") : t.noTimeText) + QStringLiteral("\". Encoding ")
           + localized(optionLabel(t.encoding)) + u'.';
}

QString EntriesCSVExportSheetModel::previewText() const
{
    const QStringList all = lines();
    QString text = all.mid(0, 16).join(u'\n');
    if (all.size() > 16)
        text += QStringLiteral("\n\u2026");
    return text.isEmpty() ? QStringLiteral("(no rows)") : text;
}

QString EntriesCSVExportSheetModel::exportButtonTitle() const
{
    return QStringLiteral("Export ") + safeFileExtension(selectedTemplate().fileExtension).toUpper()
           + QStringLiteral("\u2026");
}

QString EntriesCSVExportSheetModel::fileName() const
{
    const Meet* m = meet();
    const EntriesCSVTemplate& t = selectedTemplate();
    QString templateName = t.name;
    templateName.remove(u'(').remove(u')');
    return sanitizedFileName(m ? m->name : QString()) + QStringLiteral(" - ") + sanitizedFileName(templateName)
           + u'.' + safeFileExtension(t.fileExtension);
}

QByteArray EntriesCSVExportSheetModel::fileBytes() const
{
    const EntriesCSVTemplate& t = selectedTemplate();
    const QString end = t.useCRLF ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QStringList all = lines();
    QString text;
    for (const QString& line : all)
        text += line + end;
    return encode(t.encoding, text);
}

bool EntriesCSVExportSheetModel::exportFile(std::function<void()> saved)
{
    if (!meet() || !m_store.presenter())
        return false;
    // The name and the bytes are fixed now; the sheet may change while the
    // panel is open.
    return saveSheetExport(m_store, {fileName(), fileBytes(), QStringLiteral("Entries spreadsheet")}, std::move(saved));
}

} // namespace qvl
