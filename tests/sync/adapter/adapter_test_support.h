#pragma once

// What the adapter tests share: one computer's side with its adapters, a
// manual scheduler to run the adapters' tasks on, and small records.

#include "sync/mappings/mapped_adapters.h"
#include "sync/wire/payload_packing.h"

#include "support/sync_loopback.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace qvl::test {

inline const QUuid F1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000F1"));
inline const QUuid F2 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000F2"));
inline const QUuid F3 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000F3"));

inline Facility facility(const QUuid& id, const QString& name, const QString& notes = QString())
{
    Facility f;
    f.id = id;
    f.name = name;
    f.notes = notes;
    f.lanes = 8;
    return f;
}

// The facility payload as the phone app writes it, with extra members.
inline QByteArray facilityPayload(const QUuid& id, const QString& name, const QString& notes = QString(),
                                  const QString& extra = QString())
{
    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(uuidText(id)));
    o.emplace(QStringLiteral("name"), WireJSON(name));
    o.emplace(QStringLiteral("location"), WireJSON(QString()));
    o.emplace(QStringLiteral("notes"), WireJSON(notes));
    if (!extra.isEmpty())
        o.emplace(QStringLiteral("color"), WireJSON(extra));
    return WireJSON(std::move(o)).write();
}

inline TeamDatabase databaseWithFacilities(const QList<Facility>& facilities)
{
    TeamDatabase db;
    db.facilities = facilities;
    return db;
}

// The facilities mapping counting the payloads it reads (on any thread),
// and listing one key of no facility after the others.
struct CountingFacilitiesMapping : FacilitiesSyncMapping {
    static inline std::atomic<int> decodes{0};
    static inline QString ghostKey;

    QStringList localKeys(SyncContext& context) const
    {
        QStringList keys = FacilitiesSyncMapping::localKeys(context);
        if (!ghostKey.isEmpty())
            keys.append(ghostKey);
        return keys;
    }
    std::optional<Facility> decodeItem(const WireJSON& payload, const QString& key,
                                       const std::optional<Facility>& existing, SyncContext& context) const
    {
        ++decodes;
        return FacilitiesSyncMapping::decodeItem(payload, key, existing, context);
    }
};

// Runs the adapter's task until its comparison on the worker has finished
// and the step after it waits on the scheduler, not yet run.
template <typename T>
std::shared_ptr<TaskOutcome<T>> startUntilResumptionWaits(ManualScheduler& scheduler, Task<T> task)
{
    auto out = std::make_shared<TaskOutcome<T>>();
    (void)spawn(nullptr, captureOutcome(std::move(task), out), scheduler);
    scheduler.runUntilIdle();
    QElapsedTimer clock;
    clock.start();
    while (scheduler.pendingCount() == 0 && !out->done && clock.elapsed() < 20'000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return out;
}

template <typename T>
T finish(ManualScheduler& scheduler, const std::shared_ptr<TaskOutcome<T>>& out)
{
    pumpUntil(scheduler, [&out] { return out->done; });
    if (out->error)
        std::rethrow_exception(out->error);
    return std::move(*out->value);
}

} // namespace qvl::test
