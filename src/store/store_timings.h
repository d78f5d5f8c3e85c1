#pragma once

namespace qvl {

// The store's timer lengths; tests and benchmarks shorten or lengthen them.
struct StoreTimings {
    int autosaveMs = 3000;
    // However steadily the edits come, each restarting the quiet wait above,
    // the file is written at most this long after the first unsaved one.
    int autosaveLongestWaitMs = 30000;
    // How often a save that failed is tried again by itself.
    int saveRetryMs = 30000;
    int importSnapshotMs = 4000;
    int safetyMs = 60000;
};

} // namespace qvl
