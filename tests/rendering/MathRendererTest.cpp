#include "rendering/MathRenderer.h"

#include "rendering/ImageStore.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bw {
namespace {

// Builds a formula of exact size without typesetting. Its single black rule fills the whole box
// around a baseline at y = 0: box(10, 7, 3) covers y from -7 to 3, so any pixel inside the picture
// must be opaque.
math::MathBox box(qreal width, qreal ascent, qreal descent)
{
    math::MathBox formula;
    formula.width = width;
    formula.ascent = ascent;
    formula.descent = descent;
    formula.addRule(QRectF(0, -ascent, width, ascent + descent), Qt::black);
    return formula;
}

// Answers "bad" with an error and any other source with a 10 × (7 + 3) point formula, counting
// the calls.
struct FakeTypesetter {
    // Shared rather than held directly, because the renderer keeps the function while the test
    // goes on reading the count here.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

    MathRenderer::Typesetter function() const
    {
        // Copying the pointer into the lambda keeps the counter alive and leaves the function
        // independent of this struct's lifetime.
        return [calls = calls](const QString& latex, const math::MathRequest&) {
            ++*calls;
            math::MathResult result;
            if (latex == u"bad")
                result.error = QStringLiteral("unknown command");
            else
                result.formula = box(10, 7, 3);
            return result;
        };
    }
};

TEST(MathRenderer, RequestsDifferingInStyleSizeOrColourAreSeparateFormulas)
{
    FakeTypesetter typesetter;
    ImageStore pictures;
    MathRenderer renderer(pictures, typesetter.function());
    const auto first = renderer.render(QStringLiteral("x"), 17, Qt::black, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->url, QUrl(QStringLiteral("brellonwick-math:/1")));

    struct Case {
        const char* name;
        qreal size;
        QColor colour;
        bool display;
    };
    // Each case changes exactly one part of the first request, so a part left out of the cache key
    // shows up as a repeated URL under that case's name.
    const Case others[] = {
        {"text style", 17, Qt::black, false},
        {"other size", 18, Qt::black, true},
        {"other colour", 17, Qt::red, true},
    };
    for (const Case& other : others) {
        const auto rendered = renderer.render(QStringLiteral("x"), other.size, other.colour, other.display);
        ASSERT_TRUE(rendered) << other.name;
        EXPECT_NE(rendered->url, first->url) << other.name;
    }
    // One call for the first request and one for each of the three variations.
    EXPECT_EQ(*typesetter.calls, 4);

    // The earlier request is still remembered after the others: it gives an equal result, and the
    // count stays at 4.
    EXPECT_EQ(renderer.render(QStringLiteral("x"), 17, Qt::black, true), first);
    EXPECT_EQ(*typesetter.calls, 4);
}

TEST(MathRenderer, FailuresAreRememberedAndTakeNoNumber)
{
    FakeTypesetter typesetter;
    ImageStore pictures;
    MathRenderer renderer(pictures, typesetter.function());
    EXPECT_FALSE(renderer.render(QStringLiteral("bad"), 17, Qt::black, false));
    // The second failure must come from memory, which the count of 1 confirms.
    EXPECT_FALSE(renderer.render(QStringLiteral("bad"), 17, Qt::black, false));
    EXPECT_EQ(*typesetter.calls, 1);

    const auto one = renderer.render(QStringLiteral("a"), 17, Qt::black, false);
    // The size of 12 makes this a new request, so the typesetter runs and fails between the two
    // good formulas. They must still get the numbers 1 and 2.
    EXPECT_FALSE(renderer.render(QStringLiteral("bad"), 12, Qt::black, false));
    const auto two = renderer.render(QStringLiteral("b"), 17, Qt::black, false);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->url, QUrl(QStringLiteral("brellonwick-math:/1")));
    EXPECT_EQ(two->url, QUrl(QStringLiteral("brellonwick-math:/2")));

    const auto image = renderer.image(two->url);
    ASSERT_TRUE(image);
    // The box is 10 wide and 7 + 3 = 10 high, in points rather than pixels.
    EXPECT_EQ(image->size, QSizeF(10, 10));
    // A number not handed out yet finds nothing, and neither does a number in use under another
    // scheme.
    EXPECT_FALSE(renderer.image(QUrl(QStringLiteral("brellonwick-math:/3"))));
    EXPECT_FALSE(renderer.image(QUrl(QStringLiteral("brellonwick-table:/1"))));
}

TEST(MathRenderer, RasterisesAtThreePixelsPerPointWithinAPixelBudget)
{
    // The width needs 20.3 × 3 = 60.9 pixels and is rounded up to 61, while the height is exactly
    // 10 × 3 = 30. The size in points stays 20.3 and is not recomputed from the rounded bitmap.
    const auto image = MathRenderer::pixels(box(20.3, 7, 3));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap.size(), QSize(61, 30));
    EXPECT_EQ(image->size, QSizeF(20.3, 10));
    EXPECT_EQ(image->bitmap.pixelColor(30, 15).alpha(), 255);

    const qreal huge = 3000; // 9000 × 9000 pixels
    EXPECT_FALSE(MathRenderer::pixels(box(huge, huge / 2, huge / 2)));
    // An empty, infinite or undefined width must be refused as well, since none of them gives a
    // usable bitmap size.
    EXPECT_FALSE(MathRenderer::pixels(box(0, 7, 3)));
    EXPECT_FALSE(MathRenderer::pixels(box(qInf(), 7, 3)));
    EXPECT_FALSE(MathRenderer::pixels(box(qQNaN(), 7, 3)));
}

TEST(MathRenderer, OversizedFormulaIsAFailure)
{
    std::atomic<int> calls = 0;
    ImageStore pictures;
    // Typesetting itself succeeds here, with no error set. The box is a million points square, so
    // the failure can only come from making the picture, and it must be remembered like a
    // typesetting error: two requests, one call.
    MathRenderer renderer(pictures, [&](const QString&, const math::MathRequest&) {
        ++calls;
        math::MathResult result;
        result.formula = box(1e6, 5e5, 5e5);
        return result;
    });
    EXPECT_FALSE(renderer.render(QStringLiteral("x"), 17, Qt::black, true));
    EXPECT_FALSE(renderer.render(QStringLiteral("x"), 17, Qt::black, true));
    EXPECT_EQ(calls, 1);
}

// A formula lower than half the font size is centred in a box of that height which keeps the
// formula's own descent. The rule is 0.8 high, so its descent becomes 0.4 + (0.8 - 10) / 2 = -4.2,
// which puts its bottom edge above the baseline. At 9.9 high the shift is only -0.05, and from 10
// on there is none, so the descent does not jump at the limit.
TEST(MathRenderer, FlatFormulaIsCentredOnHalfTheFontSize)
{
    struct Case {
        const char* name;
        qreal ascent;
        qreal descent;
        qreal expected;
    };
    // Font size 20: half is 10.
    const Case cases[] = {
        {"ordinary", 7, 3, 3},
        {"a rule", 0.4, 0.4, 0.4 + (0.8 - 10) / 2},
        {"just below half", 6, 3.9, 3.9 + (9.9 - 10) / 2},
        {"exactly half", 6, 4, 4},
    };
    for (const Case& c : cases) {
        ImageStore pictures;
        MathRenderer renderer(pictures, [&](const QString&, const math::MathRequest&) {
            math::MathResult result;
            result.formula = box(5, c.ascent, c.descent);
            return result;
        });
        const auto rendered = renderer.render(QStringLiteral("x"), 20, Qt::black, false);
        ASSERT_TRUE(rendered) << c.name;
        EXPECT_NEAR(rendered->descent, c.expected, 1e-9) << c.name;
    }
}

TEST(MathRenderer, TwoThreadsRenderingOneNewKeyBothSucceedUnderTheirOwnNumbers)
{
    // Each call waits until both threads are typesetting, which only happens when the lock is
    // not held meanwhile; the timeout keeps a broken renderer from hanging the test.
    std::mutex mutex;
    std::condition_variable bothIn;
    int inside = 0;
    ImageStore pictures;
    MathRenderer renderer(pictures, [&](const QString&, const math::MathRequest&) {
        // Waiting on the condition gives this mutex up, so the second thread can enter and raise
        // the count to 2. That satisfies the first thread's wait as well as its own.
        std::unique_lock lock(mutex);
        ++inside;
        bothIn.notify_all();
        bothIn.wait_for(lock, std::chrono::seconds(5), [&] { return inside == 2; });
        math::MathResult result;
        result.formula = box(10, 7, 3);
        return result;
    });

    // Each thread writes only its own result, and the test reads both after the joins, so they
    // need no lock.
    std::optional<MathRenderer::Rendered> first, second;
    std::thread a([&] { first = renderer.render(QStringLiteral("x"), 17, Qt::black, false); });
    std::thread b([&] { second = renderer.render(QStringLiteral("x"), 17, Qt::black, false); });
    a.join();
    b.join();

    ASSERT_TRUE(first && second);
    EXPECT_EQ(inside, 2);
    EXPECT_NE(first->url, second->url);
    EXPECT_TRUE(renderer.image(first->url));
    EXPECT_TRUE(renderer.image(second->url));
    // Which of the two results stays in the cache depends on timing, so either is accepted, but it
    // must be one of them and not a third.
    const auto kept = renderer.render(QStringLiteral("x"), 17, Qt::black, false);
    EXPECT_TRUE(kept == first || kept == second);
}

TEST(MathRenderer, TypesetsRealFormulas)
{
    ImageStore pictures;
    // Without a second argument the renderer uses its own typesetter.
    MathRenderer renderer(pictures);
    const auto rendered = renderer.render(QStringLiteral("\\frac{a}{b}"), 17, Qt::black, true);
    ASSERT_TRUE(rendered);
    const auto image = renderer.image(rendered->url);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size, rendered->size);
    EXPECT_EQ(image->bitmap.width(), int(std::ceil(rendered->size.width() * 3)));
    // The unclosed group is a syntax error, which must come out as an empty result.
    EXPECT_FALSE(renderer.render(QStringLiteral("\\frac{a"), 17, Qt::black, true));
}

TEST(MathRenderer, ItsPictureStoreAnswersItsURLsWhileItLives)
{
    ImageStore pictures;
    ImageStore otherPictures;
    // Made again in the same place for another store, a renderer the first one still called
    // would answer for it.
    std::optional<MathRenderer> renderer;
    renderer.emplace(pictures);
    const auto rendered = renderer->render(QStringLiteral("x^2"), 17, Qt::black, false);
    ASSERT_TRUE(rendered);
    const auto picture = pictures.image(rendered->url);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size, rendered->size);
    EXPECT_FALSE(picture->image.isNull());
    EXPECT_FALSE(otherPictures.image(rendered->url));

    // Destroys the first renderer and builds the second in the same storage, so an address kept by
    // the first store would now point to a live object.
    renderer.emplace(otherPictures);
    // The new renderer numbers from the start and gives the same URL. Without that, the last check
    // could pass merely because the URL was unknown.
    ASSERT_EQ(renderer->render(QStringLiteral("x^2"), 17, Qt::black, false), rendered);
    EXPECT_TRUE(otherPictures.image(rendered->url));
    EXPECT_FALSE(pictures.image(rendered->url)) << "a renderer gone answers nothing";
}

} // namespace
} // namespace bw
