/*
 * Keeps a page's body in step with zoom and palette by replacing it whole, and paints the rows of
 * side lists. A change only schedules a rebuild; rebuild then reads the zoom, makes a new body
 * through buildBody and fills it through refresh. The constructor builds nothing, so the page is
 * empty until the first rebuild. A delegate's zoom is fixed when it is made, so a new zoom needs a
 * new delegate.
 */
#include "ui/table_page_frame.h"

#include "ui/kit_style.h"
#include "ui/zoom_environment.h"

#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace qvl {

TablePageFrame::TablePageFrame(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

int TablePageFrame::px(double points) const
{
    return kit::zoomedPixels(points, m_zoom);
}

void TablePageFrame::rebuild()
{
    // Read before buildBody, since px sizes everything by this value.
    m_zoom = ZoomEnvironment::zoom(this);
    delete m_body;
    // No refresh reaches a half-made body.
    m_body = nullptr;
    QWidget* body = buildBody();
    layout()->addWidget(body);
    m_body = body;
    refresh();
}

void TablePageFrame::refresh()
{
    if (!m_body || m_refreshing)
        return;
    m_refreshing = true;
    refreshPage();
    m_refreshing = false;
}

QListWidget* TablePageFrame::sideList(const QString& objectName, double width, QStyledItemDelegate* delegate,
                                      QWidget* parent) const
{
    auto* list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setFixedWidth(px(width));
    list->setFrameShape(QFrame::NoFrame);
    // setItemDelegate does not take ownership; the parent is what frees the delegate with its
    // list.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    return list;
}

bool TablePageFrame::event(QEvent* event)
{
    // An event that leaves this page's zoom as it was must not cost it its body.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom)
        m_rebuildLater.schedule();
    return QWidget::event(event);
}

void TablePageFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_rebuildLater.schedule();
}

void SideListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem face = option;
    initStyleOption(&face, index);
    // initStyleOption fills in the item's text, so it is cleared afterwards; otherwise the style
    // would draw it beneath the page's own texts.
    face.text.clear();
    if (QStyle* style = option.widget ? option.widget->style() : nullptr)
        style->drawControl(QStyle::CE_ItemViewItem, &face, painter, option.widget);
    painter->save();
    // The cell holds references to option and index, so a paint function must not keep it after
    // returning.
    m_paintTexts(painter, SideListCell{option, index, bool(option.state & QStyle::State_Selected), m_zoom});
    painter->restore();
}

QSize SideListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    return {kit::zoomedPixels(m_width, m_zoom), m_rowHeight(m_zoom)};
}

int SideListCell::px(double points) const
{
    return kit::zoomedPixels(points, zoom);
}

QColor SideListCell::textColor() const
{
    return option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
}

QColor SideListCell::secondaryColor() const
{
    return selected ? option.palette.color(QPalette::HighlightedText) : kit::secondaryText(option.palette);
}

} // namespace qvl
