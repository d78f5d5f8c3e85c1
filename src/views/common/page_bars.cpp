/*
 * Makes the layouts and the caption label that page bars are put together from, each created with
 * the given widget as its Qt parent, which then owns it.
 */
#include "views/common/page_bars.h"

#include "ui/kit_style.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvl {

QVBoxLayout* stackedPageLayout(QWidget* page)
{
    // The layout installs itself on the page, so the page must not have one yet.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* paddedBarRow(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    ZoomedPadding::apply(bar, kAllEdges, 8);
    return row;
}

QLabel* captionLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    ZFont caption = ZFont::textStyle(TextStyle::caption);
    caption.size = 10;
    caption.base.setPixelSize(10);
    ZoomedFont::apply(label, caption);
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

} // namespace qvl
