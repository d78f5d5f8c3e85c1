#pragma once

// The "Reports" page: the report list with its search field on the left, and
// for the chosen report its header (title, description, Presets menu, filter
// summary), the settings panel and the bar with Clear Filters and Run
// Report. Return runs the chosen report. A new page (and model) is made on
// every visit.

#include "views/reports/reports_page_model.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace qvl {

class EmptyState;
class ReportSettingsPanel;
class SearchField;
class UIScale;
struct PageEnvironment;

class ReportsView : public QWidget {
    Q_OBJECT
public:
    // The page of the application: user defaults of this computer, the
    // application's alerts and report windows.
    explicit ReportsView(const PageEnvironment& environment, QWidget* parent = nullptr);
    ReportsView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow, UIScale* scale,
                UserDefaults& defaults, ReportsPagePrompts prompts, ReportWindowOpener openWindow,
                std::function<QDateTime()> clock, QWidget* parent = nullptr);

    ReportsPageModel& model() { return m_model; }
    QTreeView* list() const { return m_list; }
    QWidget* listPane() const { return m_listPane; }
    SearchField* searchField() const { return m_search; }
    QPushButton* runButton() const { return m_run; }
    QToolButton* presetsButton() const { return m_presets; }
    ReportSettingsPanel* panel() const { return m_panel; }
    // The placeholder is shown (no report chosen).
    bool showsPlaceholder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildList();
    void refreshDetail();
    void rebuildPresetsMenu();
    void runChosen();
    void applyZoom();
    double zoom() const;

    ReportsPageModel m_model;
    UIScale* m_scale = nullptr;
    bool m_appeared = false;
    std::optional<QString> m_shownID;

    QWidget* m_listPane = nullptr;
    SearchField* m_search = nullptr;
    QTreeView* m_list = nullptr;
    QStandardItemModel* m_items = nullptr;
    QStackedWidget* m_detailStack = nullptr;
    EmptyState* m_placeholder = nullptr;
    QWidget* m_detail = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QToolButton* m_presets = nullptr;
    QLabel* m_headerSummary = nullptr;
    QLabel* m_unavailable = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportSettingsPanel* m_panel = nullptr;
    QLabel* m_barSummary = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_run = nullptr;
    QShortcut* m_returnKey = nullptr;
    QShortcut* m_enterKey = nullptr;
};

} // namespace qvl
