#pragma once

// The result-line readers over a line already cut into characters; the
// public functions of hy3_result_lines.h cut the line and call these.

#include "formats/hytek/hy3_file.h"
#include "formats/hytek/internal/fixed_line.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include <QHash>

namespace qvl::hytek {

// Dates already read in this file, by their text: building a date in the
// local time zone is far slower than the rest of a line, and a meet's lines
// repeat a few dates.
class DateCache {
public:
    std::optional<QDateTime> strict(const QString& text);
    std::optional<QDateTime> lenient(const QString& text);

private:
    QHash<QString, std::optional<QDateTime>> strict_;
    QHash<QString, std::optional<QDateTime>> lenient_;
};

std::optional<qint64> digitField(const FixedLine& line, int from, int to);
// `dates`, when given, remembers the dates read.
std::optional<HY3RoundResult> roundResult(const FixedLine& line, bool relay, DateCache* dates = nullptr);
std::vector<std::pair<qint64, double>> splitGroups(const FixedLine& line);
// Heat and lane of a seeding line; (0, 0) when neither layout reads.
std::pair<qint64, qint64> seedingHeatLane(const FixedLine& line);

} // namespace qvl::hytek
