/*
 * Drives a column of paragraph heights through random edits and compares its answers with a simple
 * model. Each step changes one height or splices a run, applies the same edit to a plain vector,
 * then compares tops and the paragraph found at a given y. The first test computes the expected
 * values by adding up the vector, the second by assigning it to a new column. Fixed seeds repeat
 * the same edits on each run, and the step number in a failure message tells where they diverged.
 */
#include "layout/ParagraphHeights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace bw {
namespace {

// Random sets and splices over many blocks, checked against plain sums (the heights are
// multiples of a half, so every sum is exact).
TEST(ParagraphHeights, TopsAndParagraphsAtYMatchPlainSums)
{
    std::mt19937 random(5);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Gives 0, 10.5, 21 or 31.5, so paragraphs without height occur often.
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
            // The position may equal the size, which makes the splice an append. The removed count
            // is cut to what is left after it.
            const int first = pick(size + 1);
            const int removed = std::min(pick(4), size - first);
            // Up to 149 heights go in at a time until the column reaches 600, then at most 3, so
            // it grows quickly and afterwards changes little in size.
            std::vector<qreal> inserted(size_t(pick(size < 600 ? 150 : 4)));
            for (qreal& height : inserted)
                height = someHeight();
            heights.splice(size_t(first), size_t(removed), inserted);
            model.erase(model.begin() + first, model.begin() + first + removed);
            model.insert(model.begin() + first, inserted.begin(), inserted.end());
        }
        ASSERT_EQ(heights.size(), model.size());
        // One entry longer than the model: entry i is the top of paragraph i and the last is the
        // total height.
        std::vector<qreal> tops(model.size() + 1, 0);
        for (size_t i = 0; i < model.size(); ++i)
            tops[i + 1] = tops[i] + model[i];
        for (size_t i = 0; i <= model.size(); i += 1 + size_t(pick(40)))
            ASSERT_EQ(heights.top(i), tops[i]) << "top of " << i << " at step " << step;
        ASSERT_EQ(heights.total(), tops.back());
        if (model.empty())
            continue;
        for (int probe = 0; probe < 5; ++probe) {
            // Ranges from 10 above the column to just past its end, so both out-of-range sides are
            // probed.
            const qreal y = qreal(pick(int(tops.back()) + 20)) - 10;
            size_t expected = 0;
            // Expects the last paragraph whose top is at or above y, held to the first and last.
            // For heights 10.5, 0 and 21, y 10.5 gives index 2, passing over the paragraph without
            // height.
            while (expected + 1 < model.size() && tops[expected + 1] <= y)
                ++expected;
            ASSERT_EQ(heights.indexAt(y), expected) << "y " << y << " at step " << step;
        }
    }
}

// Heights with no exact binary sum, changed in place and spliced around a wandering point as
// typing moves through a column: every top and every paragraph at y equal those of the same
// heights assigned afresh, bit for bit.
TEST(ParagraphHeights, TopsEqualAFreshColumnsWhateverTheEditsBefore)
{
    std::mt19937 random(11);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // The smallest height is 17.3 / 7, about 2.47, so none is zero here.
    const auto someHeight = [&] { return 17.3 * qreal(1 + pick(5)) / 7 + 0.1 * qreal(pick(3)); };
    std::vector<qreal> model(300);
    for (qreal& height : model)
        height = someHeight();
    ParagraphHeights heights;
    heights.assign(model);
    int point = 150;
    for (int step = 0; step < 600; ++step) {
        // Moves at most 20 places either way. At the end of the column there is no height to set,
        // so the step becomes a splice.
        point = std::clamp(point + pick(41) - 20, 0, int(model.size()));
        if (pick(3) == 0 && point < int(model.size())) {
            model[size_t(point)] = someHeight();
            heights.set(size_t(point), model[size_t(point)]);
        } else {
            const int removed = std::min(pick(3), int(model.size()) - point);
            // Every fiftieth step may insert up to 199 heights, the others at most 2.
            std::vector<qreal> inserted(size_t(pick(step % 50 == 0 ? 200 : 3)));
            for (qreal& height : inserted)
                height = someHeight();
            heights.splice(size_t(point), size_t(removed), inserted);
            model.erase(model.begin() + point, model.begin() + point + removed);
            model.insert(model.begin() + point, inserted.begin(), inserted.end());
        }
        ParagraphHeights fresh;
        fresh.assign(model);
        ASSERT_EQ(heights.size(), model.size());
        for (size_t i = 0; i <= model.size(); ++i)
            ASSERT_EQ(heights.top(i), fresh.top(i)) << "top of " << i << " at step " << step;
        for (size_t i = 0; i < model.size(); i += 1 + size_t(pick(20))) {
            ASSERT_EQ(heights[i], model[i]);
            // Probes each boundary exactly and 0.01 to either side, where a rounding difference in
            // a top would pick the neighbouring paragraph. For the first paragraph the lower probe
            // lies above the column.
            for (const qreal y : {fresh.top(i), fresh.top(i) - 0.01, fresh.top(i) + 0.01})
                ASSERT_EQ(heights.indexAt(y), fresh.indexAt(y)) << "y " << y << " at step " << step;
        }
    }
}

} // namespace
} // namespace bw
