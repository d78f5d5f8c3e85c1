#pragma once

// The frame of a page that lists records in a column of fixed width (two
// lines a row) and shows what is selected beside it: the list column (what
// the page puts above the list, the list, and its bottom bar), a divider,
// and the detail, which the page replaces as the selection changes.
//
// The list hands every selection the user makes to the page; the page hands
// back the rows and its selection at each refresh, which never echo back as
// a change. Delete and Backspace, and the last item of the context menu,
// delete: the selection, or the row the menu was opened on when that row is
// not selected. The whole page is built again when the zoom or the colours
// change. Main thread only.

#include "ui/coalesced_call.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QVBoxLayout;

namespace qvl {

class ListInspectorPage : public QWidget {
    Q_OBJECT
public:
    // Builds the page again now (done after a change of zoom or colours).
    void rebuild();
    // Shows the page's state again; a refresh started while one runs (a
    // widget reacting to being filled) does nothing.
    void refresh();

    // ----- parts, for tests -----
    QWidget* listColumn() const { return m_column; }
    QListWidget* list() const { return m_list; }
    QWidget* detail() const { return m_detail; }

protected:
    // The object names of the page's parts (none for the bar when empty),
    // and the spacing of the bottom bar's buttons, in points.
    struct Setup {
        QString page;
        QString column;
        QString list;
        QString bar;
        double barSpacing = 6;
        // The list column's width, in points.
        double columnWidth = 300;
        // Rows with a second caption line (`Row::caption`) below the first.
        bool threeLineRows = false;
        // A context menu over the list's empty space too, with no IDs, so
        // its items show as disabled rather than not at all.
        bool menuOverEmptySpace = false;
    };
    // One row of the list: the record, its title and its caption line, and
    // what the title line shows at its trailing edge: a text in the
    // secondary colour (a count) and a symbol in its tint (a mark).
    struct Row {
        QUuid id;
        QString title;
        QString detail;
        QString trailing = {};
        QString trailingSymbol = {};
        QColor trailingTint = {};
        // The third line, in the tertiary colour (with `threeLineRows`).
        QString caption = {};
        bool operator==(const Row&) const = default;
    };

    ListInspectorPage(Setup setup, QWidget* parent);

    double zoom() const { return m_zoom; }
    int px(double points) const;

    // What the page puts above the list (nothing by default).
    virtual void buildAboveList(QWidget* column, QVBoxLayout* layout, int margin);
    // The buttons of the bottom bar.
    virtual void buildBottomBar(QWidget* bar, QHBoxLayout* row) = 0;
    // Shows the page's state; called by `refresh`.
    virtual void refreshPage() = 0;
    virtual QSet<QUuid> selection() const = 0;
    // The user selected `ids` in the list.
    virtual void selectionChosen(const QSet<QUuid>& ids) = 0;
    // A double-click on the row of `id`.
    virtual void openRow(const QUuid& id) = 0;
    virtual void deleteRows(const QSet<QUuid>& ids) = 0;
    // The context menu's items for `ids` (empty only over empty space with
    // `menuOverEmptySpace`), before "Delete…".
    virtual void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids) = 0;

    // Lists `rows` and selects those in `selected`. While the same records
    // are listed the items stay and only their texts change (a name being
    // typed); otherwise they are made again.
    void showRows(const QList<Row>& rows, const QSet<QUuid>& selected);
    // Shows `row` as the row at `index`, leaving the others and the
    // selection as they are, when the list shows a row of the same record
    // there and `selected` is the selection it shows: a page that knows one
    // record alone changed shows its row without handing over the list.
    // False, with nothing changed, otherwise: the page then shows every row.
    bool showRow(qsizetype index, const Row& row, const QSet<QUuid>& selected);
    // Shows the detail that `key` names, made by `make` in the holder it is
    // given, unless that detail shows already.
    void showDetail(const QString& key, const std::function<QWidget*(QWidget* holder)>& make);
    // Shows the empty state of `symbol`, `title` and `message` as the
    // detail that `key` names.
    void showPlaceholder(const QString& key, const QString& symbol, const QString& title, const QString& message);
    // Shows or hides the list column and its divider.
    void setListShown(bool shown);

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Writes into the item what differs between the row it shows (`shown`)
    // and `row`. Each write into an item of the list tells the view that
    // item changed, so that a key typed into one record's name repaints that
    // row alone; an item not yet in a list tells nothing.
    static void writeItem(QListWidgetItem* item, const Row& shown, const Row& row);
    void scheduleRebuild();
    void listSelectionChanged();
    void showContextMenu(const QPoint& position);
    QSet<QUuid> idsAt(const QPoint& position) const;

    Setup m_setup;
    QWidget* m_body = nullptr;
    QWidget* m_column = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_detailHolder = nullptr;
    QPointer<QWidget> m_detail;
    QString m_detailKey;
    QList<Row> m_shownRows;
    QSet<QUuid> m_shownSelection;
    bool m_refreshing = false;
    CoalescedCall m_rebuildLater{this, [this] { rebuild(); }};
    double m_zoom = 1.0;
};

} // namespace qvl
