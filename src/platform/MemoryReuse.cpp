#include "platform/MemoryReuse.h"

#include <malloc.h>

namespace bw::MemoryReuse {

void keepFreedBlocks()
{
    // The allocator's default maps every block over 128 KB on its own and unmaps it when freed,
    // and gives the top of the heap back past 128 KB: a long document's tree, text and layout
    // blocks were mapped and faulted in afresh at every parse and export. Blocks up to the
    // allocator's largest threshold now come from the heap, which keeps up to 64 MB free.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace bw::MemoryReuse
