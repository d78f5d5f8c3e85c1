#pragma once

// Applying a batch of arrived changes to a list of the database whose records
// keep the phone's own IDs (only their references to other records are
// translated), as the practice mappings do.

#include "model/json_coding.h"
#include "sync/adapter/mac_sync_mapping.h"

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// Applies each change in turn to `list`. A key that is not an ID is passed
// over. A removal takes every record of that ID out. An upsert decodes the
// payload over the first record of that ID, given in the phone's form
// (`remoteForm(record)`), by `decode(payload, key, existing)`; `localize`
// then turns the decoded record's references into this computer's IDs, and
// it replaces that record, or is appended when no record has the ID. A
// payload that does not decode leaves the list as it was.
template <typename List, typename RemoteForm, typename Decode, typename Localize>
void applyByID(const std::vector<MacSyncChange>& changes, List& list, RemoteForm remoteForm, Decode decode,
               Localize localize)
{
    using Item = typename List::value_type;
    for (const MacSyncChange& change : changes) {
        const auto id = parseUuidText(change.key);
        if (!id)
            continue;
        if (!change.isUpsert()) {
            list.removeIf([&id](const Item& record) { return record.id == *id; });
            continue;
        }
        const List& stored = std::as_const(list);
        qsizetype at = -1;
        for (qsizetype i = 0; i < stored.size() && at < 0; ++i) {
            if (stored.at(i).id == *id)
                at = i;
        }
        std::optional<Item> existing;
        if (at >= 0)
            existing = remoteForm(stored.at(at));
        std::optional<Item> decoded = decode(change.remote, change.key, existing);
        if (!decoded)
            continue;
        localize(*decoded);
        if (at >= 0)
            list[at] = std::move(*decoded);
        else
            list.append(std::move(*decoded));
    }
}

} // namespace qvl
