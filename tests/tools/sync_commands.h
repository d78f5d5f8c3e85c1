#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvl::tools {

// The stable sync UUID of the texts given, in upper-case UUID text, as the
// phone app would derive it. Arguments: PARTS… (one or more). Exit
// status 0.
int syncUUID(const QStringList& arguments, QByteArray& out, QByteArray& err);

// The payload this computer would send for one record of a database
// document, with an empty identifier map and no shadows: compact JSON with
// sorted members. Arguments: --dataset D --key K DB, D a dataset's raw value
// ("meets", "swimResults", …). Exit status 0; 1 when the key names no record
// of the dataset; 2 for a usage error or a document that does not read.
int syncPayload(const QStringList& arguments, QByteArray& out, QByteArray& err);

} // namespace qvl::tools
