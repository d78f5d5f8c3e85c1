#include "io/athlete_matching.h"

#include "io/athlete_matching_detail.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <utility>

namespace qvl {

namespace athlete_adoption {
namespace {

// The second ID a file lists the swimmer under: kept in the athlete's notes,
// and the rest of the import finds the swimmer under it too.
void keepOtherID(Athlete& stored, const ImportedAthlete& file, AthleteMatchIndex& index)
{
    const QString other = trimmedSpacesAndTabs(file.otherRegistrationID);
    if (other.isEmpty() || other.compare(trimmedSpacesAndTabs(stored.registrationID), Qt::CaseInsensitive) == 0)
        return;
    const QString line = QStringLiteral("Also listed under registration ID ") + other + QLatin1Char('.');
    if (!stored.notes.contains(line))
        stored.notes = stored.notes.isEmpty() ? line : stored.notes + QLatin1Char('\n') + line;
    index.byRegistration.insert(athleteRegistrationKey(other, stored.gender), stored.id);
}

// A swimmer matched under an ID one character apart from the stored one:
// the stored ID stays, the file's is kept in the athlete's notes, and the
// import's report names the pair so that the coach can check it.
void noteIDOneCharacterApart(Athlete& stored, const ImportedAthlete& file, ImportReport& report)
{
    const QString fileID = trimmedSpacesAndTabs(file.registrationID);
    if (!registrationIDsOneCharacterApart(stored.registrationID, fileID))
        return;
    const QString line = QStringLiteral("Also listed under registration ID ") + fileID + QLatin1Char('.');
    if (stored.notes.contains(line))
        return;
    stored.notes = stored.notes.isEmpty() ? line : stored.notes + QLatin1Char('\n') + line;
    report.exceptions.append(QStringLiteral("One swimmer under two IDs: ") + stored.lastName + QStringLiteral(", ")
                             + stored.firstName + QStringLiteral(" is ") + trimmedSpacesAndTabs(stored.registrationID)
                             + QStringLiteral(" here and ") + fileID
                             + QStringLiteral(" in the file (same name, birth date and team); kept as one athlete"));
}

} // namespace
} // namespace athlete_adoption

qint64 importedAthleteAge(const std::optional<QDateTime>& birthDate, qint64 fileAge, const Preferences& preferences,
                          const QDateTime& now)
{
    if (birthDate && preferences.autoAgeUpToToday)
        return wholeYears(*birthDate, now);
    if (fileAge >= 1)
        return fileAge;
    if (birthDate)
        return wholeYears(*birthDate, preferences.systemAgeUpDate);
    return 0;
}

std::optional<QUuid> adoptImportedAthlete(const ImportedAthlete& athlete, AthleteMatchIndex& index, TeamDatabase& db,
                                          const ImportOptions& options, ImportReport& report,
                                          const std::optional<QUuid>& presetID)
{
    if (athlete.teamID && !index.schoolOfTeam.contains(*athlete.teamID))
        athlete_matching::noteSchools(db, index);
    // The file gives an ID it gave another athlete of this import already:
    // it is no ID of one person in this file.
    const QString fileID = athlete_matching::registrationIDText(athlete.registrationID);
    if (!fileID.isEmpty() && !index.sharedRegistrationIDs.contains(fileID)) {
        const auto hit = index.byRegistration.constFind(athleteRegistrationKey(athlete.registrationID, athlete.gender));
        if (hit != index.byRegistration.constEnd() &&
            (index.addedByImport.contains(*hit) || index.countedAsMatched.contains(*hit)))
            if (const AthleteStub* stub = athlete_matching::stubFor(index, *hit);
                stub && athlete_matching::givenNamesDiffer(*stub, athlete.firstName, athlete.preferredName))
                index.sharedRegistrationIDs.insert(fileID);
    }
    if (const auto matched = matchImportedAthlete(athlete, options, index)) {
        if (!index.addedByImport.contains(*matched) && !index.countedAsMatched.contains(*matched)) {
            index.countedAsMatched.insert(*matched);
            report.athletesMatched += 1;
        }
        if (Athlete* found = index.positions.findToChange(db, matched)) {
            Athlete& a = *found;
            // Only gaps are filled; what the database holds is never
            // overwritten by a file.
            if (a.registrationID.isEmpty() && !athlete.registrationID.isEmpty())
                a.registrationID = athlete.registrationID;
            if (!a.birthDate && athlete.birthDate) {
                a.birthDate = athlete.birthDate;
                if (db.preferences.autoAgeUpToToday)
                    a.age = importedAthleteAge(a.birthDate, a.age, db.preferences, QDateTime::currentDateTime());
            }
            if (a.preferredName.isEmpty() && !athlete.preferredName.isEmpty() &&
                athlete.preferredName != athlete.firstName)
                a.preferredName = athlete.preferredName;
            if (a.schoolYear.isEmpty() && !athlete.schoolYear.isEmpty())
                a.schoolYear = athlete.schoolYear;
            if (!a.teamID && athlete.teamID)
                a.teamID = athlete.teamID;
            athlete_adoption::keepOtherID(a, athlete, index);
            athlete_adoption::noteIDOneCharacterApart(a, athlete, report);
            // Letters the database's name lost where a writer could not
            // encode them are filled from the file's whole name, and told.
            for (auto [stored, given] : {std::pair{&a.lastName, &athlete.lastName},
                                         std::pair{&a.firstName, &athlete.firstName}}) {
                if (!athlete_matching::nameHasDamageMarks(*stored)
                    || !athlete_matching::damagedNameAgrees(*given, *stored))
                    continue;
                report.exceptions.append(QStringLiteral("Damaged name mended: ") + *stored + QStringLiteral(" is ")
                                         + trimmedSpacesAndTabs(*given)
                                         + QStringLiteral(" in the file (same registration ID and birth date)"));
                *stored = trimmedSpacesAndTabs(*given);
            }
        }
        return matched;
    }

    if (options.addNewAthletes && !athlete.lastName.isEmpty()) {
        Athlete a;
        // Every athlete of the database and of this import is in the
        // index: an ID it knows is taken (one removed meanwhile too, which
        // only costs the preset ID).
        if (presetID && !index.stubs.contains(*presetID))
            a.id = *presetID;
        a.lastName = athlete.lastName;
        a.firstName = athlete.firstName;
        a.middleName = athlete.middleName;
        a.preferredName = athlete.preferredName == athlete.firstName ? QString() : athlete.preferredName;
        a.gender = athlete.gender;
        a.registrationID = athlete.registrationID;
        a.birthDate = athlete.birthDate;
        a.age = importedAthleteAge(athlete.birthDate, athlete.age, db.preferences, QDateTime::currentDateTime());
        a.schoolYear = athlete.schoolYear.toUpper();
        a.teamID = athlete.teamID ? athlete.teamID : options.assignTeamID;
        athlete_adoption::keepOtherID(a, athlete, index);
        db.athletes.append(a);
        addToAthleteMatchIndex(a, index);
        index.addedByImport.insert(a.id);
        report.athletesAdded += 1;
        return a.id;
    }

    report.exceptions.append(QStringLiteral("Athlete not on roster: ") + athlete.lastName + QStringLiteral(", ") +
                             athlete.firstName + QStringLiteral(" (") + rawValue(athlete.gender) +
                             QStringLiteral(")"));
    return std::nullopt;
}

} // namespace qvl
