#pragma once

// Payloads travel and are stored packed: on a cloud record, in the ledger and
// in conflict copies, as a bare LZFSE stream of the JSON text (no header or
// size prefix of our own), which is what the phone app reads and writes.

#include "platform/lzfse.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace qvl {

QByteArray packSyncPayload(QByteArrayView json);

// The JSON text of a packed payload; none when the bytes do not decompress:
// malformed, truncated, or larger than `maxOutput` once unpacked. Callers
// treat none as a payload that cannot be read (the record is parked, a ledger
// entry counts as having no payload).
std::optional<QByteArray> unpackSyncPayload(QByteArrayView packed, qsizetype maxOutput = lzfseDefaultMaxOutput);

// The SHA-256 of the bytes (on the processor's SHA instructions where it
// has them): every payload a diff compares, and every shadow read, is
// hashed.
QByteArray sha256Of(QByteArrayView bytes);

} // namespace qvl
