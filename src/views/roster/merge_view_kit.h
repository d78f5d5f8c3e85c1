#pragma once

// Small pieces the roster merge sheets build their content from: labels in
// the zoomed text styles and the secondary colour, symbols sized with the
// zoom, and the rounded panel the comparison grids sit on.

#include "ui/zoomed_font.h"

#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>

class QEvent;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace qvl {

class StoreFace;

namespace mergekit {

ZFont font(TextStyle style, std::optional<double> size = std::nullopt,
           std::optional<QFont::Weight> weight = std::nullopt, bool monospacedDigits = false);

// A label of plain text (never rich text) in a zoomed font.
QLabel* label(const QString& text, const ZFont& font, QWidget* parent);
QLabel* label(const QString& text, QWidget* parent);
void setColor(QWidget* widget, const QColor& color);
QColor secondary(const QWidget* widget);

// A symbol of `points` × zoom in `color`.
QLabel* symbol(const QString& name, const QColor& color, double points, QWidget* parent);

// A horizontal line in the separator colour.
QWidget* divider(QWidget* parent);

// A box with `radius` rounded corners, filled with `fill` and outlined by a
// 1-point `line` (an invalid colour draws no outline).
class RoundedPanel : public QWidget {
public:
    RoundedPanel(QColor fill, QColor line, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_line;
    double m_radius;
};

// A page's column: edge to edge, its parts 10 points apart.
QVBoxLayout* pageColumn(QWidget* page);
// The page's title in the bold headline style, named `objectName`, over its
// explanation; the title label.
QLabel* addPageHeading(QVBoxLayout* column, const QString& title, const QString& objectName,
                       const QString& explanation, QWidget* page);
// A word-wrapped caption in the secondary colour.
QLabel* note(const QString& text, QWidget* page);
// The empty state shown when none of the records are left; `zoomSource`
// gives the zoom.
QWidget* nothingToMerge(const QString& symbol, const QString& message, QWidget* page, const QWidget* zoomSource);

struct CancelAndMerge {
    QPushButton* cancel;
    QPushButton* merge;
};
// "Cancel" and "Merge" (the default, enabled when `canMerge`) at the
// trailing end of a row added to `column`.
CancelAndMerge addCancelAndMerge(QVBoxLayout* column, bool canMerge, QWidget* page);

// The stack filling `pane` edge to edge on which it shows its current page.
QStackedWidget* pageStack(QWidget* pane);
// Shows `page` on `stack`; `old` (when set) is hidden and deleted from the
// event loop, so that a click's own button is not deleted under it.
void showPage(QStackedWidget* stack, QWidget* old, QWidget* page);
// Whether `event` changes how built content looks: the zoom, the palette or
// the parent (and with it the inherited zoom).
bool changesLook(const QEvent* event);
// After changes of the open database, `rebuild` once from the event loop,
// unless `paused` holds at the change or then. `queued` is the pane's own
// flag and must live as long as `pane`.
void rebuildAfterChanges(StoreFace& store, QWidget* pane, bool& queued, std::function<bool()> paused,
                         std::function<void()> rebuild);

} // namespace mergekit
} // namespace qvl
