#pragma once

#include <QString>

namespace qvl {

// Creates the folder (and its parents) when missing and makes it readable
// by its owner only: backups and unsaved work hold a team's personal data.
// Returns false when it could not be created.
bool makePrivateFolder(const QString& path);

// Makes a file readable and writable by its owner only.
void makePrivateFile(const QString& path);

} // namespace qvl
