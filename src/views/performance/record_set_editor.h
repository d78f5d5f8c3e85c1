#pragma once

// The record set editor's widget: the header line (name, course, year,
// gender, "Add standard events", "Find Record", "Record Match") over the
// list of records, a table whose record, holder, team, date and meet cells
// are typed in place. It binds a `RecordSetEditorModel` and draws itself
// again from the store after every change without touching the field being
// typed in.

#include "ui/coalesced_call.h"
#include "views/performance/record_set_editor_model.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QWidget>

#include <memory>
#include <vector>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;

namespace qvl {

class RecordRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { age, event, record, holder, team, date, meet, tie, remove, columnCount_ };

    explicit RecordRowsModel(RecordSetEditorModel& editor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void refresh();
    // Whether `refresh` would replace the rows (a reset), not only their
    // values.
    bool replacesRows() const;
    QUuid rowID(int row) const { return m_rowIDs.at(size_t(row)); }
    int rowOf(const QUuid& id) const;
    void setIcons(const QIcon& remove, const QColor& tieColor, const QColor& secondaryColor)
    {
        m_removeIcon = remove;
        m_tieColor = tieColor;
        m_secondaryColor = secondaryColor;
    }

Q_SIGNALS:
    // After every typed time or score: why it was not taken, or empty.
    void typedProblem(const QString& why);

private:
    RecordSetEditorModel& m_editor;
    std::vector<QUuid> m_rowIDs;
    QIcon m_removeIcon;
    QColor m_tieColor;
    QColor m_secondaryColor;
};

class RecordSetEditor : public QWidget {
    Q_OBJECT
public:
    RecordSetEditor(RecordSetEditorModel* model, QWidget* parent = nullptr);
    ~RecordSetEditor() override;

    RecordSetEditorModel& model() const { return *m_model; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* coursePicker() const { return m_course; }
    QLineEdit* yearField() const { return m_year; }
    QComboBox* genderPicker() const { return m_gender; }
    QTableView* table() const { return m_table; }
    // Shown while Find Record runs.
    QWidget* findingLine() const { return m_finding; }
    QProgressBar* findProgress() const { return m_findProgress; }
    QPushButton* cancelFindButton() const { return m_cancelFind; }
    RecordRowsModel* rowsModel() const { return m_rows; }
    // The context menu for the rows it applies to; the caller owns it.
    QMenu* makeContextMenu(const std::optional<QUuid>& clicked);

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectionFromView();
    void placeHeader();
    void refreshAfterCommit();

    std::unique_ptr<RecordSetEditorModel> m_model;
    QWidget* m_header = nullptr;
    QBoxLayout* m_headerLine = nullptr;
    QWidget* m_fieldsPart = nullptr;
    QWidget* m_buttonsPart = nullptr;
    QLineEdit* m_name;
    QComboBox* m_course;
    QLineEdit* m_year;
    QComboBox* m_gender;
    QPushButton* m_addRows;
    QPushButton* m_find;
    QPushButton* m_match;
    QWidget* m_finding;
    QProgressBar* m_findProgress;
    QPushButton* m_cancelFind;
    QTableView* m_table;
    RecordRowsModel* m_rows;
    bool m_syncing = false;
    // The rows drawn again once the cell being edited handed in its value.
    CoalescedCall m_refreshAfterCommit{this, [this] { refreshAfterCommit(); }};
};

} // namespace qvl
