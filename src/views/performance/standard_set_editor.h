#pragma once

// The standard set editor's widget: the header block (name, year,
// description; designator codes with add and remove; course, gender, "Add
// event row"; the note) over the cut grid, a table whose cut cells are typed
// in place. It binds a `StandardSetEditorModel` and draws itself again from
// the store after every change, without touching the field being typed in.

#include "ui/coalesced_call.h"
#include "views/performance/standard_set_editor_model.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QToolButton;

namespace qvl {

// The cut grid: "Age", "Event", one column per designator, then the row's
// remove button.
class CutGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CutGridModel(StandardSetEditorModel& editor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Reads the set again: a reset when rows or columns changed, else the
    // cells' values only (an open cell editor keeps its text).
    void refresh();
    // Whether `refresh` would replace the rows or columns (a reset).
    bool replacesRows() const;
    // When the store changed by the editor's own last cut alone since the
    // grid was drawn, redraws that cut's row and returns true; false when a
    // `refresh` is needed.
    bool showWrittenCut();
    int removeColumn() const { return 2 + m_designators; }
    QUuid rowID(int row) const { return m_rowIDs.at(size_t(row)); }
    void setRemoveIcon(const QIcon& icon) { m_removeIcon = icon; }

Q_SIGNALS:
    // After every typed cut: why it was not taken, or empty when it was.
    void typedProblem(const QString& why);

private:
    QIcon m_removeIcon;
    StandardSetEditorModel& m_editor;
    std::vector<QUuid> m_rowIDs;
    // Where each shown row stood in the set's rows when the grid was drawn.
    std::vector<qsizetype> m_rowPositions;
    // The store's revision the grid shows.
    std::optional<quint64> m_shownRevision;
    int m_designators = 0;
};

class StandardSetEditor : public QWidget {
    Q_OBJECT
public:
    StandardSetEditor(StandardSetEditorModel* model, QWidget* parent = nullptr);
    ~StandardSetEditor() override;

    StandardSetEditorModel& model() const { return *m_model; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* yearField() const { return m_year; }
    QLineEdit* descriptionField() const { return m_description; }
    const std::vector<QLineEdit*>& codeFields() const { return m_codes; }
    QComboBox* coursePicker() const { return m_course; }
    QComboBox* genderPicker() const { return m_gender; }
    QTableView* grid() const { return m_grid; }
    CutGridModel* gridModel() const { return m_gridModel; }

    // Draws the editor again from the store.
    void refresh();

private:
    void rebuildCodeFields();
    void refreshAfterCommit();

    std::unique_ptr<StandardSetEditorModel> m_model;
    QLineEdit* m_name;
    QLineEdit* m_year;
    QLineEdit* m_description;
    QScrollArea* m_codeScroll;
    QHBoxLayout* m_codeRow;
    std::vector<QLineEdit*> m_codes;
    std::vector<QUuid> m_codeIDs;
    QToolButton* m_addDesignator;
    QToolButton* m_removeDesignator;
    QComboBox* m_course;
    QComboBox* m_gender;
    QPushButton* m_addRows;
    QTableView* m_grid;
    CutGridModel* m_gridModel;
    // The grid drawn again once the cell being edited handed in its value.
    CoalescedCall m_refreshAfterCommit{this, [this] { refreshAfterCommit(); }};
};

// Shows `text` in a line edit unless the user is typing in it.
void showUnlessFocused(QLineEdit* field, const QString& text);

} // namespace qvl
