/*
 * Supplies what the page lists and offers from the store's favorite filters, and carries out its
 * edits. Reads go straight to the database the store holds, so the model keeps no second list.
 * Each edit goes through StoreFace::mutate, and add, duplicate and remove adjust the selection
 * only after mutate succeeds. updateFilter and setDefault are the two routes that can set the
 * default mark, and both clear it on the other filters in the same mutation.
 */
#include "views/setup/favorite_filters_page_model.h"

#include "model/localization.h"
#include "model/team.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"
#include "ui/list_commands.h"

#include <algorithm>

namespace qvl {

FavoriteFiltersPageModel::FavoriteFiltersPageModel(StoreFace& store, QObject* parent)
    : ListPageModel(store, QStringLiteral(" filters selected"), parent, EditGone::keepSelection)
{
}

const QList<FavoriteFilter>& FavoriteFiltersPageModel::filters() const
{
    // A reference into the live database: references and iterators taken from it must not be kept
    // across a mutate that adds or removes filters.
    return m_store.db().favoriteFilters;
}

QString FavoriteFiltersPageModel::rowTitle(const FavoriteFilter& filter)
{
    return filter.name.isEmpty() ? QStringLiteral("Untitled filter") : filter.name;
}

std::optional<FavoriteFilter> FavoriteFiltersPageModel::editedFilter() const
{
    const std::optional<QUuid> id = editedID();
    if (!id)
        return std::nullopt;
    return *recordWithID(filters(), *id);
}

std::optional<QUuid> FavoriteFiltersPageModel::firstStored(const QSet<QUuid>& ids) const
{
    // A QSet has no order, so the list decides: with A, B, C stored and {C, A} passed, the answer
    // is A.
    return firstIn(filters(), ids);
}

QString FavoriteFiltersPageModel::emptyTitle()
{
    return QStringLiteral("Favorite filters");
}

QString FavoriteFiltersPageModel::emptyMessage()
{
    return QStringLiteral("Save the team / group / course combinations you use most so browsers and reports can "
                          "apply them with one click.");
}

QList<std::pair<QString, std::optional<QUuid>>> FavoriteFiltersPageModel::teamChoices() const
{
    QList<std::pair<QString, std::optional<QUuid>>> out{{QStringLiteral("Any"), std::nullopt}};
    for (const Team& team : m_store.db().teams) {
        const TeamPickerRow row = teamPickerRow(team);
        out.append({row.text, row.id});
    }
    return out;
}

QList<FavoriteFiltersPageModel::CodeChoice> FavoriteFiltersPageModel::codeChoices(CodeType type) const
{
    QList<CodeChoice> out{{QStringLiteral("Any"), QString()}};
    for (const Code& code : m_store.codes(type))
        out.append({code.code, code.code});
    return out;
}

// ----- edits ------------------------------------------------------------------------------

void FavoriteFiltersPageModel::add()
{
    FavoriteFilter filter;
    filter.name = QStringLiteral("New filter");
    // The lambda appends a copy of filter with its ID unchanged, so filter.id can name the new row
    // in the selection afterwards.
    if (!m_store.mutate(QStringLiteral("Add Filter"), [&](TeamDatabase& db) { db.favoriteFilters.append(filter); }))
        return;
    selectAfterEdit({filter.id});
}

void FavoriteFiltersPageModel::duplicate(const QSet<QUuid>& ids)
{
    QList<FavoriteFilter> copies;
    // Walking the stored list, not ids, keeps the stored order: with A, B, C stored and {C, A}
    // asked for, the list ends as A, B, C, A Copy, C Copy. IDs no longer stored are skipped.
    for (const FavoriteFilter& filter : filters()) {
        if (!ids.contains(filter.id))
            continue;
        FavoriteFilter copy = filter;
        copy.id = QUuid::createUuid();
        copy.name = filter.name + QStringLiteral(" Copy");
        // A copy of the default filter must not become a second default.
        copy.isDefault = false;
        copies.append(copy);
    }
    if (copies.isEmpty())
        return;
    // Counted from the copies made, so two IDs of which one is gone give the singular name.
    const QString name =
        copies.size() == 1 ? QStringLiteral("Duplicate Filter") : QStringLiteral("Duplicate Filters");
    if (!m_store.mutate(name, [&](TeamDatabase& db) { db.favoriteFilters.append(copies); }))
        return;
    QSet<QUuid> selected;
    for (const FavoriteFilter& copy : copies)
        selected.insert(copy.id);
    selectAfterEdit(selected);
}

void FavoriteFiltersPageModel::remove(const QSet<QUuid>& ids)
{
    const auto texts = deleteConfirmationTexts(ids.size(), QStringLiteral("filter"), std::nullopt, {});
    if (!texts || !confirm(texts->first, texts->second))
        return;
    const QString name = StoreFace::deleteActionName(QStringLiteral("Filter"), ids.size());
    if (!m_store.mutate(name, [&](TeamDatabase& db) {
            db.favoriteFilters.removeIf([&](const FavoriteFilter& filter) { return ids.contains(filter.id); });
        }))
        return;
    deselectAfterEdit(ids);
}

bool FavoriteFiltersPageModel::setDefault(const QString& actionName, bool value, const QUuid& id)
{
    return m_store.mutate(actionName, [&](TeamDatabase& db) {
        // Every filter is rewritten, not just the one with id. With B the default of A, B, C,
        // value true and id C gives false, false, true; value false leaves all three false
        // whatever the id.
        for (FavoriteFilter& filter : db.favoriteFilters)
            filter.isDefault = value && filter.id == id;
    });
}

void FavoriteFiltersPageModel::makeDefault(const QUuid& id)
{
    (void)setDefault(QStringLiteral("Make Default Filter"), true, id);
}

void FavoriteFiltersPageModel::toggleDefault(const QUuid& id)
{
    const auto found = std::find_if(filters().cbegin(), filters().cend(),
                                    [&](const FavoriteFilter& filter) { return filter.id == id; });
    if (found == filters().cend())
        return;
    if (found->isDefault)
        (void)setDefault(QStringLiteral("Clear Default Filter"), false, id);
    else
        (void)setDefault(QStringLiteral("Make Default Filter"), true, id);
}

void FavoriteFiltersPageModel::updateFilter(const QUuid& id, const std::function<void(FavoriteFilter&)>& change)
{
    const auto held = std::find_if(filters().cbegin(), filters().cend(),
                                   [&](const FavoriteFilter& filter) { return filter.id == id; });
    if (held == filters().cend())
        return;
    // change runs on this copy first and again on the stored filter below, so it must depend on
    // the filter alone and have no effect outside it.
    FavoriteFilter edited = *held;
    change(edited);
    // Puts the ID back in case change replaced the whole record.
    edited.id = id;
    // Picking the value already stored ends here and makes no edit.
    if (edited == *held)
        return;
    // Taken before mutate, while *held still has the old values to compare with edited.
    const QString run = typingRunOf(id, *held, edited);
    (void)m_store.mutate(localized(QStringLiteral("Edit Filter")), [&](TeamDatabase& db) {
        auto found = std::find_if(db.favoriteFilters.begin(), db.favoriteFilters.end(),
                                  [&](const FavoriteFilter& filter) { return filter.id == id; });
        if (found == db.favoriteFilters.end())
            return;
        change(*found);
        found->id = id;
        if (!found->isDefault)
            return;
        for (FavoriteFilter& other : db.favoriteFilters) {
            if (other.id != id)
                other.isDefault = false;
        }
    }, run);
}

} // namespace qvl
