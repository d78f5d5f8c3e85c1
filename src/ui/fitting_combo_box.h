#pragma once

// A combo box that asks its layout for the room to show its current text
// whole. A combo sized to its minimum contents length (so that a long meet
// name never widens the page) otherwise stays that narrow even where the
// row beside it is empty, and cuts the name it shows. The minimum stays the
// minimum contents length: a tight row still shrinks it.

#include <QComboBox>

namespace qvl {

class FittingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FittingComboBox(QWidget* parent = nullptr);

    // The larger of what the size adjust policy asks and the current text's
    // whole width.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text the last size hint measured. Pickers refill and choose with
    // their signals blocked, so a change of text is also caught when drawn.
    mutable QString m_measured;
};

} // namespace qvl
