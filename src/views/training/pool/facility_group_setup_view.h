#pragma once

// The Pool & Groups page: on the left, in a scrolling column, the practice
// pool card above the lane assignments card; on the right, the practice
// groups panel with the editor of the selected group. Everything shown comes
// from the models of pool_setup_models.h and practice_groups_models.h; the
// widgets lay it out, bind it and redraw at every change of the database.
// Main thread only.

#include "ui/list_page_frame.h"
#include "views/training/pool/pool_setup_models.h"
#include "views/training/pool/practice_groups_models.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;
class QVBoxLayout;

class QBoxLayout;

namespace qvl {

class StoreFace;
class PracticeTeamPicker;
class PracticeWeekdayToggles;
class SearchField;

class FacilitySetupPoolCard : public QWidget {
    Q_OBJECT
public:
    FacilitySetupPoolCard(StoreFace& store, double zoom, QWidget* parent = nullptr);
    void refresh();

    QComboBox* facilityPicker() const { return m_facility; }
    QLineEdit* poolNameField() const { return m_name; }
    QComboBox* coursePicker() const { return m_course; }
    QSpinBox* lanesStepper() const { return m_lanes; }
    QSpinBox* swimmersStepper() const { return m_swimmers; }
    QLabel* summaryLabel() const { return m_summary; }

private:
    PoolCardModel m_model;
    QComboBox* m_facility;
    QLineEdit* m_name;
    QComboBox* m_course;
    QSpinBox* m_lanes;
    QSpinBox* m_swimmers;
    QLabel* m_summary;
    QList<PoolCardModel::FacilityOption> m_options;
};

class FacilitySetupLanesCard : public QWidget {
    Q_OBJECT
public:
    FacilitySetupLanesCard(StoreFace& store, double zoom, QWidget* parent = nullptr);
    void refresh();

    QPushButton* assignButton() const { return m_assign; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* evenOutButton() const { return m_evenOut; }
    QPushButton* singleGroupButton() const { return m_single; }
    QLabel* singleGroupLabel() const { return m_singleLine; }
    QLabel* groupsLabel() const { return m_groupsLine; }
    int rowCount() const;

private:
    void rebuildRows(const std::vector<LaneAssignment>& lanes);

    LanesCardModel m_model;
    double m_zoom;
    QLabel* m_singleLine;
    QWidget* m_rowsHolder;
    QVBoxLayout* m_rows;
    QPushButton* m_assign;
    QPushButton* m_add;
    QPushButton* m_evenOut;
    QPushButton* m_single;
    QLabel* m_groupsLine;
    std::vector<QUuid> m_shownIDs;
    struct RowWidgets {
        QSpinBox* lane;
        QComboBox* group;
        QSpinBox* swimmers;
    };
    std::vector<RowWidgets> m_rowWidgets;
};

class PracticeGroupEditor : public ListPageEditor {
    Q_OBJECT
public:
    PracticeGroupEditor(StoreFace& store, const QUuid& groupID, double zoom, QWidget* parent = nullptr);
    void refresh() override;

    PracticeGroupEditorModel& model() { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* plansAsPicker() const { return m_plansAs; }
    QLabel* athletesHeader() const { return m_header; }
    QToolButton* rosterGroupMenuButton() const { return m_rosterMenu; }
    QPushButton* clearButton() const { return m_clear; }
    QCheckBox* membersOnlySwitch() const { return m_membersOnly; }
    SearchField* searchField() const { return m_search; }
    // The athlete rows' check boxes, in list order.
    QList<QCheckBox*> athleteBoxes() const;

private:
    void refreshAthletes();

    PracticeGroupEditorModel m_model;
    double m_zoom;
    QLineEdit* m_name;
    QComboBox* m_plansAs;
    PracticeTeamPicker* m_team;
    PracticeWeekdayToggles* m_days;
    QLabel* m_header;
    QToolButton* m_rosterMenu;
    QPushButton* m_clear;
    SearchField* m_search;
    QCheckBox* m_membersOnly;
    QWidget* m_athletes;
    QVBoxLayout* m_athleteRows;
    QString m_shownAthletesKey;
};

class PracticeGroupsPanel : public ListPageFrame {
    Q_OBJECT
public:
    PracticeGroupsPanel(StoreFace& store, PracticeGroupsPanelModel::ReportOpener openReport,
                        QWidget* parent = nullptr);

    PracticeGroupsPanelModel& model() { return m_model; }
    QToolButton* printButton() const { return m_print; }
    PracticeGroupEditor* editor() const { return static_cast<PracticeGroupEditor*>(shownEditor()); }
    // At least 520 points, and as wide as the list and the editor need.
    QSize minimumSizeHint() const override;

protected:
    void buildAboveList(QWidget* column, QVBoxLayout* layout, int margin) override;
    void buildBarEnd(QWidget* bar, QHBoxLayout* row) override;
    QList<Row> rows() const override;
    ListPageEditor* makeEditor(const QUuid& id, QWidget* holder) override;

private:
    PracticeGroupsPanelModel m_model;
    QToolButton* m_print = nullptr;
};

class FacilityGroupSetupView : public QWidget {
    Q_OBJECT
public:
    FacilityGroupSetupView(StoreFace& store, PracticeGroupsPanelModel::ReportOpener openReport,
                           QWidget* parent = nullptr);

    FacilitySetupPoolCard* poolCard() const { return m_pool; }
    FacilitySetupLanesCard* lanesCard() const { return m_lanes; }
    PracticeGroupsPanel* groupsPanel() const { return m_groups; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLeft();
    void refresh();
    // Side by side when both columns fit the page's width, else the pool
    // above the groups.
    void placeColumns();
    // The heights of the pool column and the groups when stacked.
    QList<int> stackedSizes() const;
    // Gives the stacked pool column the height of its cards (see stackedSizes).
    void fitStacked();
    // The pool's two cards side by side above the groups when stacked and
    // the page is wide enough for both, else one above the other.
    void arrangePoolCards();

    StoreFace& m_store;
    double m_zoom = 1.0;
    QSplitter* m_split;
    QWidget* m_left = nullptr;
    QBoxLayout* m_poolCards = nullptr;
    QPointer<FacilitySetupPoolCard> m_pool;
    QPointer<FacilitySetupLanesCard> m_lanes;
    PracticeGroupsPanel* m_groups;
};

} // namespace qvl
