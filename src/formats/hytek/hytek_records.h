#pragma once

// REC records files: 120-byte records, a header then one record per row,
// times as MBF singles.

#include "formats/hytek/hytek_tally.h"
#include "model/record_set.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qvl {

// None when the bytes are fewer than 240 or do not begin "REC". Rows are read
// only as far as whole records go; of rows for the same event and ages the
// best is kept at the first one's place. `tally` counts records under "row".
std::optional<RecordSet> parseHytekRecords(QByteArrayView bytes, const QString& fileName,
                                           HytekTally* tally = nullptr);

// `now` dates the header and gives the year of a set without one.
QByteArray writeHytekRecords(const RecordSet& set, const QDateTime& now = QDateTime::currentDateTime());

} // namespace qvl
