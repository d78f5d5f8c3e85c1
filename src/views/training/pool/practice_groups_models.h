#pragma once

// The practice groups panel and the editor of one group without widgets.
// The panel lists the database's groups in stored order and adds,
// duplicates, deletes (after a question) and prints them; its selection is
// the page's. The editor is bound to a group's ID: every write finds the
// group again and writes nothing when it is gone, so a write that arrives
// after an undo or a sync never lands on another record. Field edits are
// the undoable "Edit Practice Group"; the roster-group and clear commands are
// named edits. Main thread only.

#include "model/athlete.h"
#include "model/code.h"
#include "model/practice_group.h"
#include "ui/list_page_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>

namespace qvl {

class StoreFace;
class HTMLReport;
struct TeamDatabase;

class PracticeGroupsPanelModel : public ListPageModel {
    Q_OBJECT
public:
    using ReportOpener = std::function<void(const HTMLReport& report, const TeamDatabase& db)>;

    explicit PracticeGroupsPanelModel(StoreFace& store, QObject* parent = nullptr);

    void setReportOpener(ReportOpener opener) { m_openReport = std::move(opener); }

    const QList<PracticeGroup>& groups() const;
    // "Sprint · 12 athlete(s) · LIO" (the team's code only when it exists).
    QString rowDetail(const PracticeGroup& group) const;
    static QString emptyTitle();
    static QString emptyMessage();

    // ----- edits -----
    void add() override;
    void duplicate(const QSet<QUuid>& ids) override;
    // Asks first; the question's texts for the groups found.
    void remove(const QSet<QUuid>& ids) override;
    static QString deleteQuestion(qsizetype count);
    static QString deleteDetail(const QList<PracticeGroup>& doomed);
    // The practice-groups report of every team, in a window of its own.
    void print();

protected:
    std::optional<QUuid> firstStored(const QSet<QUuid>& ids) const override;

private:
    QList<PracticeGroup> found(const QSet<QUuid>& ids) const;

    ReportOpener m_openReport;
};

class PracticeGroupEditorModel {
public:
    PracticeGroupEditorModel(StoreFace& store, const QUuid& groupID) : m_store(store), m_groupID(groupID) { }

    const QUuid& groupID() const { return m_groupID; }
    // The group as stored, or a stand-in named "New Group" when it is gone.
    PracticeGroup group() const;
    bool exists() const;

    // Field edits ("Edit Practice Group", a run of typing in one field one
    // step); nothing is written for a group that is gone or a value that
    // changes nothing.
    bool update(const std::function<void(PracticeGroup&)>& change);
    // False, and nothing written, for a blank name.
    bool setName(const QString& name);
    bool setCanonicalGroup(TrainingGroup group);
    bool setTeamID(const std::optional<QUuid>& teamID);
    bool setSplitDays(const std::set<DayOfWeek>& days);
    // Unticking drops every occurrence of the ID; ticking appends it.
    bool setMember(const QUuid& athleteID, bool member);
    bool isMember(const QUuid& athleteID) const;

    // The athlete list: on the group's team (every team without one), active
    // or members, matching `search`, by last then first name; members only
    // when `membersOnly`.
    QString search;
    bool membersOnly = false;
    QList<Athlete> visibleAthletes() const;
    // "M 14 LIO Senior": gender letter, stored age, first team's code, group
    // code.
    QString athleteDetail(const Athlete& athlete) const;
    // "Athletes (3)": every stored ID counts, also those without a row.
    QString athletesHeader() const;

    // The roster group codes, by code text.
    QList<Code> rosterGroupCodes() const;
    static QString rosterGroupItemTitle(const QString& code);
    bool canAddRosterGroup() const { return !rosterGroupCodes().isEmpty(); }
    bool canClear() const { return !group().athleteIDs.empty(); }
    // "Edit Group Athletes": the active athletes of the group's team with
    // that code, not yet members, appended in last-then-first order. The
    // edit is recorded even when nothing is new.
    bool addRosterGroup(const QString& code);
    // "Edit Group Athletes": no members.
    bool clear();

private:
    StoreFace& m_store;
    QUuid m_groupID;
};

} // namespace qvl
