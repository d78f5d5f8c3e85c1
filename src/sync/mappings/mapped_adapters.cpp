/*
 * Holds the one explicit instantiation of the adapter template for each mapping that the header
 * declares extern. Without its line here, code using that adapter can fail to link.
 */
#include "sync/mappings/mapped_adapters.h"

namespace qvl {

template class MacMappedSyncAdapter<MeetsSyncMapping>;
template class MacMappedSyncAdapter<FacilitiesSyncMapping>;
template class MacMappedSyncAdapter<AttendanceDaysSyncMapping>;
template class MacMappedSyncAdapter<AttendanceCodesSyncMapping>;
template class MacMappedSyncAdapter<PracticeEntriesSyncMapping>;
template class MacMappedSyncAdapter<PracticeGroupsSyncMapping>;
template class MacMappedSyncAdapter<RecordsSyncMapping>;
template class MacMappedSyncAdapter<StandardsSyncMapping>;
template class MacMappedSyncAdapter<SwimsSyncMapping>;
template class MacMappedSyncAdapter<TeamsSyncMapping>;

} // namespace qvl
