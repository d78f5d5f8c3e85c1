#include "sync/wire/item_titles.h"

#include <QLocale>

namespace qvl {

QString trimmedText(const QString& text, const QString& fallback)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString titleWithDetail(const QString& first, const QString& second, const std::optional<QString>& detail,
                        const QString& fallback)
{
    const QString joined = first + QLatin1Char(' ') + second;
    const QString trimmedDetail = detail.value_or(QString()).trimmed();
    if (!trimmedDetail.isEmpty())
        return trimmedDetail + QStringLiteral(" \u2014 ") + joined;
    const QString trimmedFallback = fallback.trimmed();
    if (!trimmedFallback.isEmpty())
        return joined + QStringLiteral(" (") + trimmedFallback + QLatin1Char(')');
    return joined;
}

QString syncItemDateTitle(const QDateTime& moment)
{
    // Qt has no template of an abbreviated weekday and month, so the
    // locale's long date form is shortened: full names become abbreviations.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(QStringLiteral("dddd"), QStringLiteral("ddd"));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(moment.toLocalTime().date(), format);
}

} // namespace qvl
