#include "ui/folding_bar_row.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

namespace qvl {

FoldingBarRow::FoldingBarRow(QWidget* bar, QBoxLayout* lines)
    : QObject(bar), m_bar(bar), m_lines(lines), m_pickers(new QHBoxLayout), m_controls(new QHBoxLayout)
{
    m_pickers->setContentsMargins(0, 0, 0, 0);
    m_controls->setContentsMargins(0, 0, 0, 0);
    m_lines->setDirection(QBoxLayout::LeftToRight);
    m_lines->addLayout(m_pickers);
    // Aligned, the pickers take the width their names ask for and no more;
    // the controls' stretch takes the rest of the line.
    m_lines->setAlignment(m_pickers, Qt::AlignLeft);
    m_lines->addLayout(m_controls, 1);
    m_bar->installEventFilter(this);
}

bool FoldingBarRow::isFolded() const
{
    return m_lines->direction() == QBoxLayout::TopToBottom;
}

void FoldingBarRow::fit()
{
    const QMargins outer = m_bar->contentsMargins() + m_lines->contentsMargins();
    const int room = m_bar->width() - outer.left() - outer.right();
    // The controls at their least: their stretches give way and wrapping
    // texts break onto more lines.
    const int across = m_pickers->sizeHint().width() + m_lines->spacing() + m_controls->minimumSize().width();
    const auto direction = across <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_lines->direction() != direction)
        m_lines->setDirection(direction);
}

bool FoldingBarRow::eventFilter(QObject* watched, QEvent* event)
{
    // A new width, or a picker's new name. The bar's layout has taken the
    // event already; a change of direction leaves the bar's width as it is,
    // so the next layout request finds the same answer and this settles.
    if (watched == m_bar && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fit();
    return QObject::eventFilter(watched, event);
}

} // namespace qvl
