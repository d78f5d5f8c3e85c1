#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace qvl {

// "1 group", "0 groups", "3 children": the count, a blank and the singular
// when the count is exactly 1, otherwise the count, a blank and the plural
// (the singular with "s" added when no plural is given).
QString pluralizedCount(qint64 count, const QString& singular, const std::optional<QString>& plural = std::nullopt);

} // namespace qvl
