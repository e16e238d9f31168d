/*
 * Serves the parser's allocation callbacks by advancing an offset through the newest of a list of
 * malloc blocks. The callbacks find their arena through a thread-local pointer that the
 * constructor sets and the destructor puts back, so arenas on one thread must end in the reverse
 * order of their creation. Only the latest allocation can give its space back early; the rest
 * waits for the destructor.
 */
#include "document/markdown/ParseArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace bw {

namespace {

// Each allocation is preceded by its size; both keep the alignment malloc gives.
constexpr size_t alignment = alignof(std::max_align_t);
constexpr size_t headerSize = alignment;
constexpr size_t firstBlock = 64 * 1024;
constexpr size_t largestBlock = 1024 * 1024;
// Larger requests would overflow once their header and alignment are added.
constexpr size_t largestRequest = std::numeric_limits<size_t>::max() - 2 * headerSize;

size_t aligned(size_t bytes)
{
    // Rounds up to a multiple of the alignment: where that is 16, a request of 20 becomes 32 and
    // takes 48 with its header.
    return (bytes + alignment - 1) / alignment * alignment;
}

size_t& sizeOf(void* pointer)
{
    return *reinterpret_cast<size_t*>(static_cast<std::byte*>(pointer) - headerSize);
}

// The parser's allocator calls carry no context: they reach the arena of the parse running on
// their thread.
thread_local ParseArena* t_current = nullptr;

} // namespace

ParseArena::ParseArena()
    : m_outer(t_current)
{
    t_current = this;
}

ParseArena::~ParseArena()
{
    t_current = m_outer;
    for (std::byte* block : m_blocks)
        std::free(block);
}

cmark_mem* ParseArena::mem()
{
    static cmark_mem current{&ParseArena::callocCurrent, &ParseArena::reallocCurrent, &ParseArena::freeCurrent};
    return &current;
}

bool ParseArena::takeBlock(size_t atLeast)
{
    const size_t grown = m_capacity == 0 ? firstBlock : std::min(m_capacity * 2, largestBlock);
    const size_t capacity = std::max(grown, atLeast);
    auto* block = static_cast<std::byte*>(std::malloc(capacity));
    if (!block)
        return false;
    // What was left of the previous block is not used again, since offsets count in the newest
    // block only.
    m_blocks.push_back(block);
    m_used = 0;
    m_capacity = capacity;
    return true;
}

void* ParseArena::allocate(size_t bytes)
{
    if (bytes > largestRequest)
        return nullptr;
    const size_t needed = headerSize + aligned(bytes);
    if (m_used + needed > m_capacity && !takeBlock(needed))
        return nullptr;
    std::byte* start = m_blocks.back() + m_used + headerSize;
    m_used += needed;
    m_last = start;
    sizeOf(start) = bytes;
    return start;
}

void* ParseArena::reallocate(void* pointer, size_t bytes)
{
    if (!pointer)
        return allocate(bytes);
    if (bytes > largestRequest)
        return nullptr;
    const size_t old = sizeOf(pointer);
    if (pointer == m_last) {
        const size_t start = size_t(m_last - m_blocks.back()) - headerSize;
        if (start + headerSize + aligned(bytes) <= m_capacity) {
            m_used = start + headerSize + aligned(bytes);
            sizeOf(pointer) = bytes;
            return pointer;
        }
    }
    // Otherwise the contents move, even to shrink. On failure the result is null and the old
    // allocation stays valid.
    void* moved = allocate(bytes);
    if (moved)
        std::memcpy(moved, pointer, std::min(old, bytes));
    return moved;
}

void ParseArena::release(void* pointer)
{
    if (pointer && pointer == m_last) {
        m_used = size_t(m_last - m_blocks.back()) - headerSize;
        // The allocation before this one is not recorded, so a second release in a row reclaims
        // nothing.
        m_last = nullptr;
    }
}

void* ParseArena::callocCurrent(size_t count, size_t size)
{
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size)
        return nullptr;
    void* pointer = t_current->allocate(count * size);
    // Blocks come from malloc and released space is handed out again, so the zeros must be written
    // here.
    if (pointer)
        std::memset(pointer, 0, count * size);
    return pointer;
}

void* ParseArena::reallocCurrent(void* pointer, size_t bytes)
{
    return t_current->reallocate(pointer, bytes);
}

void ParseArena::freeCurrent(void* pointer)
{
    t_current->release(pointer);
}

} // namespace bw
