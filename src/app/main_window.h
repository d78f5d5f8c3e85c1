#pragma once

#include "app/sidebar_customize_sheet.h"
#include "app/sidebar_sections.h"
#include "app/sidebar_visibility.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include <memory>

#include <optional>

class QSplitter;
class QVariantAnimation;
class QHBoxLayout;

namespace qvl {

class AppContentZoomRoot;
class DataWindowStore;
class DatabaseStore;
class MainToolbar;
class DocumentProgress;
class MessageToast;
class NavigationState;
class PinchZoomController;
class SidebarColumn;
class SidebarIconRail;
class TaskScheduler;
class UIScale;
class UserDefaults;
class ZoomHUDBadge;
class ZoomHUDModel;
class ZoomLiveModel;

// The process-wide services the window uses; each left empty takes the
// process's own (the standard user defaults, the shared zoom indicator, live
// model and pinch controller, the main-thread scheduler). Tests pass their
// own. Without a data window the window keeps one of its own over its user
// defaults, attached to the store.
struct MainWindowServices {
    UserDefaults* defaults = nullptr;
    ZoomHUDModel* hud = nullptr;
    ZoomLiveModel* live = nullptr;
    PinchZoomController* pinch = nullptr;
    TaskScheduler* scheduler = nullptr;
    DataWindowStore* dataWindow = nullptr;
};

// The application's one window: the sidebar of pages beside the detail
// column with the selected page at the content zoom, inside the page area
// that fits or grows it to the column's width (or, while the sidebar
// is hidden, the icon rail beside the page), the toolbar, the store's
// message toast over everything, and the sidebar customizing sheet.
//
// It keeps three pieces of window behaviour: whether the sidebar is shown
// is remembered on this computer ("sidebar.visible") and restored when the
// window is first shown; a selection that becomes none turns into Home; a
// file handed over for import selects the Import page. The title is the
// store's display title and the program's name, with the desktop's mark of
// unsaved changes while there are some. Its size, place and maximised state
// are remembered on this computer ("mainWindow.geometry"). The store, the
// navigation state and the scale outlive the window. Main thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(DatabaseStore& store, NavigationState& navigation, UIScale& scale,
               QWidget* parent = nullptr);
    MainWindow(DatabaseStore& store, NavigationState& navigation, UIScale& scale,
               const MainWindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ----- the split view -------------------------------------------------------------

    ColumnVisibility columnVisibility() const { return m_columnVisibility; }
    // Shows or hides the sidebar column (the icon rail stands in for it while
    // it is hidden) and stores the choice; `animated` slides the sidebar in
    // or out over 0.2 seconds.
    void setColumnVisibility(ColumnVisibility visibility, bool animated = false);
    // The icon rail's expand button: the sidebar slides back in.
    void expandSidebar();
    // The split view's own show/hide toggle (Ctrl+Alt+S; the View menu
    // shows this action rather than making a second one).
    QAction* toggleSidebarAction() const { return m_toggleSidebar; }

    // ----- pages ------------------------------------------------------------------------

    // Selecting a page is an assignment of the navigation state's selection.
    void selectPage(SidebarItem page);
    void goTo(SidebarItem page) { selectPage(page); }
    // The routed page on show, and the page it stands for.
    QWidget* currentPage() const { return m_page; }
    SidebarItem currentPageItem() const { return m_pageItem; }

    // ----- the customizing sheet --------------------------------------------------------

    bool showCustomize() const { return m_showCustomize; }
    // True presents the sheet (window-modal); false closes it.
    void setShowCustomize(bool show);
    void openCustomizeSheet() { setShowCustomize(true); }
    // While presented.
    QDialog* customizeDialog() const { return m_customizeDialog; }
    SidebarCustomizeSheet* customizeSheet() const { return m_customizeSheet; }

    // ----- parts ------------------------------------------------------------------------

    // "Edited" while the database has unsaved changes, else empty.
    QString windowSubtitle() const;

    // The smallest size the window's content is laid out for. The window's
    // minimum is that size, cut to the available area of the screen it is
    // on less the desktop's frame around the window (and kept so when it
    // moves to another screen or the area changes), so the window always
    // fits the screen whatever its scale.
    void setPreferredMinimumSize(const QSize& size);
    QSize preferredMinimumSize() const { return m_preferredMinimum; }
    MainToolbar* mainToolbar() const { return m_toolbar; }
    SidebarColumn* sidebarColumn() const { return m_sidebar; }
    // Exists only while the sidebar is hidden.
    SidebarIconRail* iconRail() const { return m_rail; }
    MessageToast* messageToast() const { return m_toast; }
    // What the store is opening, saving or backing up, when it takes a while.
    DocumentProgress* documentProgress() const { return m_documentProgress; }
    QSplitter* splitView() const { return m_split; }
    // The data window the pages show.
    DataWindowStore& dataWindow() const { return *m_dataWindow; }
    // The page column, the pinch-zoom region of the page content.
    QWidget* pageColumn() const { return m_pageColumn; }
    ZoomHUDBadge* contentZoomBadge() const { return m_contentBadge; }
    // Whether the sidebar is sliding in or out.
    bool isSidebarAnimating() const;

    // ----- hooks for the sync and update subsystems ------------------------------------

    // The sync engine's alert presenter and the updater's presentation
    // anchor show their own dialogs over this window; the window keeps them
    // for its lifetime (it becomes their parent).
    void setCloudSyncAlerts(QObject* alerts);
    void setUpdatePresentationAnchor(QObject* anchor);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildSidebar();
    void buildDetail();
    void updateTitle();
    void updateHiddenPages();
    void updateRail();
    void routeSelection();
    void selectionChanged();
    void pendingImportChanged();
    void applyColumnVisibility(bool animated);
    void updateToggleAction();
    void rememberGeometry();
    void fitMinimumSizeToScreen();

    DatabaseStore& m_store;
    NavigationState& m_navigation;
    UIScale& m_scale;
    UserDefaults& m_defaults;
    ZoomHUDModel& m_hud;
    ZoomLiveModel& m_live;
    PinchZoomController& m_pinch;
    std::unique_ptr<DataWindowStore> m_ownDataWindow;
    DataWindowStore* m_dataWindow = nullptr;

    ColumnVisibility m_columnVisibility = ColumnVisibility::all;
    bool m_appeared = false;
    bool m_showCustomize = false;
    int m_sidebarWidth = 240;
    QSize m_preferredMinimum;
    bool m_keepingInside = false;
    QMetaObject::Connection m_screenArea;

    QWidget* m_root = nullptr;
    QSplitter* m_split = nullptr;
    SidebarColumn* m_sidebar = nullptr;
    QWidget* m_detail = nullptr;
    QHBoxLayout* m_detailLayout = nullptr;
    SidebarIconRail* m_rail = nullptr;
    QWidget* m_railDivider = nullptr;
    QWidget* m_pageColumn = nullptr;
    AppContentZoomRoot* m_zoomedPage = nullptr;
    ZoomHUDBadge* m_contentBadge = nullptr;
    QWidget* m_page = nullptr;
    SidebarItem m_pageItem = SidebarItem::home;
    MainToolbar* m_toolbar = nullptr;
    QAction* m_toggleSidebar = nullptr;
    MessageToast* m_toast = nullptr;
    DocumentProgress* m_documentProgress = nullptr;
    QVariantAnimation* m_sidebarAnimation = nullptr;
    QPointer<QDialog> m_customizeDialog;
    QPointer<SidebarCustomizeSheet> m_customizeSheet;
};

} // namespace qvl
