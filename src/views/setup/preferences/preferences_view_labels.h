#pragma once

// The two kinds of label every tab of the preferences page uses beside its
// fields: a caption under a card and a field's title.

#include <QString>

class QLabel;
class QWidget;

namespace qvl::preferences_view {

QLabel* caption(const QString& text, double zoom, QWidget* parent);
QLabel* text(const QString& words, double zoom, QWidget* parent);

} // namespace qvl::preferences_view
