#pragma once

// Deciding, for each athlete a file names, whether the database already holds
// that person: an index of the database's athletes built once per import, the
// matcher over it, and the adoption step that returns the match, adds a new
// athlete or reports the athlete as not on the roster.

#include "io/import_lookup.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/enums.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// What the matcher needs of one database athlete; names as stored.
struct AthleteStub {
    QString last;
    QString first;
    QString pref;
    Gender gender = Gender::male;
    std::vector<QUuid> teams; // teamID, team2ID, team3ID, those that are set
    std::optional<QDateTime> birthDate;
    // The registration ID without U+0020 blanks, upper-cased; "" for none.
    QString registrationID;

    bool operator==(const AthleteStub&) const = default;
};

// The athletes of one import's database, as lookup tables. Built once before
// the first athlete and extended with every athlete the import creates; the
// fields filled into a matched athlete are not entered.
struct AthleteMatchIndex {
    // Registration ID without U+0020 blanks, upper-cased, "|", gender letter
    // -> the athlete last entered under it.
    QHash<QString, QUuid> byRegistration;
    // Name key -> ids in the order entered; an athlete whose preferred name
    // gives the same key as its first name stands twice.
    QHash<QString, std::vector<QUuid>> byName;
    QHash<QUuid, AthleteStub> stubs;
    // Normalised last name -> ids, so the fallback scan (which needs an equal
    // last name) visits only the stubs that can pass.
    QHash<QString, std::vector<QUuid>> byLastName;
    // The last name as a Hy-Tek or SDIF file writes it (transliterated to
    // Latin, normalised) -> ids, for the athletes whose last name such a
    // file cannot hold as it is (another script, a letter the Windows code
    // page lacks) or that is longer than 20 characters: our own file read
    // back names them so, or cut.
    QHash<QString, std::vector<QUuid>> byWrittenLastName;
    // The athletes whose last or first name holds letters a writer could
    // not encode (U+FFFD in their place).
    QList<QUuid> damagedNames;
    // The athletes the import added, and those of the database it counted as
    // matched: "matched" counts each athlete the database held before the
    // import once, however many swims of the file name it.
    QSet<QUuid> addedByImport;
    QSet<QUuid> countedAsMatched;
    // Registration IDs (as compared, see `byRegistration`) that do not tell
    // one person: held by two athletes whose given names differ, in the
    // database or in one file (a club number or a rank every athlete of a
    // family or club carries). They are kept on the athletes but never
    // matched on.
    QSet<QString> sharedRegistrationIDs;
    // Team -> its school or club, as the team's name without case and outer
    // blanks: codes of one school ("PVHS", "PVHS2") share it.
    QHash<QUuid, QString> schoolOfTeam;
    // Where each athlete stands in the database's list, so that a matched
    // athlete is found without a walk over every athlete.
    AthletePositions positions;
};

// An athlete as a file gives it.
struct ImportedAthlete {
    QString lastName;
    QString firstName;
    QString preferredName;
    QString middleName;
    Gender gender = Gender::male;
    // False when the file leaves the sex blank (some relay leg records):
    // then the athlete of that name is looked for under every sex, and
    // `gender` is only what a new athlete is given.
    bool genderKnown = true;
    QString registrationID;
    // Another ID the file lists this same swimmer under (one HY3 file giving
    // one swimmer two D1 lines): not matched on, kept in the athlete's notes.
    QString otherRegistrationID;
    std::optional<QDateTime> birthDate;
    qint64 age = 0; // used when 1 or more
    QString schoolYear;
    std::optional<QUuid> teamID; // a team of the database
};

// Last name, "|", given name, "|", gender letter; both names lower-cased and
// trimmed of spaces and tabs at both ends.
QString athleteNameKey(const QString& lastName, const QString& givenName, Gender gender);

// The registration ID without U+0020 blanks, upper-cased; then "|" and the
// gender letter. "" when nothing is left of the ID.
QString athleteRegistrationKey(const QString& registrationID, Gender gender);

void addToAthleteMatchIndex(const Athlete& athlete, AthleteMatchIndex& index);
AthleteMatchIndex buildAthleteMatchIndex(const TeamDatabase& db);

// True when the stub's birth date is known and falls in the same year
// (`yearOnly`) or on the same day as the given one, in the shared calendar.
bool birthDatesMatch(const std::optional<QDateTime>& stored, const QDateTime& given, bool yearOnly);

// The file's first name (trimmed, lower-cased) is empty, the stub has neither
// a first nor a preferred name, or one of them begins with the file's first
// character.
bool firstInitialMatches(const AthleteStub& stub, const QString& fileFirstName);

// True when the file's registration ID and the stub's are both given, both
// have an ID's form, and neither begins with the other (the 12-character
// form of an ID begins the 14-character one): then they are two people,
// whatever their names.
bool registrationIDsConflict(const AthleteStub& stub, const QString& fileRegistrationID);

// Whether a registration ID field holds something of an ID's form: at least
// three characters besides blanks, ASCII letters, digits, '-', '/' and '.',
// at least one a digit. A rank or class some files put there ("II", "Iюн",
// "KMS") is not one: it is kept on the athlete as written, never matched on.
bool hasRegistrationIDForm(const QString& registrationID);

// Whether two registration IDs of eight characters or more (blanks aside,
// case ignored) differ by one character inserted or dropped before the end
// ("A9300EB19E64F" and "A9300EB190E64F"); one that only begins the other is
// the other's shorter form, not a slip.
bool registrationIDsOneCharacterApart(const QString& a, const QString& b);

// Whether two given names (each trimmed and lower-cased) may name one person
// when only the last names are known to agree: one of them is an initial
// ("s" or "s.") that begins the other, or one begins with the other ("sam"
// and "samuel"). Two full names that differ ("sam" and "sara") never do.
bool givenNamesAgree(const QString& fileGivenName, const QString& storedGivenName);

// The fallback scan's test of one stub. `lastName` and `givenName` are the
// file's last and first name, already lower-cased and trimmed; one of the
// stub's first and preferred names must agree with `givenName`.
bool athleteStubFallbackMatch(const AthleteStub& stub, Gender gender, const QString& lastName, const QString& givenName,
                              const std::optional<QUuid>& teamID, const std::optional<QDateTime>& birthDate,
                              bool birthYearOnly);

// Whether a file's name is the stored one as our Hy-Tek and SDIF writers
// write it: transliterated to Latin when in another script, its letters of
// the Windows code page kept, and perhaps cut to its field, so that the file
// holds its start. Case and outer blanks do not count; an empty file name
// agrees with nothing.
bool writtenNameAgrees(const QString& fileName, const QString& storedName);

// The one database athlete the file athlete is, or none: registration key
// (with an equal last name, or one our writers wrote of it when the birth
// dates agree too), then names narrowed by team and birth date, then
// a scan of the athletes of that last name when no name matched, then of
// the athletes born that day whose name, written by our writers, the file
// holds (a name transliterated or cut on its way out). A namesake
// on other teams only (when the file gives a team) and not born on the
// file's birth day, or whose birth date differs from the file's, is another
// person, even when it is the only one.
// An athlete whose registration ID conflicts with the file's is never the
// match, unless it has the file's birth date and is on the file's team and
// one of the two IDs is the kind a meet manager makes up from the birth date
// and the names: one person under a national ID and a made-up one.
// A file athlete known by name only (no ID, no birth date) is also the
// namesake on another team of the same school (a relay leg listed under the
// school's second code), when that namesake is the only one.
// An ID without an ID's form, or shared by two people, is not matched on.
// Reads only the index and the options `matchOnRegistrationID` and
// `birthYearOnly`.
std::optional<QUuid> matchImportedAthlete(const ImportedAthlete& athlete, const ImportOptions& options,
                                          const AthleteMatchIndex& index);

// The stored age of an athlete an import adds, or whose birth date it fills
// in: what opening the database would make of it, so that an age does not
// move between the import and the next open. With the database set to age
// athletes up to today, the whole years from the birth date to `now`;
// otherwise the file's age when it is 1 or more, else the whole years to the
// database's age-up date, else 0.
qint64 importedAthleteAge(const std::optional<QDateTime>& birthDate, qint64 fileAge, const Preferences& preferences,
                          const QDateTime& now);

// The matched athlete (its empty registration ID, birth date, preferred name,
// school year and team filled in from the file), else a new athlete entered
// in the database and the index, else none with an exception line
// "Athlete not on roster: Last, First (G)". `presetID` is taken by a new
// athlete when no athlete has it yet.
// An ID the file gives a second athlete of the import whose given name
// differs is not distinct in that file: from then on it is matched on no
// more. A swimmer's `otherRegistrationID` is kept in the athlete's notes,
// and the import finds the swimmer under it.
std::optional<QUuid> adoptImportedAthlete(const ImportedAthlete& athlete, AthleteMatchIndex& index, TeamDatabase& db,
                                          const ImportOptions& options, ImportReport& report,
                                          const std::optional<QUuid>& presetID = std::nullopt);

} // namespace qvl
