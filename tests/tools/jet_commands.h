#pragma once

#include <QByteArray>
#include <QString>

namespace qvl::tools {

// What a Jet (.mdb) database holds: one block per table with its columns,
// its row count and its first `firstRows` rows, cells separated by " | ".
// A table refused as too large or damaged says so. The result is the exit
// status (0 done, 1 not a readable database).
int jetDump(const QString& path, QByteArray& out, QByteArray& err, int firstRows = 5);

} // namespace qvl::tools
