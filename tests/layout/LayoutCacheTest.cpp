#include "layout/LayoutCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>

namespace bw {
namespace {

std::unique_ptr<QTextLayout> someLayout()
{
    return std::make_unique<QTextLayout>(QStringLiteral("text"));
}

TEST(LayoutCache, KeepsTheLayoutsUsedLastAndDropsTheOneUsedLongestAgo)
{
    LayoutCache cache(3);
    std::vector<LayoutCache::Ticket> tickets(5);
    std::vector<QTextLayout*> layouts(5);
    for (size_t i = 0; i < 3; ++i) {
        auto layout = someLayout();
        layouts[i] = layout.get();
        tickets[i] = cache.hold(std::move(layout));
    }
    EXPECT_EQ(cache.size(), 3u);
    // Using the first makes the second the one used longest ago.
    EXPECT_EQ(cache.use(tickets[0]), layouts[0]);
    tickets[3] = cache.hold(someLayout());
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.use(tickets[1]), nullptr);
    EXPECT_EQ(cache.use(tickets[0]), layouts[0]);
    EXPECT_EQ(cache.use(tickets[2]), layouts[2]);
    // The dropped layout's place goes to a new one, which the old ticket does not find.
    tickets[4] = cache.hold(someLayout());
    EXPECT_EQ(cache.use(tickets[1]), nullptr);
    EXPECT_EQ(cache.use(tickets[3]), nullptr);
    EXPECT_NE(cache.use(tickets[4]), nullptr);
}

TEST(LayoutCache, RemovingAndClearingMakeRoomAndEmptyTheTickets)
{
    LayoutCache cache(2);
    LayoutCache::Ticket first = cache.hold(someLayout());
    LayoutCache::Ticket second = cache.hold(someLayout());
    cache.remove(first);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.use(first), nullptr);
    // Removing again, or removing an empty ticket, changes nothing.
    cache.remove(first);
    LayoutCache::Ticket none;
    cache.remove(none);
    EXPECT_EQ(cache.size(), 1u);
    LayoutCache::Ticket third = cache.hold(someLayout());
    EXPECT_NE(cache.use(second), nullptr);
    EXPECT_NE(cache.use(third), nullptr);

    // A moved ticket holds the layout alone: removing the one moved from drops nothing.
    LayoutCache::Ticket moved = std::move(second);
    cache.remove(second);
    EXPECT_NE(cache.use(moved), nullptr);

    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    LayoutCache::Ticket after = cache.hold(someLayout());
    EXPECT_EQ(cache.use(moved), nullptr);
    EXPECT_EQ(cache.use(third), nullptr);
    EXPECT_NE(cache.use(after), nullptr);
}

// Random uses, holds and removals by many holders agree with a plain list in the order of use.
TEST(LayoutCache, FollowsTheOrderOfUseThroughRandomTraffic)
{
    constexpr size_t capacity = 8;
    LayoutCache cache(capacity);
    std::vector<LayoutCache::Ticket> tickets(30);
    std::map<size_t, QTextLayout*> held;
    std::list<size_t> byUse;
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
        const size_t holder = random() % tickets.size();
        const bool cached = held.contains(holder);
        byUse.remove(holder);
        if (random() % 4 == 0) {
            cache.remove(tickets[holder]);
            held.erase(holder);
        } else if (cached) {
            ASSERT_EQ(cache.use(tickets[holder]), held[holder]) << step;
            byUse.push_back(holder);
        } else {
            ASSERT_EQ(cache.use(tickets[holder]), nullptr) << step;
            if (held.size() == capacity) {
                held.erase(byUse.front());
                byUse.pop_front();
            }
            auto layout = someLayout();
            held[holder] = layout.get();
            tickets[holder] = cache.hold(std::move(layout));
            byUse.push_back(holder);
        }
        ASSERT_EQ(cache.size(), held.size()) << step;
    }
}

} // namespace
} // namespace bw
