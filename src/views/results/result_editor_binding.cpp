#include "views/results/result_editor_binding.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "store/typing_run.h"

#include <algorithm>

namespace qvl {

namespace {

const SwimResult* findSwim(const TeamDatabase& db, const QUuid& id)
{
    const auto it = std::find_if(db.results.cbegin(), db.results.cend(), [&](const SwimResult& r) { return r.id == id; });
    return it == db.results.cend() ? nullptr : &*it;
}

} // namespace

SwimResult ResultSwimBinding::defaultSwim()
{
    SwimResult swim;
    swim.meetID = QUuid::createUuid();
    swim.distance = 100;
    swim.lowAge = 0;
    swim.highAge = 109;
    return swim;
}

bool ResultSwimBinding::exists() const
{
    return findSwim(m_store.db(), m_resultID) != nullptr;
}

SwimResult ResultSwimBinding::read() const
{
    const SwimResult* swim = findSwim(m_store.db(), m_resultID);
    return swim ? *swim : defaultSwim();
}

void ResultSwimBinding::write(const SwimResult& swim) const
{
    // A write for a swim that is gone would still be an edit of the store
    // (a new stamp, an emptied redo stack) that changes nothing.
    if (!exists())
        return;
    const QUuid id = m_resultID;
    const SwimResult before = read();
    if (before == swim)
        return;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Result")),
        [&](TeamDatabase& db) {
            // Found read-only, so that only the written result leaves the
            // records it shares with the undo snapshots.
            const auto it = std::find_if(db.results.cbegin(), db.results.cend(),
                                         [&](const SwimResult& r) { return r.id == id; });
            if (it != db.results.cend())
                db.results.replace(it - db.results.cbegin(), swim);
        },
        typingRunOf(id, before, swim));
}

void ResultSwimBinding::edit(const std::function<void(SwimResult&)>& change) const
{
    if (!exists())
        return;
    SwimResult swim = read();
    const SwimResult before = swim;
    change(swim);
    if (!(swim == before))
        write(swim);
}

} // namespace qvl
