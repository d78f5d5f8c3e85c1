#pragma once

// The officials sheet of the Export page's DSV row: one row per official
// (name, group, gender, a box per session, Remove), "Add official", and
// Cancel / Save. Window-modal; Return saves, Escape cancels. Lays out and
// binds `DsvOfficialsSheetModel`.

#include "views/database/dsv_officials_sheet_model.h"

#include <QDialog>

class QVBoxLayout;
class QWidget;

namespace qvl {

class DsvOfficialsSheet : public QDialog {
    Q_OBJECT
public:
    DsvOfficialsSheet(const Meet& meet, const Team& team, UserDefaults& defaults, QWidget* parent = nullptr);

    DsvOfficialsSheetModel& model() { return m_model; }

private:
    void rebuildRows();
    QWidget* row(const DsvOfficialsSheetModel::OfficialInfo& official, QWidget* parent);

    DsvOfficialsSheetModel m_model;
    QVBoxLayout* m_rowsHost = nullptr;
    QWidget* m_rows = nullptr;
};

} // namespace qvl
