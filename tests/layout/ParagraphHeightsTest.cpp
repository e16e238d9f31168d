#include "layout/ParagraphHeights.h"

#include <gtest/gtest.h>

#include <random>

namespace bw {
namespace {

// Random sets and splices over many blocks, checked against plain sums (the heights are
// multiples of a half, so every sum is exact).
TEST(ParagraphHeights, TopsAndParagraphsAtYMatchPlainSums)
{
    std::mt19937 random(5);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto someHeight = [&] { return qreal(pick(4)) * 10.5; };
    ParagraphHeights heights;
    std::vector<qreal> model;
    for (int step = 0; step < 400; ++step) {
        const int size = int(model.size());
        if (size > 0 && pick(2) == 0) {
            const int index = pick(size);
            model[index] = someHeight();
            heights.set(size_t(index), model[index]);
        } else {
            const int first = pick(size + 1);
            const int removed = std::min(pick(4), size - first);
            std::vector<qreal> inserted(size_t(pick(size < 600 ? 150 : 4)));
            for (qreal& height : inserted)
                height = someHeight();
            heights.splice(size_t(first), size_t(removed), inserted);
            model.erase(model.begin() + first, model.begin() + first + removed);
            model.insert(model.begin() + first, inserted.begin(), inserted.end());
        }
        ASSERT_EQ(heights.size(), model.size());
        std::vector<qreal> tops(model.size() + 1, 0);
        for (size_t i = 0; i < model.size(); ++i)
            tops[i + 1] = tops[i] + model[i];
        for (size_t i = 0; i <= model.size(); i += 1 + size_t(pick(40)))
            ASSERT_EQ(heights.top(i), tops[i]) << "top of " << i << " at step " << step;
        ASSERT_EQ(heights.total(), tops.back());
        if (model.empty())
            continue;
        for (int probe = 0; probe < 5; ++probe) {
            const qreal y = qreal(pick(int(tops.back()) + 20)) - 10;
            size_t expected = 0;
            while (expected + 1 < model.size() && tops[expected + 1] <= y)
                ++expected;
            ASSERT_EQ(heights.indexAt(y), expected) << "y " << y << " at step " << step;
        }
    }
}

} // namespace
} // namespace bw
