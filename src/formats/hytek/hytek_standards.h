#pragma once

// STD time-standards files: a header naming the designator columns, then one
// fixed-length record per row with slower-than and faster-than times for
// three courses. Two layouts: 260-byte (10 columns, the one written) and
// 320-byte (12 columns).

#include "formats/hytek/hytek_tally.h"
#include "model/enums.h"
#include "model/time_standard_set.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace qvl {

// The order of the three course groups in a record: short-course metres,
// long-course metres, short-course yards.
const std::array<Course, 3>& stdCourseOrder();

// At least 11 bytes from `offset`, the first "1", "2" or "3", the second a
// digit "1" to "8", the eleventh "I" or "R".
bool isSTDRecordStart(QByteArrayView bytes, qsizetype offset);

// False when a record starts at 260; otherwise whether one starts at 320.
bool stdHasWideLayout(QByteArrayView bytes);

// None when the bytes are fewer than 520 or do not begin "STD". The set is
// named after `fileName` without its last extension. Records are read only
// as far as whole records go; `tally` counts them under "row".
std::optional<TimeStandardSet> parseHytekStandards(QByteArrayView bytes, const QString& fileName,
                                                   HytekTally* tally = nullptr);

// The 260-byte layout; `now` dates the header.
QByteArray writeHytekStandards(const TimeStandardSet& set, const QDateTime& now = QDateTime::currentDateTime());

} // namespace qvl
