#pragma once

// The page of a column print: paper, margins, columns, how wide the header
// and the body are laid out and how much of the body each band holds. Lengths
// are PDF points; layout widths are CSS pixels.

#include <QSizeF>

namespace qvl {

struct ColumnPageGeometry {
    // `paper` in points (either orientation); a paper whose smaller side is
    // under 100 is taken as US Letter.
    ColumnPageGeometry(int columns, bool landscape, QSizeF paper);

    static constexpr double sideMargin = 30;
    static constexpr double topMargin = 36; // also the bottom margin
    static constexpr double gutter = 14;
    // The narrowest scale a too-wide body may be drawn at.
    static constexpr double narrowestScale = 0.4;

    int columnCount;         // 2 or 3
    double bodyScale;        // 0.8 for two columns, 0.64 for three
    double pageWidth;
    double pageHeight;
    double contentWidth;
    double columnWidth;
    double pitch;            // column width + gutter
    int headerLayoutWidth;
    int bodyLayoutWidth;
    int widestBodyLayout;

    double columnLeft(int column) const { return sideMargin + column * pitch; }
    // Layout pixels to points for a body laid out `bodyPageWidth` wide.
    double drawingScale(double bodyPageWidth) const;
    // Band heights in layout pixels: the first page under a header `h` high,
    // and every later page.
    double firstBandHeight(double headerHeight, double scale) const;
    double laterBandHeight(double scale) const;
};

} // namespace qvl
