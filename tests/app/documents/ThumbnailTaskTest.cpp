#include "app/documents/ThumbnailTask.h"

#include "AppTestSupport.h"

#include "document/files/BundleAssets.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Longer than any test: a pause ends only when a test ends it.
constexpr int endless = 3'600'000;

// A task over a text of the test's, with a renderer that records its calls and answers what the
// test says.
struct Task {
    struct Render {
        QString text;
        MarkdownTheme theme;
        std::optional<QUrl> url;
    };

    std::shared_ptr<BundleAssets> assets = std::make_shared<BundleAssets>();
    QString text;
    quint64 revision = 0;
    std::vector<Render> renders;
    std::optional<QByteArray> answer = QByteArray("jpeg");
    ThumbnailTask task{assets, [this] { return text; },
        [this](const QString& rendered, const std::optional<QUrl>& url, const MarkdownTheme& theme) {
            renders.push_back({rendered, theme, url});
            return answer;
        }};

    Task() { task.setInterval(endless); }

    // The text becomes the one given, a new revision when it differs.
    ThumbnailTask::Inputs inputs(const QString& edited, std::optional<QUrl> url = std::nullopt)
    {
        if (edited != text || revision == 0) {
            text = edited;
            ++revision;
        }
        return {revision, MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light()), std::move(url), false};
    }

    // Ends the pause under way and waits for its render.
    void endPause()
    {
        ASSERT_TRUE(task.isWaiting());
        task.setInterval(0);
        ASSERT_TRUE(test::waitUntil([&] { return !task.isWaiting(); }));
        task.setInterval(endless);
    }
};

TEST(ThumbnailTask, UntitledDocumentGetsAPageAfterEachPause)
{
    Task t;
    t.task.setInputs(t.inputs(QStringLiteral("one")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.renders.empty());
    t.endPause();
    ASSERT_EQ(t.renders.size(), 1u);
    EXPECT_EQ(t.renders[0].text, QStringLiteral("one"));
    EXPECT_EQ(t.assets->page(), QByteArray("jpeg"));

    t.answer = QByteArray("second");
    t.task.setInputs(t.inputs(QStringLiteral("one two")));
    t.endPause();
    ASSERT_EQ(t.renders.size(), 2u);
    EXPECT_EQ(t.renders[1].text, QStringLiteral("one two"));
    EXPECT_EQ(t.assets->page(), QByteArray("second"));

    // The same inputs again start nothing.
    t.task.setInputs(t.inputs(QStringLiteral("one two")));
    EXPECT_FALSE(t.task.isWaiting());
    EXPECT_EQ(t.renders.size(), 2u);
}

TEST(ThumbnailTask, OnlyUntitledDocumentsAndTextBundlesThatAreNoScreenplaysGetOne)
{
    struct Case {
        std::optional<QUrl> url;
        bool screenplay;
        bool renders;
    };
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
        t.assets->setPage(QByteArray("kept"));
        ThumbnailTask::Inputs inputs = t.inputs(QStringLiteral("text"), c.url);
        inputs.screenplay = c.screenplay;
        t.task.setInputs(inputs);
        EXPECT_EQ(t.task.isWaiting(), c.renders) << (c.url ? c.url->path().toStdString() : "untitled");
        if (t.task.isWaiting())
            t.endPause();
        EXPECT_EQ(t.renders.size(), c.renders ? 1u : 0u) << (c.url ? c.url->path().toStdString() : "untitled");
        EXPECT_EQ(t.assets->page(), c.renders ? QByteArray("jpeg") : QByteArray("kept"));
    }
}

TEST(ThumbnailTask, TypingRendersNothingUntilOnePauseAfterTheLastEdit)
{
    Task t;
    QString text;
    for (int i = 0; i < 6; ++i) {
        text += u'x';
        t.task.setInputs(t.inputs(text));
        QCoreApplication::processEvents();
        EXPECT_TRUE(t.task.isWaiting()) << "after edit " << i;
        EXPECT_TRUE(t.renders.empty()) << "after edit " << i;
    }
    t.endPause();
    ASSERT_EQ(t.renders.size(), 1u);
    EXPECT_EQ(t.renders[0].text, text);
}

TEST(ThumbnailTask, AnEditStartsThePauseAgain)
{
    constexpr int pause = 300;
    Task t;
    t.task.setInterval(pause);
    t.task.setInputs(t.inputs(QStringLiteral("x")));
    QElapsedTimer firstEdit;
    firstEdit.start();
    ASSERT_TRUE(test::waitUntil([&] { return firstEdit.elapsed() >= pause / 2; }));
    // A machine too busy to come back within the pause has rendered the first edit already.
    t.renders.clear();
    QElapsedTimer lastEdit;
    lastEdit.start();
    t.task.setInputs(t.inputs(QStringLiteral("xy")));
    ASSERT_TRUE(test::waitUntil([&] { return !t.renders.empty(); }));
    // A pause still counted from the first edit would end sooner. Qt's coarse timers may fire up
    // to 5% early; a late one only makes the wait longer.
    EXPECT_GE(lastEdit.elapsed(), pause * 95 / 100);
    ASSERT_EQ(t.renders.size(), 1u);
    EXPECT_EQ(t.renders[0].text, QStringLiteral("xy"));
}

TEST(ThumbnailTask, ThemeChangeRestartsTheTask)
{
    Task t;
    t.task.setInputs(t.inputs(QStringLiteral("text")));
    t.endPause();
    ThumbnailTask::Inputs dark = t.inputs(QStringLiteral("text"));
    dark.theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::dark());
    t.task.setInputs(dark);
    t.endPause();
    ASSERT_EQ(t.renders.size(), 2u);
    EXPECT_EQ(t.renders[1].theme, dark.theme);
}

TEST(ThumbnailTask, RendererAnsweringNothingClearsTheStoredPage)
{
    Task t;
    t.task.setInputs(t.inputs(QStringLiteral("text")));
    t.endPause();
    ASSERT_TRUE(t.assets->page());
    t.answer.reset();
    t.task.setInputs(t.inputs(QStringLiteral("text changed")));
    t.endPause();
    EXPECT_FALSE(t.assets->page());
}

} // namespace
} // namespace bw
