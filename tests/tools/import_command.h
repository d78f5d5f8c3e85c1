#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// qvlfmt import hy3|sdif|best|hrn|lenex|dsv|zkx|tm|csv FILE [--into DB]
// [--twice] [--save OUT] [--only CODE]:
// imports the file into an empty database (or a copy of DB, which is not
// written back), once or twice, and prints the reports as a JSON array. With
// --save, the database the file went into is written to OUT (the stored
// database format, which --into reads), so that a check can compare its
// swims, splits, statuses and names with the file. For a phone-app backup
// (hrn) or a TEAM MANAGER database (tm), --only imports that team alone.
// lenex, dsv, zkx (the roster and entries, then the results of a meet
// document), tm (.mdb or its backup .zip) and csv (a roster) go through
// the Import page's own runs. 0 on success, 2 for a usage or file error; a
// refusal throws the program's error.
int importCommand(const QStringList& arguments, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
