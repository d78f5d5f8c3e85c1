/*
 * Draws the clock card and passes its keys to the page model. While the panel has the focus it
 * claims the clock keys before the window's shortcuts, and the model decides what each key does.
 * `refresh` pulls the texts from the model, so the owner has to call it as time passes. The digits
 * shrink to fit the width, measured again when the text length or the panel size changes.
 */
#include "views/tools/stopwatch/stopwatch_clock_panel.h"

#include "ui/kit_style.h"
#include "views/tools/stopwatch/stopwatch_page_model.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace stopwatch_clock_panel {
namespace {

constexpr double kTimePoints = 76;
// The digits shrink to 0.4 of full size at most; in a still narrower panel they are cut off.
constexpr double kSmallestScale = 0.4;

// Has to list the same keys as `StopwatchPageModel::handleClockKey`. A key missing here could be
// taken by a window shortcut, and one listed only here would be kept from the shortcuts without
// effect.
bool isClockKey(const QKeyEvent* key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_R: return true;
    default: return false;
    }
}

} // namespace
} // namespace stopwatch_clock_panel

StopwatchClockPanel::StopwatchClockPanel(StopwatchPageModel& model, double zoom, QWidget* parent)
    : QFrame(parent), m_model(model), m_zoom(zoom)
{
    setObjectName(QStringLiteral("stopwatchClock"));
    setFocusPolicy(Qt::StrongFocus);
    // The outline drawn in paintEvent shows the focus.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    const int vertical = kit::zoomedPixels(14, zoom);
    layout->setContentsMargins(kit::zoomedPixels(8, zoom), vertical, kit::zoomedPixels(8, zoom), vertical);
    layout->setSpacing(kit::zoomedPixels(4, zoom));

    m_time = new QLabel(this);
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setTextFormat(Qt::PlainText);
    m_time->setMinimumWidth(1);
    // With the width ignored and a minimum of 1, a long time cannot force the panel wider;
    // `fitTime` shrinks the digits instead.
    m_time->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont timeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    timeFont.setPixelSize(kit::zoomedPixels(stopwatch_clock_panel::kTimePoints, zoom));
    timeFont.setBold(true);
    m_time->setFont(timeFont);
    layout->addWidget(m_time);

    m_hint = new QLabel(this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(m_hint, kit::secondaryText(palette()));
    layout->addWidget(m_hint);

    m_race = new QLabel(this);
    m_race->setAlignment(Qt::AlignCenter);
    m_race->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(m_race, kit::tertiaryText(palette()));
    layout->addWidget(m_race);
    refresh();
}

void StopwatchClockPanel::refresh()
{
    const QString text = m_model.clockText();
    m_time->setText(text);
    // The digits are fixed-width, so 00:03.99 and 00:04.00 need the same room and a tick costs no
    // new measurement. The starting length of -1 equals no text's length, which makes the first
    // call fit.
    if (text.size() != m_fittedLength)
        fitTime();
    m_hint->setText(m_model.hintText());
    m_race->setText(m_model.raceText());
    update();
}

void StopwatchClockPanel::fitTime()
{
    const int available = std::max(1, contentsRect().width() - layout()->contentsMargins().left() -
                                           layout()->contentsMargins().right());
    QFont font = m_time->font();
    const double full = kit::zoomed(stopwatch_clock_panel::kTimePoints, m_zoom);
    // Measuring starts from the full size, not the current one, so the digits can grow back when
    // the panel widens. At a full size of 76, a text 400 wide with 300 available scales by 0.75 to
    // 57 pixels.
    font.setPixelSize(int(full));
    const double width = QFontMetricsF(font).horizontalAdvance(m_time->text());
    const double scale = width > available ? std::max(stopwatch_clock_panel::kSmallestScale, available / width) : 1.0;
    font.setPixelSize(std::max(1, int(full * scale)));
    m_time->setFont(font);
    m_fittedLength = m_time->text().size();
}

bool StopwatchClockPanel::event(QEvent* event)
{
    // The clock's keys outrank any shortcut of the window while it has the
    // focus, so they always reach keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride &&
        stopwatch_clock_panel::isClockKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void StopwatchClockPanel::keyPressEvent(QKeyEvent* event)
{
    if (m_model.handleClockKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // Other keys go to the base class, so they can travel on to the parent widget.
    QFrame::keyPressEvent(event);
}

void StopwatchClockPanel::mousePressEvent(QMouseEvent* event)
{
    // A click only takes the focus; it neither starts nor stops the watch.
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void StopwatchClockPanel::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // The model has to know the focus before `refresh`, because the hint text depends on it. The
    // refresh also repaints the outline.
    m_model.setClockFocused(true);
    refresh();
}

void StopwatchClockPanel::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    m_model.setClockFocused(false);
    refresh();
}

void StopwatchClockPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const double line = focused ? 2.0 : 0.5;
    // The pen is centred on the path, so half its width would fall outside the panel. Insetting
    // the box by that half, 1 for the focused line of 2, keeps the outline whole.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, kit::cardBackground(palette()));
    painter.setPen(QPen(focused ? kit::accent(palette()) : kit::cardBorder(palette()), line));
    painter.drawPath(path);
}

void StopwatchClockPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The width may have changed while the text length has not, so `refresh` alone would not fit
    // the digits again.
    fitTime();
}

} // namespace qvl
