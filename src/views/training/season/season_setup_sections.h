#pragma once

// The contents of the setup form's cards after "Season": meets, two-a-days,
// days off, equipment blackouts, phase bounds, and pool and groups. Each
// lays out and binds its part of `SeasonSetupFormModel` and shows the
// stored values again at `refresh`. Rows of records are keyed by ID: they
// are made again only when the records listed change, otherwise their
// controls stay (with the focus and the caret) and only show new values.
// Main thread only.

#include "views/training/season/season_setup_form_model.h"

#include <QUuid>
#include <QVBoxLayout>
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

namespace qvl {

class PracticeEquipmentToggles;
class PracticeWeekdayToggles;
class SelectAllIntField;

// A section with one row of controls per record, keyed by the record's ID,
// and an add button below them. The rows are made again only when the IDs
// listed change; otherwise they stay and show the new values.
template <typename RowType>
class RecordRowsSection : public QWidget {
public:
    using Row = RowType;
    const std::vector<Row>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }

protected:
    // The section named `name`, its column without margins of its own.
    RecordRowsSection(SeasonSetupFormModel& model, double zoom, const QString& name, QWidget* parent)
        : QWidget(parent), m_model(model), m_zoom(zoom), m_column(new QVBoxLayout(this))
    {
        setObjectName(name);
        m_column->setContentsMargins(0, 0, 0, 0);
    }

    // Puts the rows' layout next in the column.
    void addRowsLayout()
    {
        m_rowsLayout = new QVBoxLayout;
        m_column->addLayout(m_rowsLayout);
    }

    // Rows for `records` (each with an `id`) when they are not the ones
    // shown: each made by `makeRow(id)`, which returns the row and the
    // widget that holds it.
    template <typename Records, typename MakeRow>
    void keepRows(const Records& records, MakeRow makeRow)
    {
        std::vector<QUuid> ids;
        ids.reserve(records.size());
        for (const auto& record : records)
            ids.push_back(record.id);
        if (sameIDs(ids))
            return;
        // The old rows leave the layout at once and are deleted once the
        // event loop is back: a row's own button may be the caller.
        for (QWidget* w : m_rowWidgets) {
            w->hide();
            w->deleteLater();
        }
        m_rowWidgets.clear();
        m_rows.clear();
        for (const QUuid& id : ids) {
            auto [row, holder] = makeRow(id);
            m_rowsLayout->addWidget(holder);
            m_rowWidgets.push_back(holder);
            m_rows.push_back(row);
        }
    }

    SeasonSetupFormModel& m_model;
    double m_zoom;
    QVBoxLayout* m_column;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
    std::vector<QWidget*> m_rowWidgets;
    QPushButton* m_add = nullptr;

private:
    bool sameIDs(const std::vector<QUuid>& ids) const
    {
        if (m_rows.size() != ids.size())
            return false;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (m_rows[i].id != ids[i])
                return false;
        }
        return true;
    }
};

struct SeasonMeetRow {
    QUuid id;
    QLineEdit* name;
    QDateEdit* date;
    QCheckBox* championship;
    QToolButton* remove;
};

// The meets of the plan by date, "Add meet" and "Add from meets".
class SeasonMeetsSection : public RecordRowsSection<SeasonMeetRow> {
    Q_OBJECT
public:
    SeasonMeetsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    QPushButton* fromMeetsButton() const { return m_fromMeets; }
    QMenu* fromMeetsMenu() const { return m_menu; }

private:
    void fillMenu();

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
// last day, the button that removes it and, for equipment, the items out of
// use (none for days off).
struct BlackoutRow {
    QUuid id;
    QLineEdit* reason;
    QDateEdit* start;
    QDateEdit* end;
    QToolButton* remove;
    PracticeEquipmentToggles* items = nullptr;
};

// The rest spacing picker, one row per day-off span and "Add days off".
class DaysOffSection : public RecordRowsSection<BlackoutRow> {
    Q_OBJECT
public:
    DaysOffSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();

    QComboBox* restSpacingPicker() const { return m_spacing; }

private:
    QComboBox* m_spacing;
};

// One entry per equipment blackout and "Add equipment blackout".
class EquipmentBlackoutsSection : public RecordRowsSection<BlackoutRow> {
    Q_OBJECT
public:
    EquipmentBlackoutsSection(SeasonSetupFormModel& model, double zoom, QWidget* parent = nullptr);
    void refresh();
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
