#pragma once

// Keys that are IDs in the wire's form (upper-case digits, 8-4-4-4-12), read
// as IDs: a batch of arriving swims asks of every local swim whether its ID
// is a known key, and reading tens of thousands of key texts for that, batch
// after batch, cost more than the rest of the batch.

#include "sync/state/sync_ledger.h"

#include <QString>
#include <QStringView>
#include <QUuid>
#include <QtGlobal>

#include <algorithm>
#include <compare>
#include <optional>
#include <vector>

namespace qvl {

// An ID as two numbers that order as its bytes do, and so as its text in
// wire form.
struct WireOrderID {
    quint64 high = 0;
    quint64 low = 0;

    static WireOrderID of(const QUuid& id)
    {
        quint64 low = 0;
        for (const uchar byte : id.data4)
            low = (low << 8) | byte;
        return WireOrderID{(quint64(id.data1) << 32) | (quint64(id.data2) << 16) | id.data3, low};
    }
    QUuid uuid() const
    {
        return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56), uchar(low >> 48),
                     uchar(low >> 40), uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8),
                     uchar(low));
    }
    auto operator<=>(const WireOrderID&) const = default;
};

// The ID of a text exactly as wireUuidText writes one; none for any other
// text (lower-case digits, braces, another length).
std::optional<WireOrderID> wireOrderIDIn(QStringView text);

// IDs in order, found by their first bits and then by halving the few that
// share them: asked about every local swim of a batch, and halving all of
// them took as long as reading the keys.
class WireIDSet {
public:
    WireIDSet() : WireIDSet(std::vector<WireOrderID>()) {}
    // `ids` in order.
    explicit WireIDSet(std::vector<WireOrderID> ids);
    bool contains(const WireOrderID& id) const
    {
        const size_t group = size_t(id.high >> m_shift);
        return std::binary_search(m_ids.begin() + m_starts[group], m_ids.begin() + m_starts[group + 1], id);
    }
    size_t size() const { return m_ids.size(); }

private:
    std::vector<WireOrderID> m_ids;
    std::vector<quint32> m_starts;
    int m_shift = 63;
};

// The keys of the entries that are IDs in wire form, in order. What each part
// of the map's keys reads as is kept from one call to the next (for any map,
// on any thread) while the part lives: a ledger changed by a batch shares all
// but the parts the batch touched with the one before, and only those are
// read again. Reads the map alone, which the caller holds for the call.
std::vector<WireOrderID> wireIDKeysOf(const SharedMap<QString, SyncLedgerEntry>& entries);

} // namespace qvl
