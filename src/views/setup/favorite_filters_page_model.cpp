#include "views/setup/favorite_filters_page_model.h"

#include "model/team.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "ui/alerts.h"
#include "ui/list_commands.h"

#include <algorithm>

namespace qvl {

FavoriteFiltersPageModel::FavoriteFiltersPageModel(DatabaseStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_confirm([](const QString& message, const QString& informativeText) {
          return runConfirmAlert(message, informativeText, QStringLiteral("Delete"));
      })
{
}

void FavoriteFiltersPageModel::setSelection(const QSet<QUuid>& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

const QList<FavoriteFilter>& FavoriteFiltersPageModel::filters() const
{
    return m_store.db().favoriteFilters;
}

QString FavoriteFiltersPageModel::rowTitle(const FavoriteFilter& filter)
{
    return filter.name.isEmpty() ? QStringLiteral("Untitled filter") : filter.name;
}

std::optional<FavoriteFilter> FavoriteFiltersPageModel::editedFilter() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_selection.cbegin();
    for (const FavoriteFilter& filter : filters()) {
        if (filter.id == id)
            return filter;
    }
    return std::nullopt;
}

FavoriteFiltersPageModel::Detail FavoriteFiltersPageModel::detail() const
{
    if (editedFilter())
        return Detail::editor;
    if (m_selection.size() >= 2)
        return Detail::multiSelection;
    return Detail::empty;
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

QString FavoriteFiltersPageModel::multiSelectionTitle() const
{
    return QString::number(m_selection.size()) + QStringLiteral(" filters selected");
}

QString FavoriteFiltersPageModel::multiSelectionMessage()
{
    return QStringLiteral("Delete or duplicate them together, or select one to edit it.");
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
    if (!m_store.mutate(QStringLiteral("Add Filter"), [&](TeamDatabase& db) { db.favoriteFilters.append(filter); }))
        return;
    m_selection = {filter.id};
    Q_EMIT changed();
}

void FavoriteFiltersPageModel::duplicate(const QSet<QUuid>& ids)
{
    QList<FavoriteFilter> copies;
    for (const FavoriteFilter& filter : filters()) {
        if (!ids.contains(filter.id))
            continue;
        FavoriteFilter copy = filter;
        copy.id = QUuid::createUuid();
        copy.name = filter.name + QStringLiteral(" Copy");
        copy.isDefault = false;
        copies.append(copy);
    }
    if (copies.isEmpty())
        return;
    const QString name =
        copies.size() == 1 ? QStringLiteral("Duplicate Filter") : QStringLiteral("Duplicate Filters");
    if (!m_store.mutate(name, [&](TeamDatabase& db) { db.favoriteFilters.append(copies); }))
        return;
    QSet<QUuid> selected;
    for (const FavoriteFilter& copy : copies)
        selected.insert(copy.id);
    m_selection = selected;
    Q_EMIT changed();
}

void FavoriteFiltersPageModel::remove(const QSet<QUuid>& ids)
{
    const auto texts = deleteConfirmationTexts(ids.size(), QStringLiteral("filter"), std::nullopt, {});
    if (!texts || !m_confirm(texts->first, texts->second))
        return;
    const QString name = DatabaseStore::deleteActionName(QStringLiteral("Filter"), ids.size());
    if (!m_store.mutate(name, [&](TeamDatabase& db) {
            db.favoriteFilters.removeIf([&](const FavoriteFilter& filter) { return ids.contains(filter.id); });
        }))
        return;
    m_selection.subtract(ids);
    Q_EMIT changed();
}

bool FavoriteFiltersPageModel::setDefault(const QString& actionName, bool value, const QUuid& id)
{
    return m_store.mutate(actionName, [&](TeamDatabase& db) {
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

void FavoriteFiltersPageModel::editFirst(const QSet<QUuid>& ids)
{
    for (const FavoriteFilter& filter : filters()) {
        if (ids.contains(filter.id)) {
            setSelection({filter.id});
            return;
        }
    }
}

void FavoriteFiltersPageModel::updateFilter(const QUuid& id, const std::function<void(FavoriteFilter&)>& change)
{
    const auto held = std::find_if(filters().cbegin(), filters().cend(),
                                   [&](const FavoriteFilter& filter) { return filter.id == id; });
    if (held == filters().cend())
        return;
    (void)m_store.mutateWithoutUndo([&](TeamDatabase& db) {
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
    });
}

} // namespace qvl
