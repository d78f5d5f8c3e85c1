#pragma once

#include "merge/merge_records.h"
#include "views/roster/duplicate_athletes_pane_model.h"
#include "views/roster/merge_sheet_dialog.h"
#include "views/roster/team_merge_sheet_model.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace qvl {

class StoreFace;
class DuplicateAthletesPane;
class MergeChoiceCell;
class MergeColumnHeader;
class MergeSummaryView;
class UIScale;

// The content of the team merge sheet, step by step: the comparison of the
// teams with the kept team and each field's source, the summary of the
// merge, and the duplicate athletes of the kept team. Lays out and binds a
// TeamMergeSheetModel.
class TeamMergeSheetPane : public QWidget {
    Q_OBJECT
public:
    TeamMergeSheetPane(StoreFace& store, QList<QUuid> teamIDs, std::function<void()> onCancel,
                       std::function<void(const std::optional<QUuid>&)> onFinish,
                       DuplicateAthletesPaneModel::Confirm confirm = {}, QWidget* parent = nullptr);

    TeamMergeSheetModel& model() { return m_model; }

    void cancel();
    void merge();
    void finish();
    void showDuplicates();
    // Escape: "Cancel" while choosing, "Done" in the summary, the duplicates
    // pane's own cancel in the last step.
    void escape();

    QLabel* headingLabel() const { return m_heading; }
    QCheckBox* lookForDuplicatesBox() const { return m_lookForDuplicates; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* mergeButton() const { return m_merge; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* mergeDuplicatesButton() const { return m_mergeDuplicates; }
    QLabel* duplicatesLabel() const { return m_duplicates; }
    MergeSummaryView* summaryView() const { return m_summaryView; }
    DuplicateAthletesPane* duplicatesPane() const { return m_duplicatesPane; }
    MergeColumnHeader* columnHeader(int column) const { return m_headers.value(column); }
    MergeChoiceCell* choiceCell(TeamMergeField field, int column) const;
    // The count labels of a row (0 athletes … 3 entries), one per team.
    QList<QLabel*> countLabels(int position) const { return m_counts.value(position); }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    QWidget* buildChoosePage();
    QWidget* buildSummaryPage();
    QWidget* buildGrid(const QList<Team>& teams, QWidget* parent);

    StoreFace& m_store;
    TeamMergeSheetModel m_model;
    std::function<void()> m_onCancel;
    std::function<void(const std::optional<QUuid>&)> m_onFinish;
    DuplicateAthletesPaneModel::Confirm m_confirm;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_heading = nullptr;
    QCheckBox* m_lookForDuplicates = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_merge = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_mergeDuplicates = nullptr;
    QLabel* m_duplicates = nullptr;
    MergeSummaryView* m_summaryView = nullptr;
    DuplicateAthletesPane* m_duplicatesPane = nullptr;
    QList<MergeColumnHeader*> m_headers;
    std::map<TeamMergeField, QList<MergeChoiceCell*>> m_cells;
    QList<QList<QLabel*>> m_counts;
    bool m_rebuildQueued = false;
};

// The sheet (900 × 620 points times the zoom) that merges teams. "Cancel"
// closes it without a change; "Done" and the duplicates step's "Close" hand
// the kept team's ID to `onMerged` (when that team still exists) and close it.
class TeamMergeSheet : public MergeSheetDialog {
    Q_OBJECT
public:
    TeamMergeSheet(StoreFace& store, QList<QUuid> teamIDs, std::function<void(const QUuid&)> onMerged,
                   UIScale* scale = nullptr, QWidget* parent = nullptr,
                   DuplicateAthletesPaneModel::Confirm confirm = {});

    TeamMergeSheetPane* pane() const { return m_pane; }

private:
    TeamMergeSheetPane* m_pane;
    std::function<void(const QUuid&)> m_onMerged;
};

} // namespace qvl
