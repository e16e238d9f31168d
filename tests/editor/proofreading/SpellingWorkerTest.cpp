#include "editor/proofreading/SpellingWorker.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace bw {
namespace {

// Marks "xyzzy"; holds the worker at the word "gate" until the test opens it, and notes every
// word it was asked about.
class GatedChecker final : public SpellChecker {
public:
    bool isAvailable() const override { return true; }
    QStringList suggestions(const QString&) const override { return {}; }
    void learn(const QString&) override { }

    void waitUntilAtGate()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_atGate; });
    }
    void open()
    {
        const std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    QStringList asked() const
    {
        const std::lock_guard lock(m_lock);
        return m_asked;
    }

protected:
    bool accepts(const QString& word) const override
    {
        std::unique_lock lock(m_lock);
        m_asked << word;
        if (word == QStringLiteral("gate")) {
            m_atGate = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        return word != QStringLiteral("xyzzy");
    }

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    mutable bool m_atGate = false;
    bool m_open = false;
    mutable QStringList m_asked;
};

TEST(SpellingWorker, ANewerRequestStopsTheRunningCheckAtTheNextParagraph)
{
    auto owned = std::make_unique<GatedChecker>();
    GatedChecker& checker = *owned;
    SpellingWorker worker(std::move(owned));
    std::optional<std::vector<TextRange>> first, second, otherDocument;

    worker.check(1, QStringLiteral("gate one\nxyzzy two\nthree"), [&](auto found) { first = found; });
    checker.waitUntilAtGate();
    worker.check(1, QStringLiteral("the xyzzy"), [&](auto found) { second = found; });
    worker.check(2, QStringLiteral("xyzzy"), [&](auto found) { otherDocument = found; });
    checker.open();

    ASSERT_TRUE(QTest::qWaitFor([&] { return second && otherDocument; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(first);
    EXPECT_EQ(*second, (std::vector<TextRange>{{4, 5}}));
    EXPECT_EQ(*otherDocument, (std::vector<TextRange>{{0, 5}}));
    // The stale check ended with the paragraph it was in.
    EXPECT_FALSE(checker.asked().contains(QStringLiteral("two")));
    EXPECT_FALSE(checker.asked().contains(QStringLiteral("three")));
}

// Loading a dictionary takes tens of milliseconds: the window asks for it once it has painted,
// and the worker's thread loads it, never the caller's.
TEST(SpellingWorker, LoadsItsCheckerOnItsOwnThreadOnlyWhenAsked)
{
    std::mutex lock;
    int loads = 0;
    std::thread::id loadedOn;
    SpellingWorker worker(SpellingWorker::Loader([&] {
        const std::lock_guard guard(lock);
        ++loads;
        loadedOn = std::this_thread::get_id();
        return std::unique_ptr<SpellChecker>(std::make_unique<GatedChecker>());
    }));
    // Time for a loader started too early to have run.
    QTest::qWait(50);
    {
        const std::lock_guard guard(lock);
        EXPECT_EQ(loads, 0);
    }
    worker.prepare();
    worker.prepare();
    EXPECT_TRUE(worker.checker().isAvailable());
    const std::lock_guard guard(lock);
    EXPECT_EQ(loads, 1);
    EXPECT_NE(loadedOn, std::this_thread::get_id());
}

} // namespace
} // namespace bw
