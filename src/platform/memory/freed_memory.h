#pragma once

// Keeping what the program frees from staying resident: sync reads payloads
// of tens of megabytes on the pool's threads, page after page.

namespace qvl {

// Sets the C library's allocator, once for the process, to give memory it is
// handed back to the system soon. Left to itself it raises the size from
// which a block is mapped on its own, and the size of free memory a thread's
// arena keeps, to whatever was last freed (up to 32 and 64 MB): after one
// 16 MB payload, every arena a worker touched kept tens of megabytes
// resident that nothing held, page after page, and a trim never reaches the
// free top of a thread's arena. Does nothing with another allocator.
void returnFreedMemoryPromptly();

// Hands back to the system the free pages the allocator holds in every
// arena (a walk over all of them: for after large work, not after each
// record).
void returnFreedMemoryNow();

} // namespace qvl
