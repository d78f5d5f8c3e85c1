#pragma once

// The month grid of the practice manager: weekday names over one card per
// day of the month, each with its number, the count of practices and their
// yards; today and the selected day are marked. One painted widget: the
// whole card is the click target, blank cells react to nothing. It shows
// what it is handed and only reports clicks.

#include "views/training/practice/practice_month_grid.h"

#include <QWidget>

namespace qvl {

class PracticeMonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit PracticeMonthCalendar(QWidget* parent = nullptr);

    void setZoom(double zoom);
    void setMonth(const QStringList& weekdaySymbols, const QList<PracticeMonthCell>& cells);

    const QList<PracticeMonthCell>& cells() const { return m_cells; }
    // The card of cell `index` in widget coordinates.
    QRectF cellRect(int index) const;
    // The cell under a point; -1 for none (padding, gaps, header).
    int cellAt(const QPointF& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void daySelected(const QDateTime& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double px(double points) const;
    double headerHeight() const;
    double cellHeight() const;
    int rowCount() const { return int((m_cells.size() + 6) / 7); }
    int contentHeight() const;

    double m_zoom = 1.0;
    QStringList m_symbols;
    QList<PracticeMonthCell> m_cells;
};

} // namespace qvl
