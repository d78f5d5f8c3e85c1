#pragma once

// The check-cuts sheet: a window-modal dialog over `parent` listing the
// meet's bonus problems with their one-click fixes, "Auto-mark all" and
// "Done" (Return). It follows the database while it is open.

#include "views/meets/check_cuts_model.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace qvl {

class StoreFace;

class CheckCutsSheet : public QDialog {
    Q_OBJECT
public:
    CheckCutsSheet(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent = nullptr);

    void refresh();

    const CheckCutsModel& model() const { return m_model; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* countLabel() const { return m_count; }
    QTableWidget* table() const { return m_table; }
    QPushButton* autoMarkButton() const { return m_autoMark; }
    QPushButton* doneButton() const { return m_done; }
    // 0: bonus entries off, 1: no problems, 2: the table.
    int shownBody() const;

private:
    CheckCutsModel m_model;
    double m_zoom;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_count;
    QStackedWidget* m_body;
    QTableWidget* m_table;
    QPushButton* m_autoMark;
    QPushButton* m_done;
};

// Opens the sheet for the meet over `parent` (window-modal) and returns at
// once; the sheet deletes itself when closed.
CheckCutsSheet* openCheckCutsSheet(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent);

} // namespace qvl
