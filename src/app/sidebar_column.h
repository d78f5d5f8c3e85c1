#pragma once

#include "app/sidebar_sections.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace qvl {

class BrandSidebarHeader;
class MagnifyingContainer;
class NavigationState;
class PinchZoomController;
class UIScale;
class UIScalePanel;
class ZoomHUDBadge;
class ZoomHUDModel;

// The rows of the sidebar's page list: for each section with a page to
// show, its header (none for the untitled first section) and its visible
// pages; sections whose pages are all hidden are left out.
class SidebarListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PageRole = Qt::UserRole + 1, // int of the SidebarItem; absent on headers
        IsHeaderRole,
        SymbolRole,                  // the page's symbol name
    };

    explicit SidebarListModel(QObject* parent = nullptr);

    // The raw values of the pages the open database hides.
    void setHiddenPages(const QStringList& hidden);
    const QStringList& hiddenPages() const { return m_hidden; }
    // Names the pages again (the sync page follows the backend in use).
    void refreshTitles();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of a page, or an invalid index when the page is not listed.
    QModelIndex indexOf(SidebarItem page) const;
    std::optional<SidebarItem> pageAt(const QModelIndex& index) const;

private:
    struct Row {
        bool isHeader = false;
        QString title;
        std::optional<SidebarItem> page;
    };
    void rebuild();

    QStringList m_hidden;
    std::vector<Row> m_rows;
};

// The page list: one row per visible page under its section's header, the
// selected page highlighted; choosing a row selects its page. Rows and
// fonts follow the zoom of the list's environment (the sidebar factor inside
// a magnifying container).
class SidebarPageList : public QListView {
    Q_OBJECT
public:
    SidebarPageList(NavigationState& navigation, QWidget* parent = nullptr);

    SidebarListModel* listModel() const { return m_model; }
    // The page whose row is highlighted, if any.
    std::optional<SidebarItem> highlightedPage() const;

protected:
    bool event(QEvent* event) override;

private:
    void syncSelection();

    NavigationState& m_navigation;
    SidebarListModel* m_model;
    bool m_syncing = false;
};

// The sidebar column: the brand header, the page list (a pinch-zoom region
// for the sidebar, with its zoom badge, hosted in a magnifying container at
// the sidebar factor once the scale asks for it), a divider and the scale
// panel, on the brand's wash.
class SidebarColumn : public QWidget {
    Q_OBJECT
public:
    SidebarColumn(UIScale& scale, NavigationState& navigation, ZoomHUDModel& hud,
                  PinchZoomController* controller = nullptr, QWidget* parent = nullptr);

    // The raw values of the pages the open database hides.
    void setHiddenPages(const QStringList& hidden);
    void refreshTitles();

    SidebarPageList* pageList() const { return m_list; }
    UIScalePanel* scalePanel() const { return m_panel; }
    BrandSidebarHeader* header() const { return m_header; }
    ZoomHUDBadge* zoomBadge() const { return m_badge; }
    // The area marked as the sidebar's pinch region.
    QWidget* listArea() const { return m_listArea; }
    // Whether the list is hosted in a magnifying container.
    bool isListHosted() const { return m_container != nullptr; }
    MagnifyingContainer* container() const { return m_container; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateHosting();

    UIScale& m_scale;
    QPointer<PinchZoomController> m_controller;
    BrandSidebarHeader* m_header;
    QWidget* m_listArea;
    QVBoxLayout* m_listLayout;
    SidebarPageList* m_list;
    MagnifyingContainer* m_container = nullptr;
    ZoomHUDBadge* m_badge;
    UIScalePanel* m_panel;
};

} // namespace qvl
