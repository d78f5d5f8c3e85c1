#pragma once

// The Journal page and its entry editor apart from their widgets. The page
// keeps only IDs (the selection) and the search text; every read takes the
// open database. The editor holds its entry's ID and finds the entry again
// at every write, so a write after an undo, a merge or a sync that moved
// the entries lands on its own entry or, when the entry is gone, nowhere.
// Adding, duplicating and deleting are named, undoable edits; the editor's
// field writes make no undo step. Main thread only.

#include "model/journal_entry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QDate;

namespace qvl {

class DatabaseStore;

class JournalPageModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete with the question and its detail; true to delete.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;
    enum class Detail { editor, multiSelection, empty };

    explicit JournalPageModel(DatabaseStore& store, QObject* parent = nullptr);

    DatabaseStore& store() const { return m_store; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- state -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);

    // ----- derived -----
    // The entries whose title, text or category holds the lower-cased
    // search (not trimmed), newest first; equal dates in database order.
    QList<JournalEntry> shownEntries() const;
    // The title, or "Untitled".
    static QString rowTitle(const JournalEntry& entry);
    // "Mar 7, 2025 · Taper": the medium date, then the category when set.
    static QString rowDetail(const JournalEntry& entry);
    Detail detail() const;
    // The one selected ID when its entry exists.
    std::optional<QUuid> editedEntry() const;
    static QString emptyTitle();
    static QString emptyMessage();
    // "3 entries selected": selected IDs, found or not.
    QString multiSelectionTitle() const;
    static QString multiSelectionMessage();

    // ----- commands -----
    // "Add Journal Entry": a blank entry dated now, then selected alone.
    void add();
    // "Duplicate Journal Entry" / "…Entries": copies dated now, titled
    // " (copy)" (an untitled one "Copy"), appended and selected.
    void duplicate(const QSet<QUuid>& ids);
    // Asks "Delete 2 journal entries?" (counting every ID given), then
    // deletes the entries found as one step and deselects the IDs.
    void remove(const QSet<QUuid>& ids);
    // The first of the IDs found in the database (else any) alone.
    void edit(const QSet<QUuid>& ids);
    void duplicateSelection() { duplicate(m_selection); }
    void removeSelection() { remove(m_selection); }

Q_SIGNALS:
    void changed();

private:
    DatabaseStore& m_store;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
    QString m_search;
};

class JournalEntryEditorModel {
public:
    JournalEntryEditorModel(DatabaseStore& store, const QUuid& entryID) : m_store(store), m_entryID(entryID) { }

    const QUuid& entryID() const { return m_entryID; }
    // The entry as stored, or a blank one (never stored) when it is gone.
    JournalEntry entry() const;
    bool exists() const;

    // Field writes without an undo step; dropped when the entry is gone.
    void setDay(const QDate& day) const;
    void setTitle(const QString& title) const;
    void setCategory(const QString& category) const;
    void setText(const QString& text) const;

private:
    void update(const std::function<void(JournalEntry&)>& change) const;

    DatabaseStore& m_store;
    QUuid m_entryID;
};

} // namespace qvl
