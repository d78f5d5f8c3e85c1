#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace qvl {

class AppearanceSettingsPane;
class DatabaseStore;
class NavigationState;
class UIScale;
class ZoomHUDModel;

// The tabs of the settings window, in their order.
enum class SettingsTab {
    icloudSync,
    preferences,
    appearance,
};

// The settings window's Preferences tab. The database's own preferences are
// a page of the main window, so the tab only points there: the text
// "Preferences live inside the main window." over an "Open Preferences"
// button, centred, 10 points apart, padded 30 points.
class SettingsBridge : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBridge(NavigationState& navigation, QWidget* parent = nullptr);

    // Selects the Preferences page, closes `keyWindow` (the window the
    // button was pressed in; may be null) and brings the first main window
    // of the application forward as the active window; nothing more when
    // the application has none.
    static void openPreferences(NavigationState& navigation, QWidget* keyWindow);

    QPushButton* openButton() const { return m_open; }

private:
    NavigationState& m_navigation;
    QPushButton* m_open;
};

// The settings window: what belongs to this computer rather than to a
// database. Its tabs, in order: "iCloud Sync" (the sync pane over the
// store, made by the maker installed with `setCloudSyncViews`),
// "Preferences" (SettingsBridge) and "Appearance" (AppearanceSettingsPane). Escape and Ctrl+W close it. At
// least 680 × 560 points; it draws at actual size whatever the main
// window's content zoom, and takes the colour scheme with the application's
// other windows. The store, navigation state, scale and zoom indicator
// outlive it.
// Main thread only.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(DatabaseStore& store, NavigationState& navigation, UIScale& scale, ZoomHUDModel& hud,
                   QWidget* parent = nullptr);

    // Shows the window (or brings it forward when it is shown) with `tab`
    // selected, as the active window.
    void showTab(SettingsTab tab);
    SettingsTab currentTab() const;

    QTabWidget* tabs() const { return m_tabs; }
    // Names the sync tab for the backend in use.
    void refreshSyncTabTitle();
    QWidget* syncPane() const { return m_sync; }
    SettingsBridge* bridge() const { return m_bridge; }
    AppearanceSettingsPane* appearancePane() const { return m_appearance; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcons();

    QTabWidget* m_tabs;
    QWidget* m_sync = nullptr;
    SettingsBridge* m_bridge;
    AppearanceSettingsPane* m_appearance;
};

} // namespace qvl
