#include "platform/memory/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <mutex>

namespace qvl {

namespace freed_memory {
namespace {

// Blocks from this size up are mapped on their own and unmapped when freed:
// a payload's text, its packed form and an answer's body never stay in an
// arena. Smaller ones (the nodes of a read tree) stay in the arenas.
constexpr int mappedFromBytes = 1024 * 1024;
// The free top of an arena past which it is given back when a block next
// to it is freed.
constexpr int keptTopBytes = 1024 * 1024;

} // namespace
} // namespace freed_memory

void returnFreedMemoryPromptly()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // Either setting fixes both thresholds where they are put.
        mallopt(M_MMAP_THRESHOLD, freed_memory::mappedFromBytes);
        mallopt(M_TRIM_THRESHOLD, freed_memory::keptTopBytes);
    });
#endif
}

void returnFreedMemoryNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace qvl
