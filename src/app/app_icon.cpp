#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The picture is linked in from a static library: it is registered here,
// before its first use, rather than left to the linker's whim.
static void initBrandResources()
{
    Q_INIT_RESOURCE(brand);
}

namespace qvl {

QList<int> applicationIconSizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QIcon applicationIcon()
{
    static const bool initialised = (initBrandResources(), true);
    Q_UNUSED(initialised);
    QSvgRenderer renderer(QStringLiteral(":/brand/quorvel.svg"));
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (const int edge : applicationIconSizes()) {
        QPixmap pixmap(edge, edge);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, edge, edge));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace qvl
