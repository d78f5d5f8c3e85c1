#pragma once
// One diver's dive sheet in a diving event: a card with the diver, the event
// and the sheet fields (heat, lane or dive order, exhibition, alternate,
// notes); the "Dive list" card with the "Rules" picker, the copy menu,
// "Clear", one row per dive and the totals row with "Add dive" and "Remove
// last"; and the "List check" card. The whole editor is one keyboard grid:
// the sheet fields make its first row, each dive a row of code, position and
// voluntary mark.
//
// Row widgets are kept per index and updated in place; a code field that
// holds the keyboard focus is never overwritten, so typing keeps its cursor.
// Every edit goes through `DiveSheetModel`. Main thread only.

#include "views/diving/dive_sheet_model.h"
#include "views/diving/diving_sheet_frame.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace qvl {

class DiveTablePicker;
class ElidedLabel;
class SelectAllIntField;

// The widgets of one dive row.
struct DiveRowView : DiveRowCells {
    QLabel* round = nullptr;
    QToolButton* browse = nullptr;
    QComboBox* position = nullptr;
    ElidedLabel* name = nullptr; // the dive's name or the code's problem
    QLabel* group = nullptr;
    QLabel* dd = nullptr;
};

class DiveSheetEditor : public DivingSheetFrame {
    Q_OBJECT
public:
    DiveSheetEditor(StoreFace& store, const QUuid& entryID, const QUuid& meetID, const QUuid& eventID,
                    QWidget* parent = nullptr);
    ~DiveSheetEditor() override;

    DiveSheetModel& model() { return m_model; }
    // Keyboard Tab past the end (false) or Shift-Tab before the start (true).
    void setOnLeave(std::function<void(bool)> onLeave) { m_onLeave = std::move(onLeave); }
    void setOnEscape(std::function<void()> onEscape) { m_onEscape = std::move(onEscape); }
    // Takes the keyboard at a place of the grid.
    void start(const FlowStart& start);
    // Redraws from the open database now.
    void refresh() override;
    // Opens the dive-table sheet for a row, as its browse button does.
    void openPicker(qint64 index);

    // ----- parts, for tests -----
    const DiveRowView& rowView(qint64 index) const { return m_rows.at(static_cast<size_t>(index)); }
    qint64 shownRows() const { return static_cast<qint64>(m_rows.size()); }
    FormCard* diverCard() const { return m_diverCard; }
    SelectAllIntField* heatField() const { return m_heat; }
    SelectAllIntField* laneField() const { return m_lane; }
    QCheckBox* exhibitionBox() const { return m_exhibition; }
    QCheckBox* alternateBox() const { return m_alternate; }
    QLineEdit* notesField() const { return m_notes; }
    QComboBox* rulesPicker() const { return m_rules; }
    QToolButton* copyButton() const { return m_copy; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* voluntaryLabel() const { return m_voluntary; }
    // The list check's lines, top to bottom.
    QStringList checkLines() const;
    DiveTablePicker* picker() const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuildRows();
    void updateRow(DiveRowView& view, const DiveRowDisplay& display);
    DiveRowView makeRow(qint64 index);
    void rebuildCheck();
    void rebuildCopyMenu();
    void installFlow();
    void highlightCurrent();
    void closePicker();

    StoreFace& m_store;
    DiveSheetModel m_model;
    std::function<void(bool)> m_onLeave;
    std::function<void()> m_onEscape;
    QPointer<DiveTablePicker> m_picker;

    FormCard* m_diverCard;
    SelectAllIntField* m_heat;
    SelectAllIntField* m_lane;
    QCheckBox* m_exhibition;
    QCheckBox* m_alternate;
    QLineEdit* m_notes;
    QComboBox* m_rules;
    QToolButton* m_copy;
    QPushButton* m_clear;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rowsLayout;
    std::vector<DiveRowView> m_rows;
    QPushButton* m_add;
    QPushButton* m_remove;
    QLabel* m_total;
    FormCard* m_checkCard;
    QLabel* m_voluntary;
    QWidget* m_problemsHost;
    QVBoxLayout* m_problemsLayout;
};

} // namespace qvl
