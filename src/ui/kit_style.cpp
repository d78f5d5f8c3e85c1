/*
 * Computes sizes, fonts and colours from a zoom and a palette, and paints small glyphs as icons.
 * Lengths go through zoomed() and zoomedPixels(), while colours come either from a light and dark
 * pair chosen by isDark() or from mixing the palette's text and window colours. symbol() prepares
 * pixmaps and leaves the drawing to drawGlyph(), which turns to the installed symbol painter only
 * for names it has no branch for. That painter is the one piece of shared state, so it has to be
 * set before the icons that need it are made.
 */
#include "ui/kit_style.h"

#include <QApplication>
#include <QFrame>
#include <QVBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qvl::kit {

namespace kit_style {
namespace {

QColor pick(const QPalette& palette, QColor light, QColor dark)
{
    return isDark(palette) ? dark : light;
}

QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// Returns a reference so that setSymbolPainter() can assign through it. The function starts empty,
// which is why drawGlyph() tests it before the call.
SymbolPainter& installedSymbolPainter()
{
    static SymbolPainter painter;
    return painter;
}

// `s` is the side of the square in the painter's units, and every shape is a fraction of it, so
// one description serves all sizes. At 16 the margin is 1.92, the box 12.16 wide, `r` 6.08 and the
// pen about 1.33. The pen never gets thinner than 1, which keeps very small glyphs visible.
void drawGlyph(QPainter& p, const QString& name, const QColor& color, double s)
{
    QPen pen(color, std::max(1.0, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double m = s * 0.12; // margin
    const QRectF box(m, m, s - 2 * m, s - 2 * m);
    const QPointF c = box.center();
    const double r = box.width() / 2;

    if (name == QLatin1String("magnifyingglass")) {
        const double lr = r * 0.62;
        const QPointF lc(box.left() + lr, box.top() + lr);
        p.drawEllipse(lc, lr, lr);
        // The point on the lens rim at 45 degrees lies lr / √2 from its centre on both axes, so
        // the handle starts on the rim and not inside the lens.
        const double d = lr / std::sqrt(2.0);
        p.drawLine(QPointF(lc.x() + d, lc.y() + d), box.bottomRight());
    } else if (name == QLatin1String("xmark.circle.fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, r, r);
        p.setPen(QPen(Qt::white, std::max(1.0, s / 10.0), Qt::SolidLine, Qt::RoundCap));
        const double k = r * 0.4;
        p.drawLine(QPointF(c.x() - k, c.y() - k), QPointF(c.x() + k, c.y() + k));
        p.drawLine(QPointF(c.x() + k, c.y() - k), QPointF(c.x() - k, c.y() + k));
    } else if (name == QLatin1String("star") || name == QLatin1String("star.fill")) {
        if (name == QLatin1String("star.fill"))
            p.setBrush(color);
        QPainterPath path;
        // Ten corners, 36 degrees apart, alternate between the outer radius and 0.45 of it. The
        // first is at -90 degrees, which points up because y grows downwards. A star reaches a
        // full `r` above its centre but only about 0.81 `r` below, hence the small shift down by
        // 0.06 `r`.
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = (i % 2 == 0) ? r : r * 0.45;
            const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a) + r * 0.06);
            i == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        path.closeSubpath();
        p.drawPath(path);
    } else if (name == QLatin1String("checkmark")) {
        QPainterPath path;
        path.moveTo(box.left() + r * 0.2, c.y());
        path.lineTo(c.x() - r * 0.2, box.bottom() - r * 0.3);
        path.lineTo(box.right() - r * 0.1, box.top() + r * 0.25);
        p.drawPath(path);
    } else if (name == QLatin1String("trash")) {
        p.drawLine(QPointF(box.left(), box.top() + r * 0.35), QPointF(box.right(), box.top() + r * 0.35));
        p.drawRect(QRectF(box.left() + r * 0.25, box.top() + r * 0.35, box.width() - r * 0.5, box.height() - r * 0.35));
        p.drawLine(QPointF(c.x() - r * 0.3, box.top()), QPointF(c.x() + r * 0.3, box.top()));
    } else if (name == QLatin1String("pencil")) {
        p.drawLine(QPointF(box.left() + r * 0.2, box.bottom() - r * 0.2), QPointF(box.right() - r * 0.2, box.top() + r * 0.2));
        p.drawLine(QPointF(box.left(), box.bottom()), QPointF(box.left() + r * 0.35, box.bottom() - r * 0.05));
    } else if (name == QLatin1String("eraser")) {
        p.drawRoundedRect(QRectF(box.left(), c.y() - r * 0.4, box.width(), r * 0.8), r * 0.2, r * 0.2);
        p.drawLine(QPointF(c.x(), c.y() - r * 0.4), QPointF(c.x(), c.y() + r * 0.4));
    } else if (name == QLatin1String("lock.fill")) {
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
        // ellipse. The ellipse is 1.1 `r` high, so its middle is 0.55 `r` below the top, just
        // where the two straight sides begin.
        p.drawArc(QRectF(c.x() - r * 0.5, box.top(), r, r * 1.1), 0, 180 * 16);
        p.drawLine(QPointF(c.x() - r * 0.5, box.top() + r * 0.55), QPointF(c.x() - r * 0.5, c.y()));
        p.drawLine(QPointF(c.x() + r * 0.5, box.top() + r * 0.55), QPointF(c.x() + r * 0.5, c.y()));
        p.setBrush(color);
        p.drawRoundedRect(QRectF(box.left() + r * 0.15, c.y(), box.width() - r * 0.3, r), r * 0.15, r * 0.15);
    } else if (name == QLatin1String("rectangle.split.3x1")) {
        const QRectF frame(box.left(), box.top() + r * 0.3, box.width(), box.height() - r * 0.6);
        p.drawRoundedRect(frame, r * 0.15, r * 0.15);
        p.drawLine(QPointF(frame.left() + frame.width() / 3, frame.top()), QPointF(frame.left() + frame.width() / 3, frame.bottom()));
        p.drawLine(QPointF(frame.left() + 2 * frame.width() / 3, frame.top()), QPointF(frame.left() + 2 * frame.width() / 3, frame.bottom()));
    } else if (name.startsWith(QLatin1String("line.3.horizontal.decrease.circle"))) {
        const bool filled = name.endsWith(QLatin1String(".fill"));
        QColor lines = color;
        if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(c, r, r);
            lines = Qt::white;
        } else {
            p.drawEllipse(c, r, r);
        }
        p.setPen(QPen(lines, std::max(1.0, s / 12.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - r * 0.5, c.y() - r * 0.35), QPointF(c.x() + r * 0.5, c.y() - r * 0.35));
        p.drawLine(QPointF(c.x() - r * 0.32, c.y()), QPointF(c.x() + r * 0.32, c.y()));
        p.drawLine(QPointF(c.x() - r * 0.14, c.y() + r * 0.35), QPointF(c.x() + r * 0.14, c.y() + r * 0.35));
    } else if (name == QLatin1String("tray")) {
        QPainterPath path;
        path.moveTo(box.left(), c.y());
        path.lineTo(box.left() + r * 0.3, box.top() + r * 0.3);
        path.lineTo(box.right() - r * 0.3, box.top() + r * 0.3);
        path.lineTo(box.right(), c.y());
        path.lineTo(box.right(), box.bottom() - r * 0.2);
        path.lineTo(box.left(), box.bottom() - r * 0.2);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(box.left(), c.y()), QPointF(c.x() - r * 0.35, c.y()));
        p.drawLine(QPointF(c.x() + r * 0.35, c.y()), QPointF(box.right(), c.y()));
    } else {
        const SymbolPainter& painter = installedSymbolPainter();
        // The circle is drawn both when no painter is installed and when the painter answers
        // false. The painter starts with the pen set above and no brush.
        if (!painter || !painter(p, name, color, int(std::lround(s))))
            p.drawEllipse(c, r * 0.5, r * 0.5);
    }
}

} // namespace
} // namespace kit_style

double zoomed(double points, double zoom)
{
    // The floor keeps a zero or negative zoom from giving empty or mirrored lengths.
    return points * std::max(zoom, 0.01);
}

int zoomedPixels(double points, double zoom)
{
    // Rounds to the nearest pixel, halves away from zero: 5 points at zoom 1.5 are 7.5 and become
    // 8. Small lengths can still round to 0.
    return int(std::lround(zoomed(points, zoom)));
}

QFont font(double size, double zoom, std::optional<QFont::Weight> weight)
{
    QFont f = QApplication::font();
    // Qt needs a pixel size above 0, and a tiny zoom can round to 0: 13 points at the lowest zoom
    // of 0.01 are 0.13.
    f.setPixelSize(std::max(1, zoomedPixels(size, zoom)));
    if (weight)
        f.setWeight(*weight);
    return f;
}

bool isDark(const QPalette& palette)
{
    // Dark means that the window is darker than its text, so custom palettes are judged by their
    // own colours. Equal lightness counts as light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor accent(const QPalette& palette)
{
    return kit_style::pick(palette, QColor(11, 106, 128), QColor(21, 151, 171));
}

QColor cardBackground(const QPalette& palette)
{
    return kit_style::pick(palette, QColor(255, 255, 255), QColor(27, 38, 49));
}

QColor cardBorder(const QPalette& palette)
{
    return kit_style::pick(palette, QColor(207, 227, 232), QColor(44, 65, 82));
}

QColor warning(const QPalette& palette)
{
    return kit_style::pick(palette, QColor(138, 81, 0), QColor(242, 181, 68));
}

QColor secondaryText(const QPalette& palette)
{
    // This colour and the two below move the text colour 45, 65 and 80 percent of the way to the
    // window colour. They therefore follow any palette and fade in that order.
    return kit_style::blend(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.45);
}

QColor tertiaryText(const QPalette& palette)
{
    return kit_style::blend(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.65);
}

QColor separator(const QPalette& palette)
{
    return kit_style::blend(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.8);
}

QLinearGradient navyGradient(const QRectF& rect)
{
    // The end points are in the coordinates of `rect`, so the gradient fits only when painted in
    // that same coordinate system.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor(12, 45, 87));
    gradient.setColorAt(1, QColor(11, 74, 104));
    return gradient;
}

// Labels, text views and buttons read different palette roles, so all three are set. Setting a
// role without naming a group also covers the disabled state, which then looks like the enabled
// one; destructiveButton() names its groups for that reason.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QWidget* captionedField(const QString& name, QWidget* field, double zoom, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* caption = new QLabel(name, box);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(font(captionSize, zoom));
    // The caption takes its grey from the parent's palette when there is a parent, otherwise from
    // the new box.
    setTextColor(caption, secondaryText(parent ? parent->palette() : box->palette()));
    caption->setBuddy(field);
    // The field now belongs to the box, so deleting the returned widget deletes the field as well.
    field->setParent(box);
    field->setToolTip(name);
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

QFrame* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the WindowText colour, so setting the text colour colours the
    // line. `parent` must not be null here.
    setTextColor(line, separator(parent->palette()));
    return line;
}

QPushButton* destructiveButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QStringLiteral("destructive"));
    QPalette pal = button->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, QColor(QStringLiteral("#d0312d")));
    button->setPalette(pal);
    return button;
}

void setSymbolPainter(SymbolPainter painter)
{
    // An empty function removes the painter again. Icons already made keep their pictures, since
    // they hold finished pixmaps.
    kit_style::installedSymbolPainter() = std::move(painter);
}

QIcon symbol(const QString& name, const QColor& color, int size)
{
    QIcon icon;
    // Each icon holds a normal and a double-density picture: size 16 gives pixmaps of 16 and 32
    // pixels, both shown as 16 units wide.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // A new pixmap has undefined contents, so it is cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and copied into the
            // icon. The pixel ratio is set only afterwards, so the glyph is drawn in real pixels.
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            kit_style::drawGlyph(painter, name, color, size * scale);
        }
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace qvl::kit
