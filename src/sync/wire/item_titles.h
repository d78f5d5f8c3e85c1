#pragma once

// The short titles by which sync notices, conflict copies and held deletions
// name an item.

#include <QDateTime>
#include <QString>

#include <optional>

namespace qvl {

// The text without white space and line breaks around it; the fallback,
// unchanged, when nothing is left.
QString trimmedText(const QString& text, const QString& fallback);

// The two texts joined by one space (neither trimmed). With a detail that is
// not blank: "detail — joined". Else with a fallback that is not blank:
// "joined (fallback)". Else the joined text. Detail and fallback are trimmed.
QString titleWithDetail(const QString& first, const QString& second, const std::optional<QString>& detail,
                        const QString& fallback);

// The day of a moment in the user's locale and local time zone, with the
// abbreviated weekday and month ("Tue, Mar 5, 2024" in American English).
QString syncItemDateTitle(const QDateTime& moment);

} // namespace qvl
