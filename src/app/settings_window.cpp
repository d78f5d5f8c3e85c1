/*
 * Builds the settings window, a top-level widget around a tab widget, and the bridge page that
 * sends the user back to the main window. The constructor adds its pages in the order of kTabs;
 * showTab, currentTab and updateIcons then use a position in that table as the tab index, so the
 * table and the addTab calls have to change together. A press on the bridge's button sets the page
 * in the shared navigation state, closes the window around it and brings a main window forward.
 */
#include "app/settings_window.h"

#include "app/app_icon.h"
#include "app/page_placeholder.h"
#include "app/sidebar_sections.h"
#include "app/navigation_state.h"
#include "app/scale_controls.h"
#include "model/localization.h"
#include "ui/cloud_sync_views.h"
#include "ui/focus_ring.h"
#include "ui/symbol_icon.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvl {

namespace settings_window {
namespace {

constexpr int kMinimumWidth = 680;
constexpr int kMinimumHeight = 560;

// An entry's position in the table stands for the tab index; the numeric value of SettingsTab is
// not used for that.
struct TabInfo {
    SettingsTab tab;
    const char* symbol;
};

// The tabs in their order, with their symbols.
constexpr TabInfo kTabs[] = {
    {SettingsTab::icloudSync, "icloud"},
    {SettingsTab::preferences, "gearshape"},
    {SettingsTab::appearance, "paintpalette"},
};

} // namespace
} // namespace settings_window

SettingsBridge::SettingsBridge(NavigationState& navigation, QWidget* parent)
    : QWidget(parent), m_navigation(navigation)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(10);
    // This stretch and its twin below the button share the spare height, which keeps text and
    // button in the vertical middle.
    column->addStretch(1);
    auto* text = new QLabel(localized(QStringLiteral("Preferences live inside the main window.")), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    m_open = new QPushButton(localized(QStringLiteral("Open Preferences")), this);
    m_open->setAutoDefault(false);
    column->addWidget(m_open, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // window() is evaluated at the click, so it names the window that hosts the page then, not the
    // one at construction.
    connect(m_open, &QPushButton::clicked, this, [this] { openPreferences(m_navigation, window()); });
}

void SettingsBridge::openPreferences(NavigationState& navigation, QWidget* keyWindow)
{
    navigation.setSelection(SidebarItem::preferences);
    // After this call keyWindow is compared by address but no longer dereferenced, so the loop
    // does not depend on what closing does to the window.
    if (keyWindow)
        keyWindow->close();
    // The first window that hosts pages is the main window.
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        // Top-level widgets also include popups and this settings window, which is a plain
        // QWidget; the cast drops them.
        auto* main = qobject_cast<QMainWindow*>(candidate);
        if (!main || main == keyWindow)
            continue;
        // Clears the minimized bit alone, so a maximized or full-screen window comes back in that
        // state.
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        main->show();
        main->raise();
        main->activateWindow();
        return;
    }
}

// ---------------------------------------------------------------------------

SettingsWindow::SettingsWindow(DatabaseStore& store, NavigationState& navigation, UIScale& scale, ZoomHUDModel& hud,
                               QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(localized(QStringLiteral("Settings")));
    setWindowIcon(applicationIcon());
    FocusRing::install();
    setMinimumSize(settings_window::kMinimumWidth, settings_window::kMinimumHeight);
    resize(settings_window::kMinimumWidth, settings_window::kMinimumHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    // The sync pane comes from the library above the application; without
    // it the tab shows the page's placeholder.
    if (const auto& makePane = cloudSyncViews().settingsPane)
        m_sync = makePane(store);
    // m_sync starts out null, so a missing maker and a maker that returns null both end here.
    if (!m_sync)
        m_sync = new PagePlaceholder(SidebarItem::icloudSync);
    m_sync->setParent(m_tabs);
    m_bridge = new SettingsBridge(navigation, m_tabs);
    m_appearance = new AppearanceSettingsPane(scale, hud, m_tabs);
    // These three calls must follow the order of kTabs, or showTab would open the wrong page and
    // the icons would be swapped.
    m_tabs->addTab(m_sync, sidebarItemTitle(SidebarItem::icloudSync));
    m_tabs->addTab(m_bridge, localized(QStringLiteral("Preferences")));
    m_tabs->addTab(m_appearance, localized(QStringLiteral("Appearance")));
    layout->addWidget(m_tabs);
    updateIcons();

    // Escape and the desktop's close-window keys close it, as they close
    // other settings windows.
    QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& standard : QKeySequence::keyBindings(QKeySequence::Close)) {
        // The platform's close keys may already include Ctrl+W; the check keeps a sequence from
        // being listed twice.
        if (!closeKeys.contains(standard))
            closeKeys.append(standard);
    }
    auto* closing = new QAction(this);
    closing->setShortcuts(closeKeys);
    closing->setShortcutContext(Qt::WindowShortcut);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    // The action has no menu or button, so adding it to the window is what makes its shortcuts
    // work.
    addAction(closing);
}

void SettingsWindow::showTab(SettingsTab tab)
{
    for (int i = 0; i < int(std::size(settings_window::kTabs)); ++i) {
        // The tab is switched before the window is shown, so it does not appear with the previous
        // page first.
        if (settings_window::kTabs[i].tab == tab)
            m_tabs->setCurrentIndex(i);
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

SettingsTab SettingsWindow::currentTab() const
{
    // The index is -1 when nothing is current; that and an index past the table fall back to the
    // sync tab.
    const int index = m_tabs->currentIndex();
    return index >= 0 && index < int(std::size(settings_window::kTabs)) ? settings_window::kTabs[index].tab
                                                                        : SettingsTab::icloudSync;
}

void SettingsWindow::changeEvent(QEvent* event)
{
    // The icons are made from the palette, so a switch between light and dark needs new ones.
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
    QWidget::changeEvent(event);
}

void SettingsWindow::updateIcons()
{
    for (int i = 0; i < int(std::size(settings_window::kTabs)); ++i)
        m_tabs->setTabIcon(i, symbolIcon(QString::fromLatin1(settings_window::kTabs[i].symbol), palette()));
}

void SettingsWindow::refreshSyncTabTitle()
{
    // The tab is found through its widget rather than a fixed index, so this does not rely on its
    // position.
    m_tabs->setTabText(m_tabs->indexOf(m_sync), sidebarItemTitle(SidebarItem::icloudSync));
}

} // namespace qvl
