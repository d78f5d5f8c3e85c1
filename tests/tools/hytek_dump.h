#pragma once

// Canonical JSON of the Hy-Tek readers' values, for the format tool and the
// golden tests: keys sorted, dates as yyyy-MM-dd, enumerations by their raw
// values, and no random identifiers or creation times.

#include "formats/hytek/ev3_meet.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hytek_tally.h"
#include "model/record_set.h"
#include "model/time_standard_set.h"

#include <QByteArray>
#include <QJsonObject>

#include <vector>

namespace qvl::tools {

QJsonObject hy3Json(const HY3File& file);
QJsonObject ev3Json(const EV3Meet& meet);
QJsonObject standardsJson(const TimeStandardSet& set);
QJsonObject recordsJson(const RecordSet& set);

// Indented JSON text ending in a line end.
QByteArray canonicalJson(const QJsonObject& object);

// The 1-based numbers of the lines of an HY3 text whose columns 129-130 do
// not hold the checksum of columns 1-128 (a line shorter than 130 characters
// never does). Line ends as the reader takes them.
std::vector<qsizetype> hy3ChecksumMismatches(const QString& text);

// "A1 used 1 ignored 0" lines, one per code, in code order.
QByteArray tallyText(const HytekTally& tally);

} // namespace qvl::tools
