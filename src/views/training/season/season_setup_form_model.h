#pragma once

// The setup form of one saved season plan apart from its widgets. The form
// keeps only the plan's ID: every read takes the record from the store (a
// default record, never stored, when the plan is gone) and every write
// reads the current record inside the edit, changes its one field and puts
// it back, so weeks a build stored meanwhile are not overwritten by an
// older copy. Field writes make no undo step; the cards' buttons use
// `editPlan` inside a named edit.

#include "model/season_plan_record.h"
#include "model/team_database.h"

#include <QDate>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

class DatabaseStore;

class SeasonSetupFormModel {
public:
    SeasonSetupFormModel(DatabaseStore& store, const QUuid& planID);

    const QUuid& planID() const { return m_planID; }
    DatabaseStore& store() const { return m_store; }

    // The record, or a fresh default record when no plan has the ID.
    SeasonPlanRecord plan() const;
    bool planExists() const;

    // The direct write path: `change` runs on the current record inside one
    // edit without an undo step, and the record's `updatedAt` is stamped.
    // Nothing happens when the plan is gone.
    void planBinding(const std::function<void(SeasonPlanRecord&)>& change) const;
    // The undoable write path's body: for use inside `DatabaseStore::mutate`.
    static void editPlan(TeamDatabase& db, const QUuid& id, const std::function<void(SeasonPlanRecord&)>& change);

    // ----- the seven cards -----
    struct Card {
        QString title;
        QString subtitle;
    };
    std::vector<Card> cards() const;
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

private:
    DatabaseStore& m_store;
    QUuid m_planID;
};

} // namespace qvl
