#pragma once

// Why the engine holds a dataset's next deletions for the user's decision:
// many items at once, a restore, or an identifier map that could not be read.

#include "model/json_coding.h"

#include <array>

namespace qvl {

enum class HeldDeletionReason { many, restore, unreadable };

template <>
struct EnumTraits<HeldDeletionReason> {
    static constexpr const char* typeName = "HeldDeletionReason";
    static constexpr std::array<EnumCase<HeldDeletionReason>, 3> cases{{
        {HeldDeletionReason::many, "many"},
        {HeldDeletionReason::restore, "restore"},
        {HeldDeletionReason::unreadable, "unreadable"},
    }};
};

} // namespace qvl
