#pragma once

#include <QString>
#include <QStringList>

namespace qvl {

// Files handed to the program from outside (the command line, a drop on the
// window, a second launch) are taken only when each is an absolute path to a
// regular, readable file outside the trash folders (any ".Trash" or
// ".Trash-<uid>" folder, and the desktop's trash in the data folder). The
// others are dropped; the order of the rest is kept.
QStringList acceptedIncomingFiles(const QStringList& paths);

// The absolute paths among `paths` at which nothing exists (in their order):
// the user named a file that is not there and is told so, where the other
// refusals above are left silent.
QStringList missingIncomingFiles(const QStringList& paths);

// Whether the path lies in a trash folder.
bool isInTrashFolder(const QString& path);

} // namespace qvl
