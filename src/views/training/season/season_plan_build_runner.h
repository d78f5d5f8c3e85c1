#pragma once

// Runs the season plan builder on a worker of the global thread pool and
// stores its weeks with the one edit "Build Season Plan". The runner, not
// the page, makes that edit, so a build whose page was closed meanwhile
// still lands; the page hears of the end only while it exists. A build
// started before the store switched to another database, or still running
// when the application quits, is dropped: its weeks belong to a database
// that is no longer open.

#include "model/season_plan_record.h"
#include "model/set_template.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <vector>

namespace qvl {

class StoreFace;

class SeasonPlanBuildRunner : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<SeasonPlan(const SeasonSetup&, const std::vector<MainSetTemplate>&)>;

    // `builder` runs on a worker thread with its own copies of the inputs;
    // by default the practice generator's season plan builder.
    explicit SeasonPlanBuildRunner(Builder builder = {}, QObject* parent = nullptr);
    ~SeasonPlanBuildRunner() override;

    // The application's runner, made on first use and owned by the
    // application object.
    static SeasonPlanBuildRunner& shared();

    // Builds from `setup` and `templates`, then stores the weeks into the
    // plan `planID` of `store`. Whenever the build ends, stored or dropped,
    // and `page` still exists, calls `finished` on the main thread with
    // whether the weeks were stored: a page waiting on a dropped build must
    // still leave its building state.
    void start(StoreFace& store, const QUuid& planID, const SeasonSetup& setup,
               const std::vector<MainSetTemplate>& templates, QPointer<QObject> page,
               std::function<void(bool stored)> finished);

    // Builds still running.
    int running() const { return m_running; }
    // Waits until every started build has ended (results are still delivered
    // through the event loop).
    void waitForAll();

private:
    Builder m_builder;
    int m_running = 0;
    bool m_quitting = false;
};

} // namespace qvl
