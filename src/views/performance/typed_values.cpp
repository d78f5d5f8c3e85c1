#include "views/performance/typed_values.h"

#include "model/localization.h"
#include "model/swim_time.h"

#include <algorithm>
#include <cmath>

namespace qvl {

std::optional<double> readTypedTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    // The time reader takes words such as "NT" or "abc" for "no time"; typed
    // into a stored cut that would erase it, so a text without a digit is
    // unreadable here.
    if (!std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // Typed: a trailing letter is a typo, not a file's course flag.
    const std::optional<double> seconds = parseTypedSwimTime(trimmed);
    if (!seconds)
        return std::nullopt;
    return std::round(*seconds * 100.0) / 100.0;
}

std::optional<double> readTypedScore(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString notATimeText(const QString& typed, const QString& what, const QString& kept)
{
    return localized(QStringLiteral("Not a time: \u201c%1\u201d. The %2 stays %3; type it as %4."))
        .arg(typed.trimmed(), what, kept.isEmpty() ? localized(QStringLiteral("empty")) : kept,
             displaySwimTime(62.34, true));
}

QString notAScoreText(const QString& typed, const QString& what, const QString& kept, const QLocale& locale)
{
    return localized(QStringLiteral("Not a score: \u201c%1\u201d. The %2 stays %3; type it as %4."))
        .arg(typed.trimmed(), what, kept.isEmpty() ? localized(QStringLiteral("empty")) : kept,
             scoreText(245.5, locale));
}

QString scoreText(double points, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(points, 'f', 2);
}

} // namespace qvl
