#pragma once

// Writing an export file where the user chooses.

#include "formats/export/export_package.h"
#include "model/preferences.h"
#include "store/store_presenter.h"

#include <QString>

#include <functional>
#include <optional>

namespace qvl {

// The folder the save panel of exports starts in: the preferences' export
// folder when it names an existing folder on this computer, else none (the
// path travels with the database and may come from someone else's).
std::optional<QString> exportStartFolder(const Preferences& preferences);

// Writes the data to the path atomically: a temporary file beside it takes
// its place only when it was written whole, so an earlier file stays
// untouched on failure. None on success, else the system's reason.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data);

// Lets the user choose where the package goes through the presenter's save
// panel, then writes it there. A write that fails shows the warning
// "Couldn't save " and the chosen file's name, with the system's reason.
// Returns at once; `completion`, when given, runs once: with the path
// written, or none (cancelled or failed). The presenter must outlive the
// panel.
void saveWithPanel(const ExportPackage& package, StorePresenter& presenter,
                   const std::optional<QString>& startFolder = std::nullopt,
                   std::function<void(const std::optional<QString>& path)> completion = {});

} // namespace qvl
