/*
 * Turns parsed roster rows into teams and athletes in the database, one row at a time and in file
 * order. Each row first settles its team, then its athlete, and only then copies its roster
 * details onto the athlete whose ID came back. One match index and one report serve the whole run.
 * Blank text in a row leaves the stored text alone.
 */
#include "io/athlete_csv_import.h"

#include "io/athlete_matching.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"

namespace qvl {

namespace {

bool contactIsEmpty(const ContactInfo& c)
{
    return c.mailTo.isEmpty() && c.address.isEmpty() && c.city.isEmpty() && c.email.isEmpty() &&
           c.cell.isEmpty() && c.dayPhone.isEmpty();
}

void replaceWhenGiven(QString& field, const QString& value)
{
    // An empty cell means "not given", so an import cannot clear a stored text.
    if (!value.isEmpty())
        field = value;
}

void applyRosterDetails(Athlete& athlete, const CSVAthleteRow& row)
{
    const CSVAthleteRowDetails& details = row.details();
    replaceWhenGiven(athlete.groupCode, row.group);
    replaceWhenGiven(athlete.subgroupCode, details.subgroup);
    // The contact is replaced as a whole, not merged: a row giving only a city also blanks the
    // stored address and phones.
    if (!contactIsEmpty(details.contact))
        athlete.primary = details.contact;
    replaceWhenGiven(athlete.athleteEmail, details.athleteEmail);
    replaceWhenGiven(athlete.athleteCell, details.athleteCell);
    // Unset leaves the flag as it is; a given false makes the athlete active again.
    if (row.inactive)
        athlete.isInactive = *row.inactive;
    replaceWhenGiven(athlete.notes, details.notes);
    // A document written with fewer custom labels holds a shorter list: it
    // is padded rather than written past its end.
    while (athlete.customValues.size() < 8)
        athlete.customValues.append(QString());
    // Values go by position: a row with three touches slots 0 to 2, and a ninth is ignored.
    for (qsizetype i = 0; i < 8 && i < details.custom.size(); ++i)
        replaceWhenGiven(athlete.customValues[i], details.custom.at(i));
    replaceWhenGiven(athlete.middleName, row.middleName);
}

} // namespace

ImportReport importAthleteCSV(const std::vector<CSVAthleteRow>& rows, const QString& fileName, TeamDatabase& db,
                              const ImportOptions& options)
{
    ImportReport report;
    report.kind = QStringLiteral("Athlete Roster (CSV)");
    report.fileName = fileName;
    AthleteMatchIndex index = buildAthleteMatchIndex(db);

    for (const CSVAthleteRow& row : rows) {
        std::optional<QUuid> teamID = options.assignTeamID;
        // A team named without a code is found again by its derived code and
        // name, so one file makes one team for all its rows.
        const CSVAthleteRowDetails& details = row.details();
        // A team named by the row takes precedence over the one chosen in the options.
        if (!row.teamCode.isEmpty() || !details.teamName.isEmpty())
            teamID = adoptImportedTeam(row.teamCode, details.teamName, QString(), QString(), QString(), db, options,
                                       report);

        ImportedAthlete incoming;
        incoming.lastName = row.lastName;
        incoming.firstName = row.firstName;
        incoming.preferredName = details.preferredName;
        incoming.middleName = row.middleName;
        incoming.gender = row.gender;
        incoming.registrationID = row.registrationID;
        incoming.birthDate = row.birthDate;
        incoming.age = row.age;
        incoming.schoolYear = details.schoolYear;
        incoming.teamID = teamID;
        const auto athleteID = adoptImportedAthlete(incoming, index, db, options, report);
        if (!athleteID)
            continue;
        // Adoption hands back only an ID, so the record is looked up here.
        for (Athlete& a : db.athletes) {
            if (a.id == *athleteID) {
                applyRosterDetails(a, row);
                break;
            }
        }
    }
    return report;
}

} // namespace qvl
