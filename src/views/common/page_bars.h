#pragma once

// The small parts pages build their header and footer bars from, zoomed
// with the page.

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace qvl {

// The page's own layout: its parts stacked edge to edge.
QVBoxLayout* stackedPageLayout(QWidget* page);
// The row of a bar, padded 8 points on every edge.
QHBoxLayout* paddedBarRow(QWidget* bar);
// A label for counts and summaries: caption text of 10 points in the
// secondary colour, shown as plain text.
QLabel* captionLabel(QWidget* parent);

} // namespace qvl
