/*
 * Fills a given menu for the swims under the click: swimMenuState turns the set into enabled
 * flags, and the callbacks in the actions struct are wired to the items. The IDs are not passed
 * on, so the callbacks must know their own swims.
 */
#include "views/results/swim_batch_menu.h"

#include "model/localization.h"
#include "views/results/swim_batch_actions.h"

#include <QMenu>

namespace qvl {

void fillSwimsContextMenu(QMenu* menu, const QSet<QUuid>& ids, const SwimMenuActions& actions)
{
    const SwimMenuState state = swimMenuState(ids);
    // The separator belongs to Edit, so a menu without that item does not start with a line.
    if (actions.edit) {
        QAction* edit = menu->addAction(localized(QStringLiteral("Edit")), actions.edit);
        edit->setObjectName(QStringLiteral("editSwim"));
        edit->setEnabled(state.edit);
        menu->addSeparator();
    }
    QAction* mark = menu->addAction(localized(QStringLiteral("Mark Exhibition")), actions.markExhibition);
    mark->setEnabled(state.batch);
    QAction* clear = menu->addAction(localized(QStringLiteral("Clear Exhibition")), actions.clearExhibition);
    clear->setEnabled(state.batch);
    QMenu* statuses = menu->addMenu(localized(QStringLiteral("Set Status")));
    statuses->setEnabled(state.batch);
    for (ResultStatus status : setStatusMenuStatuses()) {
        // The item keeps its own copy of setStatus, since it can fire after this function has
        // returned and `actions` is gone.
        QAction* item = statuses->addAction(localized(resultStatusCode(status)),
                                            [set = actions.setStatus, status] { set(status); });
        item->setEnabled(state.batch);
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(localized(QStringLiteral("Delete…")), actions.confirmAndDelete);
    remove->setObjectName(QStringLiteral("destructive"));
    remove->setEnabled(state.batch);
}

} // namespace qvl
