#pragma once

// How the saves of the open database stand: a save that failed (the window
// shows "Not saved" until one succeeds), the copy in Unsaved Work of the
// edits its file could not take, and the recovery copy of a database never
// saved to a file. The store's writes change it; main thread only.

#include <QString>

#include <optional>

namespace qvl {

struct SaveState {
    // The failed save's cause (its words without the numbers that change
    // from one try to the next) and its sentence; none while saves succeed.
    std::optional<QString> failureCause;
    QString failureText;
    // The copy of the unsaved edits, named on first use; empty when none.
    QString unsavedEditsCopy;
    // The revision the copy holds; 0 when none.
    quint64 unsavedEditsCopyRevision = 0;
    // The recovery copy of a never-saved database; empty when none.
    QString recoveryPath;
    // A copy could not be kept and the user was told; told again only after
    // one could.
    bool recoveryProblemShown = false;
};

} // namespace qvl
