#pragma once
// The label of the place-and-score buttons of the swim and diving results
// panes: "Place & score" with the numbered-list symbol.

class QAbstractButton;

namespace qvl {

// Puts the label on the button ("&" doubled, so it shows as written).
void applyPlaceAndScoreLabel(QAbstractButton* button);

} // namespace qvl
