#pragma once

namespace bw::MemoryReuse {

// Keeps the large blocks a parse, a styling pass or an export frees for the next one, instead of
// handing them back to the system and faulting fresh pages in again. Call it first thing in main.
void keepFreedBlocks();

} // namespace bw::MemoryReuse
