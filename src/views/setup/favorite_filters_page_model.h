#pragma once

// The Favorite Filters page without widgets: the database's named athlete
// filters in stored order, the selection, what the detail pane shows, the
// editor's choices, and the page's edits. Structural changes are named,
// undoable edits; the editor's changes are written without an undo step.
// The editor is bound to a filter's ID, not its place: every write finds the
// filter again, so a write that comes after the list changed (a delete, an
// undo, a sync) still lands on its own filter, or nowhere when it is gone.
// At most one filter is the default after any edit made here. Main thread
// only.

#include "model/favorite_filter.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class DatabaseStore;

class FavoriteFiltersPageModel : public QObject {
    Q_OBJECT
public:
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    enum class Detail { editor, multiSelection, empty };

    // One choice of the editor's pickers: the text shown and the value stored.
    struct CodeChoice {
        QString text;
        QString value;
        bool operator==(const CodeChoice&) const = default;
    };

    explicit FavoriteFiltersPageModel(DatabaseStore& store, QObject* parent = nullptr);

    DatabaseStore& store() const { return m_store; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- state -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);

    // ----- derived -----
    const QList<FavoriteFilter>& filters() const;
    // The name, or "Untitled filter".
    static QString rowTitle(const FavoriteFilter& filter);
    Detail detail() const;
    // The filter the editor shows: the single selected one, when it exists.
    std::optional<FavoriteFilter> editedFilter() const;
    static QString emptyTitle();
    static QString emptyMessage();
    // "3 filters selected".
    QString multiSelectionTitle() const;
    static QString multiSelectionMessage();
    bool canDuplicate() const { return !m_selection.isEmpty(); }
    bool canDelete() const { return !m_selection.isEmpty(); }

    // "Any" (no team), then every team by its code, in stored order.
    QList<std::pair<QString, std::optional<QUuid>>> teamChoices() const;
    // "Any" (""), then the codes of the table in code order.
    QList<CodeChoice> codeChoices(CodeType type) const;

    // ----- edits -----
    void add();
    void duplicate(const QSet<QUuid>& ids);
    void remove(const QSet<QUuid>& ids);
    // The context menu: that filter becomes the only default ("Make Default
    // Filter"), even when it already is.
    void makeDefault(const QUuid& id);
    // The other way round for the default: "Not Default" clears it ("Clear
    // Default Filter"); on any other filter it makes that one the default.
    void toggleDefault(const QUuid& id);
    // The one filter among the IDs (the first in stored order) becomes the
    // selection.
    void editFirst(const QSet<QUuid>& ids);

    // An editor change of the filter with `id`, applied to the filter as the
    // database holds it now, without an undo step; a default set here clears
    // every other. Dropped when the filter is gone.
    void updateFilter(const QUuid& id, const std::function<void(FavoriteFilter&)>& change);

Q_SIGNALS:
    void changed();

private:
    bool setDefault(const QString& actionName, bool value, const QUuid& id);

    DatabaseStore& m_store;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
};

} // namespace qvl
