#pragma once

// Developer commands that run the ten sync datasets over database files
// without any cloud: the round trip of every record's payload, a loopback
// from one database into another, and the counts the sync pane shows.

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// `sync-roundtrip DB`: every record's payload, read back over its item and
// written again, gives the same payload. 0 when all do, 1 when one does
// not (its key and both payloads on `err`), 2 when the file does not read.
int syncRoundtripCommand(const QStringList& args, QByteArray& out, QByteArray& err);

// `sync-loopback A B`: A's records sent into B dataset by dataset, as two
// computers would exchange them through the cloud; B is written back. 0 when
// nothing was refused and then neither side has anything left to send. A
// missing B starts as a new, empty database.
int syncLoopbackCommand(const QStringList& args, QByteArray& out, QByteArray& err);

// `sync-counts DB`: the record count of every dataset and the lines of data
// that stay on this computer, as the sync pane shows them.
int syncCountsCommand(const QStringList& args, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
