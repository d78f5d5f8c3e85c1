#pragma once

// The Athletes page: the top bar (Filters, search, counts, Columns, the
// inspector toggle and the column lock), the athletes table with its row
// menu and keys, the bottom bar (the "+" menu, Mark Inactive / Mark Active,
// Delete), and beside the table the inspector: the athlete editor for one
// athlete, a panel for several, or an empty state. Everything it shows and
// does comes from `AthletesBrowserModel`; the widget lays it out and binds
// it. Main thread only.

#include "ui/page_environment.h"
#include "views/roster/athletes_browser_model.h"
#include "views/roster/athletes_filters_popover.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace qvl {

class AthletesTableModel;
class AthletesTableView;
class SearchField;

// Makes the editor of one athlete for the inspector. The page owns what it
// returns and makes a new one whenever another athlete is shown.
using AthleteEditorFactory =
    std::function<QWidget*(const PageEnvironment& environment, const QUuid& athleteID, QWidget* parent)>;
// The athlete editor lives in a library of its own; until one is installed
// the inspector names the selected athlete.
void setAthleteEditorFactory(AthleteEditorFactory factory);

class AthletesView : public QWidget {
    Q_OBJECT
public:
    AthletesView(const PageEnvironment& environment, UserDefaults& defaults, QWidget* parent = nullptr);
    ~AthletesView() override;

    AthletesBrowserModel& model() { return m_model; }
    void refresh();

    // The row menu for a target set (the rows a right click applies to).
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    // The rows a right click or double click at a viewport position applies
    // to: the selection when that row is selected, else the row alone;
    // nothing below the rows.
    QSet<QUuid> targetAt(const QPoint& viewportPosition) const;
    // The Filters button's action.
    void openFilters();

    // ----- parts, for tests -----
    AthletesTableView* table() const { return m_table; }
    AthletesTableModel* tableModel() const { return m_tableModel; }
    QToolButton* filtersButton() const { return m_filters; }
    SearchField* searchField() const { return m_search; }
    QLabel* countsLabel() const { return m_counts; }
    QToolButton* columnsButton() const { return m_columns; }
    QToolButton* inspectorToggle() const { return m_inspectorToggle; }
    QToolButton* rosterMenuButton() const { return m_rosterMenu; }
    QPushButton* statusButton() const { return m_status; }
    QPushButton* deleteButton() const { return m_delete; }
    // The inspector's content; null while the inspector is hidden.
    QWidget* inspectorContent() const { return m_inspectorContent; }
    AthleteFiltersPopover* filtersPopover() const { return m_popover; }
    // The Columns menu as it is built when opened.
    void fillColumnsMenu(QMenu* menu);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void layoutBody();
    void applyColumns();
    void fitColumns(int kept = -1);
    // The width the column's widest value (or its title) needs, margins
    // included.
    int widestText(int logical) const;
    void refreshRows();
    void refreshBars();
    void refreshInspector();
    void publishMergeActions();
    void tableSelectionChanged();
    void selectVisibleRows();
    void selectionChanged();
    void refreshSortIndicator();
    void showContextMenu(const QPoint& position);
    void openMergeSheet();
    void openDuplicatesSheet();
    double zoom() const;

    PageEnvironment m_environment;
    AthletesBrowserModel m_model;
    double m_zoom = 1.0;
    bool m_syncingSelection = false;
    bool m_takingTableSelection = false;
    bool m_applyingColumns = false;
    // Shown columns that `fitColumns` left out for want of room.
    QSet<int> m_foldedColumns;
    bool m_refreshPending = false;

    QWidget* m_tablePane = nullptr;
    QWidget* m_body = nullptr;
    QToolButton* m_filters = nullptr;
    SearchField* m_search = nullptr;
    QLabel* m_counts = nullptr;
    QToolButton* m_columns = nullptr;
    QToolButton* m_inspectorToggle = nullptr;
    QWidget* m_lockButton = nullptr;
    AthletesTableView* m_table = nullptr;
    AthletesTableModel* m_tableModel = nullptr;
    QToolButton* m_rosterMenu = nullptr;
    QPushButton* m_status = nullptr;
    QPushButton* m_delete = nullptr;
    QWidget* m_inspectorHolder = nullptr;
    QPointer<QWidget> m_inspectorContent;
    QString m_inspectorKey;
    QPointer<AthleteFiltersPopover> m_popover;
};

} // namespace qvl
