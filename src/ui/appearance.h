#pragma once

#include "ui/ui_scale.h"

#include <QPalette>
#include <QString>

#include <optional>

namespace qvl {

// Colour schemes on this platform: the Fusion style with an explicit light
// and an explicit dark palette. "system" takes the desktop's palette as it
// was when the application first applied a scheme (start-up). Every palette
// carries the brand tint as its highlight colour.

QPalette lightPalette();
QPalette darkPalette();

// The desktop's palette at start-up, with the brand tint.
QPalette systemPalette();

// The palette of a scheme; none is the system's.
QPalette paletteForScheme(std::optional<ColorScheme> scheme);

// Makes the scheme named by `scheme` ("dark", "light", anything else: the
// system's) the application's: Fusion style and that palette on the
// application and on every top-level window. Does nothing when there is no
// widget application.
void applyAppearanceScheme(const QString& scheme);

} // namespace qvl
