#pragma once

// The editor of one athlete, without widgets: the athlete binding (read by
// ID, written back whole as the undoable "Edit Athlete", a run of typing in
// one field one step, stamped and aged on the way in), the header caption, the choices of every picker, the typed age and
// graduation year rules, the Active switch, the participation flags, the
// custom fields and the goal times with the current best beside each.
//
// Showing never writes: a stored value a picker lacks (a group code not in
// the table, a citizenship not in the country list, a team that is gone) or
// a number outside a stepper's range is shown as it is and stays stored
// until the user picks or steps. Main thread only.

#include "model/athlete.h"
#include "model/reference_lists.h"
#include "views/meets/stepper_range.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class DatabaseIndex;
struct TeamDatabase;

// Replaces the first athlete whose id is `athleteID` with `athlete`, stamped
// `now`; with a birth date its age becomes the whole years from it to the
// database's system age-up date, without one the age is kept as given.
// Nothing when no athlete has that id.
void storeEditedAthlete(TeamDatabase& db, const Athlete& athlete, const QUuid& athleteID, const QDateTime& now);
// Sets the athlete's inactive flag and stamps it `now`; the age is left alone.
void setAthleteInactive(TeamDatabase& db, bool inactive, const QUuid& athleteID, const QDateTime& now);
// Appends a new goal (100 free, short-course yards, no time) to the athlete's
// goals, or removes every goal with `goalID` keeping the order of the others.
// Neither stamps the athlete. Nothing when no athlete has that id.
void addGoal(TeamDatabase& db, const QUuid& athleteID);
void removeGoal(TeamDatabase& db, const QUuid& goalID, const QUuid& athleteID);

// The fastest time of the athlete's own individual swims in the stroke,
// distance and course (status ok, a time above 0, no later relay legs; lead-off
// legs and exhibition swims count), whatever their date, never converted.
std::optional<double> goalBestTime(const QUuid& athleteID, Course course, Stroke stroke, qint64 distance,
                                   const DatabaseIndex& index);
// "best 1:02.34S" (decimal comma when times use it), or "no swims".
QString goalBestText(std::optional<double> best, Course course);

// One entry of a picker: the text shown and the value stored.
struct AthleteChoice {
    QString text;
    QString value;

    bool operator==(const AthleteChoice&) const = default;
};

// The athlete's two contact blocks, as the editor names them.
enum class AthleteContact { primary, secondary };
const ContactInfo& contactOf(const Athlete& athlete, AthleteContact block);

class AthleteEditorModel {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr StepperRange ageRange{0, 110};
    static constexpr StepperRange gradYearRange{0, 2100};
    static constexpr StepperRange registrationYearRange{0, 2100};

    AthleteEditorModel(StoreFace& store, const QUuid& athleteID);

    StoreFace& store() const { return m_store; }
    const QUuid& athleteID() const { return m_athleteID; }
    // The moment edits are stamped with and the school year is derived on;
    // the current time unless replaced.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const;

    // ----- the athlete binding -----
    // The stored athlete with the ID, else a new default athlete.
    Athlete athlete() const;
    bool athleteExists() const;
    // Writes the whole athlete back as the undoable "Edit Athlete"; nothing
    // when no athlete has the ID or the value equals the stored one.
    void writeAthlete(const Athlete& athlete);
    void editAthlete(const std::function<void(Athlete&)>& change);

    // ----- header -----
    // "Girls · age 12 · ABC · INACTIVE"; the team code is empty for a team
    // that is gone.
    QString caption() const;

    // ----- info tab -----
    // The female word, then the male word, valued "F" and "M".
    std::vector<AthleteChoice> genderChoices() const;
    void setGender(Gender gender);
    // "—" (no team) then every team by code, valued by its id text.
    std::vector<AthleteChoice> teamChoices() const;
    // `slot` 0, 1 or 2: Team, Team 2, Team 3; an empty value clears it.
    void setTeam(int slot, const QString& value);
    // "—", the codes of the table by code text, and `selection` last when
    // it is neither empty nor one of them.
    std::vector<AthleteChoice> codeChoices(CodeType type, const QString& selection) const;
    // "—" (none) then the six training groups.
    static std::vector<AthleteChoice> trainingGroupChoices();
    void setTrainingGroup(const QString& value);
    void setBirthDate(const std::optional<QDateTime>& date);
    void setJoinedDate(const std::optional<QDateTime>& date);
    // "Age 12".
    static QString ageLabel(qint64 age);
    // age = n and manualAge = n from 1 on, else none.
    void setTypedAge(qint64 age);
    void stepAge(bool up);
    // "Grad year 2027", "Grad year —" at 0.
    static QString gradYearLabel(qint64 year);
    // hsGradYear = n and yearOfGraduation = n from 1 on, else none.
    void setGradYear(qint64 year);
    void stepGradYear(bool up);
    bool canDeriveGradYear() const;
    // The graduation year of the school-year class code as of now; a code
    // that gives none changes nothing.
    void deriveGradYear();
    // The undoable "Mark Active" / "Mark Inactive".
    void setActive(bool active);
    // False, and nothing written, for a blank last or first name.
    bool setText(QString Athlete::*field, const QString& text);
    // The last and first names, which are never stored blank.
    static bool isRequiredName(QString Athlete::*field);
    // An empty text stores no value.
    void setOptionalText(std::optional<QString> Athlete::*field, const QString& text);
    void setFlag(bool Athlete::*field, bool on);

    // ----- contacts and medical -----
    QString stateLabel() const;
    void setContactText(AthleteContact block, QString ContactInfo::*field, const QString& text);
    void setContactExport(AthleteContact block, bool on);
    void setMedicalText(QString MedicalInfo::*field, const QString& text);

    // ----- registration and recruiting -----
    // "(none)", "New", "Renewal", "Seasonal", "X - No Reg", valued by raw value.
    static std::vector<AthleteChoice> registrationStatusChoices();
    void setRegistrationStatus(const QString& raw);
    void setRegistrationDate(const std::optional<QDateTime>& date);
    void setSeasonalUntil(const std::optional<QDateTime>& date);
    // "Year 2024", "Year —" at 0.
    static QString registrationYearLabel(qint64 year);
    void stepRegistrationYear(bool up);
    void setRegistrationFlag(bool RegistrationInfo::*field, bool on);
    void setRegistrationText(QString RegistrationInfo::*field, const QString& text);
    // "USA United States" per country, then the stored code when the list
    // lacks it (compared exactly).
    static std::vector<AthleteChoice> citizenshipChoices(const std::vector<ReferenceEntry>& countries,
                                                         const QString& stored);
    std::vector<AthleteChoice> citizenshipChoices() const;
    // "Jr HS", "HS", "YMCA", "College", "Summer League", "Masters",
    // "Disability", "Water Polo".
    static const QStringList& participationFlagKeys();
    bool participationFlag(const QString& key) const;
    // Stores the value under the key; switching off stores false.
    void setParticipationFlag(const QString& key, bool on);
    void setRecruitingText(QString RecruitingInfo::*field, const QString& text);

    // ----- custom fields -----
    static constexpr int customFieldCount = 8;
    // The name from the preferences, else "Custom " and the position + 1.
    QString customLabel(int position) const;
    QString customValue(int position) const;
    // Pads the values to eight first; a longer list keeps its length.
    void setCustomValue(const QString& text, int position);

    // ----- goal times -----
    // The first goal with the id, else a new goal.
    GoalTime goal(const QUuid& goalID) const;
    // Replaces the first goal with the id and writes the athlete back.
    void setGoal(const GoalTime& goal, const QUuid& goalID);
    void editGoal(const QUuid& goalID, const std::function<void(GoalTime&)>& change);
    // The undoable "Add Goal" and "Remove Goal".
    void addGoal();
    void removeGoal(const QUuid& goalID);
    QString goalBestText(const GoalTime& goal) const;

private:
    StoreFace& m_store;
    QUuid m_athleteID;
    Clock m_clock;
};

} // namespace qvl
