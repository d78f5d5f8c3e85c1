#pragma once

// Application-wide: a mouse wheel or a touchpad scroll over a combo box, a
// spin box (date fields included) or a slider changes its value only while
// that control has the keyboard focus. Otherwise the scroll goes to the
// scroll area the control sits in, so that a form scrolled past its pickers
// moves and no value changes on the way. A scroll bar always takes the
// wheel.
//
// Such controls also stop taking the focus from the wheel itself (their
// policy becomes Qt::StrongFocus when they are first shown): a click or Tab
// gives them the focus, after which the wheel steps their value as before.
//
// One application event filter does this for every window. Installed once
// at launch; installing again does nothing. Main thread only.

#include <QObject>

class QWidget;

namespace qvl {

class WheelNeedsFocus : public QObject {
    Q_OBJECT
public:
    static void install();
    static bool isInstalled();

    // A control whose value the wheel steps (not a scroll bar).
    static bool stepsWithWheel(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WheelNeedsFocus() = default;
};

} // namespace qvl
