/*
 * Checks when the thumbnail task renders a page and what it leaves in the bundle's assets. Each
 * test feeds inputs to a Task, lets the event loop run past the pause, and compares the recorded
 * renders and the stored page. The cases cover repeated inputs, kinds of document, continuous
 * typing, a theme change and a renderer without an answer.
 */
#include "app/ThumbnailTask.h"

#include "document/BundleAssets.h"
#include "styling/ColorTheme.h"
#include "styling/TypeKeys.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Milliseconds; kept short because the tests wait it out in real time.
constexpr int interval = 40;

// A task with a renderer that records its calls and answers what the test says.
struct Task {
    std::shared_ptr<BundleAssets> assets = std::make_shared<BundleAssets>();
    std::vector<ThumbnailTask::Inputs> renders;
    std::optional<QByteArray> answer = QByteArray("jpeg");
    // Declared last, since its initializer takes assets and its renderer uses renders and answer.
    // The renderer is not told about screenplays, so the recorded flag is just false.
    ThumbnailTask task{assets, [this](const QString& text, const std::optional<QUrl>& url, const MarkdownTheme& theme) {
                           renders.push_back({text, theme, url, false});
                           return answer;
                       }};

    Task() { task.setInterval(interval); }

    static ThumbnailTask::Inputs inputs(const QString& text, std::optional<QUrl> url = std::nullopt)
    {
        return {text, MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light()), std::move(url), false};
    }

    // Waits four pauses, 160 ms, leaving room for a late timer and the render itself.
    void settle() { QTest::qWait(interval * 4); }
};

TEST(ThumbnailTask, UntitledDocumentGetsAPageAfterEachPause)
{
    Task t;
    t.task.setInputs(Task::inputs(QStringLiteral("one")));
    // Setting inputs must not render at once; the first page comes only after the pause.
    EXPECT_TRUE(t.renders.empty());
    t.settle();
    ASSERT_EQ(t.renders.size(), 1u);
    EXPECT_EQ(t.renders[0].text, QStringLiteral("one"));
    EXPECT_EQ(t.assets->page(), QByteArray("jpeg"));

    t.answer = QByteArray("second");
    t.task.setInputs(Task::inputs(QStringLiteral("one two")));
    t.settle();
    ASSERT_EQ(t.renders.size(), 2u);
    EXPECT_EQ(t.renders[1].text, QStringLiteral("one two"));
    EXPECT_EQ(t.assets->page(), QByteArray("second"));

    // The same inputs again start nothing.
    t.task.setInputs(Task::inputs(QStringLiteral("one two")));
    t.settle();
    EXPECT_EQ(t.renders.size(), 2u);
}

TEST(ThumbnailTask, OnlyUntitledDocumentsAndTextBundlesThatAreNoScreenplaysGetOne)
{
    struct Case {
        std::optional<QUrl> url;
        bool screenplay;
        bool renders;
    };
    // The upper-case suffix shows that the match ignores case, and the last case that a screenplay
    // gets no page even in a text bundle.
    const std::vector<Case> cases{
        {std::nullopt, false, true},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/notes.md")), false, false},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/Notes.TEXTBUNDLE")), false, true},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/notes.textbundle")), false, true},
        {std::nullopt, true, false},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/script.textbundle")), true, false},
    };
    for (const Case& c : cases) {
        Task t;
        // A page stored beforehand shows that a document without a render keeps what it had,
        // rather than having it cleared.
        t.assets->setPage(QByteArray("kept"));
        ThumbnailTask::Inputs inputs = Task::inputs(QStringLiteral("text"), c.url);
        inputs.screenplay = c.screenplay;
        t.task.setInputs(inputs);
        t.settle();
        EXPECT_EQ(t.renders.size(), c.renders ? 1u : 0u) << (c.url ? c.url->path().toStdString() : "untitled");
        EXPECT_EQ(t.assets->page(), c.renders ? QByteArray("jpeg") : QByteArray("kept"));
    }
}

TEST(ThumbnailTask, TypingRendersNothingUntilOnePauseAfterTheLastEdit)
{
    // Edits come 200 ms apart, half a pause, so the six span about 1200 ms. A task that did not
    // restart its pause at each edit would render in between.
    constexpr int pause = 400;
    Task t;
    t.task.setInterval(pause);
    QString text;
    QElapsedTimer lastEdit;
    for (int i = 0; i < 6; ++i) {
        text += u'x';
        // Started before the inputs are set, so the measured time includes the task's whole wait.
        lastEdit.start();
        t.task.setInputs(Task::inputs(text));
        QTest::qWait(pause / 2);
        // A machine too busy to come back within the pause cannot show the debounce.
        if (lastEdit.elapsed() < pause) {
            EXPECT_TRUE(t.renders.empty()) << "after edit " << i;
        }
        // Drops a render that a late wake-up let through, so the count below concerns the last
        // edit only.
        t.renders.clear();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.renders.empty(); }, pause * 10));
    // Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(lastEdit.elapsed(), pause * 95 / 100);
    ASSERT_EQ(t.renders.size(), 1u);
    EXPECT_EQ(t.renders[0].text, text);
}

TEST(ThumbnailTask, ThemeChangeRestartsTheTask)
{
    Task t;
    t.task.setInputs(Task::inputs(QStringLiteral("text")));
    t.settle();
    // The text stays the same, so only the theme can cause the second render.
    ThumbnailTask::Inputs dark = Task::inputs(QStringLiteral("text"));
    dark.theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::dark());
    t.task.setInputs(dark);
    t.settle();
    ASSERT_EQ(t.renders.size(), 2u);
    EXPECT_EQ(t.renders[1].theme, dark.theme);
}

TEST(ThumbnailTask, RendererAnsweringNothingClearsTheStoredPage)
{
    Task t;
    t.task.setInputs(Task::inputs(QStringLiteral("text")));
    t.settle();
    // Without a page here, the final check would pass even if nothing had been cleared.
    ASSERT_TRUE(t.assets->page());
    t.answer.reset();
    t.task.setInputs(Task::inputs(QStringLiteral("text changed")));
    t.settle();
    EXPECT_FALSE(t.assets->page());
}

} // namespace
} // namespace bw
