#pragma once

// The Codes page: the list of the eight code tables with their counts, a
// divider, and the table shown: its header and description, its codes
// (editable in place, in code order) and the add bar. A cell writes every
// keystroke; the row then moves to its sorted place with its editor and
// cursor. Everything shown comes from CodesPageModel; the widget lays it out
// and binds it. Main thread only.

#include "ui/coalesced_call.h"
#include "ui/table_page_frame.h"
#include "views/setup/codes_page_model.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;

namespace qvl {

class CodesTableModel;
class StoreFace;

class CodesView : public TablePageFrame {
    Q_OBJECT
public:
    explicit CodesView(StoreFace& store, QWidget* parent = nullptr);

    CodesPageModel& model() { return m_model; }

    // ----- parts, for tests -----
    QListWidget* typeList() const { return m_types; }
    QTableView* table() const { return m_table; }
    QLineEdit* newCodeField() const { return m_newCode; }
    QLineEdit* newDescriptionField() const { return m_newDescription; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* header() const { return m_header; }
    // The context menu the table would show at a point of its viewport.
    void fillContextMenu(QMenu& menu, const QPoint& viewportPosition);

protected:
    QWidget* buildBody() override;
    void refreshPage() override;

private:
    void tableSelectionChanged();
    void showContextMenu(const QPoint& position);

    CodesPageModel m_model;
    QListWidget* m_types = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_description = nullptr;
    QTableView* m_table = nullptr;
    CodesTableModel* m_rows = nullptr;
    QLineEdit* m_newCode = nullptr;
    QLineEdit* m_newDescription = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    CoalescedCall m_refreshLater{this, [this] { refresh(); }};
};

} // namespace qvl
