#pragma once
// The context menu of a list of swims (the results browser's table and the
// event results pane's list): "Edit" (the pane only), "Mark Exhibition",
// "Clear Exhibition", "Set Status" with one item per status, and "Delete…".
// "Edit" needs exactly one swim, the others at least one; with no swims
// every item is disabled. Main thread only.

#include "model/enums.h"

#include <QSet>
#include <QUuid>

#include <functional>

class QMenu;

namespace qvl {

struct SwimMenuActions {
    std::function<void()> edit; // none: no "Edit" item
    std::function<void()> markExhibition;
    std::function<void()> clearExhibition;
    std::function<void(ResultStatus)> setStatus;
    std::function<void()> confirmAndDelete;
};

void fillSwimsContextMenu(QMenu* menu, const QSet<QUuid>& ids, const SwimMenuActions& actions);

} // namespace qvl
