#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// What a shared sync folder holds, for people checking it by hand: the
// account, each zone's records (name, type, tag, field kinds and sizes) and
// the tails of the change logs. Arguments: FOLDER [--environment E], E
// "Development" or "Production" (the default). The result is the exit
// status (0 done, 2 usage or a folder that is not there).
int cloudFolderDump(const QStringList& arguments, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
