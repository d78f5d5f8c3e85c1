#pragma once

// Athletes as CSV for spreadsheets and other programs: one header line and
// one line per athlete, with the primary contact and the database's custom
// fields. The headers read back through the roster CSV reader.

#include "model/athlete.h"
#include "model/database_index.h"
#include "model/preferences.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qvl {

// The 26 fixed column names, "Swimming ID" to "Notes".
const QStringList& athletesCSVHeader();

// The fixed names followed by the eight custom-field labels: a name of the
// preferences that is not empty (blanks count as a name), else "Custom" and
// its position ("Custom3"). Missing names count as empty.
QStringList athletesCSVColumns(const Preferences& preferences);

// The 26 fixed cells of one athlete, then all of its custom values as they
// are (more or fewer than eight make the line longer or shorter).
QStringList athletesCSVRow(const Athlete& athlete, const DatabaseIndex& index);

// The whole text, in the given order, lines ended by CR LF, no byte-order
// mark. Never fails.
QString athletesCSV(const SharedList<Athlete>& athletes, const DatabaseIndex& index, const Preferences& preferences);

} // namespace qvl
