/*
 * Provides the shared queue for sync files and starts background jobs on Qt's global thread pool.
 */
#include "platform/async/files_queue.h"

#include "platform/async/background.h"

namespace qvl {

SerialQueue& syncFilesQueue()
{
    static SerialQueue queue(QStringLiteral("app.quorvel.CloudSync.files"));
    return queue;
}

namespace async_detail {

namespace {

class LowPriorityJob : public QRunnable {
public:
    explicit LowPriorityJob(std::function<void()> job) : m_job(std::move(job)) { setAutoDelete(true); }
    void run() override
    {
        QThread* thread = QThread::currentThread();
        const auto before = thread->priority();
        thread->setPriority(QThread::LowPriority);
        m_job();
        // Pool threads are reused, so the earlier priority is put back for the next job;
        // setPriority does not accept InheritPriority, hence NormalPriority in that case.
        thread->setPriority(before == QThread::InheritPriority ? QThread::NormalPriority : before);
    }

private:
    std::function<void()> m_job;
};

} // namespace

void startInPool(std::function<void()> job)
{
    QThreadPool::globalInstance()->start(new LowPriorityJob(std::move(job)));
}

} // namespace async_detail

} // namespace qvl
