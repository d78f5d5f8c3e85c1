#include "views/performance/performance_widgets.h"

#include "app/symbol_icon.h"
#include "app/zoomed_font.h"
#include "app/zoomed_modifiers.h"
#include "model/localization.h"
#include "ui/kit_style.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace qvl {

namespace {

// Glyphs for the symbols the shipped icon set has no picture of.
QString standInGlyph(const QString& symbol)
{
    static const QHash<QString, QString> glyphs{
        {QStringLiteral("plus"), QStringLiteral("+")},
        {QStringLiteral("minus"), QStringLiteral("−")},
        {QStringLiteral("plus.circle"), QStringLiteral("⊕")},
        {QStringLiteral("minus.circle"), QStringLiteral("⊖")},
        {QStringLiteral("plus.square.on.square"), QStringLiteral("⧉")},
        {QStringLiteral("rectangle.on.rectangle.slash"), QStringLiteral("⊘")},
        {QStringLiteral("sparkle.magnifyingglass"), QStringLiteral("✦")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("✓")},
    };
    return glyphs.value(symbol, QStringLiteral("•"));
}

QPixmap glyphPixmap(const QString& glyph, const QColor& color)
{
    const int edge = 32;
    QPixmap pixmap(edge, edge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, edge, edge), Qt::AlignCenter, glyph);
    return pixmap;
}

} // namespace

QIcon performanceIcon(const QString& symbol, const QPalette& palette)
{
    QIcon icon = symbolIcon(symbol, palette);
    if (!icon.isNull())
        return icon;
    const QString glyph = standInGlyph(symbol);
    icon.addPixmap(glyphPixmap(glyph, palette.color(QPalette::Active, QPalette::WindowText)), QIcon::Normal);
    icon.addPixmap(glyphPixmap(glyph, palette.color(QPalette::Disabled, QPalette::WindowText)), QIcon::Disabled);
    return icon;
}

QToolButton* symbolButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(performanceIcon(symbol, parent ? parent->palette() : QPalette()));
    button->setObjectName(symbol);
    if (!help.isEmpty()) {
        button->setToolTip(localized(help));
        button->setAccessibleName(localized(help));
    } else {
        button->setAccessibleName(symbol);
    }
    return button;
}

QLabel* captionLabel(const QString& text, double size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    ZFont font = ZFont::textStyle(TextStyle::caption);
    font.size = size;
    font.base.setPointSizeF(size);
    ZoomedFont::apply(label, font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kit::secondaryText(pal));
    label->setPalette(pal);
    return label;
}

} // namespace qvl
