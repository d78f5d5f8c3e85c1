/*
 * Turns a symbol name into a tinted picture: the name is looked up as an SVG resource, a cached
 * renderer draws it, and the drawn shape is filled with the wanted colour. symbolPixmap does all
 * the drawing; the icon engine behind symbolIcon picks the colour for the mode and calls it at the
 * size and scale asked for, so pictures are drawn afresh rather than stretched. The renderer cache
 * is a static without a lock, so callers must stay on one thread.
 */
#include "ui/symbol_icon.h"

#include "platform/symbol_icons.h"
#include "ui/kit_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside qvl.
static void initSymbolIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace qvl {

namespace {

QSvgRenderer* rendererFor(const QString& resource)
{
    // Parsed once per picture and kept for the process.
    static std::map<QString, std::unique_ptr<QSvgRenderer>> cache;
    auto it = cache.find(resource);
    if (it != cache.end())
        return it->second.get();
    // The resources must be registered before the first renderer opens its file; the static makes
    // this happen once, at the first cache miss.
    static const bool initialised = (initSymbolIconResources(), true);
    Q_UNUSED(initialised);
    auto renderer = std::make_unique<QSvgRenderer>(resource);
    QSvgRenderer* raw = renderer.get();
    // The raw pointer stays good after the move: the map owns the renderer and nothing erases
    // entries. A renderer that failed to load is kept too, so symbolPixmap checks isValid each
    // time.
    cache.emplace(resource, std::move(renderer));
    return raw;
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color, QColor disabled)
        : m_name(std::move(name)), m_color(color), m_disabled(disabled)
    {
        // The colour's own alpha is scaled, not replaced: 1.0 becomes 0.4, and 0.5 becomes 0.2.
        if (!m_disabled.isValid()) {
            m_disabled = m_color;
            m_disabled.setAlphaF(m_color.alphaF() * 0.4f);
        }
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, symbolPixmap(m_name, rect.size(), colorFor(mode), dpr));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return symbolPixmap(m_name, size, colorFor(mode));
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return symbolPixmap(m_name, size, colorFor(mode), scale);
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }
    QString key() const override { return QStringLiteral("qvl-symbol"); }
    QString iconName() override { return m_name; }

    bool isNull() override { return symbolIconResource(m_name).isEmpty(); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        return mode == QIcon::Disabled ? m_disabled : m_color;
    }

    QString m_name;
    QColor m_color;
    QColor m_disabled;
};

} // namespace

QPixmap symbolPixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio)
{
    const QString resource = symbolIconResource(name);
    if (resource.isEmpty() || size.isEmpty())
        return {};
    QSvgRenderer* renderer = rendererFor(resource);
    if (!renderer->isValid())
        return {};
    // Rounded up so that no part pixel is lost: a width of 15 at a ratio of 1.5 is 22.5, giving 23
    // pixels.
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio)),
                       int(std::ceil(size.height() * devicePixelRatio)));
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        // Drawing is in real pixels, so this painter's scope must end before the ratio is set on
        // the pixmap.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Keep the picture square and centred in a non-square size.
        const int edge = std::min(pixels.width(), pixels.height());
        // A pixmap of 40 by 24 gives an edge of 24, placed at x 8, y 0.
        const QRect square((pixels.width() - edge) / 2, (pixels.height() - edge) / 2, edge, edge);
        renderer->render(&p, square);
        // The files are black; paint their shape in the wanted colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn scales the colour by the alpha already drawn, so smooth edges stay smooth and
        // empty pixels stay clear.
        p.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon symbolIcon(const QString& name, const QColor& color, const QColor& disabledColor)
{
    if (symbolIconResource(name).isEmpty())
        return {};
    return QIcon(new SymbolIconEngine(name, color, disabledColor));
}

QIcon symbolIcon(const QString& name, const QPalette& palette, QPalette::ColorRole role)
{
    return symbolIcon(name, palette.color(QPalette::Active, role),
                      palette.color(QPalette::Disabled, role));
}

void installKitSymbols()
{
    kit::setSymbolPainter([](QPainter& painter, const QString& name, const QColor& color, int size) {
        const QPixmap pixmap = symbolPixmap(name, QSize(size, size), color);
        if (pixmap.isNull())
            return false;
        painter.drawPixmap(0, 0, pixmap);
        return true;
    });
}

} // namespace qvl
