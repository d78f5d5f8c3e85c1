/*
 * Paints the brand's widgets by hand: the mark, the rule, the sidebar header, the hero panel and
 * the pill button. Size hints and painting share the same helpers, so a change to a measure must
 * keep both in step. The mark and the pill read the current zoom whenever they measure or paint,
 * and react to the zoom change event by renewing their size. The header puts the mark beside a
 * wordmark that carries its own rule.
 */
#include "app/brand_views.h"

#include "app/accessibility.h"
#include "ui/brand_palette.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace brand_views {
namespace {

// Room around the mark for its shadow (black at 22 %, radius 1, 1 down).
constexpr int kShadowSide = 1;
// The shadow is moved 1 down and grown by 0.5, so it reaches 1.5 below the mark and 0.5 to each
// side; these margins are those figures rounded up.
constexpr int kShadowBelow = 2;

// Half the shorter side as radius makes the short ends full half circles: 100 × 28 gives a radius
// of 14.
QPainterPath capsule(const QRectF& r)
{
    QPainterPath path;
    const double radius = std::min(r.width(), r.height()) / 2.0;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The wordmark's two lines over a rule laid on the bottom edge of the block.
class Wordmark : public QWidget {
public:
    explicit Wordmark(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // The bottom margin of 9 holds the rule's 6 and leaves 3 free under the second line.
        layout->setContentsMargins(0, 0, 0, 9);
        layout->setSpacing(1);
        QFont font = systemFont(13, QFont::ExtraBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        for (const char* text : {"QUORVEL", "AMBREL"}) {
            auto* label = new QLabel(QString::fromLatin1(text), this);
            label->setFont(font);
            label->setWordWrap(false);
            label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            layout->addWidget(label);
            lines.append(label);
        }
        // The rule stays out of the layout, which would stack it below the text; resizeEvent
        // places it instead.
        rule = new BrandRule(false, 2, 6, this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QList<QLabel*> lines;
    BrandRule* rule;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        rule->setGeometry(0, height() - 6, width(), 6);
        rule->raise();
    }
};

} // namespace
} // namespace brand_views

// ---------------------------------------------------------------------------

BrandMarkGeometry brandMarkGeometry(double size, double zoom)
{
    // Everything scales with the edge, but the stroke and dots have a lower limit so that they
    // stay visible. At edge 32 the stroke is 1.92 and a dot's radius 2.08; at edge 16 they would
    // be 0.96 and 1.04, so 1.2 and 1.5 apply. The points count from the mark's own top-left
    // corner.
    BrandMarkGeometry g;
    g.edge = size * zoom;
    g.cornerRadius = 0.26 * g.edge;
    g.lineWidth = std::max(0.06 * g.edge, 1.2);
    g.dotRadius = std::max(0.065 * g.edge, 1.5);
    g.endDotRadius = 1.3 * g.dotRadius;
    const double w = g.edge;
    const double h = g.edge;
    g.points = {QPointF(0.21 * w, 0.71 * h), QPointF(0.39 * w, 0.50 * h),
                QPointF(0.53 * w, 0.59 * h), QPointF(0.77 * w, 0.27 * h)};
    return g;
}

BrandMark::BrandMark(double size, QWidget* parent)
    : QWidget(parent), m_size(size)
{
    hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateSize();
}

double BrandMark::edge() const
{
    return m_size * ZoomEnvironment::zoom(this);
}

QRectF BrandMark::markRect() const
{
    // Starts one pixel in from the left for the shadow; the top needs no such room because the
    // shadow is moved down.
    return QRectF(brand_views::kShadowSide, 0, edge(), edge());
}

QSize BrandMark::sizeHint() const
{
    const int e = int(std::ceil(edge()));
    // Rounded up so that a fractional edge isn't cut off. Size 28 at zoom 1.25 has edge 35 and
    // asks for 37 × 37.
    return {e + 2 * brand_views::kShadowSide, e + brand_views::kShadowBelow};
}

bool BrandMark::event(QEvent* event)
{
    // The zoom is looked up for this widget, so it is read again after a move to another parent,
    // not just when the zoom itself changes.
    if (event->type() == ZoomEnvironment::changeEventType() || event->type() == QEvent::Polish
        || event->type() == QEvent::ParentChange)
        updateSize();
    return QWidget::event(event);
}

void BrandMark::updateSize()
{
    // The size is fixed, so a new hint alone would not resize the widget.
    setFixedSize(sizeHint());
    update();
}

void BrandMark::paintEvent(QPaintEvent*)
{
    const BrandMarkGeometry g = brandMarkGeometry(m_size, ZoomEnvironment::zoom(this));
    const QRectF r = markRect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QColor shadow(0, 0, 0);
    shadow.setAlphaF(0.22f);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    // Drawn before the mark, which covers all but the shadow's rim.
    p.drawRoundedRect(r.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), g.cornerRadius,
                      g.cornerRadius);

    p.setBrush(brandMarkGradient(r));
    p.drawRoundedRect(r, g.cornerRadius, g.cornerRadius);

    // The points are relative to the mark, so the origin moves to its corner; this has to come
    // after the drawing that uses r, which already includes that offset.
    p.translate(r.topLeft());
    QPen line(Qt::white, g.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    line.setMiterLimit(10);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(g.points.data(), int(g.points.size()));

    p.setPen(Qt::NoPen);
    p.setBrush(brandMintBright());
    // The first three points get mint dots; the last, where the line ends, gets the larger coral
    // one. All come after the line so that they lie on top of it.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(g.points[size_t(i)], g.dotRadius, g.dotRadius);
    p.setBrush(brandCoralBright());
    p.drawEllipse(g.points[3], g.endDotRadius, g.endDotRadius);
}

// ---------------------------------------------------------------------------

BrandRule::BrandRule(bool onNavy, double thickness, double dot, QWidget* parent)
    : QWidget(parent), m_onNavy(onNavy), m_thickness(thickness), m_dot(dot)
{
    hideFromAccessibility(this);
    // The dot sets the height, so the thickness should not exceed it, or the bar would be clipped.
    setFixedHeight(int(std::ceil(dot)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BrandRule::sizeHint() const
{
    return {int(std::ceil(m_dot)), int(std::ceil(m_dot))};
}

void BrandRule::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r = rect();
    // Bar and dot share one centre: with thickness 2 and dot 6, the bar covers y 2 to 4 and the
    // dot 0 to 6.
    const QRectF bar(r.left(), r.center().y() - m_thickness / 2.0, r.width(), m_thickness);
    // On navy the colours are fixed; elsewhere they are resolved against this widget at each
    // paint, so a repaint picks up a changed palette.
    p.fillPath(brand_views::capsule(bar), m_onNavy ? brandMintBright() : brandMint().resolved(this));
    const QRectF dot(r.center().x() - m_dot / 2.0, r.center().y() - m_dot / 2.0, m_dot, m_dot);
    p.setBrush(m_onNavy ? brandCoralBright() : brandCoral().resolved(this));
    p.drawEllipse(dot);
}

// ---------------------------------------------------------------------------

BrandSidebarHeader::BrandSidebarHeader(bool collapsed, QWidget* parent)
    : QWidget(parent), m_collapsed(collapsed)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    if (collapsed) {
        row->setContentsMargins(4, 10, 4, 8);
        m_mark = new BrandMark(28, this);
        row->addWidget(m_mark, 0, Qt::AlignCenter);
        setToolTip(QStringLiteral("Quorvel"));
        setAccessibleName(QStringLiteral("Quorvel"));
    } else {
        row->setContentsMargins(14, 10, 14, 8);
        m_mark = new BrandMark(32, this);
        row->addWidget(m_mark, 0, Qt::AlignVCenter);
        auto* wordmark = new brand_views::Wordmark(this);
        hideFromAccessibility(wordmark);
        // Hiding a widget leaves its children readable, so each line is hidden as well.
        for (QLabel* line : wordmark->lines)
            hideFromAccessibility(line);
        // Stays empty in the collapsed form, where updateColors then has nothing to do.
        m_wordmark = wordmark->lines;
        row->addWidget(wordmark, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // The row is one element for assistive technology.
        setAccessibleName(QStringLiteral("Quorvel"));
    }
    updateColors();
}

void BrandSidebarHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        updateColors();
    QWidget::changeEvent(event);
}

void BrandSidebarHeader::updateColors()
{
    for (QLabel* line : m_wordmark) {
        QPalette pal = line->palette();
        // Resolved from the header's own palette. Setting it on the labels doesn't change that
        // palette, so changeEvent isn't triggered again.
        pal.setColor(QPalette::WindowText, brandInk().resolved(palette()));
        line->setPalette(pal);
    }
}

// ---------------------------------------------------------------------------

BrandHero::BrandHero(QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of this widget, which then owns it; content must not be
    // null.
    layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    ZoomedPadding::apply(this, Edges(Edge::leading) | Edge::trailing, 20);
    ZoomedPadding::apply(this, Edges(Edge::top) | Edge::bottom, 16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The content draws in the dark scheme with white text.
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, brandNavy());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, onNavyText());
    // Set on the content rather than on the hero, so its child widgets inherit the colours unless
    // they set their own.
    content->setPalette(pal);
}

void BrandHero::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath shape;
    shape.addRoundedRect(r, 14, 14);
    // The glow's ellipse reaches 60 past the right edge and 80 past the bottom; the clip keeps it
    // inside the rounded corners.
    p.setClipPath(shape);
    p.fillPath(shape, brandMarkGradient(r));

    // The glow: an ellipse 420 × 200 at the bottom-right corner, moved 60
    // right and 80 down.
    const QRectF ellipse(r.right() - 420 + 60, r.bottom() - 200 + 80, 420, 200);
    // The gradient is round and fades out 200 from the centre, just within the ellipse's half
    // width of 210. In a 600 × 160 hero the ellipse starts at (240, 40) and the centre is (450,
    // 140).
    QRadialGradient glow(ellipse.center(), 200);
    QColor aqua = brandAqua();
    aqua.setAlphaF(0.3f);
    glow.setColorAt(0, aqua);
    glow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(ellipse);
}

// ---------------------------------------------------------------------------

namespace brand_views {
namespace {

// The pill's symbol is as tall as its text's ascent and stands 5 points
// (zoomed) before the text.
int pillIconEdge(const QFontMetrics& fm)
{
    return fm.ascent();
}

int pillIconGap(double zoom)
{
    // Rounds to whole pixels, halves upwards: zoom 1.5 gives 7.5 and so 8.
    return int(std::lround(5 * zoom));
}

} // namespace
} // namespace brand_views

BrandPillButton::BrandPillButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    ZFont font = ZFont::textStyle(TextStyle::callout);
    font.size = 12;
    font.weight = QFont::DemiBold;
    font.base = systemFont(12, QFont::DemiBold);
    ZoomedFont::apply(this, font);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BrandPillButton::sizeHint() const
{
    const double zoom = ZoomEnvironment::zoom(this);
    const QFontMetrics fm(font());
    // Padding is 12 on each side and, further down, 6 above and below, both zoomed: at 1.25 they
    // add 30 to the width and 15 to the height.
    int w = fm.horizontalAdvance(text()) + int(std::lround(2 * 12 * zoom));
    // Must add the same edge and gap that paintEvent uses, or the text would run into the padding.
    if (!icon().isNull())
        w += brand_views::pillIconEdge(fm) + brand_views::pillIconGap(zoom);
    const int h = fm.height() + int(std::lround(2 * 6 * zoom));
    return {w, h};
}

QColor BrandPillButton::faceColor() const
{
    QColor face = brandCoralBright();
    // The face is slightly see-through while the button is pressed.
    face.setAlphaF(isDown() ? 0.8f : 1.0f);
    return face;
}

bool BrandPillButton::event(QEvent* event)
{
    // Tells the layout to ask for the size hint again, which depends on the zoom.
    if (event->type() == ZoomEnvironment::changeEventType())
        updateGeometry();
    return QPushButton::event(event);
}

void BrandPillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The base class's painting isn't called, so face, symbol and text are all drawn here.
    p.fillPath(brand_views::capsule(QRectF(rect())), faceColor());
    p.setPen(brandInkFixed());
    p.setFont(font());
    if (icon().isNull()) {
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // The symbol before the text, the pair centred on the capsule.
    const QFontMetrics fm(font());
    const int edge = brand_views::pillIconEdge(fm);
    const int gap = brand_views::pillIconGap(ZoomEnvironment::zoom(this));
    const int content = edge + gap + fm.horizontalAdvance(text());
    // With width 100 and content 76, the symbol starts at 12, which matches the padding in
    // sizeHint at zoom 1.
    const int left = (width() - content) / 2;
    icon().paint(&p, QRect(left, (height() - edge) / 2, edge, edge));
    // The text's box runs to the widget's right edge, so small rounding differences don't clip the
    // last letter.
    p.drawText(QRect(left + edge + gap, 0, width() - left - edge - gap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace qvl
