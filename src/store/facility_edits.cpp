/*
 * Appends the given facilities to the open database as one edit under the caller's name.
 */
#include "store/facility_edits.h"

#include "store/database_store.h"

namespace qvl {

bool addFacilities(DatabaseStore& store, const QString& actionName, const QList<Facility>& facilities)
{
    return store.mutate(actionName, [&](TeamDatabase& db) { db.facilities.append(facilities); });
}

} // namespace qvl
