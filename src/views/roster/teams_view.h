#pragma once

// The Teams page: a list column of fixed width (the teams by code, two lines
// each, and a bottom bar with Add Team, Duplicate, Merge… and Delete) beside
// the detail pane: the editor of the one selected team, the panel of a
// multiple selection, or the empty state. It offers the window's "Merge
// Teams…" command while two or more teams are selected. Everything shown
// comes from TeamsPageModel; the widget lays it out and binds it. Main
// thread only.

#include "app/page_router.h"
#include "views/roster/teams_editor.h"
#include "views/roster/teams_page_model.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QListWidget;
class QToolButton;

namespace qvl {

class TeamsView : public QWidget {
    Q_OBJECT
public:
    explicit TeamsView(const PageEnvironment& environment, QWidget* parent = nullptr);

    TeamsPageModel& model() { return m_model; }
    // Builds the page again now (done after a change of zoom or colours).
    void rebuild();
    void refresh();

    // ----- parts, for tests -----
    QListWidget* list() const { return m_list; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* mergeButton() const { return m_merge; }
    QToolButton* deleteButton() const { return m_delete; }
    // Null unless the editor shows.
    TeamEditor* editor() const { return m_editor; }
    // Null unless the multi-selection panel shows.
    QPushButton* panelMergeButton() const { return m_panelMerge; }
    QWidget* detail() const { return m_detail; }
    // The merge sheet on show, null when none.
    QDialog* mergeSheet() const { return m_sheet; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void refreshList();
    void refreshDetail();
    void publishMergeActions();
    void listSelectionChanged();
    void showContextMenu(const QPoint& position);
    void openMergeSheet();
    QSet<QUuid> idsAt(const QPoint& position) const;

    PageEnvironment m_environment;
    TeamsPageModel m_model;
    QWidget* m_body = nullptr;
    QListWidget* m_list = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_merge = nullptr;
    QToolButton* m_delete = nullptr;
    QWidget* m_detailHolder = nullptr;
    QPointer<QWidget> m_detail;
    QPointer<TeamEditor> m_editor;
    QPointer<QPushButton> m_panelMerge;
    QPointer<QDialog> m_sheet;
    std::optional<QUuid> m_detailTeamID;
    QString m_detailKey;
    QList<QStringList> m_shownRows;
    std::optional<bool> m_mergeOffered;
    bool m_refreshing = false;
    bool m_rebuildPending = false;
    double m_zoom = 1.0;
};

} // namespace qvl
