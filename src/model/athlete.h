#pragma once

#include "model/athlete_details.h"
#include "model/detail_block.h"
#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// A name as the name case writes it: as keyed; every letter upper case; or
// each word's first letter upper case and the rest lower case, a word
// starting after a blank, a hyphen, an apostrophe or a period ("o'brien-
// SMITH" becomes "O'Brien-Smith").
QString withNameCase(const QString& name, NameCase nameCase);

// One swimmer or diver on the roster. `Athlete{}` is a new athlete: a fresh
// id, stamped now (whole seconds), male, eight empty custom values, new detail
// blocks, every optional field none. Other records refer to it by `id` only.
//
// Read strictly: every field that is not optional must be present with a
// value of its type, nested blocks and goals included; an optional field may
// be missing or null. The first failing key fails the whole athlete. Unknown
// keys are ignored and are gone after the next write.
// Eight empty custom-field values, one list shared by every athlete that
// has not set one: a list of its own in each of 200,000 athletes a file
// brings would cost tens of megabytes.
const QStringList& blankCustomValues();

struct Athlete {
    QUuid id = newRecordID();
    std::optional<QUuid> teamID; // up to three Teams
    std::optional<QUuid> team2ID;
    std::optional<QUuid> team3ID;
    QString lastName;
    QString firstName;
    QString middleName;
    QString preferredName; // shown in place of the first name when set
    Gender gender = Gender::male;
    std::optional<QDateTime> birthDate;
    qint64 age = 0; // stored age; the last fallback of ageOn()
    QString registrationID;
    QString groupCode;
    QString subgroupCode;
    QString wmGroupCode;
    QString wmSubgroupCode;
    QString schoolYear;
    qint64 hsGradYear = 0; // 0 when not set
    bool isInactive = false;
    bool isForeign = false;
    bool isDiveCertified = false;
    bool isHidden = false;
    std::optional<QDateTime> joinedDate;
    QString athleteCell;
    QString athleteEmail;
    bool includeAthleteEmail = true;
    ContactInfo primary;
    // Rarely filled, so held out of line (see DetailBlock): a blank one
    // costs an athlete a pointer rather than its whole size.
    DetailBlock<ContactInfo> secondary;
    MedicalInfo medical;
    RegistrationInfo registration;
    DetailBlock<RecruitingInfo> recruiting;
    // Values of the custom fields by position; whatever list was stored is kept.
    QStringList customValues = blankCustomValues();
    std::vector<GoalTime> goals;
    QString notes;
    QDateTime lastUpdated = nowWholeSeconds();
    QString disabilityCode;
    QString paraClasses;
    std::optional<QString> federationID;
    std::optional<QString> nameKana;
    std::optional<qint64> manualAge; // used by ageOn() when there is no birth date
    std::optional<qint64> yearOfGraduation;
    std::optional<QString> trainingGroup;
    std::optional<bool> dsvGenderD;

    bool operator==(const Athlete&) const = default;

    // "Last, Given M": the preferred name when it holds any character (a lone
    // blank counts), else the first name; then a blank and the first
    // user-perceived character of the middle name when there is one. Nothing
    // is trimmed, case is kept, and empty names are not left out.
    QString displayName() const;
    // The same in the database's name case (Preferences ▸ General).
    QString displayName(NameCase nameCase) const { return withNameCase(displayName(), nameCase); }

    // Age in whole years on `date`: from the birth date when there is one
    // (whole years between the starts of the two days in the shared calendar,
    // never below 0), else the manual age (0 included), else the stored age.
    // Named ageOn because the stored field already takes the name `age`.
    qint64 ageOn(const QDateTime& date) const;

    static Athlete fromJson(const JsonSource& v); // throws JsonReadError
    // Throws JsonWriteError when a goal holds a time that is not finite.
    QJsonValue toJson() const;
};

// Sorts athletes in place by lower-cased last name, then lower-cased first
// name, ascending; a last name that begins a longer one sorts first ("Wood"
// before "Woodward"). The keys are compared by Unicode code point after
// canonical composition, so a name written with a combining accent sorts with
// the same name written precomposed, and an accented initial sorts after "z".
// Stable: athletes with equal keys keep their order.
void sortAthletesByLastFirst(QList<Athlete>& athletes);

// The key that sort compares: the code points of the lower-cased last name,
// a 0 separator and the lower-cased first name, each canonically composed.
// Every list that orders athletes by name uses it.
QList<uint> rosterSortKey(const Athlete& athlete);

// `a` sorts before `b` by `rosterSortKey`; for sorting pointers or rows
// where a key kept beside each item is not worth it.
bool rosterOrderLess(const Athlete& a, const Athlete& b);

} // namespace qvl
