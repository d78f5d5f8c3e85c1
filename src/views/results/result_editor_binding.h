#pragma once
// The one way the result editor and its cards read and write their swim:
// by its id, in the open database, on every call. A swim that is gone reads
// as a new default swim (a 100 freestyle final, no athlete) and takes no
// writes at all, so an editor left on screen after a delete or an undo can
// neither change another record nor leave an empty step in the history.
// Field writes are the undoable "Edit Result", a run of typing in one field
// one step. Main thread only.

#include "model/swim_result.h"

#include <QUuid>

#include <functional>

namespace qvl {

class StoreFace;

class ResultSwimBinding {
public:
    ResultSwimBinding(StoreFace& store, const QUuid& resultID) : m_store(store), m_resultID(resultID) {}

    StoreFace& store() const { return m_store; }
    const QUuid& resultID() const { return m_resultID; }

    bool exists() const;
    // The stored swim, or the default swim when it is gone.
    SwimResult read() const;
    // Replaces the stored swim ("Edit Result"); nothing when gone or
    // unchanged.
    void write(const SwimResult& swim) const;
    // Reads, changes and writes back when the change changed something.
    void edit(const std::function<void(SwimResult&)>& change) const;

    // The swim an editor shows when its own is gone.
    static SwimResult defaultSwim();

private:
    // The stored swim, or null when it is gone.
    const SwimResult* find() const;

    StoreFace& m_store;
    QUuid m_resultID;
    // Where the swim stood in the results when last found (-1: unknown).
    mutable qsizetype m_position = -1;
};

} // namespace qvl
