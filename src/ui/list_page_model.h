#pragma once

// What the list pages with an editor beside their list (journal, workouts,
// facilities, practice groups, favorite filters, custom age groups) hold
// apart from their widgets: the selected IDs and the search text, which
// detail the selection asks for, and the commands the frame's bar and menu
// run. The page keeps IDs only; every read takes the open database, so a
// selection that an undo, a merge or a sync emptied shows the placeholder
// instead of a stale record. Adding, duplicating and deleting are named,
// undoable edits of the subclass. Main thread only.

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

// The record of `id` among `records` (records with an `id`), or null: how
// an editor bound to an ID finds its record again at every read and write.
template <class Records>
auto recordWithID(Records& records, const QUuid& id) -> decltype(&*records.begin())
{
    for (auto& record : records) {
        if (record.id == id)
            return &record;
    }
    return nullptr;
}

class ListPageModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete with the question and its detail; true to delete.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;
    // What the pane beside the list shows: the editor of the one selected
    // record, the count of several, or the page's placeholder.
    enum class Detail { editor, multiSelection, empty };
    // What `edit` does when none of its IDs is stored: select one of them
    // anyway (the pane shows the placeholder), or leave the selection as it
    // is.
    enum class EditGone { selectAnyway, keepSelection };

    StoreFace& store() const { return m_store; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- state -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);

    // ----- derived -----
    // The one selected ID when its record exists.
    std::optional<QUuid> editedID() const;
    Detail detail() const;
    // "3 entries selected": selected IDs, found or not.
    QString multiSelectionTitle() const;
    static QString multiSelectionMessage();

    // ----- commands -----
    virtual void add() = 0;
    virtual void duplicate(const QSet<QUuid>& ids) = 0;
    virtual void remove(const QSet<QUuid>& ids) = 0;
    // The first of the IDs in stored order alone, so that a double-click on
    // several rows picks the same one each time. When none is stored (gone
    // since the menu opened) `EditGone` says what happens.
    void edit(const QSet<QUuid>& ids);
    void duplicateSelection() { duplicate(m_selection); }
    void removeSelection() { remove(m_selection); }

Q_SIGNALS:
    void changed();

protected:
    // `selectedSuffix` follows the count of a multiple selection
    // (" entries selected"); it is an interface key.
    ListPageModel(StoreFace& store, QString selectedSuffix, QObject* parent,
                  EditGone editGone = EditGone::selectAnyway);

    // The first of `ids` in the stored order of the page's records.
    virtual std::optional<QUuid> firstStored(const QSet<QUuid>& ids) const = 0;
    // The first record of `records` (in their order) whose ID is in `ids`.
    template <class Records>
    static std::optional<QUuid> firstIn(const Records& records, const QSet<QUuid>& ids)
    {
        for (const auto& record : records) {
            if (ids.contains(record.id))
                return record.id;
        }
        return std::nullopt;
    }
    // The answer of the confirmation; no confirmation set deletes nothing.
    bool confirm(const QString& message, const QString& detail) const;
    // After an edit that was applied: selects `ids` and tells the page, as
    // the list changed whether or not the selection did.
    void selectAfterEdit(const QSet<QUuid>& ids);
    // After a delete that was applied: the deleted IDs leave the selection.
    void deselectAfterEdit(const QSet<QUuid>& ids);

    StoreFace& m_store;

private:
    Confirm m_confirm;
    QSet<QUuid> m_selection;
    QString m_search;
    QString m_selectedSuffix;
    EditGone m_editGone;
};

} // namespace qvl
