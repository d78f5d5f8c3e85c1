#include "views/results/result_editor_binding.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/typing_run.h"

#include <algorithm>

namespace qvl {

namespace result_editor_binding {
namespace {

// The position of the result with `id` in `results`: `hint` first, where it
// was found last time, then a scan. A result keeps its place while it is
// edited, so every keystroke of a field costs one comparison, not a scan of
// a season's results; an undo, an import or a deletion that moved it costs
// one scan, which updates the hint.
qsizetype positionOf(const SharedList<SwimResult>& results, const QUuid& id, qsizetype& hint)
{
    if (hint >= 0 && hint < results.size() && results.at(hint).id == id)
        return hint;
    const auto it = std::find_if(results.cbegin(), results.cend(), [&](const SwimResult& r) { return r.id == id; });
    hint = it == results.cend() ? -1 : qsizetype(it - results.cbegin());
    return hint;
}

} // namespace
} // namespace result_editor_binding

const SwimResult* ResultSwimBinding::find() const
{
    const SharedList<SwimResult>& results = m_store.db().results;
    const qsizetype at = result_editor_binding::positionOf(results, m_resultID, m_position);
    return at < 0 ? nullptr : &results.at(at);
}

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
    return find() != nullptr;
}

SwimResult ResultSwimBinding::read() const
{
    const SwimResult* swim = find();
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
            const qsizetype at = result_editor_binding::positionOf(db.results, id, m_position);
            if (at >= 0)
                db.results.replace(at, swim);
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
