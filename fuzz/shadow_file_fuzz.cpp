// The binary shadow file read from disk. Nothing may crash or allocate past
// the file's own size; whatever was read writes out and reads back equal;
// and a shadow read from it unpacks to exactly the size and hash the file
// stated, or reads as none.

#include "fuzz/fuzz_target.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/wire/payload_packing.h"

#include <utility>
#include <vector>

namespace shadow_file_fuzz {

// Shadows stating more than this are not unpacked: the cap itself is the
// lzfse target's to check.
constexpr qint64 maxUnpackedBytes = qint64(1) << 20;

} // namespace shadow_file_fuzz

QVL_FUZZ_TARGET(shadow_file)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const auto read = qvl::SyncShadowStore::decodeBinaryShadowFile(bytes);
    if (!read)
        return 0;
    std::vector<std::pair<QString, qvl::SyncShadowStore::SavedShadow>> saved;
    for (const auto& [key, shadow] : *read) {
        QVL_FUZZ_CHECK(shadow.bytes.isEmpty() && !shadow.packed.isEmpty() && shadow.hash.size() == 32);
        QVL_FUZZ_CHECK(shadow.size >= 0 && shadow.packed.size() < bytes.size());
        if (shadow.size <= shadow_file_fuzz::maxUnpackedBytes) {
            if (const auto payload = shadow.payload()) {
                QVL_FUZZ_CHECK(payload->size() == shadow.size);
                QVL_FUZZ_CHECK(qvl::sha256Of(*payload) == shadow.hash);
            }
        }
        saved.emplace_back(key, qvl::SyncShadowStore::SavedShadow{shadow.packed, shadow.hash, shadow.size});
    }
    // What was read is written whole (a file's shadows past the budget are
    // not among them) and reads back the same.
    const auto again = qvl::SyncShadowStore::decodeBinaryShadowFile(qvl::SyncShadowStore::encodeBinaryShadowFile(saved));
    QVL_FUZZ_CHECK(again.has_value() && again->size() == read->size());
    auto it = again->begin();
    for (const auto& [key, shadow] : *read) {
        QVL_FUZZ_CHECK(it->first == key && it->second.packed == shadow.packed && it->second.hash == shadow.hash
                       && it->second.size == shadow.size);
        ++it;
    }
    return 0;
}
