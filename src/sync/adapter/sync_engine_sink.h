#pragma once

// What the dataset adapters tell the sync engine that owns them. There is no
// engine object for the whole process: whoever makes a set of adapters hands
// them the engine (or, in tests, a recorder) through this interface.

#include "sync/wire/sync_dataset.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace qvl {

// A message about sync for the user.
struct SyncNotice {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    QDateTime date;
    // News that is good (sync turned on): told without a warning sign.
    bool isGoodNews = false;

    bool operator==(const SyncNotice&) const = default;
};

class SyncEngineSink {
public:
    virtual ~SyncEngineSink() = default;
    // The open database dropped records of the dataset when it was read:
    // its deletions are held back (recorded once).
    virtual void markSuspect(SyncDataset dataset) = 0;
    // The dataset's identifier map does not agree with the cloud: nothing of
    // it is sent, received or deleted until the user decides.
    virtual void reportUnreadableIDMap(SyncDataset dataset) = 0;
    // Kept among the recent notices without being shown.
    virtual void recordNotice(const SyncNotice& notice) = 0;
    // Every device the data is shared with is a computer (the phone app
    // syncs only through iCloud): asked when the adapters are made, which
    // happens again after the service is changed.
    virtual bool sharedByComputersOnly() const { return false; }
};

} // namespace qvl
