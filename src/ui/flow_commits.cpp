/*
 * Swaps the table out first, so a commit can call set or remove without disturbing the loop.
 */
#include "ui/flow_commits.h"

namespace qvl {

void FlowCommits::commitAll()
{
    QHash<QUuid, Commit> taken;
    taken.swap(m_pending);
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        if (it.value())
            it.value()();
    }
}

} // namespace qvl
