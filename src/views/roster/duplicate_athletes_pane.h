#pragma once

#include "views/roster/duplicate_athletes_pane_model.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace qvl {

class AthleteMergePane;
class StoreFace;
class MergeSummaryView;

// The list of groups of likely duplicate athletes, one card per group with
// "Not Duplicates" and "Merge…", the footer with the count, "Merge All…" and
// "Close"; while one group is merged, the athlete merge pane in its place.
// Lays out and binds a DuplicateAthletesPaneModel.
class DuplicateAthletesPane : public QWidget {
    Q_OBJECT
public:
    // `confirm` asks before "Merge All" (the application's alert when empty).
    DuplicateAthletesPane(StoreFace& store, std::optional<QUuid> scopeTeamID, std::function<void()> onClose,
                          std::function<void(const QUuid&)> onMerged,
                          DuplicateAthletesPaneModel::Confirm confirm = {}, QWidget* parent = nullptr);

    DuplicateAthletesPaneModel& model() { return m_model; }

    // Escape: the group merge's cancel while one is shown, else "Close".
    void cancel();
    void close();
    void mergeAll();
    void markNotDuplicates(int visibleIndex);
    void startMerge(int visibleIndex);

    QLabel* titleLabel() const { return m_title; }
    QLabel* footerLabel() const { return m_footer; }
    QPushButton* mergeAllButton() const { return m_mergeAll; }
    QPushButton* closeButton() const { return m_close; }
    MergeSummaryView* summaryView() const { return m_summaryView; }
    QWidget* emptyState() const { return m_empty; }
    // The athlete merge pane while a group is merged.
    AthleteMergePane* groupMergePane() const { return m_groupPane; }
    // The cards shown, in order.
    const QList<QWidget*>& cards() const { return m_cards; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    QWidget* buildListPage();
    QWidget* buildCard(const DuplicateAthleteGroup& group, int visibleIndex, QWidget* parent);

    StoreFace& m_store;
    DuplicateAthletesPaneModel m_model;
    std::function<void()> m_onClose;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_footer = nullptr;
    QPushButton* m_mergeAll = nullptr;
    QPushButton* m_close = nullptr;
    MergeSummaryView* m_summaryView = nullptr;
    QWidget* m_empty = nullptr;
    AthleteMergePane* m_groupPane = nullptr;
    QList<QWidget*> m_cards;
    bool m_rebuildQueued = false;
};

} // namespace qvl
