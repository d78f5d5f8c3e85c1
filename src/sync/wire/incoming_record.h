#pragma once

// One record fetched from iCloud, ready for a dataset adapter. Only records
// this version can read become one: the engine makes it from a fetched record
// whose format it knows and whose payload decompresses.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace qvl {

class WireJSON;

struct IncomingRecord {
    // The part of the record name after the first "_".
    QString key;
    // The payload's JSON text.
    QByteArray payload;
    // The compressed payload exactly as it arrived.
    QByteArray compressedPayload;
    // The record's server fields in the cloud backend's own archive form:
    // stored and handed back so a later save carries the server's change
    // tag, never read here.
    std::optional<QByteArray> systemFields;
    // When the item was last edited on the device that wrote it (else the
    // server's modification date, else the distant past).
    QDateTime modifiedAt;
    std::optional<QDateTime> serverModifiedAt;
    // `payload` already read, off the interface thread, when it was made
    // from a fetched record; none otherwise (the reader then reads it). A
    // copy of what the bytes say, so it takes no part in comparisons.
    std::shared_ptr<const WireJSON> parsed;
    // About what `parsed` takes in memory (0 without it), for the bounds of
    // what arrived and is held before it is applied.
    qint64 parsedBytes = 0;
    // The change tag of this computer's own save that this version was made
    // without, when the backend could accept both (see CloudRecord).
    std::optional<QString> overlookedOwnTag;
    // The latest own save this version was made on, then (see CloudRecord).
    std::optional<QString> ownTagMadeOn;
    // The change tag of another computer's version whose edit this one
    // replaced: its writer settled a conflict with that version in its own
    // favour. None from writers that name none.
    std::optional<QString> replacedTag;

    bool operator==(const IncomingRecord& other) const
    {
        return key == other.key && payload == other.payload && compressedPayload == other.compressedPayload
            && systemFields == other.systemFields && modifiedAt == other.modifiedAt
            && serverModifiedAt == other.serverModifiedAt && overlookedOwnTag == other.overlookedOwnTag
            && ownTagMadeOn == other.ownTagMadeOn && replacedTag == other.replacedTag;
    }
};

} // namespace qvl
