#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// qvlfmt import hy3|sdif|best FILE [--into DB] [--twice]: imports the file
// into an empty database (or a copy of DB, which is not written back), once
// or twice, and prints the reports as a JSON array. 0 on success, 2 for a
// usage or file error.
int importCommand(const QStringList& arguments, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
