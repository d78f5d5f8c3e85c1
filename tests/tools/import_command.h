#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// qvlfmt import hy3|sdif|best|hrn FILE [--into DB] [--twice] [--save OUT]
// [--only CODE]:
// imports the file into an empty database (or a copy of DB, which is not
// written back), once or twice, and prints the reports as a JSON array. With
// --save, the database the file went into is written to OUT (the stored
// database format, which --into reads), so that a check can compare its
// swims, splits, statuses and names with the file. For a phone-app backup
// (hrn), --only imports that team alone. 0 on success, 2 for a
// usage or file error.
int importCommand(const QStringList& arguments, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
