#pragma once

// Facility edits that several pages share and that the store's record
// operations do not cover.

#include "model/facility.h"

#include <QList>
#include <QString>

namespace qvl {

class StoreFace;

// One undoable edit under `actionName` ("Duplicate Facility", "Duplicate
// Facilities") that appends the records, in order, to the end of the
// database's facilities. False when the store refused the edit.
[[nodiscard]] bool addFacilities(StoreFace& store, const QString& actionName, const QList<Facility>& facilities);

} // namespace qvl
