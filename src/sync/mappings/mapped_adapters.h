/*
 * Declares the adapter template's instantiation for each dataset mapping and gives each resulting
 * type a short alias. Files that include it rely on the definitions in mapped_adapters.cpp.
 */
#pragma once

// The mapped adapters of the ten datasets, compiled once here
// rather than in every file that uses them.

#include "sync/adapter/mac_mapped_sync_adapter.h"
#include "sync/mappings/attendance_codes_sync_mapping.h"
#include "sync/mappings/attendance_days_sync_mapping.h"
#include "sync/mappings/facilities_sync_mapping.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/practice_sync_mappings.h"
#include "sync/mappings/records_sync_mapping.h"
#include "sync/mappings/standards_sync_mapping.h"
#include "sync/mappings/swims_sync_mapping.h"
#include "sync/mappings/teams_sync_mapping.h"

namespace qvl {

// Each line here pairs with a definition in mapped_adapters.cpp, so a new mapping needs its
// include, a line in both places and an alias. An extern line alone can leave unresolved symbols
// at link time; leaving it out makes each file that uses the adapter instantiate it again. The
// source file includes this header first, because a definition must follow the extern declaration
// when one file has both.
extern template class MacMappedSyncAdapter<MeetsSyncMapping>;
extern template class MacMappedSyncAdapter<FacilitiesSyncMapping>;
extern template class MacMappedSyncAdapter<AttendanceDaysSyncMapping>;
extern template class MacMappedSyncAdapter<AttendanceCodesSyncMapping>;
extern template class MacMappedSyncAdapter<PracticeEntriesSyncMapping>;
extern template class MacMappedSyncAdapter<PracticeGroupsSyncMapping>;
extern template class MacMappedSyncAdapter<RecordsSyncMapping>;
extern template class MacMappedSyncAdapter<StandardsSyncMapping>;
extern template class MacMappedSyncAdapter<SwimsSyncMapping>;
extern template class MacMappedSyncAdapter<TeamsSyncMapping>;

using MeetsSyncAdapter = MacMappedSyncAdapter<MeetsSyncMapping>;
using FacilitiesSyncAdapter = MacMappedSyncAdapter<FacilitiesSyncMapping>;
using AttendanceDaysSyncAdapter = MacMappedSyncAdapter<AttendanceDaysSyncMapping>;
using AttendanceCodesSyncAdapter = MacMappedSyncAdapter<AttendanceCodesSyncMapping>;
using PracticeEntriesSyncAdapter = MacMappedSyncAdapter<PracticeEntriesSyncMapping>;
using PracticeGroupsSyncAdapter = MacMappedSyncAdapter<PracticeGroupsSyncMapping>;
using RecordsSyncAdapter = MacMappedSyncAdapter<RecordsSyncMapping>;
using StandardsSyncAdapter = MacMappedSyncAdapter<StandardsSyncMapping>;
using SwimsSyncAdapter = MacMappedSyncAdapter<SwimsSyncMapping>;
using TeamsSyncAdapter = MacMappedSyncAdapter<TeamsSyncMapping>;

} // namespace qvl
