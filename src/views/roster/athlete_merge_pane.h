#pragma once

#include "merge/merge_records.h"
#include "views/roster/athlete_merge_pane_model.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace qvl {

class StoreFace;
class MergeChoiceCell;
class MergeColumnHeader;
class MergeSummaryView;

// The screen on which several records of one swimmer are folded into one:
// one column per record, one row per field, the kept record and each
// field's source picked by clicking, the warning when the records disagree,
// a preview of the kept athlete, and "Merge"; then what the merge did and
// "Done". It lays out and binds an AthleteMergePaneModel and follows every
// change of the open database.
class AthleteMergePane : public QWidget {
    Q_OBJECT
public:
    AthleteMergePane(StoreFace& store, QList<QUuid> athleteIDs, std::function<void()> onCancel,
                     std::function<void(const std::optional<QUuid>&)> onFinish, QWidget* parent = nullptr);

    AthleteMergePaneModel& model() { return m_model; }
    bool isShowingSummary() const;

    void cancel();
    void merge();
    void done();

    QLabel* headingLabel() const { return m_heading; }
    QLabel* warningLabel() const { return m_warning; }
    QLabel* previewLabel() const { return m_preview; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* mergeButton() const { return m_merge; }
    QPushButton* doneButton() const { return m_done; }
    MergeSummaryView* summaryView() const { return m_summaryView; }
    // The header of the found athlete at `column` (from 0), and a choice cell.
    MergeColumnHeader* columnHeader(int column) const { return m_headers.value(column); }
    MergeChoiceCell* choiceCell(AthleteMergeField field, int column) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    QWidget* buildMergePage();
    QWidget* buildSummaryPage();
    QWidget* buildGrid(const QList<Athlete>& athletes, QWidget* parent);

    StoreFace& m_store;
    AthleteMergePaneModel m_model;
    std::function<void()> m_onCancel;
    std::function<void(const std::optional<QUuid>&)> m_onFinish;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_merge = nullptr;
    QPushButton* m_done = nullptr;
    MergeSummaryView* m_summaryView = nullptr;
    QList<MergeColumnHeader*> m_headers;
    std::map<AthleteMergeField, QList<MergeChoiceCell*>> m_cells;
    bool m_rebuildQueued = false;
};

} // namespace qvl
