/*
 * Keeps the set of selected IDs and derives from it what the page edits, shows as empty, deletes
 * or offers in a menu. Changes of selection pass through setSelection(), which signals only real
 * changes. The selection may hold IDs of sets that no longer exist, so editedSetID() asks
 * holdsSet() before naming one.
 */
#include "views/performance/set_list_model.h"

#include "model/localization.h"
#include "ui/list_commands.h"

namespace qvl {

SetListModel::SetListModel(StoreFace& store, QObject* parent)
    : QObject(parent), m_store(store),
      m_confirm([](qint64 count, const QString& singular) { return confirmDelete(count, singular); })
{
}

void SetListModel::setSelection(const QSet<QUuid>& ids)
{
    // Ends the loop between view and model: a selection that is reported back unchanged raises no
    // further signal.
    if (ids == m_selection)
        return;
    m_selection = ids;
    Q_EMIT selectionChanged();
}

std::optional<QUuid> SetListModel::editedSetID() const
{
    if (m_selection.size() == 1 && holdsSet(*m_selection.cbegin()))
        return *m_selection.cbegin();
    return std::nullopt;
}

std::optional<SetListEmptyState> SetListModel::emptyState() const
{
    if (editedSetID())
        return std::nullopt;
    // Also reached with one selected ID whose set is gone.
    if (m_selection.size() < 2)
        return SetListEmptyState{emptyIcon(), localized(emptyTitle()), localized(emptyMessage())};
    return SetListEmptyState{emptyIcon(), QString::number(m_selection.size()) + localized(multipleSuffix()),
                             localized(QStringLiteral("Delete or duplicate them together, or select one to edit it."))};
}

bool SetListModel::deleteSets(const QSet<QUuid>& ids)
{
    // An empty set returns before the question is asked.
    if (ids.isEmpty() || !m_confirm(ids.size(), singularNoun()))
        return false;
    if (!removeStoredSets(ids))
        return false;
    // Only after a successful removal; a refused or failed one leaves the selection as it was.
    setSelection(m_selection - ids);
    return true;
}

void SetListModel::edit(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // Any one of several: the one that comes first in the list.
    for (const SetListRow& row : rows()) {
        if (ids.contains(row.id)) {
            setSelection({row.id});
            return;
        }
    }
    // None of the IDs is in the list, so one of them is taken in no particular order.
    setSelection({*ids.cbegin()});
}

void SetListModel::selectOnly(const QUuid& id)
{
    setSelection({id});
}

QSet<QUuid> SetListModel::menuTargets(const std::optional<QUuid>& clicked) const
{
    if (!clicked)
        return {};
    if (m_selection.contains(*clicked))
        return m_selection;
    return {*clicked};
}

QString duplicateActionName(const QString& noun, qint64 count)
{
    // Any count but 1 gets the plural: the noun "Set" gives "Duplicate Set" for 1 and "Duplicate
    // Sets" for 3.
    return QStringLiteral("Duplicate ") + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace qvl
