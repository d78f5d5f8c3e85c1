/*
 * Prunes the held lines by record name and hands out a copy of the first.
 */
#include "sync/engine/outgoing/held_back_changes.h"

namespace qvl {

void HeldBackChanges::keepPending(const std::set<QString>& pendingNames)
{
    // An empty set drops every line.
    std::erase_if(m_lines, [&pendingNames](const auto& held) { return !pendingNames.contains(held.first); });
}

std::optional<QString> HeldBackChanges::firstLine() const
{
    if (m_lines.empty())
        return std::nullopt;
    return m_lines.begin()->second;
}

} // namespace qvl
