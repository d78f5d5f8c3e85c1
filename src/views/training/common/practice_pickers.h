#pragma once

// The five controls the practice sheets share, so that every sheet picks a
// team, a practice group, a session, equipment and weekdays the same way.
// Each edits a value its caller owns through a binding; none writes to the
// database or keeps a value of its own.
//
// A picker writes its binding only when the user chooses an entry; a bound
// value it does not offer (a team deleted elsewhere, a group of another team)
// shows as no selection and stays bound until the user picks another. The
// team and group pickers redraw whenever the store's database changes; a
// caller that changes a bound value itself calls `refresh`.

#include "model/day_of_week.h"
#include "model/practice.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QToolButton;

namespace qvl {

class StoreFace;

// A two-way binding to a value the caller owns.
template <typename T>
struct ValueBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

class PracticeTeamPicker : public QWidget {
    Q_OBJECT
public:
    // `label` and `noneLabel` are shown exactly as given.
    PracticeTeamPicker(StoreFace& store, const QString& label, ValueBinding<std::optional<QUuid>> teamID,
                       const QString& noneLabel, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    void refresh();

private:
    StoreFace& m_store;
    ValueBinding<std::optional<QUuid>> m_binding;
    QString m_noneLabel;
    QComboBox* m_combo;
    std::vector<std::optional<QUuid>> m_tags;
};

class PracticeGroupPicker : public QWidget {
    Q_OBJECT
public:
    PracticeGroupPicker(StoreFace& store, const QString& label, ValueBinding<std::optional<QUuid>> groupID,
                        const std::optional<QUuid>& teamID, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    // The team whose groups are offered; the bound group is left as it is.
    void setTeamID(const std::optional<QUuid>& teamID);
    void refresh();

private:
    StoreFace& m_store;
    ValueBinding<std::optional<QUuid>> m_binding;
    std::optional<QUuid> m_teamID;
    QComboBox* m_combo;
    std::vector<std::optional<QUuid>> m_tags;
};

class PracticeSessionPicker : public QWidget {
    Q_OBJECT
public:
    explicit PracticeSessionPicker(ValueBinding<DaySession> session, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    void refresh();

private:
    ValueBinding<DaySession> m_binding;
    QComboBox* m_combo;
};

// Check boxes in as many columns of at least 140 points as the width holds.
class PracticeEquipmentToggles : public QWidget {
    Q_OBJECT
public:
    explicit PracticeEquipmentToggles(ValueBinding<std::set<EquipmentItem>> items, QWidget* parent = nullptr);

    // In declaration order of the equipment.
    const QList<QCheckBox*>& checkBoxes() const { return m_boxes; }
    int columnCount() const { return m_columns; }
    void setZoom(double zoom);
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    ValueBinding<std::set<EquipmentItem>> m_binding;
    QList<QCheckBox*> m_boxes;
    QGridLayout* m_grid;
    double m_zoom = 1.0;
    int m_columns = 0;
};

// Seven toggle buttons, Monday first, each as wide as its day's name.
class PracticeWeekdayToggles : public QWidget {
    Q_OBJECT
public:
    explicit PracticeWeekdayToggles(ValueBinding<std::set<DayOfWeek>> days, QWidget* parent = nullptr);

    const QList<QToolButton*>& buttons() const { return m_buttons; }
    void refresh();

private:
    ValueBinding<std::set<DayOfWeek>> m_binding;
    QList<QToolButton*> m_buttons;
};

} // namespace qvl
