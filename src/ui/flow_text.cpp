/*
 * Builds the whole tag display in the constructor: the items are cut into rows, each row becomes a
 * horizontal line of labels, and the lines are stacked. Nothing is rebuilt afterwards, so other
 * items or another zoom need a new widget.
 */
#include "ui/flow_text.h"

#include "ui/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qvl {

namespace flow_text {
namespace {

// One tag: the text on a capsule filled with a faint shade of the text colour.
class Tag : public QLabel {
public:
    Tag(const QString& text, double zoom, QWidget* parent) : QLabel(parent)
    {
        // Set ahead of the text so that an item containing markup is shown literally.
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(kit::font(kit::calloutSize, zoom));
        const int h = kit::zoomedPixels(8, zoom);
        const int v = kit::zoomedPixels(3, zoom);
        setContentsMargins(h, v, h, v);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = kit::tertiaryText(palette());
        fill.setAlphaF(0.3 * 0.45);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, fill);
        // QLabel paints with its own painter and a widget allows only one active at a time, so
        // this one ends first; the fill goes below the text.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace
} // namespace flow_text

FlowText::FlowText(const QStringList& items, double zoom, QWidget* parent) : QWidget(parent), m_items(items)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kit::zoomedPixels(4, zoom));
    for (const QStringList& row : rows(items)) {
        auto* line = new QHBoxLayout();
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kit::zoomedPixels(6, zoom));
        for (const QString& item : row)
            line->addWidget(new flow_text::Tag(item, zoom, this), 0, Qt::AlignVCenter);
        line->addStretch(1);
        stack->addLayout(line);
    }
    if (items.isEmpty())
        hide();
}

QList<QStringList> FlowText::rows(const QStringList& items)
{
    QList<QStringList> out;
    // mid() stops at the end of the list, so 8 items give a row of 6 and one of 2; an empty list
    // gives no rows.
    for (qsizetype at = 0; at < items.size(); at += itemsPerRow)
        out.append(items.mid(at, itemsPerRow));
    return out;
}

} // namespace qvl
