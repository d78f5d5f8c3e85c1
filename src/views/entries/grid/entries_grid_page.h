#pragma once
// The Entries Grid page: the meet (shared with the other meet pages) and
// the team being entered, the four output buttons, the athlete filter with
// its two switches, the grid beside the team's relays (or the empty state
// that says what to choose next) and the colour legend. The page only lays
// out and binds its model; the rows are rebuilt at most once per turn of
// the event loop after the database, the filter, the team, a switch or the
// decimal mark changed.

#include "views/common/meet_page_frame.h"
#include "views/entries/grid/entries_grid_actions.h"
#include "views/entries/grid/entries_grid_page_model.h"

#include <QPointer>

class QCheckBox;
class QDialog;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace qvl {

class AthleteFilterBar;
class EntriesGridModel;
class EntriesGridView;
class EntriesTeamPicker;
class RelaysStrip;
struct PageEnvironment;

class EntriesGridPage : public MeetPageFrame {
    Q_OBJECT
public:
    EntriesGridPage(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                    QWidget* parent = nullptr, UserDefaults* defaults = nullptr);
    explicit EntriesGridPage(const PageEnvironment& environment);

    EntriesGridPageModel& model() { return m_model; }
    EntriesGridActions& actions() { return m_actions; }

    void rebuild() override;
    // Runs once, on the first show.
    void appear();

    // The sheets, opened window-modal; each returns the dialog shown.
    QDialog* openExportSheet();
    QDialog* openTemplateEditor();
    QDialog* openJapanSheet();

    // ----- parts, for tests -----
    EntriesTeamPicker* teamPicker() const { return m_teamPicker; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* templatesButton() const { return m_templates; }
    QPushButton* japanButton() const { return m_japan; }
    QPushButton* printButton() const { return m_print; }
    QCheckBox* swimUpBox() const { return m_swimUp; }
    QCheckBox* onlyEligibleBox() const { return m_onlyEligible; }
    AthleteFilterBar* filterBar() const { return m_filterBar; }
    EntriesGridView* gridView() const { return m_gridView; }
    RelaysStrip* relaysStrip() const { return m_strip; }
    QWidget* legend() const { return m_legend; }
    // The empty state shown in place of the split view, or in its left
    // pane; null when none is.
    QWidget* emptyState() const;

protected:
    void meetChanged() override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildBody(QWidget* area);
    QWidget* buildLegend(QWidget* parent);
    void paintLegend();
    void showEmpty(QWidget* holder, const EntriesGridEmptyText& text);
    void cellClicked(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    void cellMenu(const QModelIndex& index, const QPoint& globalPos);
    void showSheet(QDialog* sheet);

    EntriesGridPageModel m_model;
    EntriesGridActions m_actions;
    UserDefaults& m_userDefaults;
    bool m_appeared = false;
    EntriesTeamPicker* m_teamPicker;
    QPushButton* m_export;
    QPushButton* m_templates;
    QPushButton* m_japan;
    QPushButton* m_print;
    AthleteFilterBar* m_filterBar = nullptr;
    QCheckBox* m_swimUp = nullptr;
    QCheckBox* m_onlyEligible = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_emptyHolder = nullptr;
    QSplitter* m_split = nullptr;
    QStackedWidget* m_left = nullptr;
    QWidget* m_leftEmptyHolder = nullptr;
    EntriesGridModel* m_gridModel = nullptr;
    EntriesGridView* m_gridView = nullptr;
    RelaysStrip* m_strip = nullptr;
    QWidget* m_legend = nullptr;
    QList<QLabel*> m_swatches;
    QLabel* m_hint = nullptr;
    EntriesGridEmptyText m_shownEmpty;
    EntriesGridEmptyText m_shownLeftEmpty;
    QPointer<QDialog> m_sheet;
};

} // namespace qvl
