#pragma once

// The frame both set pages share: the list column (the sets, 260 points
// wide, with its bottom bar of plus, duplicate and minus buttons and the
// page's own extra at the trailing end), a divider, and the detail area with
// the editor of the one selected set or the page's empty state. The list is
// drawn again whenever the store's database changes. Main thread only.

#include "views/performance/set_list_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class QMenu;
class QStandardItemModel;
class QToolButton;
class QHBoxLayout;

namespace qvl {

class SetListFrame : public QWidget {
    Q_OBJECT
public:
    using EditorMaker = std::function<QWidget*(const QUuid& setID, QWidget* parent)>;
    // Fills the context menu for the rows it acts on (possibly none).
    using MenuFiller = std::function<void(QMenu* menu, const QSet<QUuid>& targets)>;

    SetListFrame(SetListModel& model, EditorMaker makeEditor, MenuFiller fillMenu, QWidget* parent = nullptr);

    // The bottom bar's trailing part (after the spacer).
    void setBottomBarExtra(QWidget* extra);

    QListView* list() const { return m_list; }
    QToolButton* plusButton() const { return m_plus; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* minusButton() const { return m_minus; }
    // The editor or the empty state shown.
    QWidget* detail() const { return m_detail; }
    // The menu for the rows under a point of the list's viewport (none for
    // empty space); the caller owns it.
    QMenu* makeContextMenu(const QPoint& viewportPos);

private:
    void refreshList();
    void refreshDetail();
    void selectionFromView();
    std::optional<QUuid> idAt(const QPoint& viewportPos) const;

    SetListModel& m_model;
    EditorMaker m_makeEditor;
    MenuFiller m_fillMenu;
    QListView* m_list;
    QStandardItemModel* m_items;
    QToolButton* m_plus;
    QToolButton* m_duplicate;
    QToolButton* m_minus;
    QHBoxLayout* m_bar;
    QWidget* m_detailArea;
    QPointer<QWidget> m_detail;
    std::optional<QUuid> m_detailSetID;
    QString m_detailTitle;
    bool m_syncing = false;
};

} // namespace qvl
