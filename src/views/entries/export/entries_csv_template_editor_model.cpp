/*
 * Keeps the list of templates and one working copy, m_draft, and writes that copy to the store as
 * it changes. Column and setting changes are made on a copy of the draft and handed to setDraft(),
 * which replaces m_draft and passes it to saveDraft(). Selecting goes through reload(), which
 * reads the list from the store again and loads the match into the draft. New and duplicated
 * templates must therefore be stored before they are selected. The selected column is kept by id,
 * so it survives reordering.
 */
#include "views/entries/export/entries_csv_template_editor_model.h"

#include "platform/user_defaults.h"
#include "reports/entries_export/entries_csv_template_store.h"
#include "ui/alerts.h"

#include <algorithm>

namespace qvl {

// An empty confirm falls back to the application's alert, so m_confirm can always be called. Only
// the id of the last template is taken here; the draft stays the general template until appear()
// or select() loads that id.
EntriesCSVTemplateEditorModel::EntriesCSVTemplateEditorModel(UserDefaults& defaults, Confirm confirm)
    : m_defaults(defaults), m_confirm(confirm ? std::move(confirm) : Confirm(&runConfirmAlert)),
      m_draft(EntriesCSVTemplate::general())
{
    reloadList();
    m_selectedID = EntriesCSVTemplateStore::lastTemplateID(defaults);
}

QString EntriesCSVTemplateEditorModel::builtInBanner()
{
    return QStringLiteral("Built-in templates can't be changed. Duplicate it to make your own copy.");
}

QString EntriesCSVTemplateEditorModel::autosaveNote()
{
    return QStringLiteral("Changes to your own templates are saved automatically. Templates belong to this computer, "
                          "not to one database.");
}

QString EntriesCSVTemplateEditorModel::columnsSubtitle()
{
    return QStringLiteral("Rename a header in place, drag to reorder. Relay swimmer columns take a swimmer number "
                          "(1\u20134); athlete columns are blank on relay rows.");
}

QString EntriesCSVTemplateEditorModel::columnsTitle() const
{
    return QStringLiteral("Columns (") + QString::number(m_draft.columns.size()) + u')';
}

QString EntriesCSVTemplateEditorModel::columnLabel(const EntriesCSVColumn& column)
{
    QString text = label(column.field);
    // The leg is shown only for relay-swimmer fields; other columns also hold a leg, but it says
    // nothing about them.
    if (isLegField(column.field))
        text += u' ' + QString::number(column.leg);
    return text;
}

// The pointers refer into m_templates and dangle once reloadList() runs, which selecting, adding,
// duplicating and deleting all cause. Fetch them again after such a call.
std::vector<const EntriesCSVTemplate*> EntriesCSVTemplateEditorModel::builtInTemplates() const
{
    std::vector<const EntriesCSVTemplate*> list;
    for (const EntriesCSVTemplate& t : m_templates) {
        if (t.isBuiltIn)
            list.push_back(&t);
    }
    return list;
}

std::vector<const EntriesCSVTemplate*> EntriesCSVTemplateEditorModel::userTemplates() const
{
    std::vector<const EntriesCSVTemplate*> list;
    for (const EntriesCSVTemplate& t : m_templates) {
        if (!t.isBuiltIn)
            list.push_back(&t);
    }
    return list;
}

void EntriesCSVTemplateEditorModel::reloadList()
{
    // Built-ins go first because reload() falls back to the front of this list.
    m_templates = EntriesCSVTemplate::builtIns();
    for (EntriesCSVTemplate& own : EntriesCSVTemplateStore::userTemplates(m_defaults))
        m_templates.push_back(std::move(own));
}

void EntriesCSVTemplateEditorModel::select(const std::optional<QString>& id)
{
    m_selectedID = id;
    reload(id);
}

// On a match m_selectedID is left alone, so the caller sets it beforehand, as select() does. With
// no id, or one no longer in the list, the first template is loaded and its id becomes the
// selection.
void EntriesCSVTemplateEditorModel::reload(const std::optional<QString>& id)
{
    reloadList();
    const auto found = std::find_if(m_templates.cbegin(), m_templates.cend(),
                                    [&](const EntriesCSVTemplate& t) { return id && t.id == *id; });
    if (found != m_templates.cend()) {
        setDraft(*found);
    } else if (!m_templates.empty()) {
        const EntriesCSVTemplate first = m_templates.front();
        m_selectedID = first.id;
        setDraft(first);
    }
    // A column selection belongs to the template that was shown before, so it does not carry over
    // to the newly loaded one.
    m_selectedColumnID.reset();
}

void EntriesCSVTemplateEditorModel::setDraft(EntriesCSVTemplate draft)
{
    // The extension follows the separator: a tab-separated file is text.
    if (draft.delimiter != m_draft.delimiter)
        draft.fileExtension = draft.delimiter == EntriesCSVDelimiter::tab ? QStringLiteral("txt") : QStringLiteral("csv");
    // Compared before the move, while m_draft still holds the old state. One of the user's own
    // templates goes on to saveDraft() even when nothing differs.
    const bool changed = !(draft == m_draft);
    m_draft = std::move(draft);
    if (changed || !m_draft.isBuiltIn)
        saveDraft();
}

// The change runs on a copy because setDraft() needs the old draft to notice a new separator.
// Altering m_draft directly would miss that and would not be stored.
void EntriesCSVTemplateEditorModel::edit(const std::function<void(EntriesCSVTemplate&)>& change)
{
    EntriesCSVTemplate next = m_draft;
    change(next);
    setDraft(std::move(next));
}

void EntriesCSVTemplateEditorModel::saveDraft()
{
    if (m_draft.isBuiltIn)
        return;
    const std::vector<EntriesCSVTemplate> stored = EntriesCSVTemplateStore::userTemplates(m_defaults);
    // Only a template already in the store is overwritten; an id that is absent is not added again
    // by a late change.
    if (std::none_of(stored.cbegin(), stored.cend(), [&](const EntriesCSVTemplate& t) { return t.id == m_draft.id; }))
        return;
    EntriesCSVTemplateStore::save(m_draft, m_defaults);
    // Only the name is brought up to date in the list, so the other settings of this entry can lag
    // behind the draft until the next reloadList(). Read current settings from draft().
    for (EntriesCSVTemplate& t : m_templates) {
        if (t.id == m_draft.id) {
            if (t.name != m_draft.name)
                t.name = m_draft.name;
            break;
        }
    }
}

bool EntriesCSVTemplateEditorModel::canDelete() const
{
    if (m_draft.isBuiltIn)
        return false;
    // Asks the store rather than m_templates, so a template that has since gone from it does not
    // count as deletable.
    const std::vector<EntriesCSVTemplate> stored = EntriesCSVTemplateStore::userTemplates(m_defaults);
    return std::any_of(stored.cbegin(), stored.cend(), [&](const EntriesCSVTemplate& t) { return t.id == m_draft.id; });
}

void EntriesCSVTemplateEditorModel::duplicateDraft()
{
    const EntriesCSVTemplate copy = m_draft.duplicated(m_draft.name + QStringLiteral(" (copy)"));
    // Stored before select(), which looks the id up in a freshly read list; otherwise the fallback
    // template would be shown.
    EntriesCSVTemplateStore::save(copy, m_defaults);
    reloadList();
    select(copy.id);
}

void EntriesCSVTemplateEditorModel::newTemplate()
{
    EntriesCSVTemplate t;
    t.id = uuidText(QUuid::createUuid());
    t.name = QStringLiteral("New Template");
    t.notes.clear();
    t.isBuiltIn = false;
    const auto column = [](EntriesCSVField field, const char* header) {
        EntriesCSVColumn c;
        c.id = QUuid::createUuid();
        c.field = field;
        c.header = QString::fromUtf8(header);
        c.leg = 1;
        return c;
    };
    t.columns = {column(EntriesCSVField::eventNumber, "Event #"), column(EntriesCSVField::eventName, "Event"),
                 column(EntriesCSVField::fullName, "Name"), column(EntriesCSVField::entryTime, "Entry Time")};
    t.rowMode = EntriesCSVRowMode::perEntry;
    t.delimiter = EntriesCSVDelimiter::comma;
    t.includeHeader = true;
    t.preamble = EntriesCSVPreamble::none;
    t.dateStyle = EntriesCSVDateStyle::monthDayYearSlash;
    t.yearStyle = EntriesCSVYearStyle::gregorian;
    t.timeStyle = EntriesCSVTimeStyle::minutesWhenNeeded;
    t.noTimeText = QStringLiteral("NT");
    t.nameOrder = EntriesCSVNameOrder::lastCommaFirst;
    t.genderStyle = EntriesCSVGenderStyle::letter;
    t.strokeStyle = EntriesCSVStrokeStyle::english;
    t.includeRelays = true;
    t.includeDiving = false;
    t.encoding = EntriesCSVEncoding::utf8BOM;
    t.useCRLF = true;
    t.fileExtension = QStringLiteral("csv");
    EntriesCSVTemplateStore::save(t, m_defaults);
    reloadList();
    select(t.id);
}

bool EntriesCSVTemplateEditorModel::deleteDraft()
{
    if (!canDelete())
        return false;
    if (!m_confirm(QStringLiteral("Delete \"") + m_draft.name + QStringLiteral("\"?"),
                   QStringLiteral("This template is removed from this computer."), QStringLiteral("Delete")))
        return false;
    const QString id = m_draft.id;
    EntriesCSVTemplateStore::remove(id, m_defaults);
    // The remembered last template must not name the one just removed, so it is pointed at the
    // general template.
    if (EntriesCSVTemplateStore::lastTemplateID(m_defaults) == id)
        m_defaults.setValue(EntriesCSVTemplateStore::lastTemplateKey, EntriesCSVTemplate::general().id);
    reloadList();
    // Also replaces m_draft, which still holds the deleted template until here.
    select(EntriesCSVTemplate::general().id);
    return true;
}

void EntriesCSVTemplateEditorModel::addColumn(EntriesCSVField field)
{
    EntriesCSVTemplate next = m_draft;
    qint64 leg = 1;
    if (isLegField(field)) {
        qint64 highest = 0;
        for (const EntriesCSVColumn& c : next.columns) {
            if (c.field == field)
                highest = std::max(highest, c.leg);
        }
        // One above the highest leg this field already has, capped at 4: legs 1 and 2 give 3, legs
        // 1 and 3 give 4 without filling the gap, and a further column after 4 gets 4 again.
        leg = std::min<qint64>(highest + 1, 4);
    }
    EntriesCSVColumn column;
    column.id = QUuid::createUuid();
    column.field = field;
    column.leg = leg;
    column.header = isLegField(field) ? defaultHeader(field) + u' ' + QString::number(leg) : defaultHeader(field);
    // Goes in right after the selected column, or at the end when none is selected or its id is
    // not in this draft.
    auto at = next.columns.end();
    if (m_selectedColumnID) {
        const auto selected = std::find_if(next.columns.begin(), next.columns.end(),
                                           [&](const EntriesCSVColumn& c) { return c.id == *m_selectedColumnID; });
        if (selected != next.columns.end())
            at = selected + 1;
    }
    next.columns.insert(at, column);
    setDraft(std::move(next));
    // Selecting the new column makes several additions in a row land one below the other in the
    // order they were added.
    m_selectedColumnID = column.id;
}

void EntriesCSVTemplateEditorModel::moveSelectedColumn(int step)
{
    if (!m_selectedColumnID)
        return;
    const auto& columns = m_draft.columns;
    const auto found = std::find_if(columns.cbegin(), columns.cend(),
                                    [&](const EntriesCSVColumn& c) { return c.id == *m_selectedColumnID; });
    if (found == columns.cend())
        return;
    const qsizetype from = found - columns.cbegin();
    const qsizetype to = from + step;
    // Stepping past either end does nothing, for example row 0 with step -1.
    if (to < 0 || to >= qsizetype(columns.size()))
        return;
    EntriesCSVTemplate next = m_draft;
    std::swap(next.columns[size_t(from)], next.columns[size_t(to)]);
    setDraft(std::move(next));
}

void EntriesCSVTemplateEditorModel::removeSelectedColumn()
{
    if (!m_selectedColumnID)
        return;
    EntriesCSVTemplate next = m_draft;
    const QUuid id = *m_selectedColumnID;
    std::erase_if(next.columns, [&](const EntriesCSVColumn& c) { return c.id == id; });
    setDraft(std::move(next));
    // With no selection left, the next addColumn() appends at the end.
    m_selectedColumnID.reset();
}

void EntriesCSVTemplateEditorModel::moveColumns(const std::vector<int>& rows, int destination)
{
    EntriesCSVTemplate next = m_draft;
    const int count = int(next.columns.size());
    std::vector<int> sorted;
    for (int row : rows) {
        // Rows outside the list and repeated rows are dropped.
        if (row >= 0 && row < count && std::find(sorted.begin(), sorted.end(), row) == sorted.end())
            sorted.push_back(row);
    }
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty())
        return;
    // The destination counts rows as they were before the move; a value equal to count means the
    // end.
    destination = std::clamp(destination, 0, count);
    std::vector<EntriesCSVColumn> moved;
    std::vector<EntriesCSVColumn> rest;
    int before = 0; // moved rows above the destination
    for (int i = 0; i < count; ++i) {
        if (std::binary_search(sorted.begin(), sorted.end(), i)) {
            moved.push_back(next.columns[size_t(i)]);
            if (i < destination)
                ++before;
        } else {
            rest.push_back(next.columns[size_t(i)]);
        }
    }
    // Taking out moved rows above the destination shifts it up by that many. With A B C D E, rows
    // 0 and 2 and destination 4, before is 2 and at is 2, so B D E becomes B D A C E.
    const int at = destination - before;
    rest.insert(rest.begin() + at, moved.begin(), moved.end());
    next.columns = std::move(rest);
    setDraft(std::move(next));
}

// Shared by the three setters below. An unknown id changes and stores nothing.
void EntriesCSVTemplateEditorModel::editColumn(const QUuid& id, const std::function<void(EntriesCSVColumn&)>& change)
{
    EntriesCSVTemplate next = m_draft;
    for (EntriesCSVColumn& c : next.columns) {
        if (c.id == id) {
            change(c);
            setDraft(std::move(next));
            // Must leave the loop here, since next has been moved from.
            return;
        }
    }
}

void EntriesCSVTemplateEditorModel::setColumnHeader(const QUuid& id, const QString& header)
{
    editColumn(id, [&](EntriesCSVColumn& c) { c.header = header; });
}

void EntriesCSVTemplateEditorModel::setColumnLeg(const QUuid& id, qint64 leg)
{
    // Held to swimmers 1 to 4: 0 becomes 1 and 9 becomes 4.
    editColumn(id, [&](EntriesCSVColumn& c) { c.leg = std::clamp<qint64>(leg, 1, 4); });
}

void EntriesCSVTemplateEditorModel::setColumnText(const QUuid& id, const QString& text)
{
    editColumn(id, [&](EntriesCSVColumn& c) { c.text = text; });
}

} // namespace qvl
