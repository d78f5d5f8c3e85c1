#pragma once

class QWidget;

namespace qvl {

// Keeps a purely decorative widget (the brand mark, the zoom badge) out of
// what assistive technology reads: its accessible interface reports it as
// invisible. Its children are unaffected.
void hideFromAccessibility(QWidget* widget);

// Whether `hideFromAccessibility` was applied to the widget.
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace qvl
