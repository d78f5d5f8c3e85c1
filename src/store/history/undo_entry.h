#pragma once

#include "model/team_database.h"

#include <QString>

namespace qvl {

// One step of the edit history: the database as it was before (undo) or
// after (redo) the named edit.
struct UndoEntry {
    QString actionName;
    TeamDatabase database;
};

} // namespace qvl
