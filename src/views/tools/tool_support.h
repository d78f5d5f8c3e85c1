#pragma once

// Small pieces the coaching tools' page models share.

#include "model/team.h"

#include <QList>
#include <QString>

namespace qvl {

struct TeamDatabase;

// The team filter of the stopwatch's pickers: "All teams" (no team), then
// every team by its code, in code order.
QList<TeamPickerRow> allTeamsPickerRows(const TeamDatabase& db);

// The text without ASCII blanks and tabs at either end, and, with
// `lineBreaksToo`, without line feeds and carriage returns there either.
// Other spaces (a no-break space, say) are kept: they were typed on purpose.
QString trimmedBlanks(const QString& text, bool lineBreaksToo);

} // namespace qvl
