#pragma once

// The one writer of payloads. Members come out sorted and numbers in one
// form, so the same item always gives the same bytes: the ledger's hashes and
// byte comparisons rely on that. Records' dates are written by their own JSON
// coders in the form payloads use (UTC, whole seconds, "Z").

#include "sync/wire/wire_json.h"

#include <QByteArray>

#include <optional>

namespace qvl {

class SyncJSONEncoder {
public:
    QByteArray encode(const WireJSON& value) const { return value.write(); }

    // None when the record's coder refuses it.
    template <JsonCodable T>
    std::optional<QByteArray> encode(const T& record) const
    {
        const auto value = WireJSON::fromRecord(record);
        if (!value)
            return std::nullopt;
        return value->write();
    }
};

// A new encoder for payloads, one per call.
inline SyncJSONEncoder makeSyncJSONEncoder()
{
    return SyncJSONEncoder{};
}

} // namespace qvl
