#pragma once

// The Teams page: a list column of fixed width (the teams by code, two lines
// each, and a bottom bar with Add Team, Duplicate, Merge… and Delete) beside
// the detail pane: the editor of the one selected team, the panel of a
// multiple selection, or the empty state. It offers the window's "Merge
// Teams…" command while two or more teams are selected. Everything shown
// comes from TeamsPageModel; the widget lays it out and binds it. Main
// thread only.

#include "ui/list_inspector_page.h"
#include "ui/page_environment.h"
#include "views/roster/teams_editor.h"
#include "views/roster/teams_page_model.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>

class QToolButton;

namespace qvl {

class TeamsView : public ListInspectorPage {
    Q_OBJECT
public:
    explicit TeamsView(const PageEnvironment& environment, QWidget* parent = nullptr);

    TeamsPageModel& model() { return m_model; }

    // ----- parts, for tests -----
    QToolButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* mergeButton() const { return m_merge; }
    QToolButton* deleteButton() const { return m_delete; }
    // Null unless the editor shows.
    TeamEditor* editor() const { return m_editor; }
    // Null unless the multi-selection panel shows.
    QPushButton* panelMergeButton() const { return m_panelMerge; }
    // The merge sheet on show, null when none.
    QDialog* mergeSheet() const { return m_sheet; }

protected:
    void buildBottomBar(QWidget* bar, QHBoxLayout* row) override;
    void refreshPage() override;
    QSet<QUuid> selection() const override { return m_model.selection(); }
    void selectionChosen(const QSet<QUuid>& ids) override { m_model.setSelection(ids); }
    void openRow(const QUuid& id) override { m_model.editFirst({id}); }
    void deleteRows(const QSet<QUuid>& ids) override { m_model.deleteTeams(ids); }
    void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids) override;

private:
    void refreshDetail();
    QWidget* makeMultiSelectionPanel(QWidget* holder);
    void publishMergeActions();
    void openMergeSheet();

    PageEnvironment m_environment;
    TeamsPageModel m_model;
    QToolButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_merge = nullptr;
    QToolButton* m_delete = nullptr;
    QPointer<TeamEditor> m_editor;
    QPointer<QPushButton> m_panelMerge;
    QPointer<QDialog> m_sheet;
    std::optional<bool> m_mergeOffered;
};

} // namespace qvl
