#pragma once

// The contents of the setup form's cards after "Season": meets, two-a-days,
// days off, equipment blackouts, phase bounds, and pool and groups. Each
// lays out and binds its part of `SeasonSetupFormModel` and shows the
// stored values again at `refresh`. Rows of records are keyed by ID: they
// are made again only when the records listed change, otherwise their
// controls stay (with the focus and the caret) and only show new values.
// Main thread only.

#include "views/training/season/season_setup_form_model.h"

#include <QWidget>

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class PracticeEquipmentToggles;
class PracticeWeekdayToggles;
class SelectAllIntField;

// The meets of the plan by date, "Add meet" and "Add from meets".
class SeasonMeetsSection : public QWidget {
    Q_OBJECT
public:
    SeasonMeetsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    struct Row {
        QUuid id;
        QLineEdit* name;
        QDateEdit* date;
        QCheckBox* championship;
        QToolButton* remove;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* fromMeetsButton() const { return m_fromMeets; }
    QMenu* fromMeetsMenu() const { return m_menu; }

private:
    void fillMenu();

    SeasonSetupFormModel& m_model;
    double m_zoom;
    QVBoxLayout* m_rowsLayout;
    std::vector<Row> m_rows;
    std::vector<QWidget*> m_rowWidgets;
    QPushButton* m_add;
    QPushButton* m_fromMeets;
    QMenu* m_menu;
};

// The kind picker and the editor of the kind stored.
class TwoADaySection : public QWidget {
    Q_OBJECT
public:
    TwoADaySection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    QToolButton* kindSegment(TwoADayKind kind) const;
    // The shown editor's rows of dates: the date text and its remove button.
    const std::vector<std::pair<QLabel*, QToolButton*>>& dateRows() const { return m_dateRows; }
    QDateEdit* newDatePicker() const { return m_newDate; }
    QPushButton* addDateButton() const { return m_addDate; }
    PracticeWeekdayToggles* recurringToggles() const { return m_recurring; }
    QDateEdit* rangeStartPicker() const { return m_rangeStart; }
    QDateEdit* rangeEndPicker() const { return m_rangeEnd; }
    PracticeWeekdayToggles* rangeToggles() const { return m_rangeDays; }
    QWidget* editor(TwoADayKind kind) const { return m_editors[size_t(kind)]; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void styleSegments();

    SeasonSetupFormModel& m_model;
    double m_zoom;
    QButtonGroup* m_kinds;
    std::array<QWidget*, 4> m_editors{};
    QVBoxLayout* m_datesLayout;
    std::vector<QDateTime> m_shownDates;
    std::vector<std::pair<QLabel*, QToolButton*>> m_dateRows;
    QDateEdit* m_newDate;
    QPushButton* m_addDate;
    PracticeWeekdayToggles* m_recurring;
    QDateEdit* m_rangeStart;
    QDateEdit* m_rangeEnd;
    PracticeWeekdayToggles* m_rangeDays;
};

// One span of days off or of equipment out of use: its reason, first and
// last day, and the button that removes it.
struct BlackoutRow {
    QUuid id;
    QLineEdit* reason;
    QDateEdit* start;
    QDateEdit* end;
    QToolButton* remove;
};

// The rest spacing picker, one row per day-off span and "Add days off".
class DaysOffSection : public QWidget {
    Q_OBJECT
public:
    DaysOffSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    using Row = BlackoutRow;
    const std::vector<Row>& rows() const { return m_rows; }
    QComboBox* restSpacingPicker() const { return m_spacing; }
    QPushButton* addButton() const { return m_add; }

private:
    SeasonSetupFormModel& m_model;
    double m_zoom;
    QComboBox* m_spacing;
    QVBoxLayout* m_rowsLayout;
    std::vector<Row> m_rows;
    std::vector<QWidget*> m_rowWidgets;
    QPushButton* m_add;
};

// One entry per equipment blackout and "Add equipment blackout".
class EquipmentBlackoutsSection : public QWidget {
    Q_OBJECT
public:
    EquipmentBlackoutsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    struct Row : BlackoutRow {
        PracticeEquipmentToggles* items;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }

private:
    SeasonSetupFormModel& m_model;
    double m_zoom;
    QVBoxLayout* m_rowsLayout;
    std::vector<Row> m_rows;
    std::vector<QWidget*> m_rowWidgets;
    QPushButton* m_add;
};

// The grid of the five phases' six bounds and "Reset to defaults".
class PhaseBoundsSection : public QWidget {
    Q_OBJECT
public:
    PhaseBoundsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    SelectAllIntField* field(SeasonPhase phase, PhaseBoundField field) const;
    QPushButton* resetButton() const { return m_reset; }

private:
    SeasonSetupFormModel& m_model;
    std::array<std::array<SelectAllIntField*, 6>, 5> m_fields{};
    QPushButton* m_reset;
};

// The lanes and swimmers steppers, the copy button, and the lane groups
// with the split days (or the text for a pool without lane groups).
class PoolGroupsSection : public QWidget {
    Q_OBJECT
public:
    PoolGroupsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    QSpinBox* lanesStepper() const { return m_lanes; }
    QSpinBox* swimmersStepper() const { return m_swimmers; }
    QPushButton* copyButton() const { return m_copy; }
    QLabel* noGroupsLabel() const { return m_noGroups; }
    QLabel* laneGroupsLabel() const { return m_groups; }
    QWidget* splitRow() const { return m_splitRow; }
    PracticeWeekdayToggles* splitToggles() const { return m_splitDays; }

private:
    SeasonSetupFormModel& m_model;
    QSpinBox* m_lanes;
    QSpinBox* m_swimmers;
    QPushButton* m_copy;
    QLabel* m_noGroups;
    QLabel* m_groups;
    QWidget* m_splitRow;
    PracticeWeekdayToggles* m_splitDays;
};

} // namespace qvl
