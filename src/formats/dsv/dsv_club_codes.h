#pragma once

// DSV values read from the free-text fields of our own records: a team's
// four-digit club number, nation codes of clubs and swimmers, and a session's
// start time on the 24-hour clock. Pure functions; a text that cannot be read
// gives 0 or the empty text.

#include <QString>
#include <QStringList>

namespace qvl::DSVEntriesExport {

// The first text that, trimmed of blanks, is four ASCII digits above 0
// ("0815" is 815); 0 when none is.
qint64 clubNumber(const QStringList& texts);

// "GER", "AUT", "SUI", "NED" or "USA" from a country's name or short code
// (any case), or any three letters A-Z unchanged; else "".
QString nationCode(const QString& text);

// The nation of the country text, "GER" when it gives none; a club with a
// German club or federation number is German even when the country says USA
// (our records default to it).
QString clubNation(const QString& country, qint64 clubNumber, qint64 federation);

// "HH:MM" from "9:30", "9:30 pm", "12 AM", ...; "" for anything else.
QString sessionStartTime(const QString& text);

} // namespace qvl::DSVEntriesExport
