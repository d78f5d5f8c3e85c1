#pragma once

#include <QByteArray>

namespace qvl::tools {

// The LENEX commands of the format tool; the result is the exit status (0
// done, 1 refused).
// What a results file holds: the meet, counts, then one line per result.
int lenexDump(const QByteArray& bytes, QByteArray& out, QByteArray& err);
// A file read as a meet program (any kind the meet-events loading takes):
// its source, meet, summary, events and notes.
int meetEventsDump(const QByteArray& bytes, const QString& fileName, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
