/*
 * Turns the athlete editor's field changes into named store edits and supplies its labels and
 * choice lists. A field setter takes a copy of the stored athlete through editAthlete, changes it
 * and passes it to writeAthlete, which drops a copy equal to the stored one and otherwise runs
 * storeEditedAthlete inside StoreFace::mutate. Marking active or inactive and adding or removing a
 * goal go to mutate directly, through the free functions near the top. The model keeps no copy of
 * the athlete, so getters read the store's index afresh.
 */
#include "views/roster/athlete_editor_model.h"

#include "model/database_index.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/repairs/load_time_checks.h"
#include "store/history/typing_run.h"

#include <algorithm>

namespace qvl {

namespace athlete_editor_model {
namespace {

const QString kNone = QStringLiteral("\u2014");

// Returns a pointer into db.athletes, valid only until that list changes, or null when the ID is
// not there.
Athlete* findAthlete(TeamDatabase& db, const QUuid& athleteID)
{
    // Looked up read-only: only the athlete written leaves the records it
    // shares with the undo snapshots.
    const auto& athletes = std::as_const(db.athletes);
    for (qsizetype i = 0; i < athletes.size(); ++i) {
        if (athletes.at(i).id == athleteID)
            return &db.athletes[i];
    }
    return nullptr;
}

QString yearText(qint64 year)
{
    // Plain digits: a year is never written with a thousands separator.
    return year == 0 ? kNone : QString::number(year);
}

} // namespace
} // namespace athlete_editor_model

// ----- database edits ------------------------------------------------------------------------

void storeEditedAthlete(TeamDatabase& db, const Athlete& athlete, const QUuid& athleteID, const QDateTime& now)
{
    // An athlete deleted in the meantime stays deleted; nothing is added.
    Athlete* stored = athlete_editor_model::findAthlete(db, athleteID);
    if (!stored)
        return;
    // Overwrites the whole record, so `athlete` must be based on its current state or newer
    // changes are lost.
    Athlete edited = athlete;
    edited.lastUpdated = now;
    // The birth date wins over a typed age: the age becomes the whole years up to the age-up date
    // from the preferences, not up to today. Without a birth date the age in the copy stands.
    if (edited.birthDate)
        edited.age = wholeYears(*edited.birthDate, db.preferences.systemAgeUpDate);
    *stored = std::move(edited);
}

void setAthleteInactive(TeamDatabase& db, bool inactive, const QUuid& athleteID, const QDateTime& now)
{
    if (Athlete* athlete = athlete_editor_model::findAthlete(db, athleteID)) {
        athlete->isInactive = inactive;
        athlete->lastUpdated = now;
    }
}

void addGoal(TeamDatabase& db, const QUuid& athleteID)
{
    if (Athlete* athlete = athlete_editor_model::findAthlete(db, athleteID))
        athlete->goals.push_back(GoalTime{});
}

void removeGoal(TeamDatabase& db, const QUuid& goalID, const QUuid& athleteID)
{
    if (Athlete* athlete = athlete_editor_model::findAthlete(db, athleteID))
        std::erase_if(athlete->goals, [&](const GoalTime& goal) { return goal.id == goalID; });
}

// Scans the athlete's swims once and keeps the smallest time. With 31.20, 30.85 and a disqualified
// 30.10 the answer is 30.85; when no swim passes the filter it is none.
std::optional<double> goalBestTime(const QUuid& athleteID, Course course, Stroke stroke, qint64 distance,
                                   const DatabaseIndex& index)
{
    const auto swims = index.resultsByAthlete.constFind(athleteID);
    if (swims == index.resultsByAthlete.cend())
        return std::nullopt;
    std::optional<double> best;
    for (const SwimResult& swim : *swims) {
        // Written as !(time > 0) so that a NaN time is refused along with 0 and negatives. A later
        // relay leg starts on a moving takeover, so its time does not compare with a flat start; a
        // lead-off split may count.
        if (swim.isRelay || swim.stroke != stroke || swim.distance != distance || !(swim.time > 0)
            || swim.status != ResultStatus::ok || swim.legType == LegType::nonLeadOff || swim.course != course)
            continue;
        if (!best || swim.time < *best)
            best = swim.time;
    }
    return best;
}

QString goalBestText(std::optional<double> best, Course course)
{
    if (!best)
        return localized(QStringLiteral("no swims"));
    return localized(QStringLiteral("best ")) + displaySwimTime(*best) + rawValue(course);
}

// ----- the athlete binding -------------------------------------------------------------------

AthleteEditorModel::AthleteEditorModel(StoreFace& store, const QUuid& athleteID)
    : m_store(store), m_athleteID(athleteID)
{
}

QDateTime AthleteEditorModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Returns a copy, so callers can change it freely without touching the store. A missing athlete
// gives a default one, which the labels can show but writeAthlete will not save.
Athlete AthleteEditorModel::athlete() const
{
    if (const Athlete* athlete = m_store.index().athlete(m_athleteID))
        return *athlete;
    return Athlete{};
}

bool AthleteEditorModel::athleteExists() const
{
    return m_store.index().athlete(m_athleteID) != nullptr;
}

void AthleteEditorModel::writeAthlete(const Athlete& athlete)
{
    // A write that would change nothing is not made: it would still stamp
    // the athlete and the database and throw away the redo history.
    const Athlete* stored = m_store.index().athlete(m_athleteID);
    // Also stops an edit begun from the blank athlete that athlete() returns after a deletion.
    if (!stored || *stored == athlete)
        return;
    const QUuid athleteID = m_athleteID;
    const QDateTime stamp = now();
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Athlete")),
        [&](TeamDatabase& db) { storeEditedAthlete(db, athlete, athleteID, stamp); },
        typingRunOf(athleteID, *stored, athlete));
}

// Each call makes at most one edit, so values that belong together, such as the two graduation
// years, go in one `change`.
void AthleteEditorModel::editAthlete(const std::function<void(Athlete&)>& change)
{
    Athlete edited = athlete();
    change(edited);
    writeAthlete(edited);
}

// ----- header --------------------------------------------------------------------------------

QString AthleteEditorModel::caption() const
{
    const Athlete shown = athlete();
    const DatabaseIndex& index = m_store.index();
    // An age nobody knows (no birth date, none typed) is left out, not "age 0".
    QString text = localized(genderWord(shown.gender, m_store.db().preferences.genderDesignation))
        + (shown.age >= 1 ? localized(QStringLiteral(" · age ")) + QString::number(shown.age) : QString())
        + QStringLiteral(" · ");
    if (const Team* team = index.team(shown.teamID))
        text += team->code;
    if (shown.isInactive)
        text += localized(QStringLiteral(" · INACTIVE"));
    return text;
}

// ----- info tab ------------------------------------------------------------------------------

std::vector<AthleteChoice> AthleteEditorModel::genderChoices() const
{
    const GenderDesignation designation = m_store.db().preferences.genderDesignation;
    return {{localized(genderWord(Gender::female, designation)), rawValue(Gender::female)},
            {localized(genderWord(Gender::male, designation)), rawValue(Gender::male)}};
}

void AthleteEditorModel::setGender(Gender gender)
{
    editAthlete([&](Athlete& a) { a.gender = gender; });
}

std::vector<AthleteChoice> AthleteEditorModel::teamChoices() const
{
    std::vector<AthleteChoice> out{{athlete_editor_model::kNone, QString()}};
    for (const Team& team : m_store.db().teams)
        out.push_back({team.code, team.id.toString(QUuid::WithoutBraces).toUpper()});
    return out;
}

void AthleteEditorModel::setTeam(int slot, const QString& value)
{
    std::optional<QUuid> teamID;
    // An empty value clears the slot. Text that is no UUID reads as the null ID and is refused, so
    // a broken value cannot clear a team.
    if (!value.isEmpty()) {
        const QUuid id = QUuid::fromString(value);
        if (id.isNull())
            return;
        teamID = id;
    }
    editAthlete([&](Athlete& a) {
        // An unknown slot leaves the copy as it was, and writeAthlete then makes no edit.
        switch (slot) {
        case 0: a.teamID = teamID; break;
        case 1: a.team2ID = teamID; break;
        case 2: a.team3ID = teamID; break;
        default: break;
        }
    });
}

std::vector<AthleteChoice> AthleteEditorModel::codeChoices(CodeType type, const QString& selection) const
{
    std::vector<AthleteChoice> out{{athlete_editor_model::kNone, QString()}};
    // An empty selection is already covered by the dash row. With codes A and B in the table and C
    // selected, the list reads dash, A, B, C.
    bool found = selection.isEmpty();
    for (const Code& code : m_store.codes(type)) {
        out.push_back({code.code, code.code});
        found = found || code.code == selection;
    }
    // A code the table lacks (typed elsewhere, or read from a file) stays
    // shown and selectable until another is picked.
    if (!found)
        out.push_back({selection, selection});
    return out;
}

std::vector<AthleteChoice> AthleteEditorModel::trainingGroupChoices()
{
    std::vector<AthleteChoice> out{{athlete_editor_model::kNone, QString()}};
    // The English word is stored and only the shown text is localized, so a change of language
    // does not change the data.
    for (const char* group : {"Distance", "Mid-Distance", "Sprint", "Stroke", "IM", "Mixed"})
        out.push_back({localized(QString::fromLatin1(group)), QString::fromLatin1(group)});
    return out;
}

void AthleteEditorModel::setTrainingGroup(const QString& value)
{
    editAthlete([&](Athlete& a) { a.trainingGroup = value.isEmpty() ? std::nullopt : std::optional<QString>(value); });
}

void AthleteEditorModel::setBirthDate(const std::optional<QDateTime>& date)
{
    // Switching the date off keeps the age last computed from it; the write
    // recomputes the age only while a birth date is set.
    editAthlete([&](Athlete& a) { a.birthDate = date; });
}

void AthleteEditorModel::setJoinedDate(const std::optional<QDateTime>& date)
{
    editAthlete([&](Athlete& a) { a.joinedDate = date; });
}

QString AthleteEditorModel::ageLabel(qint64 age)
{
    // Unknown: the box reads "Age" with no number.
    return age >= 1 ? localized(QStringLiteral("Age ")) + QString::number(age) : localized(QStringLiteral("Age"));
}

void AthleteEditorModel::setTypedAge(qint64 age)
{
    // The two fields move together: 12 sets both to 12, 0 sets age to 0 and clears manualAge.
    // While a birth date is set, storeEditedAthlete recomputes age, so only manualAge keeps the
    // typed number.
    editAthlete([&](Athlete& a) {
        a.age = age;
        a.manualAge = age >= 1 ? std::optional<qint64>(age) : std::nullopt;
    });
}

void AthleteEditorModel::stepAge(bool up)
{
    const Athlete current = athlete();
    // The stepper is off while a birth date decides the age.
    if (current.birthDate)
        return;
    // When the step gives back the same age, as at the end of a range, no edit is made.
    const qint64 next = ageRange.stepped(current.age, up);
    if (next != current.age)
        setTypedAge(next);
}

QString AthleteEditorModel::gradYearLabel(qint64 year)
{
    return localized(QStringLiteral("Grad year ")) + athlete_editor_model::yearText(year);
}

void AthleteEditorModel::setGradYear(qint64 year)
{
    // Keeps both fields in step: 2027 goes into both, while 0 is stored as 0 in hsGradYear and as
    // none in yearOfGraduation.
    editAthlete([&](Athlete& a) {
        a.hsGradYear = year;
        a.yearOfGraduation = year >= 1 ? std::optional<qint64>(year) : std::nullopt;
    });
}

void AthleteEditorModel::stepGradYear(bool up)
{
    const qint64 current = athlete().hsGradYear;
    const qint64 next = gradYearRange.stepped(current, up);
    if (next != current)
        setGradYear(next);
}

bool AthleteEditorModel::canDeriveGradYear() const
{
    return !athlete().schoolYear.isEmpty();
}

void AthleteEditorModel::deriveGradYear()
{
    const Athlete current = athlete();
    if (current.schoolYear.isEmpty())
        return;
    // A school year that yields no graduation year leaves the present one untouched. The current
    // time is passed in, so the result can depend on the day it is derived.
    if (const std::optional<qint64> year = graduationYear(current.schoolYear, now()))
        setGradYear(*year);
}

void AthleteEditorModel::setActive(bool active)
{
    // This edit has its own undo name and so calls the store directly. The parameter says active
    // while the record stores inactive, hence the negation below.
    const QUuid athleteID = m_athleteID;
    const QDateTime stamp = now();
    (void)m_store.mutate(localized(active ? QStringLiteral("Mark Active") : QStringLiteral("Mark Inactive")),
                         [&](TeamDatabase& db) { setAthleteInactive(db, !active, athleteID, stamp); });
}

bool AthleteEditorModel::isRequiredName(QString Athlete::*field)
{
    return field == &Athlete::lastName || field == &Athlete::firstName;
}

bool AthleteEditorModel::setText(QString Athlete::*field, const QString& text)
{
    // The last and first names tell athletes apart in every list: a blank
    // one is not stored (the field keeps showing what was typed, marked).
    if (isRequiredName(field) && text.trimmed().isEmpty())
        return false;
    // Only blankness is judged on the trimmed text; what is stored keeps its spaces. True also
    // comes back when the text was the same and no edit was made.
    editAthlete([&](Athlete& a) { a.*field = text; });
    return true;
}

void AthleteEditorModel::setOptionalText(std::optional<QString> Athlete::*field, const QString& text)
{
    // Clearing the field stores none rather than an empty string, so empty text has a single form
    // in the record.
    editAthlete([&](Athlete& a) { a.*field = text.isEmpty() ? std::nullopt : std::optional<QString>(text); });
}

void AthleteEditorModel::setFlag(bool Athlete::*field, bool on)
{
    editAthlete([&](Athlete& a) { a.*field = on; });
}

// ----- contacts and medical ------------------------------------------------------------------

QString AthleteEditorModel::stateLabel() const
{
    return m_store.db().preferences.stateLabel;
}

const ContactInfo& contactOf(const Athlete& athlete, AthleteContact block)
{
    // The reference points into the athlete passed in, so that athlete must stay alive while it is
    // used. A block other than primary reads as the secondary contact.
    return block == AthleteContact::primary ? athlete.primary : *athlete.secondary;
}

void AthleteEditorModel::setContactText(AthleteContact block, QString ContactInfo::*field, const QString& text)
{
    // The secondary block is written through edit(), the primary one directly; the conditional
    // gives a reference, so the assignment reaches the copy being edited.
    editAthlete([&](Athlete& a) {
        (block == AthleteContact::primary ? a.primary : a.secondary.edit()).*field = text;
    });
}

void AthleteEditorModel::setContactExport(AthleteContact block, bool on)
{
    editAthlete([&](Athlete& a) {
        (block == AthleteContact::primary ? a.primary : a.secondary.edit()).includeEmailInExport = on;
    });
}

void AthleteEditorModel::setMedicalText(QString MedicalInfo::*field, const QString& text)
{
    editAthlete([&](Athlete& a) { a.medical.*field = text; });
}

// ----- registration and recruiting -----------------------------------------------------------

std::vector<AthleteChoice> AthleteEditorModel::registrationStatusChoices()
{
    const std::pair<RegistrationStatus, const char*> labels[] = {
        {RegistrationStatus::none, "(none)"},        {RegistrationStatus::new_, "New"},
        {RegistrationStatus::renewal, "Renewal"},    {RegistrationStatus::seasonal, "Seasonal"},
        {RegistrationStatus::noReg, "X - No Reg"},
    };
    std::vector<AthleteChoice> out;
    for (const auto& [status, label] : labels)
        out.push_back({localized(QString::fromLatin1(label)), rawValue(status)});
    return out;
}

void AthleteEditorModel::setRegistrationStatus(const QString& raw)
{
    // A raw value that names no status is ignored, leaving the stored one.
    if (const std::optional<RegistrationStatus> status = enumFromRaw<RegistrationStatus>(raw))
        editAthlete([&](Athlete& a) { a.registration.status = *status; });
}

void AthleteEditorModel::setRegistrationDate(const std::optional<QDateTime>& date)
{
    editAthlete([&](Athlete& a) { a.registration.date = date; });
}

void AthleteEditorModel::setSeasonalUntil(const std::optional<QDateTime>& date)
{
    editAthlete([&](Athlete& a) { a.registration.seasonalUntil = date; });
}

QString AthleteEditorModel::registrationYearLabel(qint64 year)
{
    return localized(QStringLiteral("Year ")) + athlete_editor_model::yearText(year);
}

void AthleteEditorModel::stepRegistrationYear(bool up)
{
    // No check for an unchanged year is needed here: if the step gives back the same year,
    // writeAthlete sees an equal copy and makes no edit.
    editAthlete([&](Athlete& a) { a.registration.year = registrationYearRange.stepped(a.registration.year, up); });
}

void AthleteEditorModel::setRegistrationFlag(bool RegistrationInfo::*field, bool on)
{
    editAthlete([&](Athlete& a) { a.registration.*field = on; });
}

void AthleteEditorModel::setRegistrationText(QString RegistrationInfo::*field, const QString& text)
{
    editAthlete([&](Athlete& a) { a.registration.*field = text; });
}

std::vector<AthleteChoice> AthleteEditorModel::citizenshipChoices(const std::vector<ReferenceEntry>& countries,
                                                                  const QString& stored)
{
    std::vector<AthleteChoice> out;
    out.reserve(countries.size() + 1);
    bool found = false;
    for (const ReferenceEntry& country : countries) {
        out.push_back({country.code + QLatin1Char(' ') + country.name, country.code});
        found = found || country.code == stored;
    }
    // A stored code outside the list stays selectable. An empty code gets no special treatment, so
    // it adds a blank row when the list has none.
    if (!found)
        out.push_back({stored, stored});
    return out;
}

std::vector<AthleteChoice> AthleteEditorModel::citizenshipChoices() const
{
    return citizenshipChoices(countryReferenceList(), athlete().registration.citizenship);
}

const QStringList& AthleteEditorModel::participationFlagKeys()
{
    // These keys are stored in registration.flags, so a changed spelling would no longer find the
    // flags saved under the old one.
    static const QStringList keys{
        QStringLiteral("Jr HS"),   QStringLiteral("HS"),         QStringLiteral("YMCA"),
        QStringLiteral("College"), QStringLiteral("Summer League"), QStringLiteral("Masters"),
        QStringLiteral("Disability"), QStringLiteral("Water Polo"),
    };
    return keys;
}

bool AthleteEditorModel::participationFlag(const QString& key) const
{
    const Athlete current = athlete();
    const auto found = current.registration.flags.find(key);
    // A key that was never set reads as off.
    return found != current.registration.flags.end() && found->second;
}

void AthleteEditorModel::setParticipationFlag(const QString& key, bool on)
{
    editAthlete([&](Athlete& a) { a.registration.flags[key] = on; });
}

void AthleteEditorModel::setRecruitingText(QString RecruitingInfo::*field, const QString& text)
{
    editAthlete([&](Athlete& a) { a.recruiting.edit().*field = text; });
}

// ----- custom fields -------------------------------------------------------------------------

QString AthleteEditorModel::customLabel(int position) const
{
    const QStringList& names = m_store.db().preferences.customFieldNames;
    // An empty or missing name falls back to a number counted from 1: position 2 without a name
    // reads Custom 3.
    if (position >= 0 && position < names.size() && !names.at(position).isEmpty())
        return names.at(position);
    return localized(QStringLiteral("Custom ")) + QString::number(position + 1);
}

QString AthleteEditorModel::customValue(int position) const
{
    const QStringList values = athlete().customValues;
    // The stored list may be shorter than the number of fields, so a missing entry reads as empty.
    return position >= 0 && position < values.size() ? values.at(position) : QString();
}

void AthleteEditorModel::setCustomValue(const QString& text, int position)
{
    if (position < 0 || position >= customFieldCount)
        return;
    editAthlete([&](Athlete& a) {
        // Pads the list before indexing: with no values yet, writing position 0 first brings the
        // list to customFieldCount empty entries. Clearing a field stores an empty string and
        // keeps the positions of the others.
        while (a.customValues.size() < customFieldCount)
            a.customValues.append(QString());
        a.customValues[position] = text;
    });
}

// ----- goal times ----------------------------------------------------------------------------

GoalTime AthleteEditorModel::goal(const QUuid& goalID) const
{
    for (const GoalTime& goal : athlete().goals) {
        if (goal.id == goalID)
            return goal;
    }
    return GoalTime{};
}

void AthleteEditorModel::setGoal(const GoalTime& goal, const QUuid& goalID)
{
    editAthlete([&](Athlete& a) {
        // The whole goal is replaced, its ID included, so `goal` should carry the same ID as
        // goalID or later lookups miss it.
        for (GoalTime& stored : a.goals) {
            if (stored.id == goalID) {
                stored = goal;
                return;
            }
        }
    });
}

void AthleteEditorModel::editGoal(const QUuid& goalID, const std::function<void(GoalTime&)>& change)
{
    // For a goal that is gone this edits a default one; setGoal then finds no match and nothing is
    // saved.
    GoalTime edited = goal(goalID);
    change(edited);
    setGoal(edited, goalID);
}

void AthleteEditorModel::addGoal()
{
    const QUuid athleteID = m_athleteID;
    (void)m_store.mutate(localized(QStringLiteral("Add Goal")),
                         [&](TeamDatabase& db) { qvl::addGoal(db, athleteID); });
}

void AthleteEditorModel::removeGoal(const QUuid& goalID)
{
    const QUuid athleteID = m_athleteID;
    (void)m_store.mutate(localized(QStringLiteral("Remove Goal")),
                         [&](TeamDatabase& db) { qvl::removeGoal(db, goalID, athleteID); });
}

QString AthleteEditorModel::goalBestText(const GoalTime& goal) const
{
    // The best is looked up for the goal's own course, stroke and distance, and is worked out anew
    // at each call.
    return qvl::goalBestText(goalBestTime(m_athleteID, goal.course, goal.stroke, goal.distance, m_store.index()),
                             goal.course);
}

} // namespace qvl
