/*
 * Holds one content widget at its own size in the top-left corner, while the pane itself puts no
 * size limits on the split.
 */
#include "ui/stable_split_pane.h"

#include <QVBoxLayout>

namespace qvl {

StableSplitPane::StableSplitPane(QWidget* content, QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(0, 0);
    if (content)
        setContent(content);
}

void StableSplitPane::setContent(QWidget* content)
{
    // takeAt hands over the item but not its widget; deleteLater lets old content finish an event
    // it is still handling.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_layout->addWidget(content, 0, Qt::AlignTop | Qt::AlignLeft);
}

} // namespace qvl
