#pragma once

// The Season Planner page: the plan list (270 points, three lines a row)
// with New, Duplicate, Rename and Delete under it, and beside it the
// selected plan's header (name, Setup/Plan, Build, Push, Print) over its
// setup form or its weeks. It lays out and binds `SeasonPlannerModel`.

#include "ui/list_inspector_page.h"
#include "views/training/season/season_planner_model.h"

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace qvl {

struct PageEnvironment;
class SeasonPlanWeeksView;
class SeasonSetupForm;

// The selected plan's header and content.
class SeasonPlanDetail : public QWidget {
    Q_OBJECT
public:
    SeasonPlanDetail(SeasonPlannerModel& model, const QUuid& planID, double zoom, QWidget* parent = nullptr);

    void refresh();

    QLabel* nameLabel() const { return m_name; }
    QButtonGroup* tabs() const { return m_tabs; }
    QLabel* buildingLabel() const { return m_building; }
    QPushButton* buildButton() const { return m_build; }
    QPushButton* pushButton() const { return m_push; }
    QToolButton* printButton() const { return m_print; }
    QMenu* printMenu() const { return m_printMenu; }
    SeasonSetupForm* setupForm() const { return m_form; }
    SeasonPlanWeeksView* weeksView() const { return m_weeks; }

private:
    void showPushSheet();

    SeasonPlannerModel& m_model;
    QUuid m_planID;
    double m_zoom;
    QLabel* m_name = nullptr;
    QButtonGroup* m_tabs = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_building = nullptr;
    QPushButton* m_build = nullptr;
    QPushButton* m_push = nullptr;
    QToolButton* m_print = nullptr;
    QMenu* m_printMenu = nullptr;
    QStackedWidget* m_content = nullptr;
    SeasonSetupForm* m_form = nullptr;
    QWidget* m_notBuilt = nullptr;
    SeasonPlanWeeksView* m_weeks = nullptr;
    bool m_pushOpen = false;
};

class SeasonPlannerView : public ListInspectorPage {
    Q_OBJECT
public:
    // Uses the application's build runner and alerts; reports open through
    // `opener`.
    SeasonPlannerView(const PageEnvironment& environment, SeasonPlannerModel::ReportOpener opener,
                      QWidget* parent = nullptr);
    SeasonPlannerView(StoreFace& store, SeasonPlanBuildRunner& runner, SeasonPlannerModel::ReportOpener opener,
                      SeasonPlannerModel::Confirm confirm = {}, SeasonPlannerModel::Prompt prompt = {},
                      QWidget* parent = nullptr);
    ~SeasonPlannerView() override;

    SeasonPlannerModel& model() { return m_model; }
    SeasonPlanDetail* planDetail() const;
    QAbstractButton* newButton() const { return m_new; }
    QAbstractButton* duplicateButton() const { return m_duplicate; }
    QAbstractButton* renameButton() const { return m_rename; }
    QAbstractButton* deleteButton() const { return m_delete; }
    // The context menu the page would show for `ids`.
    void fillMenuForTest(QMenu& menu, const QSet<QUuid>& ids) { fillContextMenu(menu, ids); }

protected:
    void buildBottomBar(QWidget* bar, QHBoxLayout* row) override;
    void refreshPage() override;
    QSet<QUuid> selection() const override { return m_model.selection(); }
    void selectionChosen(const QSet<QUuid>& ids) override;
    void openRow(const QUuid& id) override;
    void deleteRows(const QSet<QUuid>& ids) override;
    void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids) override;

private:
    SeasonPlannerModel m_model;
    QAbstractButton* m_new = nullptr;
    QAbstractButton* m_duplicate = nullptr;
    QAbstractButton* m_rename = nullptr;
    QAbstractButton* m_delete = nullptr;
};

} // namespace qvl
