/*
 * Builds the adapters by walking the dataset enum and choosing the mapping for each case. The
 * shadow store and the database ID are obtained once, before the loop, and handed to every
 * adapter, which is what ties the set together.
 */
#include "sync/mappings/mac_sync_adapters.h"

#include "platform/async/files_queue.h"
#include "sync/mappings/mapped_adapters.h"

namespace qvl {

std::vector<std::shared_ptr<CloudSyncAdapter>> makeMacSyncAdapters(StoreFace& store, const QString& folder,
                                                                  SyncEngineSink* sink)
{
    auto shadows = std::make_shared<SyncShadowStore>(folder, syncFilesQueue());
    const QUuid bound = store.ensureDatabaseID();
    std::vector<std::shared_ptr<CloudSyncAdapter>> adapters;
    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        const SyncDataset dataset = c.value;
        // Deduces the adapter type from the mapping passed in and returns it as the base pointer,
        // so that different adapter types fit in one list. The dataset comes from the loop and the
        // mapping from the case, so each case must name the mapping that belongs to its dataset.
        const auto make = [&]<typename Mapping>(Mapping mapping) -> std::shared_ptr<CloudSyncAdapter> {
            return MacMappedSyncAdapter<Mapping>::makeShared(dataset, std::move(mapping), &store, shadows, bound,
                                                             sink);
        };
        // There is no default: a dataset without a case would get no adapter, and compilers that
        // warn about unhandled enum values can point it out.
        switch (dataset) {
        case SyncDataset::teams: {
            TeamsSyncMapping teams;
            // Set before the mapping is moved into its adapter, and false without a sink. The sink
            // is asked only while the set is being made.
            teams.removalsTakeTheirAthletes = sink && sink->sharedByComputersOnly();
            adapters.push_back(make(std::move(teams)));
            break;
        }
        case SyncDataset::meets:
            adapters.push_back(make(MeetsSyncMapping()));
            break;
        case SyncDataset::teamRecords:
            adapters.push_back(make(RecordsSyncMapping()));
            break;
        case SyncDataset::timeStandards:
            adapters.push_back(make(StandardsSyncMapping()));
            break;
        case SyncDataset::facilities:
            adapters.push_back(make(FacilitiesSyncMapping()));
            break;
        case SyncDataset::swimResults:
            adapters.push_back(make(SwimsSyncMapping()));
            break;
        case SyncDataset::practiceEntries:
            adapters.push_back(make(PracticeEntriesSyncMapping()));
            break;
        case SyncDataset::practiceGroups:
            adapters.push_back(make(PracticeGroupsSyncMapping()));
            break;
        case SyncDataset::attendanceSessions:
            adapters.push_back(make(AttendanceDaysSyncMapping()));
            break;
        case SyncDataset::attendanceCodes:
            adapters.push_back(make(AttendanceCodesSyncMapping()));
            break;
        }
    }
    return adapters;
}

} // namespace qvl
