/*
 * Shows the zoom text of one target as a capsule that fades in and out over the top of an area.
 * The model's textChanged signal leads to updateFromModel(), which sets m_showing and starts a
 * fade; the animation writes m_opacity, and paintEvent() draws with it. The text is kept until a
 * fade-out has ended, so the capsule does not empty or shrink while it is still visible.
 */
#include "app/zoom_hud_badge.h"

#include "app/accessibility.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoomed_font.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace qvl {

namespace {

// Room around the capsule for its shadow (radius 6, 2 points down).
constexpr int kShadowRoom = 8;
// Measured to the capsule, not to the widget: place() subtracts the shadow room, so the widget
// itself starts at 10 - 8 = 2.
constexpr int kTopOffset = 10;

QFont badgeFont()
{
    return systemFont(13, QFont::DemiBold);
}

} // namespace

ZoomHUDBadge::ZoomHUDBadge(ZoomTarget target, ZoomHUDModel& model, QWidget* parent)
    : QWidget(parent), m_target(target), m_model(&model), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
    setFont(badgeFont());

    m_animation->setDuration(180);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The signal also comes at the end of a fade-in, where m_showing is true and the badge has
        // to stay.
        if (!m_showing) {
            m_text.clear();
            hide();
        }
    });
    connect(&model, &ZoomHUDModel::textChanged, this, [this](ZoomTarget t) {
        if (t == m_target)
            updateFromModel();
    });
    // An explicit hide keeps the badge from appearing along with its parent. It comes before
    // updateFromModel(), which may show it at once.
    hide();
    updateFromModel();
}

ZoomHUDBadge* ZoomHUDBadge::attach(QWidget* area, ZoomTarget target, ZoomHUDModel& model)
{
    auto* badge = new ZoomHUDBadge(target, model, area);
    area->installEventFilter(badge);
    badge->place();
    return badge;
}

QSize ZoomHUDBadge::sizeHint() const
{
    const QFontMetrics fm(font());
    // "100%" stands in for an empty text, so the size is sensible before the first message. A text
    // 36 wide and 16 high gives a capsule of 60 by 26 and, with shadow room on both sides, a
    // widget of 76 by 42.
    const int w = fm.horizontalAdvance(m_text.isEmpty() ? QStringLiteral("100%") : m_text) + 24;
    const int h = fm.height() + 10;
    return {w + 2 * kShadowRoom, h + 2 * kShadowRoom};
}

void ZoomHUDBadge::updateFromModel()
{
    const auto text = m_model ? m_model->text(m_target) : std::nullopt;
    if (text) {
        m_text = *text;
        m_showing = true;
        place();
        show();
        raise();
        animateTo(1.0);
    } else if (m_showing) {
        m_showing = false;
        animateTo(0.0);
    }
    update();
}

void ZoomHUDBadge::animateTo(double opacity)
{
    m_animation->stop();
    // Already at the target, so no animation runs and no finished signal follows; the clean-up for
    // a hidden badge has to happen here.
    if (std::abs(m_opacity - opacity) < 0.001) {
        if (opacity == 0.0) {
            m_text.clear();
            hide();
        }
        return;
    }
    // Starts from the present opacity, so a text that arrives during a fade-out at 0.4 rises from
    // 0.4 to 1.0 without a jump.
    m_animation->setStartValue(m_opacity);
    m_animation->setEndValue(opacity);
    m_animation->start();
}

void ZoomHUDBadge::place()
{
    // Resized first, because the centring uses the new width: 76 in an area of 800 gives x = 362.
    resize(sizeHint());
    if (QWidget* area = parentWidget())
        move((area->width() - width()) / 2, kTopOffset - kShadowRoom);
}

bool ZoomHUDBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void ZoomHUDBadge::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty() || m_opacity <= 0.0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF face = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
    const double radius = face.height() / 2.0;

    // A soft shadow: black at 15 % in all, spread over 6 points, 2 down.
    p.setPen(Qt::NoPen);
    // Six stacked layers of 2.5 % each, darkest where they overlap near the face. The widest
    // reaches 6 out and 2 down, 8 below the face, which is exactly kShadowRoom; a larger spread
    // would be cut off.
    for (int i = 6; i >= 1; --i) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.15f / 6.0f);
        p.setBrush(shade);
        const QRectF r = face.translated(0, 2).adjusted(-i, -i, i, i);
        p.drawRoundedRect(r, radius + i, radius + i);
    }

    // The face: the window colour, slightly translucent like a material.
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.92f);
    p.setBrush(material);
    p.drawRoundedRect(face, radius, radius);

    // A 1-point border in the text colour at 12 %, inside the edge.
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.12f);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half point as the rectangle, so the border's corners stay
    // concentric with the face.
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(face, Qt::AlignCenter, m_text);
}

} // namespace qvl
