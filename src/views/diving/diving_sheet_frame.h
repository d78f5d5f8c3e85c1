#pragma once
// What the dive sheet of an entry and the judges' score sheet of a result
// share: one scrolling column of cards inside a keyboard grid's scope, with
// the cursor ring and the key monitor; dive rows kept by index, grown and
// shrunk to the sheet, with the current one tinted; a dive's code field that
// shows capitals as it is typed; "Add dive" and "Remove last" under the
// rows; and the grid's keyboard flow. Each sheet lays out its own cards and
// fills its own rows. Main thread only.

#include "ui/flow_grid.h"
#include "ui/keyboard_flow.h"
#include "views/common/event_pane.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class FlowContext;
class FlowCursorRing;
class FlowScope;
class FormCard;
class KeyboardFlowMonitor;

// What every dive row has: the row itself, its code field and its
// voluntary box; each sheet adds its own cells.
struct DiveRowCells {
    QWidget* row = nullptr;
    QLineEdit* code = nullptr;
    QCheckBox* voluntary = nullptr;
};

class DivingSheetFrame : public EventPane {
    Q_OBJECT
public:
    explicit DivingSheetFrame(QWidget* parent = nullptr);
    ~DivingSheetFrame() override;

    FlowContext* flowContext() const;

protected:
    // The widget the cards go in, and its column (10 points between cards).
    QWidget* content() const { return m_content; }
    QVBoxLayout* column() const { return m_column; }
    FlowCursorRing* ring() const { return m_ring; }
    KeyboardFlowMonitor* monitor() const { return m_monitor; }

    // The grid's flow over `m_grid`: the current cell, moves, and actions
    // (`act`, then a redraw); the sheet is never entered from outside. The
    // caller adds what Tab past the ends and Esc do, and installs it.
    KeyboardFlow gridFlow(std::function<void(const FlowFocus&, const FlowAction&)> act);

    // Grows or shrinks `rows` to `count`: a row beyond it is hidden and
    // deleted later (one of its cells may be what asked for this), a missing
    // one is made by `make` with its index and added to `layout`.
    template <class View, class Make>
    static void fitRows(std::vector<View>& rows, size_t count, QVBoxLayout* layout, Make make);

    // Tints the row whose ID (`rowID` of its index) is the grid's current
    // row; the rows carry the object name `objectName`.
    template <class View, class RowID>
    void tintCurrentRow(const std::vector<View>& rows, const QString& objectName, RowID rowID) const;

    // A dive's code field: monospaced, "401B" as its placeholder, a cell of
    // the grid. Every edit goes to `edited` as typed; the field then shows it
    // in capitals, the cursor where it was.
    QLineEdit* makeCodeField(QWidget* row, const FlowFocus& cell, double zoom,
                             std::function<void(const QString&)> edited);

    // "Add dive", "Remove last" and, at the right, the total, added to the
    // card; each button runs its action, then redraws.
    struct DiveListFooter {
        QPushButton* add;
        QPushButton* remove;
        QLabel* total;
    };
    DiveListFooter addDiveListFooter(FormCard* card, std::function<void()> addDive, std::function<void()> removeLast);

    FlowGrid m_grid;

private:
    static void dropRow(QWidget* row);
    static void addRow(QVBoxLayout* layout, QWidget* row);
    std::optional<QUuid> currentRow() const;
    QString currentRowSheet(const QString& objectName) const;

    FlowScope* m_scope;
    QWidget* m_content;
    QVBoxLayout* m_column;
    KeyboardFlowMonitor* m_monitor;
    FlowCursorRing* m_ring;
};

template <class View, class Make>
void DivingSheetFrame::fitRows(std::vector<View>& rows, size_t count, QVBoxLayout* layout, Make make)
{
    while (rows.size() > count) {
        dropRow(rows.back().row);
        rows.pop_back();
    }
    while (rows.size() < count) {
        rows.push_back(make(static_cast<qint64>(rows.size())));
        addRow(layout, rows.back().row);
    }
}

template <class View, class RowID>
void DivingSheetFrame::tintCurrentRow(const std::vector<View>& rows, const QString& objectName, RowID rowID) const
{
    const std::optional<QUuid> at = currentRow();
    const QString fill = currentRowSheet(objectName);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString sheet = at && *at == rowID(static_cast<qint64>(i)) ? fill : QString();
        if (rows[i].row->styleSheet() != sheet)
            rows[i].row->setStyleSheet(sheet);
    }
}

} // namespace qvl
