#pragma once

// The Favorite Filters page without widgets: the database's named athlete
// filters in stored order, the selection, what the detail pane shows, the
// editor's choices, and the page's edits. Structural changes are named,
// undoable edits; the editor's changes are the undoable "Edit Filter".
// The editor is bound to a filter's ID, not its place: every write finds the
// filter again, so a write that comes after the list changed (a delete, an
// undo, a sync) still lands on its own filter, or nowhere when it is gone.
// At most one filter is the default after any edit made here. Main thread
// only.

#include "model/favorite_filter.h"
#include "ui/list_page_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

// Edit (a double-click, the menu) selects the first of its filters in stored
// order, and nothing when none of them is left.
class FavoriteFiltersPageModel : public ListPageModel {
    Q_OBJECT
public:
    // One choice of the editor's pickers: the text shown and the value stored.
    struct CodeChoice {
        QString text;
        QString value;
        bool operator==(const CodeChoice&) const = default;
    };

    explicit FavoriteFiltersPageModel(StoreFace& store, QObject* parent = nullptr);

    // ----- derived -----
    const QList<FavoriteFilter>& filters() const;
    // The name, or "Untitled filter".
    static QString rowTitle(const FavoriteFilter& filter);
    // The filter the editor shows: the single selected one, when it exists.
    std::optional<FavoriteFilter> editedFilter() const;
    static QString emptyTitle();
    static QString emptyMessage();
    bool canDuplicate() const { return !selection().isEmpty(); }
    bool canDelete() const { return !selection().isEmpty(); }

    // "Any" (no team), then every team by its code, in stored order.
    QList<std::pair<QString, std::optional<QUuid>>> teamChoices() const;
    // "Any" (""), then the codes of the table in code order.
    QList<CodeChoice> codeChoices(CodeType type) const;

    // ----- edits -----
    void add() override;
    void duplicate(const QSet<QUuid>& ids) override;
    void remove(const QSet<QUuid>& ids) override;
    // The context menu: that filter becomes the only default ("Make Default
    // Filter"), even when it already is.
    void makeDefault(const QUuid& id);
    // The other way round for the default: "Not Default" clears it ("Clear
    // Default Filter"); on any other filter it makes that one the default.
    void toggleDefault(const QUuid& id);

    // An editor change of the filter with `id`, applied to the filter as the
    // database holds it now, as "Edit Filter"; a default set here clears
    // every other. Dropped when the filter is gone.
    void updateFilter(const QUuid& id, const std::function<void(FavoriteFilter&)>& change);

protected:
    std::optional<QUuid> firstStored(const QSet<QUuid>& ids) const override;

private:
    bool setDefault(const QString& actionName, bool value, const QUuid& id);
};

} // namespace qvl
