#pragma once

#include <QString>

namespace qvl {

// Shows a file selected in the desktop's file manager (its
// org.freedesktop.FileManager1 service); without one, opens the folder that
// holds it.
void revealInFileManager(const QString& path);

} // namespace qvl
