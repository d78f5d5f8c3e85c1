#include "sync/engine/sync_display_texts.h"

#include "model/dates.h"

#include <QLocale>

#include <algorithm>

namespace qvl {

QString syncTimestampText(const QDateTime& date, const QDateTime& now)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    if (local.date() == now.toLocalTime().date())
        return time;
    // The day in the style every other date on the screen uses.
    return screenDateText(local) + QLatin1Char(' ') + time;
}

void sortByCodePoint(QStringList& texts)
{
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
}

} // namespace qvl
