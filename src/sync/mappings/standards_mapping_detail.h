#pragma once

// What the standards mapping's own files share: the courses of a set's rows
// and the keys of their entries, which both reading a set's payload
// (standards_payload_reader.cpp) and the rest of the mapping use.

#include "model/enums.h"
#include "model/time_standard_set.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace qvl::standards_sync_mapping {

// The courses in the order of a row's lists of times.
const QList<Course>& allCourses();
// A course's place in allCourses().
qsizetype position(Course course);
// Takes away the rows' faster times of the courses, in the set's columns.
void clearFaster(TimeStandardSet& set, const QList<Course>& courses);
// The ID derived for a row's entry of one course (see derivedEntryID).
QUuid derivedEntryUuid(const StandardRow& row, Course course);
// A row's entry of one course as StandardSyncItem::entryIDs names it.
QString entryKey(const QUuid& rowID, Course course);

} // namespace qvl::standards_sync_mapping
