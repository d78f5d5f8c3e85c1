#pragma once

// The stopwatch's clock: the time in large fixed-width digits, the keyboard
// hint and the race number on a rounded card. It takes the keyboard focus
// (shown by its own outline, never the style's focus rectangle) and, while
// it has it, drives the watch with Return, Space and "r". It is a frame and
// not a button, so Space can never "press" it.

#include <QFrame>

class QLabel;

namespace qvl {

class StopwatchPageModel;

class StopwatchClockPanel : public QFrame {
    Q_OBJECT
public:
    StopwatchClockPanel(StopwatchPageModel& model, double zoom, QWidget* parent = nullptr);

    // Rereads the time, the hint and the race number.
    void refresh();
    QLabel* timeLabel() const { return m_time; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* raceLabel() const { return m_race; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTime();

    StopwatchPageModel& m_model;
    double m_zoom;
    QLabel* m_time;
    QLabel* m_hint;
    QLabel* m_race;
    qsizetype m_fittedLength = -1;
};

} // namespace qvl
