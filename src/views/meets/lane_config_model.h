#pragma once

// The lane setup card without widgets: the assignment mode, the lanes and
// the guide number of entries per event, the fill order, clearing the setup
// and re-assigning every entry's heat and lane. The first edit of a meet
// without a setup starts from "Meet Seeded" with the meet's own lanes. Every
// change is one named, undoable edit. Main thread only.

#include "model/lane_config.h"
#include "model/meet.h"
#include "views/meets/stepper_range.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

namespace qvl {

class StoreFace;

class LaneConfigModel {
public:
    static constexpr StepperRange lanesRange{1, 12};
    static constexpr StepperRange entriesRange{0, 8};

    LaneConfigModel(StoreFace& store, const QUuid& meetID);

    Meet meet() const;
    bool hasConfig() const;
    // The setup's values, else "Meet Seeded", the meet's lanes and no cap.
    LaneAssignmentMode mode() const;
    qint64 laneCount() const;
    qint64 entriesPerEvent() const;

    // The picker's segments in their order, with their titles and symbols.
    static const std::vector<LaneAssignmentMode>& modes();
    static QString modeTitle(LaneAssignmentMode mode);
    static QString modeSymbol(LaneAssignmentMode mode);
    QString explanation() const;
    // "Lanes: 8", "Entries per event: no cap".
    QString lanesLabel() const;
    QString entriesLabel() const;

    // Nearest the centre first; none without a team side.
    std::vector<qint64> fillOrder() const;
    // "5 → 3 → 7 → 1", or "No auto-assign".
    QString fillOrderText() const;
    bool canReassign() const { return !fillOrder().empty(); }

    // "Lane Setup" edits.
    void setMode(LaneAssignmentMode mode);
    void setLaneCount(qint64 lanes);
    void setEntriesPerEvent(qint64 entries);
    void stepLanes(bool up);
    void stepEntries(bool up);
    // "Clear Lane Setup".
    void clear();

    // The confirmation asked before re-assigning.
    QString confirmMessage() const;
    QString confirmText() const;
    QString confirmButton() const;
    // "Re-assign Lanes", then the "Heats & lanes assigned" message (none when
    // the store refused the edit); run only after the user confirmed.
    void reassign();

private:
    void editConfig(const std::function<void(LaneConfig&)>& change);

    StoreFace& m_store;
    QUuid m_meetID;
};

} // namespace qvl
