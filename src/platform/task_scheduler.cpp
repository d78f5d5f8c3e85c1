#include "platform/task_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace qvl {

namespace {

class TimerTask : public ScheduledTask {
public:
    TimerTask(std::chrono::milliseconds delay, std::function<void()> task)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [fn = std::move(task)] {
            // A copy, because the task may destroy this handle and with it
            // the connection that owns `fn`.
            auto run = fn;
            run();
        });
        m_timer->start(delay);
    }

    ~TimerTask() override
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->disconnect();
            // Later, not now: the handle may be destroyed from inside the
            // timer's own timeout signal.
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

class QtTaskScheduler : public TaskScheduler {
public:
    std::unique_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> task) override
    {
        return std::make_unique<TimerTask>(delay, std::move(task));
    }

    void post(std::function<void()> task) override
    {
        // Queued to the application object, which lives on the main thread,
        // whichever thread posts.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    }

    std::chrono::milliseconds elapsed() const override
    {
        return std::chrono::milliseconds(m_clock.elapsed());
    }

    QtTaskScheduler() { m_clock.start(); }

private:
    QElapsedTimer m_clock;
};

} // namespace

TaskScheduler& TaskScheduler::mainThread()
{
    static QtTaskScheduler scheduler;
    return scheduler;
}

} // namespace qvl
