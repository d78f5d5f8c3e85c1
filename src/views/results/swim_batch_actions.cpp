/*
 * Hands edits on sets of swims to the store under their undo names, and keeps the caller's
 * selection in step with deletions. The object holds a store pointer and a confirm function but no
 * selection: the caller owns that set and passes it in by reference. Exhibition and status changes
 * go through edits::updateResults with a small lambda, deletions through edits::deleteResults. The
 * store must outlive the object.
 */
#include "views/results/swim_batch_actions.h"

#include "model/swim_result.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "ui/list_commands.h"

namespace qvl {

SwimMenuState swimMenuState(const QSet<QUuid>& ids)
{
    return {ids.size() == 1, !ids.isEmpty()};
}

const std::vector<ResultStatus>& setStatusMenuStatuses()
{
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    static const std::vector<ResultStatus> statuses{ResultStatus::ok,      ResultStatus::dq,  ResultStatus::ns,
                                                    ResultStatus::scratch, ResultStatus::dnf, ResultStatus::dfs};
    return statuses;
}

SwimBatchActions::SwimBatchActions(StoreFace& store, Confirm confirm)
    : m_store(&store), m_confirm(std::move(confirm))
{
    // Calling an empty std::function throws, so the default goes in here and confirmAndDelete can
    // call m_confirm unchecked.
    if (!m_confirm)
        m_confirm = runConfirmAlert;
}

void SwimBatchActions::markExhibition(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    (void)edits::updateResults(*m_store, ids, QStringLiteral("Mark Exhibition"), [](SwimResult& r) { r.isExhibition = true; });
}

void SwimBatchActions::clearExhibition(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    (void)edits::updateResults(*m_store, ids, QStringLiteral("Clear Exhibition"),
                                 [](SwimResult& r) { r.isExhibition = false; });
}

void SwimBatchActions::setStatus(ResultStatus status, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    (void)edits::updateResults(*m_store, ids, QStringLiteral("Set Status ") + resultStatusCode(status),
                                 [status](SwimResult& r) { r.status = status; });
}

bool SwimBatchActions::confirmAndDelete(const QSet<QUuid>& ids, QSet<QUuid>& selection)
{
    if (ids.isEmpty())
        return false;
    const qint64 count = ids.size();
    const auto texts = deleteConfirmationTexts(count, QStringLiteral("swim"), std::nullopt, {});
    // Without texts the question is not asked and nothing is deleted.
    if (!texts || !m_confirm(texts->first, texts->second, QStringLiteral("Delete")))
        return false;
    if (!edits::deleteResults(*m_store, StoreFace::deleteActionName(QStringLiteral("Swim"), count), ids))
        return false;
    // Reached only when the store reports the deletion done; after a refusal or a failure the
    // selection stays as it was.
    selection.subtract(ids);
    return true;
}

void SwimBatchActions::deleteSwim(const QUuid& id, QSet<QUuid>& selection)
{
    if (!edits::deleteResults(*m_store, StoreFace::deleteActionName(QStringLiteral("Swim"), 1), {id}))
        return;
    selection.remove(id);
}

void SwimBatchActions::toggleExhibition(const QUuid& id, bool shownAsExhibition)
{
    // What the row shows decides the direction, not the stored flag, so the click does what the
    // user saw offered.
    if (shownAsExhibition)
        clearExhibition({id});
    else
        markExhibition({id});
}

void SwimBatchActions::selectOnly(const QUuid& id, QSet<QUuid>& selection)
{
    selection = {id};
}

void SwimBatchActions::editSwim(const QSet<QUuid>& ids, QSet<QUuid>& selection)
{
    if (ids.isEmpty())
        return;
    // A set has no order: the smallest ID makes the choice repeatable.
    QUuid chosen = *ids.cbegin();
    for (const QUuid& id : ids) {
        if (id < chosen)
            chosen = id;
    }
    selection = {chosen};
}

} // namespace qvl
