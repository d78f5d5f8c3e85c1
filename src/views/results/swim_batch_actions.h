#pragma once
// The edits applied to a set of swims outside the result editor, shared by
// the results browser and the event results pane: marking and clearing
// exhibition, setting a status, deleting after a question, and the pane's
// single-swim actions. Each change is one named, undoable edit that touches
// only the fields it names (places, points and team scores stay). An empty
// set does nothing at all. Main thread only.

#include "model/enums.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

namespace qvl {

class StoreFace;

// Whether the items of a swims context menu are enabled, for the set the
// click covers.
struct SwimMenuState {
    bool edit = false; // the pane only: exactly one swim
    bool batch = false; // every other item: at least one swim
};
SwimMenuState swimMenuState(const QSet<QUuid>& ids);

// The statuses of the "Set Status" menu, in order.
const std::vector<ResultStatus>& setStatusMenuStatuses();

class SwimBatchActions {
public:
    // Asks the delete question (message, informative text, confirm button);
    // true to delete.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText,
                                       const QString& confirmTitle)>;

    // `confirm` defaults to the application's alert.
    explicit SwimBatchActions(StoreFace& store, Confirm confirm = {});

    void markExhibition(const QSet<QUuid>& ids);
    void clearExhibition(const QSet<QUuid>& ids);
    // "Set Status DQ"; code, time, place and points stay.
    void setStatus(ResultStatus status, const QSet<QUuid>& ids);
    // "Delete 2 swims?"; on yes one "Delete Swims" edit (stopwatch swims
    // saved to them unlinked), and the IDs leave `selection`. True when
    // deleted.
    bool confirmAndDelete(const QSet<QUuid>& ids, QSet<QUuid>& selection);

    // The pane's row actions.
    // No question: one "Delete Swim" edit; the ID leaves the selection.
    void deleteSwim(const QUuid& id, QSet<QUuid>& selection);
    // "Clear Exhibition" for a swim shown as an exhibition swim, else
    // "Mark Exhibition".
    void toggleExhibition(const QUuid& id, bool shownAsExhibition);
    static void selectOnly(const QUuid& id, QSet<QUuid>& selection);
    // "Edit" and double-click: the selection becomes one of the IDs.
    static void editSwim(const QSet<QUuid>& ids, QSet<QUuid>& selection);

private:
    StoreFace* m_store;
    Confirm m_confirm;
};

} // namespace qvl
