#pragma once

// The Favorite Filters page: the filters in stored order (the default one
// starred) with a bar to add, duplicate and delete, beside the editor of the
// one selected filter, the panel of a multiple selection, or the empty
// state. Everything shown comes from FavoriteFiltersPageModel; the widget
// lays it out and binds it. Main thread only.

#include "ui/list_page_frame.h"
#include "views/setup/favorite_filters_page_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qvl {

class StoreFace;
class OptionalDatePicker;

// The form of one filter, bound to its ID: every change is written to the
// filter as the database holds it at that moment.
class FavoriteFilterEditor : public ListPageEditor {
    Q_OBJECT
public:
    FavoriteFilterEditor(FavoriteFiltersPageModel& model, const QUuid& id, double zoom, QWidget* parent = nullptr);

    // Shows the filter as stored now; the field being typed in keeps its text.
    void refresh() override;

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

// The default filter's row carries a star; the context menu makes a filter
// the default or clears the mark of the default one.
class FavoriteFiltersView : public ListPageFrame {
    Q_OBJECT
public:
    explicit FavoriteFiltersView(StoreFace& store, QWidget* parent = nullptr);

    FavoriteFiltersPageModel& model() { return m_model; }

    FavoriteFilterEditor* editor() const { return static_cast<FavoriteFilterEditor*>(shownEditor()); }

protected:
    QList<Row> rows() const override;
    ListPageEditor* makeEditor(const QUuid& id, QWidget* holder) override;
    void fillMoreMenu(QMenu& menu, const QSet<QUuid>& ids) override;

private:
    FavoriteFiltersPageModel m_model;
};

} // namespace qvl
