#include "views/training/season/season_plan_build_runner.h"

#include "analysis/practice/season_plan_builder.h"
#include "store/store_face.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace qvl {

SeasonPlanBuildRunner::SeasonPlanBuildRunner(Builder builder, QObject* parent)
    : QObject(parent), m_builder(std::move(builder))
{
    if (!m_builder)
        m_builder = [](const SeasonSetup& setup, const std::vector<MainSetTemplate>& templates) {
            return SeasonPlanBuilder::build(setup, templates);
        };
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

SeasonPlanBuildRunner::~SeasonPlanBuildRunner()
{
    // The workers hold only copies, but the watchers are our children: let
    // the workers end before they go.
    m_quitting = true;
    waitForAll();
}

SeasonPlanBuildRunner& SeasonPlanBuildRunner::shared()
{
    static QPointer<SeasonPlanBuildRunner> runner;
    if (!runner)
        runner = new SeasonPlanBuildRunner({}, QCoreApplication::instance());
    return *runner;
}

void SeasonPlanBuildRunner::start(StoreFace& store, const QUuid& planID, const SeasonSetup& setup,
                                  const std::vector<MainSetTemplate>& templates, QPointer<QObject> page,
                                  std::function<void(bool stored)> finished)
{
    auto* watcher = new QFutureWatcher<SeasonPlan>(this);
    QPointer<StoreFace> target(&store);
    // A switch to another database makes this result stale.
    auto stale = std::make_shared<bool>(false);
    const QMetaObject::Connection switched =
        connect(&store, &StoreFace::databaseSwitched, watcher, [stale] { *stale = true; });
    ++m_running;
    connect(watcher, &QFutureWatcher<SeasonPlan>::finished, this,
            [this, watcher, target, planID, stale, switched, page, finished = std::move(finished)] {
                --m_running;
                disconnect(switched);
                watcher->deleteLater();
                if (m_quitting || *stale || !target || watcher->future().resultCount() == 0) {
                    if (!m_quitting && page && finished)
                        finished(false);
                    return;
                }
                const std::vector<PlannedWeek> weeks = watcher->future().result().weeks;
                // The record is read when the edit runs: setup edits made
                // during the build stay, only the weeks are replaced. A plan
                // deleted meanwhile gets nothing, the step is still recorded.
                const bool stored = target->mutate(QStringLiteral("Build Season Plan"), [&](TeamDatabase& db) {
                    for (SeasonPlanRecord& plan : db.seasonPlans) {
                        if (plan.id == planID) {
                            plan.weeks = weeks;
                            plan.updatedAt = QDateTime::currentDateTime();
                            break;
                        }
                    }
                });
                // A refused edit has been reported by the store.
                if (page && finished)
                    finished(stored);
            });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), m_builder, setup, templates));
}

void SeasonPlanBuildRunner::waitForAll()
{
    for (auto* watcher : findChildren<QFutureWatcher<SeasonPlan>*>())
        watcher->waitForFinished();
}

} // namespace qvl
