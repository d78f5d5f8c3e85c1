#pragma once

// What the pages' data tables share: their look, and the column layout the
// user arranges by dragging, resizing and the header's menu (order, hidden
// columns, widths), kept in the user defaults under a key of the page.
//
// A saved layout that cannot be read, has another number of columns or
// hides them all gives the default one (every column shown, in order, at its
// ideal width × zoom). A column is never narrower than its minimum width,
// whether the user drags it or a saved layout says so. While no layout is
// saved, a change of zoom lays the default out again at the new zoom. Main
// thread only.

#include <QEvent>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QPoint;
class QTableView;
class QWidget;

namespace qvl {

class UserDefaults;

// One column of a data table, in its default order.
struct DataTableColumn {
    QString title;
    QString id; // the name the layout is kept under
    double minWidth = 0;
    double idealWidth = 0; // at zoom 1
    // The header menu's item for a column that has no title.
    QString menuTitle = {};

    // The header's text: the title localized (none for an untitled column).
    QString headerTitle() const;
    QString menuText() const;
};

// Whole rows selected, several at a time, in a frameless, gridless table of
// alternating rows without sorting or word wrap, eliding long texts, whose
// context menu the page shows.
void setUpDataTable(QTableView* table);

class DataTableColumnLayout : public QObject {
    Q_OBJECT
public:
    // Takes over the horizontal header of `table` (movable sections that do
    // not sort, none below `minimumSectionSize` pixels, the menu of
    // columns), restores the saved layout or lays out the default one, and
    // fits the rows to the font. It watches `page` for changes of font and of
    // zoom (events of `zoomChange`); `zoom` reads the page's zoom.
    DataTableColumnLayout(QWidget* page, QTableView* table, std::vector<DataTableColumn> columns, QString key,
                          UserDefaults& defaults, std::function<double()> zoom, QEvent::Type zoomChange,
                          int minimumSectionSize);

    const std::vector<DataTableColumn>& columns() const { return m_columns; }
    const QString& key() const { return m_key; }

    // Every column shown, in order, at its ideal width; saves nothing.
    void applyDefault();
    // The saved layout, with every column widened to its minimum; false (and
    // the default laid out) when there is none or it cannot be used.
    bool restore();
    void save();
    // Widens `logical` to its minimum when `newSize` is below it (a hidden or
    // zero-sized section stays as it is).
    void enforceMinimum(int logical, int newSize);
    // One checkable item per column (the last shown one cannot be hidden),
    // then "Reset Columns". Each item saves the layout it makes.
    void fillHeaderMenu(QMenu* menu);
    // Rows as tall as the table's font and a little air, at the zoom.
    void fitRowHeight();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int visibleCount() const;
    void showHeaderMenu(const QPoint& pos);

    QWidget* m_page;
    QTableView* m_table;
    std::vector<DataTableColumn> m_columns;
    QString m_key;
    UserDefaults& m_defaults;
    std::function<double()> m_zoom;
    QEvent::Type m_zoomChange;
    bool m_layingOut = false;
};

} // namespace qvl
