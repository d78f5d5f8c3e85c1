#pragma once

// The Favorite Filters page: the filters in stored order (the default one
// starred) with a bar to add, duplicate and delete, beside the editor of the
// one selected filter, the panel of a multiple selection, or the empty
// state. Everything shown comes from FavoriteFiltersPageModel; the widget
// lays it out and binds it. Main thread only.

#include "ui/list_inspector_page.h"
#include "views/setup/favorite_filters_page_model.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace qvl {

class DatabaseStore;
class OptionalDatePicker;

// The form of one filter, bound to its ID: every change is written to the
// filter as the database holds it at that moment.
class FavoriteFilterEditor : public QWidget {
    Q_OBJECT
public:
    FavoriteFilterEditor(FavoriteFiltersPageModel& model, const QUuid& id, double zoom, QWidget* parent = nullptr);

    // Shows the filter as stored now; the field being typed in keeps its text.
    void refresh();

    QLineEdit* nameField() const { return m_name; }
    QComboBox* teamPicker() const { return m_team; }
    QComboBox* codePicker(CodeType type) const;
    QComboBox* coursePicker() const { return m_course; }
    OptionalDatePicker* sincePicker() const { return m_since; }
    OptionalDatePicker* untilPicker() const { return m_until; }
    QCheckBox* defaultSwitch() const { return m_default; }

private:
    void write(const std::function<void(FavoriteFilter&)>& change);

    FavoriteFiltersPageModel& m_model;
    QUuid m_id;
    QLineEdit* m_name = nullptr;
    QComboBox* m_team = nullptr;
    QComboBox* m_group = nullptr;
    QComboBox* m_subgroup = nullptr;
    QComboBox* m_schoolYear = nullptr;
    QComboBox* m_teamDivision = nullptr;
    QComboBox* m_course = nullptr;
    OptionalDatePicker* m_since = nullptr;
    OptionalDatePicker* m_until = nullptr;
    QCheckBox* m_default = nullptr;
};

class FavoriteFiltersView : public ListInspectorPage {
    Q_OBJECT
public:
    explicit FavoriteFiltersView(DatabaseStore& store, QWidget* parent = nullptr);

    FavoriteFiltersPageModel& model() { return m_model; }

    // ----- parts, for tests -----
    QToolButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* deleteButton() const { return m_delete; }
    FavoriteFilterEditor* editor() const { return m_editor; }
    // The context menu's items for `ids`, as the list shows them.
    void fillMenuForTest(QMenu& menu, const QSet<QUuid>& ids) { fillContextMenu(menu, ids); }

protected:
    void buildBottomBar(QWidget* bar, QHBoxLayout* row) override;
    void refreshPage() override;
    QSet<QUuid> selection() const override { return m_model.selection(); }
    void selectionChosen(const QSet<QUuid>& ids) override { m_model.setSelection(ids); }
    void openRow(const QUuid& id) override { m_model.editFirst({id}); }
    void deleteRows(const QSet<QUuid>& ids) override { m_model.remove(ids); }
    void fillContextMenu(QMenu& menu, const QSet<QUuid>& ids) override;

private:
    void refreshDetail();

    FavoriteFiltersPageModel m_model;
    QToolButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_delete = nullptr;
    QPointer<FavoriteFilterEditor> m_editor;
};

} // namespace qvl
