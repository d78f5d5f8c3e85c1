#include "views/common/elided_label.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>

namespace qvl {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == m_full)
        return;
    m_full = text;
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    // The whole text's width rounded up: at the rounded width the eliding
    // measure, which counts the fractions, found the text a shade too wide
    // and cut a name that had the room ("Conway, Qui…").
    const QMargins margins = contentsMargins();
    const int whole = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_full))) + 1;
    return QSize(whole + margins.left() + margins.right(), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + margins.left() + margins.right(),
                 QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Until it is on screen a label has no width of its own yet: it holds the
    // whole text and shortens it when it is shown and laid out.
    const QString shown = isVisible() ? fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width())
                                      : m_full;
    if (shown != QLabel::text())
        QLabel::setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}

} // namespace qvl
