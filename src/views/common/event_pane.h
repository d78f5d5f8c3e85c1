#pragma once
// What the panes of one event share, on the Entries and Results pages and
// their diving twins: the pane itself, which redraws from the database at
// most once per turn of the event loop however often the store publishes;
// its header and dividers; the keyboard grid's scrolling list of the entry
// panes; and, for the results panes, the list of swims or divers with its
// selection, its context menu and its row drawing. Main thread only.

#include "model/enums.h"
#include "ui/column_widths.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUuid>
#include <QWidget>

#include <initializer_list>
#include <vector>

class QAbstractItemDelegate;
class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class StoreFace;
class FlowContext;
class FlowCursorRing;
class FlowScope;
class KeyboardFlowMonitor;
class ResizableSplit;

// A pane showing one event. Every change of the store's database asks for a
// refresh; asks that come before the refresh runs make one refresh.
class EventPane : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Redraws from the open database now.
    virtual void refresh() = 0;

protected:
    // Refreshes once the current event is handled (once for many asks).
    void scheduleRefresh();
    // Schedules a refresh whenever the store's database changes or another
    // one is opened.
    void refreshOnDatabaseChanges(StoreFace& store);
    // The split beside the list follows the pane's zoom (on show and on each
    // change); a change of zoom also schedules a refresh.
    void setZoomedSplit(ResizableSplit* split);

    bool event(QEvent* event) override;

private:
    bool m_refreshPending = false;
    QPointer<ResizableSplit> m_split;
};

// Whether `model` shows this meet, team and event already.
template <class Model>
bool showsContext(const Model& model, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID)
{
    return meetID == model.meetID() && teamID == model.teamID() && eventID == model.eventID();
}

// Points `model` at this meet, team and event.
template <class Model>
void pointModelAt(Model& model, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID)
{
    model.setMeetID(meetID);
    model.setTeamID(teamID);
    model.setEventID(eventID);
}

// A label that shows its text as plain text (names from files never render
// as markup).
QLabel* plainTextLabel(QWidget* parent, const QString& text = {});

// Ticks or clears the box without its signals: the value is already the
// model's.
void setCheckedQuietly(QCheckBox* box, bool on);

// Shows `text` (setting it only when it changed, so a selection in it
// stays) and hides the label while the text is empty.
void setOptionalText(QLabel* label, const QString& text);

// The hairline under a pane's header; `tinted` draws it in the separator
// colour instead of the frame's own.
QFrame* paneDivider(QWidget* parent, bool tinted = true);

// The pane's column: no margins, no spacing.
QVBoxLayout* paneColumn(QWidget* pane);

// The header row of a pane, 8 points in from every edge, added to `column`.
struct PaneHeader {
    QWidget* widget;
    QHBoxLayout* row;
};
PaneHeader addPaneHeader(QWidget* pane, QVBoxLayout* column);

// The team chip of an entry pane: the code in small semibold text on the
// brand tint, with `padding` pixels left and right.
void styleTeamChip(QLabel* chip, const QWidget* pane, double zoom, int padding);

// The scrolling list of an entry pane's rows, inside the keyboard grid's
// scope: the list host with its column (the given margins and spacing, a
// stretch at the end), the cursor ring over it and the key monitor (hidden:
// it only watches keys).
struct FlowListParts {
    FlowScope* scope;
    QScrollArea* scroll;
    QWidget* host;
    QVBoxLayout* layout;
    FlowCursorRing* ring;
    KeyboardFlowMonitor* monitor;
};
FlowListParts makeFlowList(QWidget* parent, const QString& hostName, const QMargins& margins, int spacing);

// An event pane whose rows are worked from the keyboard as one grid.
class EventGridPane : public EventPane {
    Q_OBJECT
public:
    using EventPane::EventPane;
    ~EventGridPane() override;

    FlowContext* flowContext() const;
    KeyboardFlowMonitor* flowMonitor() const { return m_monitor; }
    FlowCursorRing* cursorRing() const { return m_ring; }

protected:
    // Makes the grid's list (`makeFlowList`) under `parent`; once, while the
    // pane is made. A move of the grid's cursor calls `highlightCurrent`.
    void buildFlowList(QWidget* parent, const QString& hostName, const QMargins& margins, int spacing);
    // Marks the row of the grid's current cell.
    virtual void highlightCurrent() = 0;

    FlowScope* m_scope = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listHost = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    FlowCursorRing* m_ring = nullptr;
    KeyboardFlowMonitor* m_monitor = nullptr;
};

// ----- the results panes -----

// The rows of a list drawn by a delegate: a value per row, replaced whole.
// Each list says what a row gives for each role (`rowData`).
template <class RowType>
class RowListModel : public QAbstractListModel {
public:
    using Row = RowType;
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    // Nothing for an index of no row (one kept from before the rows were
    // replaced, say).
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        return rowData(m_rows[size_t(index.row())], role);
    }

protected:
    virtual QVariant rowData(const Row& row, int role) const = 0;

private:
    std::vector<Row> m_rows;
};

// The header of a results pane: the event's title (bold, taking the room
// left), the round picker, the "Add …" menu button and "Place & score".
struct ResultsHeaderSpec {
    QString objectName;
    QString roundPickerName;
    std::vector<Round> rounds;
    Round round = Round::final;
    int roundPickerWidth = 130;
    QString addButtonName;
    QString addButtonText;
    QString placeButtonName;
    QString placeButtonHelp;
};

// A results pane: the header over the list of the event's swims (or
// divers), beside what the selection shows.
class ResultsListPane : public EventPane {
    Q_OBJECT
public:
    using EventPane::EventPane;

    // ----- parts, for tests -----
    QLabel* titleLabel() const { return m_title; }
    QComboBox* roundPicker() const { return m_round; }
    QToolButton* addButton() const { return m_addButton; }
    QMenu* addMenu() const { return m_addMenu; }
    QPushButton* placeAndScoreButton() const { return m_placeAndScore; }

    // The round picker's choice.
    virtual void setRound(Round round) = 0;

protected:
    // "Place & score": places and scores the round's swims, then redraws.
    virtual void placeAndScore() = 0;
    // Lays the pane out as a column and adds the header and the divider
    // under it; makes the list (`listName`), not yet placed. The round
    // picker and "Place & score" call `setRound` and `placeAndScore`, the
    // list's context menu `showContextMenu`. Returns the column.
    QVBoxLayout* buildHeaderAndList(const ResultsHeaderSpec& spec, const QString& listName);
    // The list's rows and their delegate; a row's ID is its `idRole`. A
    // selection the user makes goes to `rowsChosen`.
    void setRows(QAbstractItemModel* rows, QAbstractItemDelegate* delegate, int idRole);
    virtual void rowsChosen(const QSet<QUuid>& ids) = 0;
    virtual void showContextMenu(const QPoint& position) = 0;
    // Puts the list and, beside it, a host (`hostName`) for what the
    // selection shows into a split that keeps its widths under the
    // geometry's key and follows the zoom, and adds the split to `column`.
    // The host's column has no margins.
    struct SelectionHost {
        QWidget* widget;
        QVBoxLayout* layout;
    };
    SelectionHost placeListBeside(QVBoxLayout* column, const QString& hostName, const SplitGeometry& geometry);
    // Marks the rows whose ID is in `ids` (`showRowSelection`); the list's
    // own selection signals are ignored meanwhile.
    void markSelectedRows(const QSet<QUuid>& ids, bool followSingle);
    // Runs `change` (a change of the rows, say) with the list's own
    // selection signals ignored.
    template <class Change>
    void withoutChoosing(Change change)
    {
        m_showingSelection = true;
        change();
        m_showingSelection = false;
    }

    QLabel* m_title = nullptr;
    QComboBox* m_round = nullptr;
    QToolButton* m_addButton = nullptr;
    QMenu* m_addMenu = nullptr;
    QPushButton* m_placeAndScore = nullptr;
    QListView* m_list = nullptr;

private:
    int m_idRole = Qt::UserRole;
    // True while the pane itself marks the list's selection.
    bool m_showingSelection = false;
};

// The list of a results pane: several rows selectable, no frame, no
// horizontal scrolling, the context menu asked of the pane.
QListView* makeResultsList(QWidget* parent, const QString& objectName);

// Marks the rows whose `idRole` is in `ids` (and no others); with
// `followSingle`, a single marked row becomes the current one and is
// scrolled to.
void showRowSelection(QListView* list, const QSet<QUuid>& ids, int idRole, bool followSingle);
// The `idRole` of every selected row.
QSet<QUuid> selectedRowIDs(const QListView* list, int idRole);
// The rows a click on `index` acts on: the selection when the clicked row
// is part of it, else the clicked row alone; none off the rows.
QSet<QUuid> rowsForClick(const QModelIndex& index, int idRole, const QSet<QUuid>& selection);
// Shows `menu` at `position` in the list's viewport; it deletes itself once
// closed.
void popUpListMenu(QMenu* menu, const QListView* list, const QPoint& position);

// A row of a results list: the item background as the style draws it, then
// the row's own texts, laid out from the left (the place) and the right
// (the mark or the total, the exhibition "X").
class ResultsRowDelegate : public QStyledItemDelegate {
public:
    explicit ResultsRowDelegate(QWidget* view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    struct RowPaint {
        QStyleOptionViewItem option;
        double zoom = 1;
        bool selected = false;
        QColor text;
        QColor secondary;
        int gap = 0;
        QRect rect; // what is left for the texts still to draw
    };
    // Draws the background and gives the colours and room of the texts.
    RowPaint beginRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The place, right-aligned in a narrow box at the left.
    static void drawPlace(QPainter* painter, RowPaint& row, const QString& place);
    // A right-aligned monospaced text at the right end, `width` points wide.
    static void drawTrailingFigure(QPainter* painter, RowPaint& row, int width, const QString& text);
    // The exhibition "X" at the right end, when `exhibition`.
    static void drawExhibition(QPainter* painter, RowPaint& row, bool exhibition);
    double zoom() const;
    QWidget* view() const { return m_view; }

private:
    QWidget* m_view;
};

} // namespace qvl
