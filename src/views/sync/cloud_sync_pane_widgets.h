#pragma once

// The small widgets every section of the sync page is made of: labels of
// plain text, status symbols and the buttons of the page model's buttons.

#include "ui/page_buttons.h"
#include "views/sync/cloud_sync_button.h"
#include "views/sync/cloud_sync_pane_cards.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPalette;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qvl::cloud_sync_pane_widgets {

// The property that keeps a button's text as the page model wrote it.
inline constexpr char kButtonText[] = "cloudSyncButtonText";

// The page's zoom: the sections are made before they are placed in it.
extern double g_zoom;

QColor toneColor(CloudSyncTone tone, const QPalette& palette);
QLabel* textLabel(const QString& text, const ZFont& font, QWidget* parent, std::optional<QColor> color = std::nullopt);
QLabel* secondaryLabel(const QString& text, TextStyle style, double size, QWidget* parent);
QLabel* symbolLabel(const QString& symbol, const QColor& color, double points, QWidget* parent);
// The text with its ampersands doubled, so that none becomes a shortcut.
QString buttonText(QString text);
QPushButton* makeButton(const CloudSyncButton& model, QWidget* parent, std::function<void()> action);
QHBoxLayout* buttonRow(QVBoxLayout* column);

} // namespace qvl::cloud_sync_pane_widgets
