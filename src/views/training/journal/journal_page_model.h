#pragma once

// The Journal page and its entry editor apart from their widgets. The page
// keeps only IDs (the selection) and the search text (list_page_model.h).
// The editor holds its entry's ID and finds the entry again at every write, so a write after an undo, a merge or a sync that moved the
// entries lands on its own entry or, when the entry is gone, nowhere.
// Adding, duplicating and deleting are named, undoable edits; the editor's
// field writes make no undo step. Main thread only.

#include "model/journal_entry.h"
#include "ui/record_list_page_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QDate;

namespace qvl {

class StoreFace;

class JournalPageModel : public RecordListPageModel<JournalEntry> {
    Q_OBJECT
public:
    explicit JournalPageModel(StoreFace& store, QObject* parent = nullptr);

    // ----- derived -----
    // The entries whose title, text or category holds the lower-cased
    // search (not trimmed), newest first; equal dates in database order.
    QList<JournalEntry> shownEntries() const;
    // The title, or "Untitled".
    static QString rowTitle(const JournalEntry& entry);
    // "Mar 7, 2025 · Taper": the medium date, then the category when set.
    static QString rowDetail(const JournalEntry& entry);
    static QString emptyTitle();
    static QString emptyMessage();
    // Adding is "Add Journal Entry" (a blank entry dated now); a duplicate
    // is dated now and titled " (copy)" (an untitled one "Copy"); deleting
    // asks "Delete 2 journal entries?".
};

class JournalEntryEditorModel {
public:
    JournalEntryEditorModel(StoreFace& store, const QUuid& entryID) : m_store(store), m_entryID(entryID) { }

    const QUuid& entryID() const { return m_entryID; }
    // The entry as stored, or a blank one (never stored) when it is gone.
    JournalEntry entry() const;
    bool exists() const;

    // Field writes ("Edit Journal Entry", a run of typing in one field one
    // step); dropped when the entry is gone or nothing changes.
    void setDay(const QDate& day) const;
    void setTitle(const QString& title) const;
    void setCategory(const QString& category) const;
    void setText(const QString& text) const;

private:
    void update(const std::function<void(JournalEntry&)>& change) const;

    StoreFace& m_store;
    QUuid m_entryID;
};

} // namespace qvl
