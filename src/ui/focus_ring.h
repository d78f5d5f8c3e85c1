#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QPalette;

namespace qvl {

// The ring drawn around the control that has the keyboard focus, in every
// window of the program: a rounded line of the palette's highlight colour
// just outside the control, so that where the keys go is plain in light and
// dark whatever the control draws itself (borderless buttons, links, list
// rows). One ring for the application; it follows the focus from control to
// control and window to window. Main thread only.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // Starts the ring for the application (once; later calls do nothing).
    static void install();
    // The application's ring; null before `install()`.
    static FocusRing* instance();

    // The control the ring surrounds, if any.
    QWidget* target() const { return m_target; }
    // The ring's colour in a palette.
    static QColor ringColor(const QPalette& palette);
    // Room the ring takes outside the control, and its line width.
    static constexpr int kGap = 3;
    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing();
    void follow(QWidget* focus);
    void place();

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace qvl
