#pragma once

#include <QUuid>

namespace qvl {

// A new random (version 4) id for a record. Records are made by the
// hundred thousand when a file is read, and asking the system for random
// bytes for each one costs more than the rest of a small record; so each
// thread draws from a generator seeded once from the system's source. Ids
// only need to be unique, not secret.
QUuid newRecordID();

} // namespace qvl
