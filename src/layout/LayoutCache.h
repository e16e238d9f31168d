#pragma once

#include <QTextLayout>

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace bw {

// The shaped layouts of the paragraphs used last, at most a given number: holding one more drops
// the one used longest ago. A paragraph keeps a ticket to its layout rather than the layout, so that
// dropping one costs the same however many paragraphs there are, and a paragraph may move or go
// without the cache hearing of it until its ticket is used or removed.
class LayoutCache {
public:
    // Moving a ticket leaves an empty one behind: one layout has one holder.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept { *this = std::move(other); }
        Ticket& operator=(Ticket&& other) noexcept
        {
            m_slot = std::exchange(other.m_slot, kNoSlot);
            m_generation = other.m_generation;
            return *this;
        }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

    private:
        friend class LayoutCache;
        static constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t m_slot = kNoSlot;
        std::uint32_t m_generation = 0;
    };

    explicit LayoutCache(size_t capacity);

    size_t size() const { return m_size; }
    // Holds the layout as the one used last, dropping the one used longest ago past the capacity.
    // The ticket it answers replaces the holder's old one, which it must have removed.
    Ticket hold(std::unique_ptr<QTextLayout> layout);
    // The ticket's layout, now the one used last; nullptr when it has been dropped.
    QTextLayout* use(const Ticket& ticket);
    // Drops the ticket's layout, if it still holds it, and empties the ticket.
    void remove(Ticket& ticket);
    void clear();

private:
    static constexpr std::uint32_t kNone = Ticket::kNoSlot;

    struct Slot {
        std::unique_ptr<QTextLayout> layout;
        // Counts the layouts the slot has held, so that the ticket of one dropped finds nothing.
        std::uint32_t generation = 0;
        // Neighbours in the order of use; free slots chain through older.
        std::uint32_t newer = kNone;
        std::uint32_t older = kNone;
    };

    bool holds(const Ticket& ticket) const;
    void unlink(std::uint32_t slot);
    void linkNewest(std::uint32_t slot);
    void free(std::uint32_t slot);

    size_t m_capacity;
    size_t m_size = 0;
    std::vector<Slot> m_slots;
    std::uint32_t m_newest = kNone;
    std::uint32_t m_oldest = kNone;
    std::uint32_t m_free = kNone;
};

} // namespace bw
