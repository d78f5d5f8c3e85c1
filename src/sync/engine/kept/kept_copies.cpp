/*
 * Each edit builds a new list from the one in memory, swaps it in through `show`, then hands that
 * same list to the store along with the files to write or remove. The result tells only whether
 * the list in memory changed, not whether the files were written.
 */
#include "sync/engine/kept/kept_copies.h"

#include <algorithm>

namespace qvl {

bool KeptCopies::add(const ConflictCopy& copy, const QByteArray& payload, const std::optional<QByteArray>& base)
{
    const ConflictListChange change = addingConflictCopy(m_copies, copy);
    const bool changed = show(change.copies);
    m_store.save(copy, payload, change.dropped, change.copies, base);
    return changed;
}

bool KeptCopies::replace(const ConflictCopy& copy, const QByteArray& payload)
{
    QList<ConflictCopy> copies = m_copies;
    const auto at = std::find_if(copies.begin(), copies.end(), [&copy](const ConflictCopy& c) { return c.id == copy.id; });
    if (at == copies.end())
        return false;
    *at = copy;
    const bool changed = show(copies);
    // Saved even when `changed` is false: a new payload can come with an equal list entry.
    m_store.save(copy, payload, {}, copies);
    return changed;
}

bool KeptCopies::remove(const QUuid& id)
{
    QList<ConflictCopy> remaining = m_copies;
    remaining.removeIf([&id](const ConflictCopy& copy) { return copy.id == id; });
    const bool changed = show(remaining);
    // The files go even when the list no longer names the copy.
    m_store.remove(id, remaining);
    return changed;
}

bool KeptCopies::removeAll(bool justInCase)
{
    // The IDs are gathered before `show` replaces `m_copies`, which no longer names these copies
    // afterwards.
    QList<QUuid> ids;
    for (const ConflictCopy& copy : std::as_const(m_copies)) {
        if (copy.justInCase == justInCase)
            ids << copy.id;
    }
    if (ids.isEmpty())
        return false;
    QList<ConflictCopy> remaining = m_copies;
    remaining.removeIf([justInCase](const ConflictCopy& copy) { return copy.justInCase == justInCase; });
    const bool changed = show(remaining);
    m_store.remove(ids, remaining);
    return changed;
}

bool KeptCopies::show(const QList<ConflictCopy>& copies)
{
    // Order counts in this comparison: the same copies in another order are a change.
    if (m_copies == copies)
        return false;
    m_copies = copies;
    return true;
}

} // namespace qvl
