/*
 * Builds the shared widgets of the merge sheets and swaps and refreshes their pages. The builders
 * read zoom and palette at the time of the call, and the symbols and dividers keep what they got,
 * so a look change is answered by building a new page. changesLook() tells a pane when that is
 * due, rebuildAfterChanges() does the same for database changes, and showPage() puts the new page
 * in place of the old one.
 */
#include "views/roster/merge_view_kit.h"

#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qvl::mergekit {

ZFont font(TextStyle style, std::optional<double> size, std::optional<QFont::Weight> weight, bool monospacedDigits)
{
    ZFont font = ZFont::textStyle(style);
    if (size)
        font.size = *size;
    if (weight)
        font.weight = weight;
    // The base font is made again from the final size and weight, so giving just one keeps the
    // style's own value for the other: font(TextStyle::caption, 10) has size 10 in the caption's
    // weight.
    if (size || weight)
        font.base = systemFont(font.size, font.weight);
    font.hasMonospacedDigits = monospacedDigits;
    return font;
}

QLabel* label(const QString& text, const ZFont& zfont, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a name containing markup would be rendered as
    // rich text.
    result->setTextFormat(Qt::PlainText);
    ZoomedFont::apply(result, zfont);
    return result;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return label(text, ZFont::textStyle(TextStyle::body), parent);
}

void setColor(QWidget* widget, const QColor& color)
{
    kit::setTextColor(widget, color);
}

QColor secondary(const QWidget* widget)
{
    return kit::secondaryText(widget->palette());
}

QLabel* symbol(const QString& name, const QColor& color, double points, QWidget* parent)
{
    auto* result = new QLabel(parent);
    // Rounded to whole units so that pixmap and label have the same edge: 15 points at zoom 1.25
    // are 18.75, which gives 19. The parent supplies zoom and pixel ratio and must not be null.
    const int edge = int(std::lround(points * ZoomEnvironment::zoom(parent)));
    result->setPixmap(symbolPixmap(name, QSize(edge, edge), color, parent->devicePixelRatioF()));
    result->setFixedSize(edge, edge);
    return result;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget does not paint its Window colour by itself; without this the line would
    // not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kit::separator(parent->palette()));
    line->setPalette(palette);
    return line;
}

RoundedPanel::RoundedPanel(QColor fill, QColor line, double radius, QWidget* parent)
    : QWidget(parent), m_fill(std::move(fill)), m_line(std::move(line)), m_radius(radius)
{
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen of width 1 is centred on its path, so half a unit is taken off each side. In a box 100
    // wide the path runs from 0.5 to 99.5 and the outline covers 0 to 100 without being clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, m_fill);
    if (m_line.isValid()) {
        painter.setPen(QPen(m_line, 1));
        painter.drawPath(path);
    }
}

QVBoxLayout* pageColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

QLabel* addPageHeading(QVBoxLayout* column, const QString& title, const QString& objectName,
                       const QString& explanation, QWidget* page)
{
    auto* box = new QVBoxLayout;
    box->setSpacing(4);
    QLabel* heading = label(title, font(TextStyle::headline, 13, QFont::Bold), page);
    heading->setObjectName(objectName);
    box->addWidget(heading);
    box->addWidget(note(explanation, page));
    column->addLayout(box);
    return heading;
}

QLabel* note(const QString& text, QWidget* page)
{
    QLabel* result = label(text, font(TextStyle::caption, 10), page);
    result->setWordWrap(true);
    setColor(result, secondary(page));
    return result;
}

QWidget* nothingToMerge(const QString& symbol, const QString& message, QWidget* page, const QWidget* zoomSource)
{
    auto* empty = new EmptyState(symbol, QStringLiteral("Nothing to merge"), message, page);
    empty->setObjectName(QStringLiteral("nothingToMerge"));
    empty->setZoom(ZoomEnvironment::zoom(zoomSource));
    return empty;
}

CancelAndMerge addCancelAndMerge(QVBoxLayout* column, bool canMerge, QWidget* page)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), page);
    // Push buttons in a dialog are auto-default, and a focused one takes over the Return key.
    // Turning this off on both buttons leaves Return with "Merge", and it does nothing while
    // "Merge" is disabled.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    auto* merge = new QPushButton(localized(QStringLiteral("Merge")), page);
    merge->setAutoDefault(false);
    merge->setDefault(true);
    merge->setEnabled(canMerge);
    buttons->addWidget(merge);
    column->addLayout(buttons);
    return {cancel, merge};
}

QStackedWidget* pageStack(QWidget* pane)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QStackedWidget(pane);
    layout->addWidget(stack);
    return stack;
}

// The new page becomes current before the old one leaves, so the stack does not show some other
// page in between. removeWidget() leaves the old page a child of the stack, which is why it is
// hidden and deleted explicitly. `page` must not be the same widget as `old`.
void showPage(QStackedWidget* stack, QWidget* old, QWidget* page)
{
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    if (old) {
        stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

bool changesLook(const QEvent* event)
{
    return event->type() == ZoomEnvironment::changeEventType() || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::ParentChange;
}

void rebuildAfterChanges(StoreFace& store, QWidget* pane, bool& queued, std::function<bool()> paused,
                         std::function<void()> rebuild)
{
    // `pane` is the context of both the connection and the timer, so neither callback runs once it
    // is destroyed. Three changes in a row give one rebuild: the first sets the flag, the other
    // two return early.
    QObject::connect(&store, &StoreFace::databaseChanged, pane,
                     [pane, &queued, paused = std::move(paused), rebuild = std::move(rebuild)] {
                         if (queued || paused())
                             return;
                         queued = true;
                         QTimer::singleShot(0, pane, [&queued, paused, rebuild] {
                             // Cleared before rebuilding, so a change made during the rebuild
                             // queues another one. `paused` is asked again because the pane may
                             // have moved to another step since the signal.
                             queued = false;
                             if (!paused())
                                 rebuild();
                         });
                     });
}

} // namespace qvl::mergekit
