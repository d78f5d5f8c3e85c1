#pragma once

// One record fetched from iCloud, ready for a dataset adapter. Only records
// this version can read become one: the engine makes it from a fetched record
// whose format it knows and whose payload decompresses.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qvl {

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

    bool operator==(const IncomingRecord&) const = default;
};

} // namespace qvl
