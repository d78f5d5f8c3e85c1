#pragma once

// The run behind the Lenex card and dropped ".lxf"/".lef" files: a program
// without results (or one holding the sibling program's diving events) goes
// to the meet events sheet; anything else is read as LENEX results (a DSV
// list first converted through the bridge) and imported as one edit,
// "Import Lenex".

#include "io/import/import_runs.h"
#include "io/dsv_import_run.h"
#include "io/import/lenex_dsv_bridge.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvl {

// Refuses an archive whose directory lists entries sharing their bytes with
// another: real archives never do, and it is how a small file claims to hold
// far more than it does. Reading only what is left would import a file that
// is not what it says.
void refuseArchiveSharingBytes(const QByteArray& bytes, const QString& fileName);

// The file is a meet program for the meet events sheet rather than results.
bool lenexFileGoesToMeetEvents(const QByteArray& bytes, const DsvLenexBridge& dsv = dsvImportBridge());

// Reads and checks the file's bytes (none: it could not be read). Refuses
// an archive as `refuseArchiveSharingBytes` does, and with "Couldn't read
// the DSV file" (the list's own message) or "Couldn't
// read Lenex" / "The file didn't parse as .lxf/.lef."; `db` gives the team
// codes a DSV list's clubs are written under.
PreparedImport prepareLenexImport(const QString& fileName, const std::optional<QByteArray>& bytes,
                                  const ImportRunSettings& settings, const TeamDatabase& db,
                                  const DsvLenexBridge& dsv = dsvImportBridge());

} // namespace qvl
