#pragma once

// Applying the rows of a roster CSV file to the database: teams and athletes
// only, with each row's roster details copied onto its athlete.

#include "formats/csv/csv_athlete_row.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QString>

#include <vector>

namespace qvl {

// Never fails; a row whose athlete is neither matched nor created leaves one
// exception line and changes nothing else.
ImportReport importAthleteCSV(const std::vector<CSVAthleteRow>& rows, const QString& fileName, TeamDatabase& db,
                              const ImportOptions& options);

} // namespace qvl
