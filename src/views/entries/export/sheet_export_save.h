#pragma once
// How the entries export sheets write their file: through the store's
// presenter's save panel, with "Exported" and the file's name posted once
// it is written. Main thread only.

#include "formats/export/export_package.h"

#include <functional>

namespace qvl {

class StoreFace;

// Lets the user save `package`; `saved` runs once the file is written (not
// when the panel is cancelled or the write fails). False, with nothing
// shown, when the store has no presenter. The store must outlive the panel.
bool saveSheetExport(StoreFace& store, const ExportPackage& package, std::function<void()> saved);

} // namespace qvl
