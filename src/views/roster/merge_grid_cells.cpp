/*
 * Sizes and paints the buttons of the comparison grid. Minimum widths and cell insets are held
 * unzoomed and multiplied by the current zoom whenever a size or a painting is asked for, so a
 * zoom change only has to make the layout ask again. Column headers take their height from their
 * child lines and paint just a focus ring, while choice cells draw mark and text themselves, so
 * their sizeHint() and paintEvent() must agree on the spacing. The selected state is set at
 * construction, so a changed choice needs new buttons.
 */
#include "views/roster/merge_grid_cells.h"

#include "ui/brand_palette.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace {

constexpr double kSymbolPoints = 13;
constexpr double kCellSpacing = 4;
constexpr double kInsetX = 4;
constexpr double kInsetY = 2;

} // namespace

MergeGridButton::MergeGridButton(bool selected, double minWidth, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_minWidth(minWidth)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool MergeGridButton::event(QEvent* event)
{
    // Without this the layout would keep the size it worked out at the former zoom.
    if (event->type() == ZoomEnvironment::changeEventType())
        updateGeometry();
    return QAbstractButton::event(event);
}

MergeColumnHeader::MergeColumnHeader(bool selected, double minWidth, QWidget* parent)
    : MergeGridButton(selected, minWidth, parent)
{
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->setAlignment(Qt::AlignLeading | Qt::AlignTop);
}

QSize MergeColumnHeader::sizeHint() const
{
    QSize size = layout()->sizeHint();
    // Rounding up keeps the column from being narrower than asked: a minWidth of 150 at zoom 1.25
    // gives 187.5, hence 188.
    size.setWidth(std::max(size.width(), int(std::ceil(m_minWidth * ZoomEnvironment::zoom(this)))));
    return size;
}

QSize MergeColumnHeader::minimumSizeHint() const
{
    // Unlike a choice cell, a header asks for its full hint as the minimum, so its lines are not
    // squeezed.
    return sizeHint();
}

void MergeColumnHeader::paintEvent(QPaintEvent*)
{
    // The lines draw themselves; the header only shows the keyboard focus.
    if (hasFocus()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ring = brandAccentMark().resolved(this);
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 1));
        // The half-pixel inset keeps the 1-wide pen inside the widget: a header 100 wide gets a
        // ring running from 0.5 to 99.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

MergeChoiceCell::MergeChoiceCell(bool selected, const QString& text, double minWidth, QWidget* parent)
    : MergeGridButton(selected, minWidth, parent)
{
    setText(text);
    ZoomedFont::apply(this, ZFont::textStyle(TextStyle::body));
}

QString MergeChoiceCell::shownText() const
{
    return text().isEmpty() ? QStringLiteral("\u2014") : text();
}

double MergeChoiceCell::zoom() const
{
    return ZoomEnvironment::zoom(this);
}

QSize MergeChoiceCell::sizeHint() const
{
    const double z = zoom();
    const QFontMetricsF metrics(font());
    const double symbol = kSymbolPoints * z;
    const double width = 2 * kInsetX * z + symbol + kCellSpacing * z
        + metrics.horizontalAdvance(shownText().section(QLatin1Char('\n'), 0, 0)) + 1;
    const double height = 2 * kInsetY * z + std::max(symbol, metrics.height());
    return {int(std::ceil(std::max(width, m_minWidth * z))), int(std::ceil(height))};
}

QSize MergeChoiceCell::minimumSizeHint() const
{
    const double z = zoom();
    const QSize hint = sizeHint();
    // For long values this is narrower than the hint, so the column may shrink to m_minWidth while
    // paintEvent() elides the text; the height stays the same.
    return {int(std::ceil(m_minWidth * z)), hint.height()};
}

void MergeChoiceCell::paintEvent(QPaintEvent*)
{
    const double z = zoom();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = brandAccentMark().resolved(this);
    if (m_selected) {
        QColor tint = accent;
        tint.setAlphaF(0.12f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, tint);
    }
    if (hasFocus()) {
        QColor ring = accent;
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    const QColor secondary = kit::secondaryText(palette());
    const double symbol = kSymbolPoints * z;
    const QRectF inner = QRectF(rect()).adjusted(kInsetX * z, kInsetY * z, -kInsetX * z, -kInsetY * z);
    const QRectF symbolBox(inner.left(), inner.center().y() - symbol / 2, symbol, symbol);
    const QPixmap mark = symbolPixmap(m_selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                      QSize(int(std::lround(symbol)), int(std::lround(symbol))),
                                      m_selected ? accent : secondary, devicePixelRatioF());
    painter.drawPixmap(symbolBox.toRect(), mark);

    // In a cell 150 wide at zoom 1 the mark spans 4 to 17 and the text 21 to 146.
    const QRectF textBox = inner.adjusted(symbol + kCellSpacing * z, 0, 0, 0);
    const QFontMetricsF metrics(font());
    const QString line = shownText().section(QLatin1Char('\n'), 0, 0);
    painter.setFont(font());
    // The test is on text() because shownText() is never empty; this gives the dash the secondary
    // colour.
    painter.setPen(text().isEmpty() ? secondary : palette().color(QPalette::WindowText));
    painter.drawText(textBox, Qt::AlignLeading | Qt::AlignVCenter,
                     metrics.elidedText(line, Qt::ElideRight, textBox.width()));
}

MergeChoiceCell* mergeChoiceCell(bool selected, const QString& text, double minWidth, QWidget* parent)
{
    return new MergeChoiceCell(selected, text, minWidth, parent);
}

} // namespace qvl
