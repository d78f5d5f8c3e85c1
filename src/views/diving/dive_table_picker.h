#pragma once
// The dive-table sheet: one board's dives by group, a search, and "Use Dive".
// A double click, Return on a selected row and "Use Dive" emit `picked` with
// the dive's code; "Cancel" and Escape emit `cancelled`. The sheet never
// closes itself: its owner closes it in answer to either signal. Main thread
// only.

#include "views/diving/dive_table_picker_model.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;

namespace qvl {

class SearchField;

class DiveTablePicker : public QDialog {
    Q_OBJECT
public:
    DiveTablePicker(DDColumn column, double zoom, QWidget* parent = nullptr);

    const DiveTablePickerModel& model() const { return m_model; }
    // Chooses a group as a click on its segment does.
    void chooseGroup(int group);
    void setSearchText(const QString& text);

    // ----- parts, for tests -----
    QListWidget* list() const { return m_list; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* useButton() const { return m_use; }
    QPushButton* cancelButton() const { return m_cancel; }
    QButtonGroup* groups() const { return m_groups; }

Q_SIGNALS:
    void picked(const QString& code);
    void cancelled();

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    void pickSelection();

    DiveTablePickerModel m_model;
    double m_zoom;
    QLabel* m_title;
    QButtonGroup* m_groups;
    SearchField* m_search;
    QListWidget* m_list;
    QLabel* m_empty;
    QPushButton* m_cancel;
    QPushButton* m_use;
};

} // namespace qvl
