#pragma once

// The TEAM MANAGER options sheet's window: a window-modal dialog binding an
// `MdbOptionsSheetModel` (the recognised tables, every table with its column
// count, the seven switches, the meet date range with its quick picks, the
// busy line, Cancel and Import). Return imports. Closing it leaves a running
// import to finish and report.

#include "views/database/tm_import_sheet_model.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;

namespace qvl {

class MdbOptionsSheet : public QDialog {
    Q_OBJECT
public:
    MdbOptionsSheet(MdbOptionsSheetModel& model, QWidget* parent = nullptr);

    QPushButton* importButton() const { return m_import; }
    QCheckBox* rangeSwitch() const { return m_range; }
    QLabel* meetsLabel() const { return m_meets; }
    QToolButton* quickPick() const { return m_quick; }

private:
    void refresh();

    QPointer<MdbOptionsSheetModel> m_model;
    QCheckBox* m_range;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QToolButton* m_quick;
    QWidget* m_rangeBox;
    QLabel* m_meets;
    QCheckBox* m_onlyAthletes;
    QWidget* m_busyBox;
    QPushButton* m_import;
    bool m_refreshing = false;
};

// Opens the sheet over `parent` for the page's options sheet model.
void presentMdbOptionsSheet(QWidget* parent, MdbOptionsSheetModel& model);

} // namespace qvl
