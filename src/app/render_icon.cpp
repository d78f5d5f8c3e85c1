// Build tool: draws a vector picture into a square PNG of the given edge,
// for the icon theme's fixed-size entries.
//   qvl_render_icon <picture.svg> <edge> <out.png>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int edge = args.size() == 4 ? args[2].toInt(&ok) : 0;
    if (!ok || edge < 1 || edge > 4096) {
        std::fprintf(stderr, "usage: qvl_render_icon <picture.svg> <edge 1-4096> <out.png>\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "qvl_render_icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, edge, edge));
    painter.end();
    if (!image.save(args[3], "PNG")) {
        std::fprintf(stderr, "qvl_render_icon: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
