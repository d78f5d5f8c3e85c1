#pragma once

// The custom age groups page: the groups by low age with their event counts
// and a bar to add, delete and add the standard groups, beside the editor of
// the one selected group (its ages and its event switches), the panel of a
// multiple selection, or the empty state. Everything shown comes from
// CustomAgeGroupsPageModel; the widget lays it out and binds it. Main thread
// only.

#include "ui/list_page_frame.h"
#include "views/setup/custom_age_groups_page_model.h"

class QCheckBox;
class QPushButton;

namespace qvl {

class StoreFace;
class SelectAllIntField;

// The editor of one group, bound to its ID.
class CustomAgeGroupEditor : public ListPageEditor {
    Q_OBJECT
public:
    CustomAgeGroupEditor(CustomAgeGroupsPageModel& model, const QUuid& id, double zoom, QWidget* parent = nullptr);

    void refresh() override;

    SelectAllIntField* lowAgeField() const { return m_low; }
    SelectAllIntField* highAgeField() const { return m_high; }
    // One switch per entry of the editor's event list, in its order.
    const QList<QCheckBox*>& eventSwitches() const { return m_switches; }

private:
    CustomAgeGroupsPageModel& m_model;
    QUuid m_id;
    SelectAllIntField* m_low = nullptr;
    SelectAllIntField* m_high = nullptr;
    QList<QCheckBox*> m_switches;
};

// Its bar has no Duplicate button (the context menu has the item); the
// standard groups' button follows Delete.
class CustomAgeGroupsView : public ListPageFrame {
    Q_OBJECT
public:
    explicit CustomAgeGroupsView(StoreFace& store, QWidget* parent = nullptr);

    CustomAgeGroupsPageModel& model() { return m_model; }

    QPushButton* standardButton() const { return m_standard; }
    CustomAgeGroupEditor* editor() const { return static_cast<CustomAgeGroupEditor*>(shownEditor()); }

protected:
    QList<Row> rows() const override;
    ListPageEditor* makeEditor(const QUuid& id, QWidget* holder) override;
    void buildBarMore(QWidget* bar, QHBoxLayout* row) override;

private:
    CustomAgeGroupsPageModel m_model;
    QPushButton* m_standard = nullptr;
};

} // namespace qvl
