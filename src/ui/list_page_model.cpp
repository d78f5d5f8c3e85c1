/*
 * Holds a list page's selection and search text and derives from them which detail to show. The
 * setters emit `changed` only for a new value, which ends any loop of page and model answering
 * each other. Whether an ID still has a record is asked of `firstStored` at each call, never
 * remembered.
 */
#include "ui/list_page_model.h"

#include "model/localization.h"

namespace qvl {

ListPageModel::ListPageModel(StoreFace& store, QString selectedSuffix, QObject* parent, EditGone editGone)
    : QObject(parent), m_store(store), m_selectedSuffix(std::move(selectedSuffix)), m_editGone(editGone)
{
}

void ListPageModel::setSelection(const QSet<QUuid>& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

void ListPageModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    Q_EMIT changed();
}

std::optional<QUuid> ListPageModel::editedID() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    return firstStored(m_selection);
}

ListPageModel::Detail ListPageModel::detail() const
{
    if (editedID())
        return Detail::editor;
    // A single ID whose record is gone gives `empty`; two IDs give `multiSelection` even when
    // neither is stored.
    return m_selection.size() < 2 ? Detail::empty : Detail::multiSelection;
}

QString ListPageModel::multiSelectionTitle() const
{
    return QString::number(m_selection.size()) + localized(m_selectedSuffix);
}

QString ListPageModel::multiSelectionMessage()
{
    return localized(QStringLiteral("Delete or duplicate them together, or select one to edit it."));
}

void ListPageModel::edit(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    if (const std::optional<QUuid> first = firstStored(ids))
        setSelection({*first});
    else if (m_editGone == EditGone::selectAnyway)
        setSelection({*ids.cbegin()});
}

bool ListPageModel::confirm(const QString& message, const QString& detail) const
{
    return m_confirm && m_confirm(message, detail);
}

void ListPageModel::selectAfterEdit(const QSet<QUuid>& ids)
{
    // Set directly, since `setSelection` would emit nothing when `ids` is already the selection.
    m_selection = ids;
    Q_EMIT changed();
}

void ListPageModel::deselectAfterEdit(const QSet<QUuid>& ids)
{
    m_selection.subtract(ids);
    Q_EMIT changed();
}

} // namespace qvl
