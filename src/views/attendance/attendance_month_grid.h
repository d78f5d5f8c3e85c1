#pragma once

// The month of the Attendance calendar as one painted widget: the weekday
// initials, then six weeks of day cells (the day's number, and a dot per
// session or the count from three on), shaded for the season, today and the
// selected day. A click on a day asks to select it; hovering shows the
// day's tooltip.

#include "views/attendance/attendance_calendar_model.h"

#include <QWidget>

namespace qvl {

class AttendanceMonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceMonthGrid(QWidget* parent = nullptr);

    void setContent(const QStringList& weekdaySymbols, std::vector<AttendanceDayCell> cells);
    void setZoom(double zoom);
    const std::vector<AttendanceDayCell>& cells() const { return m_cells; }

    // The cell under a point (-1 for none or an empty cell), and a cell's
    // rectangle; for the mouse and for tests.
    int cellAt(const QPoint& pos) const;
    QRect cellRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    void daySelected(const QDateTime& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int headerHeight() const;
    int cellHeight() const;
    int px(double points) const;

    QStringList m_symbols;
    std::vector<AttendanceDayCell> m_cells;
    double m_zoom = 1.0;
};

} // namespace qvl
