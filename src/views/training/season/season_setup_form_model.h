#pragma once

// The setup form of one saved season plan apart from its widgets. The form
// keeps only the plan's ID: every read takes the record from the store (a
// default record, never stored, when the plan is gone) and every write
// reads the current record inside the edit, changes its one field and puts
// it back, so weeks a build stored meanwhile are not overwritten by an
// older copy. Field writes make no undo step; the cards' buttons use
// `editPlan` inside a named edit.

#include "model/meet.h"
#include "model/season_plan_record.h"
#include "model/team_database.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

class StoreFace;

// The kinds the two-a-day picker offers; never stored (the stored value is
// the schedule itself). The raw values are the picker's texts.
enum class TwoADayKind { off, specific, recurring, range };

template <>
struct EnumTraits<TwoADayKind> {
    static constexpr const char* typeName = "TwoADayKind";
    static constexpr std::array<EnumCase<TwoADayKind>, 4> cases{{
        {TwoADayKind::off, "Off"},
        {TwoADayKind::specific, "Specific dates"},
        {TwoADayKind::recurring, "Every week on\u2026"},
        {TwoADayKind::range, "Date range"},
    }};
};

// The six numbers of a phase's bounds, in the order of the grid's columns.
enum class PhaseBoundField {
    minPracticeMinutes, maxPracticeMinutes, minDailyYards, maxDailyYards, minWeeklyYards, maxWeeklyYards,
};

class SeasonSetupFormModel {
public:
    // Looks up an interface text; the application's localizer unless a test
    // gives another.
    using Translate = std::function<QString(const QString&)>;

    SeasonSetupFormModel(StoreFace& store, const QUuid& planID);

    const QUuid& planID() const { return m_planID; }
    StoreFace& store() const { return m_store; }

    // The record, or a fresh default record when no plan has the ID.
    SeasonPlanRecord plan() const;
    bool planExists() const;

    // The direct write path: `change` runs on the current record as the
    // undoable "Edit Season Setup" (a run of typing in one field one step),
    // and the record's `updatedAt` is stamped; nothing when it changes nothing.
    // Nothing happens when the plan is gone.
    void planBinding(const std::function<void(SeasonPlanRecord&)>& change) const;
    // The undoable write path's body: for use inside `StoreFace::mutate`.
    static void editPlan(TeamDatabase& db, const QUuid& id, const std::function<void(SeasonPlanRecord&)>& change);

    // ----- the seven cards -----
    struct Card {
        QString title;
        QString subtitle;
    };
    std::vector<Card> cards() const;
    // The local day a date picker shows for a stored moment.
    static QDate shownDay(const QDateTime& moment);
    // The stored moment moved to the local day picked, at its own local time
    // of day and in its own time spec; the moment as it was when that day
    // has no such time.
    static QDateTime onPickedDay(const QDateTime& stored, const QDate& day);
    // "17 week(s)".
    static QString weeksSubtitle(const SeasonSetup& setup);

    // ----- the Season card -----
    void setName(const QString& name) const;
    void setTeamID(const std::optional<QUuid>& teamID) const;
    // The day changes; the stored time of day stays.
    void setStartDay(const QDate& day) const;
    void setEndDay(const QDate& day) const;
    void setLevel(TrainingLevel level) const;
    void setPeakWeeklyYards(qint64 yards) const;
    void setPracticeDays(const std::set<DayOfWeek>& days) const;
    // Steppers: practice minutes 30 to 240 by 5, instruction 0 to 10 by 1.
    static constexpr int practiceMinutesMin = 30;
    static constexpr int practiceMinutesMax = 240;
    static constexpr int practiceMinutesStep = 5;
    static constexpr int instructionMinutesMin = 0;
    static constexpr int instructionMinutesMax = 10;
    void setDefaultPracticeMinutes(qint64 minutes) const;
    void setInstructionMinutes(qint64 minutes) const;
    // "Use level default (22000)" for the level as last drawn.
    static QString levelDefaultTitle(TrainingLevel level);
    void useLevelDefault(TrainingLevel drawnLevel) const;
    static QString practiceStepperTitle(qint64 minutes);
    static QString instructionStepperTitle(qint64 minutes);

    // ----- the Meets card -----
    // The plan's meets by date, equal dates in the order added.
    std::vector<TrainingMeet> sortedMeets() const;
    // Database meets starting within the season, both ends included (exact
    // instants), by start date; equal starts in database order.
    std::vector<Meet> meetsInSeason() const;
    // "3/4/2025  Spring Open".
    static QString meetMenuTitle(const Meet& meet);
    static QString noMeetsInSeasonText();
    // The meet, or a blank one (never stored) when the plan has none with
    // the ID.
    TrainingMeet meet(const QUuid& meetID) const;
    // Field writes on the meet as stored now; nothing when it is gone.
    void setMeetName(const QUuid& meetID, const QString& name) const;
    void setMeetDay(const QUuid& meetID, const QDate& day) const;
    void setMeetChampionship(const QUuid& meetID, bool championship) const;
    // "Add Meet": "Meet" on the season's first day.
    void addBlankMeet() const;
    // "Add Meet": a copy of the database meet, no link kept.
    void addMeet(const Meet& from) const;
    // "Remove Meet": every meet with the ID.
    void removeMeet(const QUuid& meetID) const;

    // ----- the Two-a-days card -----
    static std::vector<TwoADayKind> twoADayKinds();
    TwoADayKind twoADayKind() const;
    // Stores the kind's starting value; what the old kind held is dropped.
    void setTwoADayKind(TwoADayKind kind) const;
    std::set<DayOfWeek> recurringWeekdays() const;
    void setRecurringWeekdays(const std::set<DayOfWeek>& days) const;
    // The stored range, or the season's dates and no weekdays.
    TwoADaySchedule::Range twoADayRangeParts() const;
    // The day changes; the time of day the part holds stays.
    void setRangeStartDay(const QDate& day) const;
    void setRangeEndDay(const QDate& day) const;
    void setRangeWeekdays(const std::set<DayOfWeek>& days) const;
    // Ascending; empty unless the schedule is specific dates.
    std::vector<QDateTime> sortedTwoADayDates() const;
    // The "Add date" picker's date: now when the form is made.
    const QDateTime& newTwoADayDate() const { return m_newTwoADayDate; }
    void setNewTwoADayDay(const QDate& day);
    // "Add Two-a-Day": the start of the date's day joins the dates (an
    // undo step also when it was there already).
    void addTwoADayDate(const QDateTime& date) const;
    // "Remove Two-a-Day": the exact date leaves the dates.
    void removeTwoADayDate(const QDateTime& date) const;

    // ----- the Days off card -----
    QList<std::pair<QString, RestDaySpacing>> restSpacingRows() const;
    void setRestSpacing(RestDaySpacing spacing) const;
    // The presets in menu order under their translated labels.
    QList<std::pair<QString, DateBlackout::Preset>> daysOffPresetRows() const;
    std::vector<DateBlackout> dateBlackouts() const;
    DateBlackout dateBlackout(const QUuid& id) const;
    void setDateBlackoutReason(const QUuid& id, const QString& reason) const;
    void setDateBlackoutStartDay(const QUuid& id, const QDate& day) const;
    void setDateBlackoutEndDay(const QUuid& id, const QDate& day) const;
    // "Add Days Off": one day, the season's first, with the preset's
    // untranslated reason.
    void addDateBlackout(DateBlackout::Preset preset) const;
    // "Remove Days Off".
    void removeDateBlackout(const QUuid& id) const;

    // ----- the Equipment blackouts card -----
    std::vector<EquipmentBlackout> equipmentBlackouts() const;
    EquipmentBlackout equipmentBlackout(const QUuid& id) const;
    void setEquipmentReason(const QUuid& id, const QString& reason) const;
    void setEquipmentStartDay(const QUuid& id, const QDate& day) const;
    void setEquipmentEndDay(const QUuid& id, const QDate& day) const;
    void setEquipmentItems(const QUuid& id, const std::set<EquipmentItem>& items) const;
    // "Add Equipment Blackout": no items, the season's first day.
    void addEquipmentBlackout() const;
    // "Remove Equipment Blackout".
    void removeEquipmentBlackout(const QUuid& id) const;

    // ----- the Phase bounds card -----
    static std::vector<SeasonPhase> phases();
    // "Phase", "Minutes", "", "Daily yards", "", "Weekly yards", "".
    QStringList phaseBoundsHeader() const;
    QString phaseTitle(SeasonPhase phase) const;
    // The plan's row for the phase, else the default row.
    qint64 phaseBound(SeasonPhase phase, PhaseBoundField field) const;
    // The whole effective row is stored under the phase with the field
    // replaced; nothing is clamped.
    void setPhaseBound(SeasonPhase phase, PhaseBoundField field, qint64 value) const;
    // "Reset Phase Bounds": exactly the five default rows.
    void resetPhaseBounds() const;

    // ----- the Pool & groups card -----
    static constexpr int lanesMin = 1;
    static constexpr int lanesMax = 12;
    static constexpr int swimmersMin = 1;
    static constexpr int swimmersMax = 300;
    // A step of the steppers: the value lands inside the range.
    void setTotalLanes(qint64 lanes) const;
    void setSwimmerCount(qint64 swimmers) const;
    QString lanesPrefix() const;
    QString swimmersPrefix() const;
    // "Copy Facility Setup": the database's practice pool replaces the
    // plan's; the split days stay.
    void copyFacilitySetup() const;
    bool hasLaneGroups() const;
    QString noLaneGroupsText() const;
    // "Lane groups: 1 Distance (4) · 2 Sprint (5)".
    QString laneGroupsLine() const;
    void setGroupSplitDays(const std::set<DayOfWeek>& days) const;

    void setTranslate(Translate translate) { m_translate = std::move(translate); }

private:
    // The undoable edit `name` running `change` on the plan.
    void editNamed(const QString& name, const std::function<void(SeasonPlanRecord&)>& change) const;

    StoreFace& m_store;
    QUuid m_planID;
    QDateTime m_newTwoADayDate;
    Translate m_translate;
};

} // namespace qvl
