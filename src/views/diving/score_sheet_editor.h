#pragma once
// The judges' score sheet of one diving result: a card with the diver and
// the result's status, place, points, order and exhibition mark; the "Score
// sheet" card with the judge panel, the two filling buttons, one row per dive
// (code, V, DD, one award per judge, failed, net, points, remove) and the
// total. The whole sheet is one keyboard grid that Tab goes round.
//
// Dive rows are kept per index and rebuilt only when the panel size changes;
// a field that holds the keyboard focus is never overwritten. Every edit goes
// through `ScoreSheetModel`. `ScoreSheetDialog` shows the editor as a
// window-modal sheet with "Done". Main thread only.

#include "views/diving/diving_sheet_frame.h"
#include "views/diving/score_sheet_model.h"

#include <QDialog>

#include <vector>

namespace qvl {

class SelectAllDoubleField;
class SelectAllIntField;

struct ScoreRowView : DiveRowCells {
    QLabel* number = nullptr;
    SelectAllDoubleField* dd = nullptr;
    std::vector<SelectAllDoubleField*> awards;
    QCheckBox* failed = nullptr;
    QLabel* net = nullptr;
    QLabel* points = nullptr;
    QToolButton* remove = nullptr;
};

class ScoreSheetEditor : public DivingSheetFrame {
    Q_OBJECT
public:
    ScoreSheetEditor(StoreFace& store, const QUuid& resultID, QWidget* parent = nullptr);

    ScoreSheetModel& model() { return m_model; }
    void refresh() override;

    // ----- parts, for tests -----
    const ScoreRowView& rowView(qint64 index) const { return m_rows.at(static_cast<size_t>(index)); }
    qint64 shownRows() const { return static_cast<qint64>(m_rows.size()); }
    FormCard* diverCard() const { return m_diverCard; }
    QComboBox* statusPicker() const { return m_status; }
    QComboBox* judgesPicker() const { return m_judges; }
    QPushButton* loadButton() const { return m_load; }
    QPushButton* tableButton() const { return m_table; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* emptyLabel() const { return m_empty; }
    QStringList columnTitles() const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuildHeaderRow();
    void rebuildRows();
    ScoreRowView makeRow(qint64 index);
    void updateRow(ScoreRowView& view, const DiveScore& dive);
    void installFlow();
    void highlightCurrent();

    StoreFace& m_store;
    ScoreSheetModel m_model;
    int m_rowsJudges = -1;

    FormCard* m_diverCard;
    QComboBox* m_status;
    SelectAllIntField* m_place;
    SelectAllDoubleField* m_points;
    SelectAllIntField* m_order;
    QCheckBox* m_exhibition;
    QComboBox* m_judges;
    QPushButton* m_load;
    QPushButton* m_table;
    QWidget* m_columnHeader;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rowsLayout;
    std::vector<ScoreRowView> m_rows;
    QLabel* m_empty;
    QPushButton* m_add;
    QPushButton* m_remove;
    QLabel* m_total;
};

// The score sheet as a window-modal sheet over its parent, at least 900 by
// 620 points, with "Done" (the default button) below the editor.
class ScoreSheetDialog : public QDialog {
    Q_OBJECT
public:
    ScoreSheetDialog(StoreFace& store, const QUuid& resultID, double zoom, QWidget* parent = nullptr);
    ScoreSheetEditor* editor() const { return m_editor; }
    QPushButton* doneButton() const { return m_done; }

private:
    ScoreSheetEditor* m_editor;
    QPushButton* m_done;
};

} // namespace qvl
