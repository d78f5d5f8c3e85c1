/*
 * Turns the page model's buttons, tones and texts into the Qt widgets that the sync page's
 * sections are assembled from. Text labels go through one function that forces plain text, and
 * buttons through one that doubles ampersands and wires the click. The functions keep nothing
 * between calls; the one shared value is the zoom, which sizes the symbols.
 */
#include "views/sync/cloud_sync_pane_widgets.h"

#include "ui/brand_palette.h"
#include "ui/kit_style.h"
#include "ui/page_buttons.h"
#include "ui/symbol_icon.h"
#include "ui/zoomed_modifiers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace qvl::cloud_sync_pane_widgets {

QColor toneColor(CloudSyncTone tone, const QPalette& palette)
{
    switch (tone) {
    case CloudSyncTone::teal: return kit::accent(palette);
    case CloudSyncTone::amber: return kit::warning(palette);
    case CloudSyncTone::coral: return brandCoral().resolved(palette);
    case CloudSyncTone::red: return kit::isDark(palette) ? onNavyRed() : QColor(208, 49, 45);
    case CloudSyncTone::secondary: return kit::secondaryText(palette);
    }
    // Reached only by a value that none of the cases names, since each case returns.
    return palette.color(QPalette::WindowText);
}

// A wrapping label of plain text: texts here may hold names from other
// devices and files.
QLabel* textLabel(const QString& text, const ZFont& font, QWidget* parent, std::optional<QColor> color)
{
    QLabel* label = pageLabel(text, font, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (color)
        kit::setTextColor(label, *color);
    return label;
}

QLabel* secondaryLabel(const QString& text, TextStyle style, double size, QWidget* parent)
{
    return textLabel(text, pageFont(style, size), parent, kit::secondaryText(parent->palette()));
}

// Read when a symbol label is made, which then has a fixed size, so it must be set before the
// sections are built; a later change leaves existing symbols as they are.
double g_zoom = 1.0;

QLabel* symbolLabel(const QString& symbol, const QColor& color, double points, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const int size = kit::zoomedPixels(points, g_zoom);
    label->setPixmap(symbolPixmap(symbol, QSize(size, size), color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QString buttonText(QString text)
{
    // "Backup & Restore" becomes "Backup && Restore", which Qt draws with one ampersand and no
    // shortcut.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

QPushButton* makeButton(const CloudSyncButton& model, QWidget* parent, std::function<void()> action)
{
    QPushButton* button = model.role == CloudSyncButtonRole::destructive
                              ? kit::destructiveButton(buttonText(model.text), parent)
                              : new QPushButton(buttonText(model.text), parent);
    // The undoubled text, so a button can be found by the model's own wording.
    button->setProperty(kButtonText, model.text);
    ZoomedFont::apply(button, pageFont(TextStyle::body, 13));
    button->setEnabled(model.enabled);
    // Qt makes buttons in a dialog auto-default by itself; switching that off keeps Return from
    // pressing a button the model did not choose.
    button->setAutoDefault(model.isDefault);
    button->setDefault(model.isDefault);
    if (!model.help.isEmpty())
        button->setToolTip(model.help.toHtmlEscaped());
    if (!model.symbol.isEmpty())
        button->setIcon(symbolIcon(model.symbol, button->palette()));
    // The button is also the connection's context, so the action is released with it.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        // The action may rebuild the page, this button with it, later.
        if (action)
            action();
    });
    return button;
}

QHBoxLayout* buttonRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    return row;
}

} // namespace qvl::cloud_sync_pane_widgets
