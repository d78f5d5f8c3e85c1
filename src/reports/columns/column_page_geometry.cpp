/*
 * Derives the page in the constructor, where each length builds on those set above it; the scale
 * and band functions then only read them.
 */
#include "reports/columns/column_page_geometry.h"

#include <algorithm>
#include <cmath>

namespace qvl {

ColumnPageGeometry::ColumnPageGeometry(int columns, bool landscape, QSizeF paper)
{
    columnCount = std::clamp(columns, 2, 3);
    bodyScale = columns > 2 ? 0.64 : 0.8;
    double shorter = std::min(paper.width(), paper.height());
    double longer = std::max(paper.width(), paper.height());
    // Written as a negation so that a NaN side also falls back to Letter.
    if (!(shorter >= 100)) {
        shorter = 612;
        longer = 792;
    }
    pageWidth = landscape ? longer : shorter;
    pageHeight = landscape ? shorter : longer;
    contentWidth = pageWidth - 2 * sideMargin;
    columnWidth = (contentWidth - gutter * (columnCount - 1)) / columnCount;
    pitch = columnWidth + gutter;
    headerLayoutWidth = int(std::floor(contentWidth));
    // Letter portrait in two columns: (552 - 14) / 2 = 269 points, and 269 / 0.8 rounds down to
    // 336 pixels.
    bodyLayoutWidth = int(std::floor(columnWidth / bodyScale));
    widestBodyLayout = int(std::floor(columnWidth / narrowestScale));
}

double ColumnPageGeometry::drawingScale(double bodyPageWidth) const
{
    if (!(bodyPageWidth > 0))
        return bodyScale;
    // A body wider than its column is shrunk to fit, but a narrow one is not enlarged.
    return std::min(columnWidth / bodyPageWidth, bodyScale);
}

double ColumnPageGeometry::firstBandHeight(double headerHeight, double scale) const
{
    return (pageHeight - topMargin - (headerHeight + topMargin)) / scale;
}

double ColumnPageGeometry::laterBandHeight(double scale) const
{
    return (pageHeight - 2 * topMargin) / scale;
}

} // namespace qvl
