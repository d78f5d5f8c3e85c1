/*
 * Puts a noun in the form its count calls for; -1 takes the plural.
 */
#include "model/pluralized_count.h"

namespace qvl {

QString pluralizedCount(qint64 count, const QString& singular, const std::optional<QString>& plural)
{
    const QString noun = count == 1 ? singular : plural.value_or(singular + QLatin1Char('s'));
    return QString::number(count) + QLatin1Char(' ') + noun;
}

} // namespace qvl
