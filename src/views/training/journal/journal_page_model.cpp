/*
 * Filters, sorts and labels the journal's entries for the list, and writes one entry's fields back
 * to the store for the editor. The list side gives the shared record page its texts and the
 * functions that renew a duplicate and remove entries, then reads the entries through records().
 * The editor side keeps no copy of its entry: reads and writes look it up by ID in the store's
 * database. The setters pass a small change to update(), which holds the check for a vanished
 * entry.
 */
#include "views/training/journal/journal_page_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/edits/database_operations.h"
#include "store/store_face.h"
#include "store/edits/record_edit.h"
#include "ui/list_commands.h"
#include "views/training/season/season_setup_form_model.h"

#include <algorithm>

namespace qvl {

// ----- the page ----------------------------------------------------------------------------

namespace journal_page_model {
namespace {

// Text and category stay as copied. The new ID matters because the editor finds its entry by ID
// alone. Duplicating "Taper" gives "Taper (copy)", and duplicating that gives "Taper (copy)
// (copy)".
void renewEntry(JournalEntry& copy)
{
    copy.id = QUuid::createUuid();
    copy.date = nowWholeSeconds();
    copy.title = copy.title.isEmpty() ? QStringLiteral("Copy") : copy.title + QStringLiteral(" (copy)");
}

} // namespace
} // namespace journal_page_model

JournalPageModel::JournalPageModel(StoreFace& store, QObject* parent)
    : RecordListPageModel(store, QStringLiteral(" entries selected"),
                          {&TeamDatabase::journal, QStringLiteral("Add Journal Entry"),
                           QStringLiteral("Duplicate Journal Entry"), QStringLiteral("Duplicate Journal Entries"),
                           QStringLiteral("Journal Entry"), QStringLiteral("journal entry"),
                           QStringLiteral("journal entries"), &journal_page_model::renewEntry, &removeJournalEntries},
                          parent)
{
}

QList<JournalEntry> JournalPageModel::shownEntries() const
{
    const QString query = search().toLower();
    QList<JournalEntry> shown;
    for (const JournalEntry& entry : records()) {
        if (query.isEmpty() || entry.title.toLower().contains(query) || entry.text.toLower().contains(query)
            || entry.category.toLower().contains(query))
            shown.append(entry);
    }
    // The comparison must be a strict ">", so equal dates count as ties and the stable sort leaves
    // them in place: A (Mar 7), B (Mar 9), C (Mar 7) becomes B, A, C.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const JournalEntry& a, const JournalEntry& b) { return a.date > b.date; });
    return shown;
}

QString JournalPageModel::rowTitle(const JournalEntry& entry)
{
    // Only the label changes. The stored title stays empty, and the search looks at the stored
    // one.
    return entry.title.isEmpty() ? localized(QStringLiteral("Untitled")) : entry.title;
}

QString JournalPageModel::rowDetail(const JournalEntry& entry)
{
    QString detail = screenDateText(entry.date);
    if (!entry.category.isEmpty())
        detail += QStringLiteral(" \u00b7 ") + entry.category;
    return detail;
}

QString JournalPageModel::emptyTitle()
{
    return localized(QStringLiteral("Journal"));
}

QString JournalPageModel::emptyMessage()
{
    return localized(QStringLiteral("The coach's diary from TEAM MANAGER: practice notes, meet recaps, taper plans "
                                    "\u2014 anything worth writing down, searchable later."));
}

// ----- the editor --------------------------------------------------------------------------

JournalEntry JournalEntryEditorModel::entry() const
{
    const JournalEntry* entry = recordWithID(m_store.db().journal, m_entryID);
    // Returned by value, so a caller holds no pointer into the journal list across an edit. A
    // blank result does not prove the entry is gone; exists() does.
    return entry ? *entry : JournalEntry();
}

bool JournalEntryEditorModel::exists() const
{
    return recordWithID(m_store.db().journal, m_entryID) != nullptr;
}

// The lookup is passed as a function, so the entry is found in the database the edit hands over,
// not through a pointer taken earlier.
void JournalEntryEditorModel::update(const std::function<void(JournalEntry&)>& change) const
{
    // A vanished entry takes no write, so nothing is stamped as changed.
    if (!exists())
        return;
    (void)editStoredRecord(
        m_store, localized(QStringLiteral("Edit Journal Entry")), m_entryID,
        [&](auto& db) { return recordWithID(db.journal, m_entryID); }, change);
}

void JournalEntryEditorModel::setDay(const QDate& day) const
{
    // The date is read inside the edit, so the new value builds on what is stored at that moment,
    // not on what the picker last showed.
    update([&](JournalEntry& e) { e.date = SeasonSetupFormModel::onPickedDay(e.date, day); });
}

void JournalEntryEditorModel::setTitle(const QString& title) const
{
    update([&](JournalEntry& e) { e.title = title; });
}

void JournalEntryEditorModel::setCategory(const QString& category) const
{
    update([&](JournalEntry& e) { e.category = category; });
}

void JournalEntryEditorModel::setText(const QString& text) const
{
    update([&](JournalEntry& e) { e.text = text; });
}

} // namespace qvl
