/*
 * Builds the export as lists of cells and leaves turning them into text to csvDocument. The header
 * list and the row builder are tied together only by position: cell n of a row belongs under name
 * n, so a column added, removed or moved in one must change in the other too. Custom fields come
 * after the fixed columns on both sides.
 */
#include "formats/csv/athletes_csv.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/text_fields.h"

namespace qvl {

// Built on the first call and shared afterwards, so the returned reference stays valid.
const QStringList& athletesCSVHeader()
{
    static const QStringList header{
        QStringLiteral("Swimming ID"),  QStringLiteral("Athlete Last Name"), QStringLiteral("Athlete First Name"),
        QStringLiteral("Athlete Middle Name"), QStringLiteral("Preferred Name"), QStringLiteral("Gender"),
        QStringLiteral("Birth Date"),   QStringLiteral("Age"),         QStringLiteral("Team Code"),
        QStringLiteral("Team Name"),    QStringLiteral("Group"),       QStringLiteral("Subgroup"),
        QStringLiteral("School Year"),  QStringLiteral("Mail To"),     QStringLiteral("Address"),
        QStringLiteral("Address 2"),    QStringLiteral("City"),        QStringLiteral("State"),
        QStringLiteral("Zip"),          QStringLiteral("Day Phone"),   QStringLiteral("Cell"),
        QStringLiteral("Email"),        QStringLiteral("Athlete Email"), QStringLiteral("Athlete Cell"),
        QStringLiteral("Inactive"),     QStringLiteral("Notes"),
    };
    return header;
}

QStringList athletesCSVColumns(const Preferences& preferences)
{
    // A copy, so appending the custom labels leaves the shared header untouched.
    QStringList columns = athletesCSVHeader();
    for (qsizetype n = 1; n <= 8; ++n) {
        // Labels count from 1 and the list from 0: n = 3 reads entry 2 and falls back to
        // "Custom3".
        const QString name = preferences.customFieldNames.value(n - 1);
        columns.append(name.isEmpty() ? QStringLiteral("Custom") + QString::number(n) : name);
    }
    return columns;
}

QStringList athletesCSVRow(const Athlete& athlete, const DatabaseIndex& index)
{
    // May be null; the code and name cells are then empty but still present, so later cells keep
    // their columns.
    const Team* team = index.team(athlete.teamID);
    const ContactInfo& contact = athlete.primary;
    QStringList cells{
        athlete.registrationID,
        athlete.lastName,
        athlete.firstName,
        athlete.middleName,
        athlete.preferredName,
        rawValue(athlete.gender),
        dateSlashMMDDYYYY(athlete.birthDate),
        QString::number(athlete.age),
        team ? team->code : QString(),
        team ? team->name : QString(),
        athlete.groupCode,
        athlete.subgroupCode,
        athlete.schoolYear,
        contact.mailTo,
        contact.address,
        contact.address2,
        contact.city,
        contact.state,
        contact.zip,
        contact.dayPhone,
        contact.cell,
        contact.email,
        athlete.athleteEmail,
        athlete.athleteCell,
        athlete.isInactive ? QStringLiteral("Y") : QStringLiteral("N"),
        athlete.notes,
    };
    // Must stay last, since the number of custom values can vary and would shift any cell placed
    // after them.
    cells.append(athlete.customValues);
    return cells;
}

QString athletesCSV(const SharedList<Athlete>& athletes, const DatabaseIndex& index, const Preferences& preferences)
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(athletes.size()));
    for (const Athlete& athlete : athletes)
        rows.push_back(athletesCSVRow(athlete, index));
    // The column names come from the preferences and the rows from the athletes, so nothing here
    // evens out their lengths.
    return csvDocument(athletesCSVColumns(preferences), rows);
}

} // namespace qvl
