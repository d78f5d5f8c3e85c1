/*
 * Appends the given facilities through one `mutate` call and passes its answer back.
 */
#include "store/edits/facility_edits.h"

#include "store/store_face.h"

namespace qvl {

bool addFacilities(StoreFace& store, const QString& actionName, const QList<Facility>& facilities)
{
    return store.mutate(actionName, [&](TeamDatabase& db) { db.facilities.append(facilities); });
}

} // namespace qvl
