#pragma once

// A bar's row of two parts: first the pickers that show a chosen name, then
// the controls. The parts stand side by side while the pickers' names fit
// whole beside the controls at their least; in a narrower bar the controls
// go onto a line of their own below the pickers, so that no name is cut to
// keep one line. The pickers keep the width their names ask for; the
// controls take the rest of their line. Main thread only.

#include <QObject>

class QBoxLayout;
class QHBoxLayout;
class QWidget;

namespace qvl {

class FoldingBarRow : public QObject {
    Q_OBJECT
public:
    // `lines` is the layout set on `bar` (its margins stay); the two parts
    // are added to it.
    FoldingBarRow(QWidget* bar, QBoxLayout* lines);

    QHBoxLayout* pickers() const { return m_pickers; }
    QHBoxLayout* controls() const { return m_controls; }
    // Whether the controls stand below the pickers.
    bool isFolded() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QWidget* m_bar;
    QBoxLayout* m_lines;
    QHBoxLayout* m_pickers;
    QHBoxLayout* m_controls;
};

} // namespace qvl
