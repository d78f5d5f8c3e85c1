#pragma once

#include "app/sidebar_sections.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QToolBar>

#include <functional>

namespace qvl {

class DatabaseStore;
class NavigationState;

// The main window's toolbar group, at the trailing end: the unsaved-changes
// dot (only while the database is dirty), Save, Backup, Import, Export,
// Reports and Customize Sidebar, then the sync engine's button once that
// subsystem provides one. No button is ever disabled. The toolbar keeps no
// state: it reads the store and writes the navigation state, and asks the
// window to open the customizing sheet. Main thread only.
class MainToolbar : public QToolBar {
    Q_OBJECT
public:
    MainToolbar(DatabaseStore& store, NavigationState& navigation,
                std::function<void()> openCustomizeSheet, QWidget* parent = nullptr);

    // The shortcut the Save help text names; the File menu binds it.
    static QKeySequence saveShortcut();

    // Saves to the database's file, or asks for one (Save As) when it has
    // none; the store reports the outcome. Both buttons commit the field
    // being edited first (a typo stops them).
    void saveFromToolbar();
    // A quick backup into the backups folder; the store reports the outcome.
    void backUpFromToolbar();

    QAction* dirtyDotAction() const { return m_dot; }
    QAction* saveAction() const { return m_save; }
    QAction* backupAction() const { return m_backup; }
    QAction* importAction() const { return m_import; }
    QAction* exportAction() const { return m_export; }
    QAction* reportsAction() const { return m_reports; }
    QAction* customizeAction() const { return m_customize; }
    // The actions of the group, in toolbar order (the dot first).
    QList<QAction*> groupActions() const;

    // Hook for the sync subsystem: places its toolbar button (which shows
    // the sync state itself) last in the group; pressing it opens the
    // iCloud Sync page. The toolbar takes ownership.
    void setCloudSyncButton(QAbstractButton* button);
    QAbstractButton* cloudSyncButton() const { return m_syncButton; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Every button is added here: it runs through the commit point of the
    // field being edited (connectWindowCommand).
    QAction* addCommand(const QString& text, std::function<void()> command);
    QAction* addPageButton(const QString& text, const QString& symbol, SidebarItem page);
    void updateIcons();
    void updateDot();

    DatabaseStore& m_store;
    NavigationState& m_navigation;
    QAction* m_dot = nullptr;
    QAction* m_save = nullptr;
    QAction* m_backup = nullptr;
    QAction* m_import = nullptr;
    QAction* m_export = nullptr;
    QAction* m_reports = nullptr;
    QAction* m_customize = nullptr;
    QPointer<QAbstractButton> m_syncButton;
    QAction* m_syncAction = nullptr;
};

} // namespace qvl
