#pragma once
// The entries grid on screen: the names and the totals stay put on either
// side while the event columns scroll sideways; the three parts share one
// vertical scroll bar at the far right and one horizontal bar under the
// events. The view only lays out and paints the model; clicks and context
// menus go to the page as signals.

#include <QModelIndex>
#include <QWidget>

class QScrollBar;
class QTableView;

namespace qvl {

class EntriesGridModel;
enum class GridColor;

// The colour of a grid colour name in the palette's appearance.
QColor gridColor(GridColor color, const QPalette& palette);

class EntriesGridView : public QWidget {
    Q_OBJECT
public:
    explicit EntriesGridView(EntriesGridModel* model, QWidget* parent = nullptr);

    EntriesGridModel* model() const { return m_model; }
    void setZoom(double zoom);
    // Column widths and row heights again after the model changed.
    void relayout();

    QTableView* namesView() const { return m_names; }
    QTableView* eventsView() const { return m_events; }
    QTableView* totalsView() const { return m_totals; }
    QScrollBar* verticalBar() const { return m_vertical; }
    QScrollBar* horizontalBar() const { return m_horizontal; }

Q_SIGNALS:
    void cellClicked(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    void cellMenuRequested(const QModelIndex& index, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* makeView();

    EntriesGridModel* m_model;
    QTableView* m_names;
    QTableView* m_events;
    QTableView* m_totals;
    QScrollBar* m_vertical;
    QScrollBar* m_horizontal;
    QWidget* m_leftSpacer;
    QWidget* m_rightSpacer;
    double m_zoom = 1.0;
};

} // namespace qvl
