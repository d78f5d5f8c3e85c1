#pragma once

// The sheet that clears a span of the practice calendar: From and Through,
// the team scope, the kind of entry, the live count (red once something
// would go) and Cancel / Clear. It binds `PracticeClearRangeModel`; Clear
// asks nothing, since the edit is undoable and the count is in plain view.

#include "views/training/practice/practice_clear_range_model.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace qvl {

class PracticeClearRangeSheet : public QDialog {
    Q_OBJECT
public:
    PracticeClearRangeSheet(std::unique_ptr<PracticeClearRangeModel> model, double zoom, QWidget* parent = nullptr);
    ~PracticeClearRangeSheet() override;

    // Registers the sheet as the practice page's clear-range sheet.
    static void install();

    PracticeClearRangeModel& model() { return *m_model; }
    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* throughPicker() const { return m_through; }
    QComboBox* scopePicker() const { return m_scope; }
    QComboBox* sourcePicker() const { return m_source; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* clearButton() const { return m_clear; }

    void refresh();

private:
    std::unique_ptr<PracticeClearRangeModel> m_model;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_through = nullptr;
    QComboBox* m_scope = nullptr;
    std::vector<PracticeTeamScope> m_scopes;
    QComboBox* m_source = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace qvl
