#pragma once

// The custom age groups page: the groups by low age with their event counts
// and a bar to add, delete and add the standard groups, beside the editor of
// the one selected group (its ages and its event switches), the panel of a
// multiple selection, or the empty state. Everything shown comes from
// CustomAgeGroupsPageModel; the widget lays it out and binds it. Main thread
// only.

#include "ui/list_inspector_page.h"
#include "views/setup/custom_age_groups_page_model.h"

#include <QPointer>

class QCheckBox;
class QPushButton;
class QToolButton;

namespace qvl {

class DatabaseStore;
class SelectAllIntField;

// The editor of one group, bound to its ID.
class CustomAgeGroupEditor : public QWidget {
    Q_OBJECT
public:
    CustomAgeGroupEditor(CustomAgeGroupsPageModel& model, const QUuid& id, double zoom, QWidget* parent = nullptr);

    void refresh();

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

class CustomAgeGroupsView : public ListInspectorPage {
    Q_OBJECT
public:
    explicit CustomAgeGroupsView(DatabaseStore& store, QWidget* parent = nullptr);

    CustomAgeGroupsPageModel& model() { return m_model; }

    QToolButton* addButton() const { return m_add; }
    QToolButton* deleteButton() const { return m_delete; }
    QPushButton* standardButton() const { return m_standard; }
    CustomAgeGroupEditor* editor() const { return m_editor; }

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

    CustomAgeGroupsPageModel m_model;
    QToolButton* m_add = nullptr;
    QToolButton* m_delete = nullptr;
    QPushButton* m_standard = nullptr;
    QPointer<CustomAgeGroupEditor> m_editor;
};

} // namespace qvl
