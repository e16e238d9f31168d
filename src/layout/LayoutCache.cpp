/*
 * Keeps layouts in a vector of slots threaded by two index lists: the order of use, from m_newest
 * to m_oldest, and the free slots from m_free. hold() and use() bring a slot to the newest end,
 * and free() moves one to the free list and raises its generation, which turns tickets given out
 * for it stale.
 */
#include "layout/LayoutCache.h"

#include <algorithm>

namespace bw {

// With a capacity of 0, hold() would take the empty cache for full and free kNone.
LayoutCache::LayoutCache(size_t capacity)
    : m_capacity(std::max<size_t>(capacity, 1))
{
}

LayoutCache::Ticket LayoutCache::hold(std::unique_ptr<QTextLayout> layout)
{
    // Evicting first puts the oldest slot on the free list, so it is reused below and m_slots
    // never outgrows the capacity.
    if (m_size == m_capacity)
        free(m_oldest);
    std::uint32_t slot = m_free;
    if (slot == kNone) {
        slot = std::uint32_t(m_slots.size());
        m_slots.emplace_back();
    } else {
        m_free = m_slots[slot].older;
    }
    m_slots[slot].layout = std::move(layout);
    linkNewest(slot);
    ++m_size;
    Ticket ticket;
    ticket.m_slot = slot;
    ticket.m_generation = m_slots[slot].generation;
    return ticket;
}

QTextLayout* LayoutCache::use(const Ticket& ticket)
{
    if (!holds(ticket))
        return nullptr;
    if (ticket.m_slot != m_newest) {
        unlink(ticket.m_slot);
        linkNewest(ticket.m_slot);
    }
    return m_slots[ticket.m_slot].layout.get();
}

void LayoutCache::remove(Ticket& ticket)
{
    if (holds(ticket))
        free(ticket.m_slot);
    ticket = Ticket{};
}

void LayoutCache::clear()
{
    // The generations go on, so that no ticket given out before finds a later layout.
    for (std::uint32_t slot = m_newest; slot != kNone;) {
        // Read before free(), which overwrites older with the free list's link.
        const std::uint32_t older = m_slots[slot].older;
        free(slot);
        slot = older;
    }
}

bool LayoutCache::holds(const Ticket& ticket) const
{
    return ticket.m_slot < m_slots.size() && m_slots[ticket.m_slot].generation == ticket.m_generation
        && m_slots[ticket.m_slot].layout;
}

void LayoutCache::unlink(std::uint32_t slot)
{
    Slot& s = m_slots[slot];
    (s.newer == kNone ? m_newest : m_slots[s.newer].older) = s.older;
    (s.older == kNone ? m_oldest : m_slots[s.older].newer) = s.newer;
    s.newer = s.older = kNone;
}

void LayoutCache::linkNewest(std::uint32_t slot)
{
    Slot& s = m_slots[slot];
    s.newer = kNone;
    s.older = m_newest;
    (m_newest == kNone ? m_oldest : m_slots[m_newest].newer) = slot;
    m_newest = slot;
}

void LayoutCache::free(std::uint32_t slot)
{
    unlink(slot);
    Slot& s = m_slots[slot];
    s.layout.reset();
    ++s.generation;
    s.older = m_free;
    m_free = slot;
    --m_size;
}

} // namespace bw
