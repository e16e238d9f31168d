#pragma once

#include <cmark-gfm.h>

#include <cstddef>
#include <vector>

namespace bw {

// Memory for one parse of a few blocks, as a keystroke's: the parser's many small allocations come
// from a few large blocks and go back together when the arena does. In a long document's
// fragmented heap, taking them one by one from the allocator cost a keystroke more than the
// parse itself. The parser made with mem() is used and freed on the arena's thread while it lives.
// The library's own arena is one for the whole process, and parses run side by side on threads.
class ParseArena {
public:
    ParseArena();
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    cmark_mem* mem();

private:
    void* allocate(size_t bytes);
    void* reallocate(void* pointer, size_t bytes);
    void release(void* pointer);
    bool takeBlock(size_t atLeast);

    static void* callocCurrent(size_t count, size_t size);
    static void* reallocCurrent(void* pointer, size_t bytes);
    static void freeCurrent(void* pointer);

    std::vector<std::byte*> m_blocks;
    size_t m_used = 0;
    size_t m_capacity = 0;
    // The latest allocation, which alone can grow or be given back in place.
    std::byte* m_last = nullptr;
    ParseArena* m_outer = nullptr;
};

} // namespace bw
