#pragma once

// The Plan tab: the summary tiles and the weeks table with a chip per
// planned day on the left, the selected day's detail on the right. It only
// reads the plan; clicking a chip selects its day through the page. Its
// owner redraws it while it is shown.

#include "ui/coalesced_call.h"
#include "views/training/season/season_plan_weeks_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace qvl {

class StoreFace;
class StatTile;

// One day chip: three lines on a tinted rounded face.
class SeasonDayChip : public QWidget {
    Q_OBJECT
public:
    SeasonDayChip(const SeasonPlanWeeksModel::Chip& chip, double zoom, QWidget* parent = nullptr);
    const SeasonPlanWeeksModel::Chip& chip() const { return m_chip; }
    // Shows another chip of the same size (a change of selection or yards).
    void setChip(const SeasonPlanWeeksModel::Chip& chip);
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(const QUuid& dayID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SeasonPlanWeeksModel::Chip m_chip;
    double m_zoom;
};

// Chips in as many columns of at least 74 points as the width holds.
class SeasonChipGrid : public QWidget {
    Q_OBJECT
public:
    explicit SeasonChipGrid(QWidget* parent = nullptr);
    void setChips(const QList<SeasonDayChip*>& chips);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columns(int width) const;
    void place();
    QList<SeasonDayChip*> m_chips;
};

class SeasonPlanWeeksView : public QWidget {
    Q_OBJECT
public:
    using DayBinding = std::function<void(const std::optional<QUuid>&)>;

    SeasonPlanWeeksView(StoreFace& store, const QUuid& planID, std::function<std::optional<QUuid>()> selectedDay,
                        DayBinding selectDay, double zoom, QWidget* parent = nullptr);

    // Brings the rows up to date now, or on the next turn of the event loop
    // (a click on a chip never deletes that chip under its own handler).
    // Only the weeks that changed are touched: a chip whose selection or
    // yards changed is repainted in place, a week whose other texts changed
    // is built again, and the others stay as they are.
    void refresh();
    void scheduleRefresh();

    QList<SeasonDayChip*> chips() const;
    QWidget* dayPane() const { return m_dayPane; }
    const std::vector<StatTile*>& tiles() const { return m_tiles; }

    // How many week rows were built since the view was made (for tests of
    // the redraw's cost).
    qint64 rowsBuilt() const { return m_rowsBuilt; }

    // As narrow as the weeks or the day alone: in a narrow page the day goes
    // under the weeks instead of beside them.
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ShownWeek {
        SeasonPlanWeeksModel::WeekRow data;
        QWidget* row = nullptr;
        QWidget* divider = nullptr;
        QList<SeasonDayChip*> chips;
    };
    ShownWeek buildRow(const SeasonPlanWeeksModel::WeekRow& week);
    void dropRows();
    void refreshDay(const SeasonPlanRecord& plan);
    // The width the weeks need beside the day: their columns and room for
    // four chips a line, so that a week's days wrap in two lines at most.
    int weeksWidthBeside() const;
    // Side by side or stacked, as the width allows, and the day's share
    // sized by what it shows.
    void arrange();

    StoreFace& m_store;
    QUuid m_planID;
    std::function<std::optional<QUuid>()> m_selectedDay;
    DayBinding m_selectDay;
    double m_zoom;
    std::vector<StatTile*> m_tiles;
    QWidget* m_rowsHolder = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QScrollArea* m_weeksScroll = nullptr;
    QScrollArea* m_dayScroll = nullptr;
    QWidget* m_dayPane = nullptr;
    QSplitter* m_split = nullptr;
    std::vector<ShownWeek> m_shown;
    qint64 m_rowsBuilt = 0;
    bool m_fitDay = true;
    CoalescedCall m_refreshLater{this, [this] { refresh(); }};
};

} // namespace qvl
