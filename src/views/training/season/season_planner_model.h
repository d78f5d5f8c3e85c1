#pragma once

// The Season Planner page apart from its widgets: the saved plans as list
// rows, the page state (selection, tab, a build under way, the push sheet,
// the selected day), and the commands New, Rename, Duplicate, Delete, Build
// and Print. Every change of the database is one named, undoable edit.

#include "model/season_plan_record.h"
#include "model/team_database.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class HTMLReport;
class SeasonPlanBuildRunner;

class SeasonPlannerModel : public QObject {
    Q_OBJECT
public:
    using Confirm = std::function<bool(const QString& message, const QString& informative, const QString& confirm)>;
    using Prompt = std::function<std::optional<QString>(const QString& message, const QString& informative,
                                                        const QString& initial)>;
    using ReportOpener = std::function<void(const HTMLReport& report, const TeamDatabase& db)>;

    // Alerts default to the application's modal alerts.
    SeasonPlannerModel(StoreFace& store, SeasonPlanBuildRunner& runner, ReportOpener opener,
                       Confirm confirm = {}, Prompt prompt = {});

    StoreFace& store() const { return m_store; }

    // ----- the list -----
    struct Row {
        QUuid id;
        QString title;   // the display name
        QString dates;   // "M/d/yyyy – M/d/yyyy"
        QString summary; // "Not built" or "17 weeks · 412000 yd · LIO"
        bool operator==(const Row&) const = default;
    };
    // By start date, latest first; plans starting at the same moment keep
    // their database order.
    std::vector<SeasonPlanRecord> plans() const;
    std::vector<Row> rows() const;
    QString summaryLine(const SeasonPlanRecord& plan) const;

    // Which context-menu items act on `ids` (the clicked or selected rows;
    // none over empty space).
    struct MenuState {
        bool open = false;
        bool rename = false;
        bool duplicate = false;
        bool remove = false;
    };
    static MenuState menuState(const QSet<QUuid>& ids);

    // ----- page state -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& ids);
    int tab() const { return m_tab; }
    void setTab(int tab);
    bool building() const { return m_building; }
    bool showPush() const { return m_showPush; }
    void setShowPush(bool shown);
    // The push sheet on screen, if any: it outlives a detail pane that is
    // built again while it is open, and is never shown twice.
    QObject* pushSheet() const { return m_pushSheet; }
    void setPushSheet(QObject* sheet) { m_pushSheet = sheet; }
    const std::optional<QUuid>& selectedDayID() const { return m_selectedDayID; }
    void setSelectedDayID(const std::optional<QUuid>& id);

    // The selected plan when exactly one ID is selected and its record
    // exists.
    std::optional<SeasonPlanRecord> selectedPlan() const;
    // The placeholder shown without a single existing plan selected.
    QString emptyTitle() const;
    QString emptyMessage() const;

    // ----- the header of a plan -----
    static QString buildTitle(const SeasonPlanRecord& plan);
    bool buildEnabled() const { return !m_building; }
    bool pushEnabled(const SeasonPlanRecord& plan) const { return !m_building && !plan.weeks.empty(); }

    // ----- commands -----
    // The record "New" makes from the database's preferences and pool.
    static SeasonPlanRecord newPlanRecord(const TeamDatabase& db);
    void newPlan();
    void renamePlan(const QUuid& id);
    void duplicatePlans(const QSet<QUuid>& ids);
    void deletePlans(const QSet<QUuid>& ids);
    void buildPlan(const QUuid& id);
    void printPlan(const SeasonPlanRecord& plan, bool includePractices);

Q_SIGNALS:
    // The page state changed (the database announces its own changes).
    void changed();

private:
    StoreFace& m_store;
    SeasonPlanBuildRunner& m_runner;
    ReportOpener m_opener;
    Confirm m_confirm;
    Prompt m_prompt;
    QSet<QUuid> m_selection;
    int m_tab = 0;
    bool m_building = false;
    bool m_showPush = false;
    std::optional<QUuid> m_selectedDayID;
    QPointer<QObject> m_pushSheet;
};

} // namespace qvl
