#pragma once

// The push sheet apart from its widgets: which team the calendar entries
// belong to, which practice group each training group's practice is written
// for, how many earlier season entries the push replaces, and the push
// itself as the one edit "Push Season Plan" with its toast.

#include "model/season_plan_record.h"
#include "model/team_database.h"

#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

class StoreFace;

class SeasonPlanPushModel {
public:
    SeasonPlanPushModel(StoreFace& store, const QUuid& planID);

    SeasonPlanRecord plan() const;

    std::optional<QUuid> teamID;
    std::map<TrainingGroup, QUuid> groupMap;
    bool loaded = false;

    // The training groups of the plan's split days, by label.
    std::vector<TrainingGroup> trainingGroups() const;
    // The start of every planned day's date.
    std::set<QDateTime> planDays() const;

    // Takes the plan's team and, for each training group, the first practice
    // group of that kind that belongs to no team or to the plan's team. Runs
    // once; later calls do nothing.
    void prefill();

    // "Writes every planned practice and meet day of "…" onto the calendar."
    QString descriptionLine() const;

    // Season entries of the chosen team on the plan's days.
    qint64 replacedCount() const;
    // Empty for none.
    QString warningText() const;

    struct GroupChoice {
        QString text;
        std::optional<QUuid> groupID; // none: "Not mapped"
    };
    // "Not mapped", then the practice groups the chosen team may use.
    std::vector<GroupChoice> groupChoices() const;
    void setGroup(TrainingGroup group, const std::optional<QUuid>& groupID);

    // Writes the plan onto the calendar and posts the toast; the count of
    // entries written.
    qint64 push();
    static QString toastDetail(qint64 count);

private:
    StoreFace& m_store;
    QUuid m_planID;
};

} // namespace qvl
