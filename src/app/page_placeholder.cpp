/*
 * Shows a page as two centred labels, its symbol above its title, held in the middle by equal
 * stretches. The title's font is handed over once, but the symbol is a pixmap made for one size,
 * one colour and one pixel ratio, so it is drawn again when the zoom, the palette or the parent
 * changes.
 */
#include "app/page_placeholder.h"

#include "ui/brand_palette.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace {

constexpr double kSymbolSize = 44;

} // namespace

PagePlaceholder::PagePlaceholder(SidebarItem page, QWidget* parent)
    : QWidget(parent), m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(1);
    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_symbol);
    m_title = new QLabel(sidebarItemTitle(page), this);
    m_title->setAlignment(Qt::AlignCenter);
    ZoomedFont::apply(m_title, ZFont::textStyle(TextStyle::title2));
    layout->addWidget(m_title);
    layout->addStretch(1);
    setAccessibleName(sidebarItemTitle(page));
    updateSymbol();
}

bool PagePlaceholder::event(QEvent* event)
{
    // The base class goes first, so that the symbol is drawn from the state it leaves behind.
    const bool handled = QWidget::event(event);
    if (event->type() == ZoomEnvironment::changeEventType() || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::ParentChange)
        updateSymbol();
    return handled;
}

void PagePlaceholder::updateSymbol()
{
    // At a zoom of 1.25 the edge is 44 × 1.25 = 55.
    const int edge = int(std::lround(kSymbolSize * ZoomEnvironment::zoom(this)));
    m_symbol->setPixmap(symbolPixmap(sidebarItemSystemImage(m_page), QSize(edge, edge),
                                     secondaryTextColor(palette()), devicePixelRatioF()));
}

} // namespace qvl
