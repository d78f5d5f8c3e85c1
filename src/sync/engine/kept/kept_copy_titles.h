#pragma once

// A kept copy's title as the dataset's adapter gives it.

#include "sync/adapter/cloud_sync_adapter.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvl::kept_data_copies {

inline std::optional<QString> adapterTitle(CloudSyncAdapter* adapter, const QByteArray& payload)
{
    if (!adapter)
        return std::nullopt;
    try {
        return adapter->title(payload);
    } catch (...) {
        // A payload the adapter cannot read has no title.
        return std::nullopt;
    }
}

} // namespace qvl::kept_data_copies
