/*
 * Turns the controls of the season setup screen into reads and edits of one stored plan. Reads
 * copy the plan out of the store, so no pointer into the database is kept between calls. Value
 * changes go through `planBinding`, which tries the change on a copy and writes only when it makes
 * a difference; adding, removing, copying and resetting go through `editNamed`, which records a
 * named step each time. Both end in `editPlan`, which finds the plan by ID and stamps it. Picked
 * days pass through `onPickedDay`, which keeps the stored time of day.
 */
#include "views/training/season/season_setup_form_model.h"

#include "model/pluralized_count.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/practice_calendar.h"
#include "model/training_orders.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"

#include <algorithm>

namespace qvl {

namespace season_setup_form_model {
namespace {

// Gives the range setters a full range to start from. When the schedule is of another kind, the
// season's own dates with no weekdays stand in, so changing one part still yields a complete
// range.
TwoADaySchedule::Range rangeParts(const SeasonSetup& setup)
{
    if (const auto* range = std::get_if<TwoADaySchedule::Range>(&setup.twoADaySchedule.value))
        return *range;
    return TwoADaySchedule::Range{setup.startDate, setup.endDate, {}};
}

// Returns the first item with the ID as a pointer into `list`, or null. The pointer is good only
// while the list lives and is not resized, so callers use it at once.
template <typename T>
T* findByID(std::vector<T>& list, const QUuid& id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.id == id; });
    return found == list.end() ? nullptr : &*found;
}

// Drops every item with the ID, where `findByID` stops at the first. An unknown ID leaves the list
// as it was.
template <typename T>
void removeByID(std::vector<T>& list, const QUuid& id)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const T& item) { return item.id == id; }), list.end());
}

// Maps a grid column to the member behind it. The result refers into `bounds`, so one switch
// serves both reading and assigning, and the caller must keep `bounds` alive while using it.
qint64& boundField(PhaseBounds& bounds, PhaseBoundField field)
{
    switch (field) {
    case PhaseBoundField::minPracticeMinutes: return bounds.minPracticeMinutes;
    case PhaseBoundField::maxPracticeMinutes: return bounds.maxPracticeMinutes;
    case PhaseBoundField::minDailyYards: return bounds.minDailyYards;
    case PhaseBoundField::maxDailyYards: return bounds.maxDailyYards;
    case PhaseBoundField::minWeeklyYards: return bounds.minWeeklyYards;
    case PhaseBoundField::maxWeeklyYards: return bounds.maxWeeklyYards;
    }
    // Reached only by a value outside the enum; a reference must still refer to something.
    return bounds.minPracticeMinutes;
}

} // namespace
} // namespace season_setup_form_model

// `m_translate` starts as the application's localizer. `setTranslate` affects only the texts that
// go through `m_translate`; the static titles and the card subtitles call `localized` directly.
SeasonSetupFormModel::SeasonSetupFormModel(StoreFace& store, const QUuid& planID)
    : m_store(store), m_planID(planID), m_newTwoADayDate(nowWholeSeconds()), m_translate(&localized)
{
}

// Unlike `planBinding` it does not compare before and after, so a change with no effect still
// makes a step and stamps the plan. The button actions use it for that reason: one press, one
// named step.
void SeasonSetupFormModel::editNamed(const QString& name, const std::function<void(SeasonPlanRecord&)>& change) const
{
    // The step is recorded under its name even when the plan is gone.
    const QUuid id = m_planID;
    (void)m_store.mutate(name, [&](TeamDatabase& db) { editPlan(db, id, change); });
}

// Returns a copy, so changing the result stores nothing. Callers that need a pointer into it must
// first keep the copy in a local variable.
SeasonPlanRecord SeasonSetupFormModel::plan() const
{
    for (const SeasonPlanRecord& plan : m_store.db().seasonPlans) {
        if (plan.id == m_planID)
            return plan;
    }
    return SeasonPlanRecord();
}

// Needed beside `plan()`, whose default record cannot be told from a stored one by its type.
bool SeasonSetupFormModel::planExists() const
{
    const auto& list = m_store.db().seasonPlans;
    return std::any_of(list.begin(), list.end(), [&](const SeasonPlanRecord& p) { return p.id == m_planID; });
}

// Edits the first plan with the ID and stops; without a match the database stays untouched. The
// stamp comes after `change`, so a change cannot leave its own `updatedAt` behind.
void SeasonSetupFormModel::editPlan(TeamDatabase& db, const QUuid& id,
                                    const std::function<void(SeasonPlanRecord&)>& change)
{
    for (SeasonPlanRecord& plan : db.seasonPlans) {
        if (plan.id == id) {
            change(plan);
            plan.updatedAt = nowWholeSeconds();
            return;
        }
    }
}

void SeasonSetupFormModel::planBinding(const std::function<void(SeasonPlanRecord&)>& change) const
{
    // A gone plan takes no write at all, so the database is not even
    // stamped as changed.
    if (!planExists())
        return;
    const SeasonPlanRecord before = plan();
    SeasonPlanRecord edited = before;
    // `change` runs here on a scratch copy and again on the stored record inside `mutate`. It must
    // therefore give the same result both times and have no side effects outside the record it is
    // given.
    change(edited);
    // A value that changes nothing makes no step (the stamp alone is no edit).
    if (edited == before)
        return;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Season Setup")), [&](TeamDatabase& db) { editPlan(db, m_planID, change); },
        typingRunOf(m_planID, before, edited));
}

// Converts before taking the date: 23:00 UTC on January 5 is midnight on January 6 one hour east,
// and January 6 is the day shown.
QDate SeasonSetupFormModel::shownDay(const QDateTime& moment)
{
    return moment.toLocalTime().date();
}

// Stored moments are mostly UTC; the day a picker shows and sets is the
// local one, so that a season starting at local midnight east of Greenwich
// is not shown (and moved) a day early.
QDateTime SeasonSetupFormModel::onPickedDay(const QDateTime& stored, const QDate& day)
{
    // Only the date part is replaced, in local time. Five hours west of Greenwich, 05:00 UTC on
    // January 10 is local midnight; picking January 12 gives midnight on the 12th, stored as 05:00
    // UTC that day.
    QDateTime moved = stored.toLocalTime();
    moved.setDate(day);
    // An invalid `day` also ends here, so a picker without a date cannot erase a stored moment.
    if (!moved.isValid())
        return stored;
    // Converting back keeps a UTC moment in UTC; only the way it is written changes, not the
    // instant.
    return stored.timeSpec() == Qt::LocalTime ? moved : moved.toUTC();
}

QString SeasonSetupFormModel::weeksSubtitle(const SeasonSetup& setup)
{
    return pluralizedCount(setup.weekCount(), localized(QStringLiteral("week")));
}

std::vector<SeasonSetupFormModel::Card> SeasonSetupFormModel::cards() const
{
    // One copy feeds both the week count and the two-a-day summary, so the two subtitles describe
    // the same state of the plan.
    const SeasonSetup setup = plan().setup;
    return {
        {QStringLiteral("Season"), weeksSubtitle(setup)},
        {QStringLiteral("Meets"), localized(QStringLiteral("A championship meet turns the weeks before it into a taper."))},
        {QStringLiteral("Two-a-days"),
         localized(QStringLiteral("Days that run as AM + PM sessions (yardage split across both). Now: "))
             + setup.twoADaySchedule.summary()},
        {QStringLiteral("Days off"),
         localized(QStringLiteral("Holidays, breaks and closures: no practice is planned inside these ranges."))},
        {QStringLiteral("Equipment blackouts"),
         localized(QStringLiteral("Gear that isn't available for a stretch of the season; sets that need it are skipped."))},
        {QStringLiteral("Phase bounds"),
         localized(QStringLiteral(
             "Left at the defaults, bounds scale to the peak weekly yards; any change here is used as written."))},
        {QStringLiteral("Pool & groups"),
         localized(QStringLiteral(
             "Lane density sets interval cushions; group split days write a separate main set per training group."))},
    };
}

void SeasonSetupFormModel::setName(const QString& name) const
{
    planBinding([&](SeasonPlanRecord& p) { p.name = name; });
}

// An empty optional is stored as it is and leaves the plan without a team.
void SeasonSetupFormModel::setTeamID(const std::optional<QUuid>& teamID) const
{
    planBinding([&](SeasonPlanRecord& p) { p.teamID = teamID; });
}

// The new moment is worked out from the start date inside the record being edited, so the time of
// day kept is the stored one. The meets, ranges and blackouts are not moved along with it.
void SeasonSetupFormModel::setStartDay(const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.startDate = onPickedDay(p.setup.startDate, day); });
}

void SeasonSetupFormModel::setEndDay(const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.endDate = onPickedDay(p.setup.endDate, day); });
}

// Changes the level alone. The peak weekly yards stay as they are until `useLevelDefault` or
// `setPeakWeeklyYards` replaces them.
void SeasonSetupFormModel::setLevel(TrainingLevel level) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.level = level; });
}

// Stored as given; unlike the minute setters below, no range is applied here.
void SeasonSetupFormModel::setPeakWeeklyYards(qint64 yards) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.peakWeeklyYards = yards; });
}

void SeasonSetupFormModel::setPracticeDays(const std::set<DayOfWeek>& days) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.practiceDays = days; });
}

void SeasonSetupFormModel::setDefaultPracticeMinutes(qint64 minutes) const
{
    // The type is spelled out because the limits are `int` and the argument is `qint64`, from
    // which `std::clamp` could not deduce one type. 300 becomes 240 and 10 becomes 30, but 47
    // stays 47: the step of 5 is not enforced.
    const qint64 value = std::clamp<qint64>(minutes, practiceMinutesMin, practiceMinutesMax);
    planBinding([&](SeasonPlanRecord& p) { p.setup.defaultPracticeMinutes = value; });
}

void SeasonSetupFormModel::setInstructionMinutes(qint64 minutes) const
{
    const qint64 value = std::clamp<qint64>(minutes, instructionMinutesMin, instructionMinutesMax);
    planBinding([&](SeasonPlanRecord& p) { p.setup.defaultInstructionalTimeMinutes = value; });
}

QString SeasonSetupFormModel::levelDefaultTitle(TrainingLevel level)
{
    return localized(QStringLiteral("Use level default (")) + QString::number(SeasonSetup::defaultPeakWeeklyYards(level))
           + u')';
}

// Takes the level from the caller instead of reading the plan, so the number stored is the one in
// a title made by `levelDefaultTitle` for the same level, even if the stored level has changed
// since.
void SeasonSetupFormModel::useLevelDefault(TrainingLevel drawnLevel) const
{
    setPeakWeeklyYards(SeasonSetup::defaultPeakWeeklyYards(drawnLevel));
}

QString SeasonSetupFormModel::practiceStepperTitle(qint64 minutes)
{
    return localized(QStringLiteral("Default practice: ")) + QString::number(minutes) + QStringLiteral(" min");
}

QString SeasonSetupFormModel::instructionStepperTitle(qint64 minutes)
{
    return localized(QStringLiteral("Instruction between sets: ")) + QString::number(minutes)
           + QStringLiteral(" min");
}

// ----- the Meets card ----------------------------------------------------------------------

std::vector<TrainingMeet> SeasonSetupFormModel::sortedMeets() const
{
    // Sorts a copy; the plan keeps its meets in the order they were added.
    std::vector<TrainingMeet> meets = plan().setup.meets;
    sortTrainingMeetsByDate(meets);
    return meets;
}

std::vector<Meet> SeasonSetupFormModel::meetsInSeason() const
{
    const SeasonSetup setup = plan().setup;
    std::vector<Meet> kept;
    for (const Meet& meet : m_store.db().meets) {
        // Compares full moments, not days. With a season end of 00:00 on May 10, a meet starting
        // at 00:00 that day is kept and one starting at 09:00 is not.
        if (meet.startDate >= setup.startDate && meet.startDate <= setup.endDate)
            kept.push_back(meet);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Meet& a, const Meet& b) { return a.startDate < b.startDate; });
    return kept;
}

QString SeasonSetupFormModel::meetMenuTitle(const Meet& meet)
{
    return screenDateText(meet.startDate) + QStringLiteral("  ") + meet.name;
}

QString SeasonSetupFormModel::noMeetsInSeasonText()
{
    return localized(QStringLiteral("No meets in this database fall inside the season"));
}

TrainingMeet SeasonSetupFormModel::meet(const QUuid& meetID) const
{
    // The local copy keeps the list alive until the found meet has been copied into the result.
    SeasonPlanRecord record = plan();
    if (const TrainingMeet* found = season_setup_form_model::findByID(record.setup.meets, meetID))
        return *found;
    return TrainingMeet();
}

// The lookup happens inside the change, so it works on the meet as stored at that moment. If the
// meet is gone, the lambda does nothing, the trial copy equals the original and `planBinding`
// returns without a step. The other setters that take an ID rely on the same path.
void SeasonSetupFormModel::setMeetName(const QUuid& meetID, const QString& name) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (TrainingMeet* m = season_setup_form_model::findByID(p.setup.meets, meetID))
            m->name = name;
    });
}

void SeasonSetupFormModel::setMeetDay(const QUuid& meetID, const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (TrainingMeet* m = season_setup_form_model::findByID(p.setup.meets, meetID))
            m->date = onPickedDay(m->date, day);
    });
}

void SeasonSetupFormModel::setMeetChampionship(const QUuid& meetID, bool championship) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (TrainingMeet* m = season_setup_form_model::findByID(p.setup.meets, meetID))
            m->isChampionshipMeet = championship;
    });
}

// The meet is complete before the edit starts, so the lambda only appends it. If the plan is gone,
// the date comes from the default record and the meet is never stored.
void SeasonSetupFormModel::addBlankMeet() const
{
    TrainingMeet meet;
    meet.name = QStringLiteral("Meet");
    meet.date = plan().setup.startDate;
    editNamed(QStringLiteral("Add Meet"), [&](SeasonPlanRecord& p) { p.setup.meets.push_back(meet); });
}

// Only the name and the start date are taken over, so later changes to the database meet do not
// reach the plan.
void SeasonSetupFormModel::addMeet(const Meet& from) const
{
    TrainingMeet meet;
    meet.name = from.name;
    meet.date = from.startDate;
    editNamed(QStringLiteral("Add Meet"), [&](SeasonPlanRecord& p) { p.setup.meets.push_back(meet); });
}

void SeasonSetupFormModel::removeMeet(const QUuid& meetID) const
{
    editNamed(QStringLiteral("Remove Meet"),
              [&](SeasonPlanRecord& p) { season_setup_form_model::removeByID(p.setup.meets, meetID); });
}

// ----- the Two-a-days card -----------------------------------------------------------------

std::vector<TwoADayKind> SeasonSetupFormModel::twoADayKinds()
{
    return {TwoADayKind::off, TwoADayKind::specific, TwoADayKind::recurring, TwoADayKind::range};
}

// Translates the stored schedule's kind into the picker's own enum. A new schedule kind needs a
// case here and in `setTwoADayKind`, or the picker shows it as off.
TwoADayKind SeasonSetupFormModel::twoADayKind() const
{
    switch (plan().setup.twoADaySchedule.kind()) {
    case TwoADaySchedule::Kind::off: return TwoADayKind::off;
    case TwoADaySchedule::Kind::specificDates: return TwoADayKind::specific;
    case TwoADaySchedule::Kind::recurring: return TwoADayKind::recurring;
    case TwoADaySchedule::Kind::range: return TwoADayKind::range;
    }
    return TwoADayKind::off;
}

void SeasonSetupFormModel::setTwoADayKind(TwoADayKind kind) const
{
    // The schedule is built anew, so picking the kind already stored also resets it: a recurring
    // schedule on Tuesdays goes back to Monday and Wednesday.
    planBinding([&](SeasonPlanRecord& p) {
        TwoADaySchedule schedule;
        switch (kind) {
        // Off has nothing to fill in; the newly constructed schedule is stored as it stands.
        case TwoADayKind::off:
            break;
        case TwoADayKind::specific:
            schedule.value = TwoADaySchedule::SpecificDates{};
            break;
        case TwoADayKind::recurring:
            schedule.value = TwoADaySchedule::Recurring{{DayOfWeek::monday, DayOfWeek::wednesday}};
            break;
        case TwoADayKind::range: {
            const QDateTime start = p.setup.startDate;
            // Thirteen calendar days on, at the same local time of day.
            QDateTime candidate = start.toLocalTime().addDays(13).toUTC();
            // Without a valid start there is nothing to count from, so the season's end is used.
            if (!candidate.isValid())
                candidate = p.setup.endDate;
            // Whichever comes first ends the range. From January 6 the candidate is January 19,
            // fourteen days with both ends counted; if the season ends on January 12, the range
            // ends there too.
            const QDateTime end = candidate < p.setup.endDate ? candidate : p.setup.endDate;
            schedule.value = TwoADaySchedule::Range{start, end, {}};
            break;
        }
        }
        p.setup.twoADaySchedule = schedule;
    });
}

std::set<DayOfWeek> SeasonSetupFormModel::recurringWeekdays() const
{
    // Copied into a local because `std::get_if` returns a pointer into the schedule, and the
    // temporary from `plan()` is gone after this statement.
    const TwoADaySchedule schedule = plan().setup.twoADaySchedule;
    if (const auto* recurring = std::get_if<TwoADaySchedule::Recurring>(&schedule.value))
        return recurring->weekdays;
    return {};
}

void SeasonSetupFormModel::setRecurringWeekdays(const std::set<DayOfWeek>& days) const
{
    // Assigns the whole value, so a schedule of another kind becomes a recurring one and what it
    // held is lost.
    planBinding([&](SeasonPlanRecord& p) { p.setup.twoADaySchedule.value = TwoADaySchedule::Recurring{days}; });
}

TwoADaySchedule::Range SeasonSetupFormModel::twoADayRangeParts() const
{
    return season_setup_form_model::rangeParts(plan().setup);
}

// Also turns a schedule of another kind into a range. With specific dates stored and a season from
// January 6 to May 10, picking February 3 stores February 3 to May 10 with no weekdays. The end is
// not adjusted to the new start.
void SeasonSetupFormModel::setRangeStartDay(const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) {
        TwoADaySchedule::Range parts = season_setup_form_model::rangeParts(p.setup);
        parts.start = onPickedDay(parts.start, day);
        p.setup.twoADaySchedule.value = parts;
    });
}

void SeasonSetupFormModel::setRangeEndDay(const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) {
        TwoADaySchedule::Range parts = season_setup_form_model::rangeParts(p.setup);
        parts.end = onPickedDay(parts.end, day);
        p.setup.twoADaySchedule.value = parts;
    });
}

// Keeps both ends of the range and replaces the weekday set as a whole; an empty set is stored as
// such.
void SeasonSetupFormModel::setRangeWeekdays(const std::set<DayOfWeek>& days) const
{
    planBinding([&](SeasonPlanRecord& p) {
        TwoADaySchedule::Range parts = season_setup_form_model::rangeParts(p.setup);
        parts.weekdays = days;
        p.setup.twoADaySchedule.value = parts;
    });
}

std::vector<QDateTime> SeasonSetupFormModel::sortedTwoADayDates() const
{
    const TwoADaySchedule schedule = plan().setup.twoADaySchedule;
    // The dates are held in a set, so they are already in ascending order and need no sorting
    // here.
    if (const auto* chosen = std::get_if<TwoADaySchedule::SpecificDates>(&schedule.value))
        return std::vector<QDateTime>(chosen->dates.begin(), chosen->dates.end());
    return {};
}

// Changes the form's own state only: the store is not written and no undo step appears until
// `addTwoADayDate` is called.
void SeasonSetupFormModel::setNewTwoADayDay(const QDate& day)
{
    m_newTwoADayDate = onPickedDay(m_newTwoADayDate, day);
}

void SeasonSetupFormModel::addTwoADayDate(const QDateTime& date) const
{
    // For a schedule of another kind this list is empty, so the edit below replaces that schedule
    // with one holding just the new date.
    const std::vector<QDateTime> listed = sortedTwoADayDates();
    std::set<QDateTime> dates(listed.begin(), listed.end());
    // Reducing to the start of the day lets the set catch repeats: 09:15 and 17:40 on the same day
    // become one entry.
    const QDateTime day = sharedGregorianCalendar().startOfDay(date);
    if (day.isValid())
        dates.insert(day);
    editNamed(QStringLiteral("Add Two-a-Day"),
              [&](SeasonPlanRecord& p) { p.setup.twoADaySchedule.value = TwoADaySchedule::SpecificDates{dates}; });
}

// Erases by exact moment, without reducing to the start of the day, so pass a value taken from
// `sortedTwoADayDates`. A date that does not match removes nothing, but the step is still
// recorded.
void SeasonSetupFormModel::removeTwoADayDate(const QDateTime& date) const
{
    const std::vector<QDateTime> listed = sortedTwoADayDates();
    std::set<QDateTime> dates(listed.begin(), listed.end());
    dates.erase(date);
    editNamed(QStringLiteral("Remove Two-a-Day"),
              [&](SeasonPlanRecord& p) { p.setup.twoADaySchedule.value = TwoADaySchedule::SpecificDates{dates}; });
}

// ----- the Days off card -------------------------------------------------------------------

QList<std::pair<QString, RestDaySpacing>> SeasonSetupFormModel::restSpacingRows() const
{
    // Walks the enum's own table of cases, so the rows follow its order and a new case appears
    // without a change here. Each label is translated, while the paired value is what goes back to
    // `setRestSpacing`.
    QList<std::pair<QString, RestDaySpacing>> rows;
    for (const auto& c : EnumTraits<RestDaySpacing>::cases)
        rows.append({m_translate(rawValue(c.value)), c.value});
    return rows;
}

void SeasonSetupFormModel::setRestSpacing(RestDaySpacing spacing) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.constraints.restSpacing = spacing; });
}

QList<std::pair<QString, DateBlackout::Preset>> SeasonSetupFormModel::daysOffPresetRows() const
{
    QList<std::pair<QString, DateBlackout::Preset>> rows;
    for (const auto& c : EnumTraits<DateBlackout::Preset>::cases)
        rows.append({m_translate(rawValue(c.value)), c.value});
    return rows;
}

std::vector<DateBlackout> SeasonSetupFormModel::dateBlackouts() const
{
    return plan().setup.constraints.dateBlackouts;
}

// An unknown ID gives a default blackout that belongs to no plan; writing to that ID afterwards
// has no effect.
DateBlackout SeasonSetupFormModel::dateBlackout(const QUuid& id) const
{
    SeasonPlanRecord record = plan();
    if (const DateBlackout* found = season_setup_form_model::findByID(record.setup.constraints.dateBlackouts, id))
        return *found;
    return DateBlackout();
}

void SeasonSetupFormModel::setDateBlackoutReason(const QUuid& id, const QString& reason) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (DateBlackout* b = season_setup_form_model::findByID(p.setup.constraints.dateBlackouts, id))
            b->reason = reason;
    });
}

// Moves the start alone; the end keeps its day, so a longer blackout is made by moving either end
// by itself.
void SeasonSetupFormModel::setDateBlackoutStartDay(const QUuid& id, const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (DateBlackout* b = season_setup_form_model::findByID(p.setup.constraints.dateBlackouts, id))
            b->startDate = onPickedDay(b->startDate, day);
    });
}

void SeasonSetupFormModel::setDateBlackoutEndDay(const QUuid& id, const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (DateBlackout* b = season_setup_form_model::findByID(p.setup.constraints.dateBlackouts, id))
            b->endDate = onPickedDay(b->endDate, day);
    });
}

void SeasonSetupFormModel::addDateBlackout(DateBlackout::Preset preset) const
{
    DateBlackout blackout;
    blackout.startDate = plan().setup.startDate;
    // Equal start and end make a range of a single day, which the day setters can then widen.
    blackout.endDate = blackout.startDate;
    blackout.reason = DateBlackout::reasonFor(preset);
    editNamed(QStringLiteral("Add Days Off"),
              [&](SeasonPlanRecord& p) { p.setup.constraints.dateBlackouts.push_back(blackout); });
}

void SeasonSetupFormModel::removeDateBlackout(const QUuid& id) const
{
    editNamed(QStringLiteral("Remove Days Off"), [&](SeasonPlanRecord& p) {
        season_setup_form_model::removeByID(p.setup.constraints.dateBlackouts, id);
    });
}

// ----- the Equipment blackouts card --------------------------------------------------------

std::vector<EquipmentBlackout> SeasonSetupFormModel::equipmentBlackouts() const
{
    return plan().setup.constraints.equipmentBlackouts;
}

EquipmentBlackout SeasonSetupFormModel::equipmentBlackout(const QUuid& id) const
{
    SeasonPlanRecord record = plan();
    if (const EquipmentBlackout* found =
            season_setup_form_model::findByID(record.setup.constraints.equipmentBlackouts, id))
        return *found;
    return EquipmentBlackout();
}

void SeasonSetupFormModel::setEquipmentReason(const QUuid& id, const QString& reason) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (EquipmentBlackout* b = season_setup_form_model::findByID(p.setup.constraints.equipmentBlackouts, id))
            b->reason = reason;
    });
}

void SeasonSetupFormModel::setEquipmentStartDay(const QUuid& id, const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (EquipmentBlackout* b = season_setup_form_model::findByID(p.setup.constraints.equipmentBlackouts, id))
            b->startDate = onPickedDay(b->startDate, day);
    });
}

void SeasonSetupFormModel::setEquipmentEndDay(const QUuid& id, const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (EquipmentBlackout* b = season_setup_form_model::findByID(p.setup.constraints.equipmentBlackouts, id))
            b->endDate = onPickedDay(b->endDate, day);
    });
}

// Replaces the whole set, so the caller passes all items that should remain, not only the one just
// toggled. Passing the set already stored makes no undo step.
void SeasonSetupFormModel::setEquipmentItems(const QUuid& id, const std::set<EquipmentItem>& items) const
{
    planBinding([&](SeasonPlanRecord& p) {
        if (EquipmentBlackout* b = season_setup_form_model::findByID(p.setup.constraints.equipmentBlackouts, id))
            b->items = items;
    });
}

// Starts with the reason and items of a default blackout; the setters above fill them in
// afterwards by ID.
void SeasonSetupFormModel::addEquipmentBlackout() const
{
    EquipmentBlackout blackout;
    blackout.startDate = plan().setup.startDate;
    blackout.endDate = blackout.startDate;
    editNamed(QStringLiteral("Add Equipment Blackout"),
              [&](SeasonPlanRecord& p) { p.setup.constraints.equipmentBlackouts.push_back(blackout); });
}

void SeasonSetupFormModel::removeEquipmentBlackout(const QUuid& id) const
{
    editNamed(QStringLiteral("Remove Equipment Blackout"), [&](SeasonPlanRecord& p) {
        season_setup_form_model::removeByID(p.setup.constraints.equipmentBlackouts, id);
    });
}

// ----- the Phase bounds card ---------------------------------------------------------------

std::vector<SeasonPhase> SeasonSetupFormModel::phases()
{
    // The order here is the order in which callers receive the phases. A phase left out of this
    // list would have no row for a caller that builds its rows from it.
    return {SeasonPhase::generalPrep, SeasonPhase::speedEndurance, SeasonPhase::racePace, SeasonPhase::taper,
            SeasonPhase::transition};
}

QStringList SeasonSetupFormModel::phaseBoundsHeader() const
{
    // Seven cells: one for the phase name, then two for each of the three minimum and maximum
    // pairs. The empty strings stand over the second column of a pair, so they must stay for the
    // titles to line up.
    return {m_translate(QStringLiteral("Phase")), m_translate(QStringLiteral("Minutes")), QString(),
            m_translate(QStringLiteral("Daily yards")), QString(), m_translate(QStringLiteral("Weekly yards")),
            QString()};
}

QString SeasonSetupFormModel::phaseTitle(SeasonPhase phase) const
{
    return m_translate(rawValue(phase));
}

qint64 SeasonSetupFormModel::phaseBound(SeasonPhase phase, PhaseBoundField field) const
{
    // A named copy that is not const, because `boundField` takes a modifiable reference even for
    // reading.
    PhaseBounds bounds = plan().setup.constraints.bounds(phase);
    return season_setup_form_model::boundField(bounds, field);
}

void SeasonSetupFormModel::setPhaseBound(SeasonPhase phase, PhaseBoundField field, qint64 value) const
{
    planBinding([&](SeasonPlanRecord& p) {
        // Starts from the row in effect, so the first edit of a phase without its own row also
        // stores the other five numbers. Setting only the daily maximum to 6000 writes a full row
        // with that one number replaced.
        PhaseBounds bounds = p.setup.constraints.bounds(phase);
        season_setup_form_model::boundField(bounds, field) = value;
        p.setup.constraints.phaseBounds[rawValue(phase)] = bounds;
    });
}

// Replaces the whole map, so every edited row is lost at once. The default rows are written out
// rather than the map being left empty.
void SeasonSetupFormModel::resetPhaseBounds() const
{
    editNamed(QStringLiteral("Reset Phase Bounds"),
              [](SeasonPlanRecord& p) { p.setup.constraints.phaseBounds = PhaseBounds::defaults(); });
}

// ----- the Pool & groups card --------------------------------------------------------------

void SeasonSetupFormModel::setTotalLanes(qint64 lanes) const
{
    // The value is brought into 1 to 12 before the edit: 0 becomes 1 and 15 becomes 12. The lane
    // assignments are not trimmed to match.
    const qint64 value = std::clamp<qint64>(lanes, lanesMin, lanesMax);
    planBinding([&](SeasonPlanRecord& p) { p.setup.poolSetup.totalLanes = value; });
}

void SeasonSetupFormModel::setSwimmerCount(qint64 swimmers) const
{
    const qint64 value = std::clamp<qint64>(swimmers, swimmersMin, swimmersMax);
    planBinding([&](SeasonPlanRecord& p) { p.setup.poolSetup.defaultSwimmerCount = value; });
}

QString SeasonSetupFormModel::lanesPrefix() const
{
    return m_translate(QStringLiteral("Lanes: "));
}

QString SeasonSetupFormModel::swimmersPrefix() const
{
    return m_translate(QStringLiteral("Swimmers: "));
}

void SeasonSetupFormModel::copyFacilitySetup() const
{
    // Taken before the edit and copied whole, so lane count, swimmer count and lane assignments
    // are replaced together. The split days live in the setup beside the pool, which is why they
    // survive.
    const PoolSetup pool = practicePoolSetup(m_store.db());
    editNamed(QStringLiteral("Copy Facility Setup"), [&](SeasonPlanRecord& p) { p.setup.poolSetup = pool; });
}

// Decides between the two texts below: without assignments `laneGroupsLine` would give only its
// prefix.
bool SeasonSetupFormModel::hasLaneGroups() const
{
    return !plan().setup.poolSetup.laneAssignments.empty();
}

QString SeasonSetupFormModel::noLaneGroupsText() const
{
    return m_translate(QStringLiteral(
        "No lane-by-lane groups: every practice is written for the whole team. Assign lanes to training groups in "
        "Practice Setup, then Copy from facility setup to split days by group."));
}

QString SeasonSetupFormModel::laneGroupsLine() const
{
    std::vector<LaneAssignment> lanes = plan().setup.poolSetup.laneAssignments;
    // Sorts a local copy, so drawing the line does not reorder the stored assignments.
    sortLaneAssignments(lanes);
    QStringList parts;
    for (const LaneAssignment& lane : lanes)
        parts.append(QString::number(lane.laneNumber) + u' ' + m_translate(rawValue(lane.group)) + QStringLiteral(" (")
                     + QString::number(lane.swimmerCount) + u')');
    return m_translate(QStringLiteral("Lane groups: ")) + parts.join(QStringLiteral(" \u00b7 "));
}

// Stores the days whether or not the plan has lane groups, so they are kept while assignments come
// and go.
void SeasonSetupFormModel::setGroupSplitDays(const std::set<DayOfWeek>& days) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.groupSplitDays = days; });
}

} // namespace qvl
