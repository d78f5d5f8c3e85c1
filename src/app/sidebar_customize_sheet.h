#pragma once

#include "app/sidebar_sections.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QDialog;
class QPushButton;
class QScrollArea;
class QStyle;

namespace qvl {

class StoreFace;
class UIScale;
class ZoomLiveModel;
struct TeamDatabase;

// Shows (`visible`) or hides one page in the database's sidebar layout; the
// body of the customizing sheet's edit, run on the edit's copy of the
// database. Starts from the database's layout (or an empty one), removes
// every entry of the page's raw value from `hidden` (exact comparison; the
// other entries keep their order, names of no page included) and, when the
// page is to be hidden, appends it once at the end; `collapsedSections` is
// kept. The layout is present afterwards, also when nothing is hidden.
void setSidebarItem(TeamDatabase& db, SidebarItem page, bool visible);

// The body of Show Everything: a present layout with nothing hidden and no
// collapsed sections.
void showEverySidebarPage(TeamDatabase& db);

// The sheet that takes pages out of the sidebar and puts them back, for the
// open database: a checkbox per page of every sidebar section (the
// always-visible pages disabled), Show Everything and Done (the default
// button). Every change is one edit without undo of the database's sidebar
// layout, made at once; closing stores nothing. The checkboxes always show
// what the database holds. Sized 420 × 520 points, grown with the zoom of
// its environment. Main thread only.
class SidebarCustomizeSheet : public QWidget {
    Q_OBJECT
public:
    SidebarCustomizeSheet(StoreFace& store, std::function<void()> dismiss,
                          QWidget* parent = nullptr);

    // The raw values the open database hides (empty without a layout).
    QStringList hidden() const;
    bool isShown(SidebarItem page) const;
    void setShown(SidebarItem page, bool shown);
    void showEverything();
    void done();

    // The checkbox of a page; none for a page no section lists.
    QCheckBox* pageToggle(SidebarItem page) const;
    QPushButton* showEverythingButton() const { return m_showEverything; }
    QPushButton* doneButton() const { return m_done; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void updateIcons();

    QPointer<StoreFace> m_store;
    std::function<void()> m_dismiss;
    std::map<SidebarItem, QCheckBox*> m_toggles;
    QScrollArea* m_scroll = nullptr;
    QStyle* m_indicatorStyle = nullptr;
    QPushButton* m_showEverything = nullptr;
    QPushButton* m_done = nullptr;
};

// Presents the sheet as a window-modal dialog over `parent`, at the content
// zoom, and returns the dialog (deleted when closed); `sheet` receives the
// sheet inside it.
QDialog* presentSidebarCustomizeSheet(QWidget* parent, StoreFace& store, UIScale& scale, ZoomLiveModel* live,
                                      QPointer<SidebarCustomizeSheet>& sheet);

} // namespace qvl
