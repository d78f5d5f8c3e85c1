/*
 * Keeps each widget's merge actions in a child holder object and finds them again by searching the
 * widget tree. Publishing fills the holder and emits changed; withdrawing, or destroying the
 * widget, deletes the holder, whose destructor emits it.
 */
#include "ui/roster_merge_actions.h"

#include <QWidget>

namespace qvl {

namespace {

// The published value rides on its widget as a child object, so that it goes
// when the widget goes.
class RosterMergeActionsHolder : public QObject {
    Q_OBJECT
public:
    explicit RosterMergeActionsHolder(QWidget* owner)
        : QObject(owner)
    {
    }
    ~RosterMergeActionsHolder() override { Q_EMIT RosterMergeActionsKey::shared().changed(); }

    RosterMergeActions actions;
};

RosterMergeActionsHolder* holderOf(const QWidget* widget)
{
    // Direct children only, so an owner never picks up the holder of a widget nested inside it.
    return widget->findChild<RosterMergeActionsHolder*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

RosterMergeActionsKey& RosterMergeActionsKey::shared()
{
    // Never deleted, so holders destroyed late in shutdown still have an object to emit from.
    static RosterMergeActionsKey* key = new RosterMergeActionsKey;
    return *key;
}

void RosterMergeActionsKey::publish(QWidget* owner, std::optional<RosterMergeActions> actions)
{
    if (!owner)
        return;
    RosterMergeActionsHolder* holder = holderOf(owner);
    if (!actions) {
        delete holder; // announces the change itself
        return;
    }
    if (!holder)
        holder = new RosterMergeActionsHolder(owner);
    holder->actions = std::move(*actions);
    Q_EMIT shared().changed();
}

std::optional<RosterMergeActions> RosterMergeActionsKey::value(const QWidget* scope)
{
    if (!scope)
        return std::nullopt;
    if (RosterMergeActionsHolder* holder = holderOf(scope))
        return holder->actions;
    // The scope's own actions win; otherwise the first holder found below it is used.
    const QList<RosterMergeActionsHolder*> inside = scope->findChildren<RosterMergeActionsHolder*>();
    if (inside.isEmpty())
        return std::nullopt;
    return inside.first()->actions;
}

} // namespace qvl

#include "roster_merge_actions.moc"
