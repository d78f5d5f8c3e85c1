#include "sync/state/wire_id_keys.h"

#include <array>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace qvl {

namespace wire_id_keys {
namespace {

// The value of each character as an upper-case hex digit; 16 for any other.
constexpr std::array<uchar, 128> wireHexDigits = [] {
    std::array<uchar, 128> values{};
    values.fill(16);
    for (int c = '0'; c <= '9'; ++c)
        values[size_t(c)] = uchar(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        values[size_t(c)] = uchar(c - 'A' + 10);
    return values;
}();

using Entries = SharedMap<QString, SyncLedgerEntry>;
using Part = Entries::Part;
using PartIDs = std::shared_ptr<const std::vector<WireOrderID>>;

// What one part's keys read as, with the part it was read from. The part is
// held weakly and told by its owner, not by its address: a part made later
// where a freed one was has an owner of its own (one held weakly is not
// freed), and so is never taken for the part that was read.
struct ReadPart {
    std::weak_ptr<const Part::element_type> part;
    PartIDs ids;
};

struct Memo {
    std::mutex lock;
    std::unordered_map<const void*, ReadPart> parts;
};

Memo& memo()
{
    static Memo kept;
    return kept;
}

bool isPart(const ReadPart& read, const Part& part)
{
    return !read.part.owner_before(part) && !part.owner_before(read.part);
}

PartIDs idsOfPart(const Part& part)
{
    auto ids = std::make_shared<std::vector<WireOrderID>>();
    for (const auto& [key, entry] : *part) {
        if (const auto id = wireOrderIDIn(key))
            ids->push_back(*id);
    }
    return ids;
}

// Each part at `unread` read into `read`: on several threads when there are
// many keys to read (the first batch after the ledger was loaded).
void readParts(const std::vector<Part>& parts, const std::vector<size_t>& unread, std::vector<PartIDs>& read)
{
    size_t keys = 0;
    for (const size_t at : unread)
        keys += parts[at]->size();
    constexpr size_t perThread = 4096;
    const size_t threads = std::clamp<size_t>(keys / perThread, 1, 8);
    const size_t step = (unread.size() + threads - 1) / threads;
    const auto readRange = [&](size_t from, size_t to) {
        for (size_t u = from; u < to; ++u)
            read[unread[u]] = idsOfPart(parts[unread[u]]);
    };
    std::vector<std::future<void>> running;
    for (size_t from = step; from < unread.size(); from += step) {
        const size_t to = std::min(unread.size(), from + step);
        try {
            running.push_back(std::async(std::launch::async, readRange, from, to));
        } catch (const std::system_error&) {
            running.push_back(std::async(std::launch::deferred, readRange, from, to));
        }
    }
    readRange(0, std::min(unread.size(), step));
    for (std::future<void>& part : running)
        part.get();
}

} // namespace
} // namespace wire_id_keys

// Read a digit at a time, with no branch for what it is: this is asked of
// every key of a large ledger the first time it is read.
std::optional<WireOrderID> wireOrderIDIn(QStringView text)
{
    using wire_id_keys::wireHexDigits;
    if (text.size() != 36)
        return std::nullopt;
    const char16_t* c = text.utf16();
    if (c[8] != u'-' || c[13] != u'-' || c[18] != u'-' || c[23] != u'-')
        return std::nullopt;
    uint invalid = 0;
    const auto digits = [c, &invalid](quint64 value, qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to; ++at) {
            const char16_t ch = c[at];
            const uint digit = ch < 128 ? wireHexDigits[ch] : 16u;
            invalid |= digit;
            value = (value << 4) | (digit & 15u);
        }
        return value;
    };
    // The groups of digits are 8-4-4-4-12: the first three make the high
    // half, the last two the low one.
    const quint64 high = digits(digits(digits(0, 0, 8), 9, 13), 14, 18);
    const quint64 low = digits(digits(0, 19, 23), 24, 36);
    if (invalid & 16u)
        return std::nullopt;
    return WireOrderID{high, low};
}

WireIDSet::WireIDSet(std::vector<WireOrderID> ids) : m_ids(std::move(ids))
{
    int bits = 1;
    while (bits < 20 && (size_t(1) << bits) < m_ids.size())
        ++bits;
    m_shift = 64 - bits;
    const size_t groups = size_t(1) << bits;
    m_starts.resize(groups + 1);
    size_t at = 0;
    for (size_t group = 0; group < groups; ++group) {
        m_starts[group] = quint32(at);
        while (at < m_ids.size() && (m_ids[at].high >> m_shift) == group)
            ++at;
    }
    m_starts[groups] = quint32(m_ids.size());
}

std::vector<WireOrderID> wireIDKeysOf(const SharedMap<QString, SyncLedgerEntry>& entries)
{
    using namespace wire_id_keys;
    std::vector<Part> parts;
    entries.forEachPart([&parts](Part part) { parts.push_back(std::move(part)); });
    std::vector<PartIDs> read(parts.size());
    std::vector<size_t> unread;
    Memo& kept = memo();
    {
        const std::lock_guard<std::mutex> held(kept.lock);
        for (size_t p = 0; p < parts.size(); ++p) {
            const auto it = kept.parts.find(parts[p].get());
            if (it != kept.parts.end() && isPart(it->second, parts[p]))
                read[p] = it->second.ids;
            else
                unread.push_back(p);
        }
    }
    readParts(parts, unread, read);
    {
        const std::lock_guard<std::mutex> held(kept.lock);
        // What was read of parts no map holds any more goes: the memo holds
        // no more than the parts alive.
        for (auto it = kept.parts.begin(); it != kept.parts.end();) {
            if (it->second.part.expired())
                it = kept.parts.erase(it);
            else
                ++it;
        }
        for (const size_t p : unread)
            kept.parts.insert_or_assign(parts[p].get(), ReadPart{parts[p], read[p]});
    }
    size_t total = 0;
    for (const PartIDs& ids : read)
        total += ids->size();
    std::vector<WireOrderID> out;
    out.reserve(total);
    for (const PartIDs& ids : read)
        out.insert(out.end(), ids->begin(), ids->end());
    // Key texts in wire form sort as their IDs do; a map whose order were
    // ever otherwise costs a sort, not a wrong answer.
    if (!std::is_sorted(out.begin(), out.end()))
        std::sort(out.begin(), out.end());
    return out;
}

} // namespace qvl
