#include "ui/fitting_combo_box.h"

#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace qvl {

FittingComboBox::FittingComboBox(QWidget* parent) : QComboBox(parent)
{
    // Another current item, or a new text for it, asks for other room.
    connect(this, &QComboBox::currentIndexChanged, this, &QWidget::updateGeometry);
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::updateGeometry);
}

void FittingComboBox::paintEvent(QPaintEvent* event)
{
    if (currentText() != m_measured)
        updateGeometry();
    QComboBox::paintEvent(event);
}

QSize FittingComboBox::sizeHint() const
{
    m_measured = currentText();
    const QSize asked = QComboBox::sizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    // A space's width to spare: the style rounds the field it draws in.
    QSize text(metrics.horizontalAdvance(currentText()) + metrics.horizontalAdvance(QLatin1Char(' ')),
               metrics.height());
    if (!option.currentIcon.isNull())
        text.rwidth() += iconSize().width() + 4;
    const QSize whole = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
    return {std::min(std::max(asked.width(), whole.width()), maximumWidth()), asked.height()};
}

} // namespace qvl
