#pragma once

// The times sync shows and the order its lists of item titles take.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qvl {

// A sync date for the user: the locale's short time on `now`'s day (both in
// local time); on another day the screen's date style ("3/5/2024"), a
// space, then that time.
QString syncTimestampText(const QDateTime& date, const QDateTime& now);

// Sorts in Unicode code-point order (not UTF-16 unit order, not the locale's).
void sortByCodePoint(QStringList& texts);

} // namespace qvl
