#pragma once

#include "platform/task_scheduler.h"

#include <QFrame>

#include <chrono>

class QLabel;
class QProgressBar;

namespace qvl {

class StoreFace;

// The card at the top of the main window that says what whole-document work
// the store is doing ("Saving “Team”…") with a busy bar. It appears only when
// the work lasts longer than half a second, so quick saves do not flash it,
// and goes as soon as the work is done.
//
// Place it as a child of the widget it floats over (not in a layout): it
// keeps itself centred at that widget's top edge. Main thread only.
class DocumentProgress : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowDelay{500};

    DocumentProgress(StoreFace& store, TaskScheduler& scheduler = TaskScheduler::mainThread(),
                     QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void workChanged();
    void appear();
    void place();

    StoreFace& m_store;
    OneShotTimer m_delay;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
};

} // namespace qvl
