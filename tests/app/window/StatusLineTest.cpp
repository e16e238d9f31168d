#include "app/window/StatusLine.h"
#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "app/window/TitlebarStyler.h"
#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"

#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Typing fades the line out unless the setting keeps it; these tests read it as typing goes on.
class StatusLineTest : public ::testing::Test, public test::WindowFixture {
protected:
    StatusLineTest() { defaults().setBool(false, QStringLiteral("uiFadeoutEnabled")); }
};

// The window updates its status line on the turn after a change.
bool statusLineReads(const DocumentWindow& window, const QString& text)
{
    return test::waitUntil([&] { return window.statusLine().text() == text; });
}

// The window's own first check, when it comes, would replace the summaries a test sets.
void quietProofreader(DocumentWindow& window)
{
    EditorCoordinator& coordinator = window.editorView().coordinator();
    coordinator.hooks.checkProofreadingSoon = nullptr;
    coordinator.proofreader()->setSpellingChecked(false);
    coordinator.proofreader()->checkNow();
}

TEST(StatusLineTextTest, ShowsTheSelectionsCountsOverTheDocuments)
{
    const DocumentStatistics document(QStringLiteral("many more words than that"));
    const DocumentStatistics selection(QStringLiteral("two words"));
    EXPECT_EQ(StatusLine::statisticsText(document, std::nullopt), QStringLiteral("25 Characters, 5 Words"));
    EXPECT_EQ(StatusLine::statisticsText(document, selection), QStringLiteral("9 Characters, 2 Words Selected"));
}

TEST_F(StatusLineTest, FollowsTheSettingTheSelectionAndTheText)
{
    DocumentWindow& window = openShown(QStringLiteral("---\ntitle: A\n---\nOne two"));
    EXPECT_TRUE(statusLineReads(window, QStringLiteral("7 Characters, 2 Words"))) << window.statusLine().text().toStdString();
    EXPECT_EQ(window.statusLine().geometry().bottomRight(),
        window.centralWidget()->rect().bottomRight() - QPoint(12, 12));

    window.editorView().textView().setSelectedRange({17, 3});
    EXPECT_TRUE(statusLineReads(window, QStringLiteral("3 Characters, 1 Word Selected")))
        << window.statusLine().text().toStdString();
    window.editorView().textView().setSelectedRange({20, 0});
    QTest::keyClicks(&window.editorView().textView(), QStringLiteral(" three"));
    EXPECT_TRUE(statusLineReads(window, QStringLiteral("13 Characters, 3 Words")))
        << window.statusLine().text().toStdString();

    defaults().setBool(false, QStringLiteral("statisticsEnabled"));
    EXPECT_TRUE(window.statusLine().isHidden());
    EXPECT_EQ(window.statusLine().text(), QString());
}

// A count as wide as the last one lays out the status line alone, never the page it stands over.
TEST_F(StatusLineTest, ANewCountOfTheSameWidthLeavesThePagesLayoutAlone)
{
    DocumentWindow& window = openShown(QStringLiteral("One two"));
    quietProofreader(window);
    ASSERT_TRUE(statusLineReads(window, QStringLiteral("7 Characters, 2 Words")));
    const QSize before = window.statusLine().size();
    // On a busy machine the first count's own layout passes may still be posted; they belong to
    // the count before the key, not to the one the key brings.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    struct : QObject {
        int requests = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            requests += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } layouts;
    window.centralWidget()->installEventFilter(&layouts);
    MarkdownTextView& view = window.editorView().textView();
    view.setSelectedRange({7, 0});
    QTest::keyClicks(&view, QStringLiteral("s"));
    ASSERT_TRUE(statusLineReads(window, QStringLiteral("8 Characters, 2 Words")));
    QCoreApplication::processEvents();
    ASSERT_EQ(window.statusLine().size(), before);
    EXPECT_EQ(window.statusLine().geometry().bottomRight(),
        window.centralWidget()->rect().bottomRight() - QPoint(12, 12));
    EXPECT_EQ(layouts.requests, 0);
}

// Keys that come faster than the line is refreshed join the refresh under way rather than put it
// off, so the counts keep up with steady typing.
TEST_F(StatusLineTest, TheCountsChangeWhileTypingGoesOn)
{
    DocumentWindow& window = openShown(QStringLiteral("One two"));
    quietProofreader(window);
    const QString opened = QStringLiteral("7 Characters, 2 Words");
    ASSERT_TRUE(statusLineReads(window, opened));
    MarkdownTextView& view = window.editorView().textView();
    view.setSelectedRange({7, 0});
    bool changedWhileTyping = false;
    for (int key = 0; key < 40 && !changedWhileTyping; ++key) {
        QTest::keyClicks(&view, QStringLiteral("s"));
        QTest::qWait(20);
        changedWhileTyping = window.statusLine().text() != opened;
    }
    EXPECT_TRUE(changedWhileTyping);
}

// Typing fades the line out: it keeps the counts it had until it shows again.
TEST_F(StatusLineTest, AFadedLineIsBroughtUpToDateWhenItShowsAgain)
{
    defaults().setBool(true, QStringLiteral("uiFadeoutEnabled"));
    DocumentWindow& window = openShown(QStringLiteral("One two"));
    quietProofreader(window);
    ASSERT_TRUE(statusLineReads(window, QStringLiteral("7 Characters, 2 Words")));
    MarkdownTextView& view = window.editorView().textView();
    view.setSelectedRange({7, 0});
    QTest::keyClicks(&view, QStringLiteral(" three"));
    ASSERT_TRUE(window.styler().isHidden());
    QTest::qWait(300);
    EXPECT_EQ(window.statusLine().text(), QStringLiteral("7 Characters, 2 Words"));

    QTest::mouseMove(window.windowHandle(), QPoint(301, 301));
    QTest::mouseMove(window.windowHandle(), QPoint(300, 300));
    ASSERT_FALSE(window.styler().isHidden());
    EXPECT_TRUE(statusLineReads(window, QStringLiteral("13 Characters, 3 Words")))
        << window.statusLine().text().toStdString();
}

TEST_F(StatusLineTest, JoinsTheCountsAndTheProofreadingSummaryOrShowsNoLine)
{
    using Proofreading = EditorController::Proofreading;
    struct Case {
        bool statistics;
        std::optional<Proofreading> proofreading;
        const char* shown;
    };
    const Case cases[] = {
        {false, std::nullopt, ""},
        {false, Proofreading::found(0), "No issues"},
        {false, Proofreading::checking(), "Checking…"},
        {true, std::nullopt, "7 Characters, 2 Words"},
        {false, Proofreading::found(3), "Fix 3 Issues"},
        {true, Proofreading::checking(), "7 Characters, 2 Words · Checking…"},
        {true, Proofreading::found(1), "7 Characters, 2 Words · Fix 1 Issue"},
        {true, Proofreading::found(12), "7 Characters, 2 Words · Fix 12 Issues"},
    };
    DocumentWindow& window = openShown(QStringLiteral("One two"));
    quietProofreader(window);
    for (const Case& c : cases) {
        defaults().setBool(c.statistics, QStringLiteral("statisticsEnabled"));
        window.editor().setProofreading(c.proofreading);
        EXPECT_TRUE(statusLineReads(window, QString::fromUtf8(c.shown)))
            << c.shown << " read " << window.statusLine().text().toStdString();
        EXPECT_EQ(window.statusLine().isVisible(), *c.shown != 0) << c.shown;
        EXPECT_EQ(window.statusLine().fixButton().isVisible(), QString::fromUtf8(c.shown).contains("Fix")) << c.shown;
    }
}

TEST_F(StatusLineTest, TheFixButtonStepsTheEditorToItsNextIssue)
{
    DocumentWindow& window = openShown(QStringLiteral("One twoo"));
    quietProofreader(window);
    MarkdownTextView& view = window.editorView().textView();
    std::vector<qsizetype> asked;
    window.editorView().coordinator().hooks.nextProofreadingIssue = [&asked](qsizetype after) {
        asked.push_back(after);
        return std::optional(TextRange{4, 4});
    };
    view.setFocus();
    view.setSelectedRange({1, 0});
    window.editor().setProofreading(EditorController::Proofreading::found(1));
    ASSERT_TRUE(statusLineReads(window, QStringLiteral("8 Characters, 2 Words · Fix 1 Issue")))
        << window.statusLine().text().toStdString();
    ASSERT_TRUE(window.statusLine().fixButton().isVisible());
    QTest::mouseClick(&window.statusLine().fixButton(), Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<qsizetype>{1});
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 4}));
}

// Counting a long document would hold back the first paint: the window counts after it.
TEST_F(StatusLineTest, CountsOnlyOnceTheTextHasBeenPainted)
{
    DocumentWindow& window = open(QStringLiteral("One two"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.statusLine().text(), QString());
    window.show();
    EXPECT_TRUE(statusLineReads(window, QStringLiteral("7 Characters, 2 Words"))) << window.statusLine().text().toStdString();
}

// The counts follow each edit; after any of them the line reads what counting the whole text gives.
TEST_F(StatusLineTest, ReadsTheWholeTextsCountsAfterTypingPastingUndoingAndAReload)
{
    DocumentWindow& window = openShown(QStringLiteral("---\ntitle: A\n---\nOne e\u0301\n\nTwo 字字 words\n"));
    MarkdownTextView& view = window.editorView().textView();
    const auto readsAFreshCount = [&](const char* step) {
        const QString expected = DocumentStatistics(view.text().mid(17)).summary();
        EXPECT_TRUE(statusLineReads(window, expected))
            << step << ": " << window.statusLine().text().toStdString() << " for " << expected.toStdString();
    };
    readsAFreshCount("opened");
    view.setSelectedRange({22, 0});
    QTest::keyClicks(&view, QStringLiteral("x y"));
    readsAFreshCount("typed");
    view.setSelectedRange({19, 10});
    QTest::keyClick(&view, Qt::Key_Backspace);
    readsAFreshCount("deleted across paragraphs");
    const qsizetype end = view.text().size();
    ASSERT_TRUE(view.applyChange({{{end, 0}, QStringLiteral("Pasted 👩‍👩‍👧\n\nparagraphs here")}}, EditKind::paste, {end, 0}));
    readsAFreshCount("pasted");
    view.undo();
    readsAFreshCount("undone");
    AppDocument& document = *documents.back();
    document.noteReloaded(MarkdownFile(MarkdownDocument(QStringLiteral("---\nx: y\n---\nThree new words"))));
    EXPECT_TRUE(statusLineReads(window, QStringLiteral("15 Characters, 3 Words"))) << window.statusLine().text().toStdString();
}

// A whole count the test lets finish: the text it was given and where its counts go.
struct HeldCount {
    QString text;
    std::function<void(RunningStatistics)> done;
};

// A session starts from the words there were before its first key, so a word begun by that key
// counts as added.
TEST_F(StatusLineTest, UsageCountsAsAddedTheWordTheFirstKeyBegins)
{
    DocumentWindow& window = openShown(QStringLiteral("One two\n\n"));
    quietProofreader(window);
    ASSERT_TRUE(test::waitUntil([&] { return window.statusLine().text().endsWith(QStringLiteral("2 Words")); }));
    MarkdownTextView& view = window.editorView().textView();
    view.setSelectedRange({view.text().size(), 0});
    QTest::keyClicks(&view, QStringLiteral("three four"));
    ASSERT_TRUE(test::waitUntil([&] { return window.statusLine().text().endsWith(QStringLiteral("4 Words")); }));
    usage.closeSession();
    EXPECT_EQ(usage.days().value(usage.dayKey(usageEnvironment.clock)).wordsAdded, 2);
}

// The window's thread never counts a whole text: the counter does, and the edits made while it
// counts are carried into its counts when they arrive; until then the line shows the previous
// counts, or none.
TEST_F(StatusLineTest, WholeCountsComeFromTheCounterAndTakeInTheEditsMadeMeanwhile)
{
    std::vector<HeldCount> held;
    counter = [&held](const QString& text, std::function<void(RunningStatistics)> done) {
        held.push_back({text, std::move(done)});
    };
    const auto release = [&held](size_t count) { held[count].done(RunningStatistics(held[count].text)); };
    DocumentWindow& window = openShown(QStringLiteral("---\ntitle: A\n---\nOne two"));
    quietProofreader(window);
    MarkdownTextView& view = window.editorView().textView();
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 1; }));
    EXPECT_EQ(held[0].text, view.text());
    EXPECT_EQ(window.statusLine().text(), QString());

    view.setSelectedRange({17, 0});
    QTest::keyClicks(&view, QStringLiteral("Zero "));
    view.setSelectedRange({view.text().size(), 0});
    QTest::keyClicks(&view, QStringLiteral(" three"));
    view.setSelectedRange({19, 6});
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.statusLine().text(), QString());
    release(0);
    const QString edited = DocumentStatistics(view.text().mid(17)).summary();
    EXPECT_TRUE(statusLineReads(window, edited)) << window.statusLine().text().toStdString();

    // The usage data start the session from the counts that arrived, so later words count as added.
    QTest::keyClicks(&view, QStringLiteral(" four"));
    usage.closeSession();
    EXPECT_EQ(usage.days().value(usage.dayKey(usageEnvironment.clock)).wordsAdded, 1);

    // A reload does not follow from the counts: the text is counted again.
    documents.back()->noteReloaded(MarkdownFile(MarkdownDocument(QStringLiteral("Three new words"))));
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 2; }));
    EXPECT_EQ(held[1].text, QStringLiteral("Three new words"));
    EXPECT_NE(window.statusLine().text(), QString());
    release(1);
    EXPECT_TRUE(statusLineReads(window, QStringLiteral("15 Characters, 3 Words")))
        << window.statusLine().text().toStdString();
    EXPECT_EQ(held.size(), 2u);
}

// Counts are of a revision, not of characters: the same characters under another revision are
// counted afresh, and a change of the revision followed is counted line by line.
TEST(BackgroundStatisticsTest, KnowsTextsByTheirRevision)
{
    std::vector<QString> counted;
    BackgroundStatistics statistics([] {}, [&counted](const QString& text, std::function<void(RunningStatistics)> done) {
        counted.push_back(text);
        done(RunningStatistics(text));
    });
    const QString text = QStringLiteral("One two");
    ASSERT_TRUE(statistics.of(text, 1));
    ASSERT_TRUE(statistics.of(QString::fromUtf8("One two"), 1));
    EXPECT_EQ(counted.size(), 1u);
    ASSERT_TRUE(statistics.of(text, 2));
    EXPECT_EQ(counted.size(), 2u);

    EXPECT_TRUE(statistics.follows(2));
    EXPECT_FALSE(statistics.follows(1));
    const QString edited = QStringLiteral("One two three");
    statistics.update(edited, {{7, 6}, 0, 0, true}, 3);
    EXPECT_EQ(statistics.of(edited, 3), DocumentStatistics(edited));
    EXPECT_EQ(counted.size(), 2u);
}

TEST(BackgroundStatisticsTest, TheWorkerCounterCountsOffTheWindowsThreadAndAnswersOnIt)
{
    const QString text = QStringLiteral("---\ntitle: A\n---\nOne two");
    std::optional<RunningStatistics> counted;
    bool countedOnWindowThread = true;
    bool answeredOnWindowThread = false;
    const auto onWindowThread = [] { return QThread::currentThread() == QCoreApplication::instance()->thread(); };
    BackgroundStatistics::workerCounter([&](const QString& whole) {
        countedOnWindowThread = onWindowThread();
        return RunningStatistics(whole);
    })(text, [&](RunningStatistics statistics) {
        answeredOnWindowThread = onWindowThread();
        counted = std::move(statistics);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return counted.has_value(); }, 30000));
    EXPECT_FALSE(countedOnWindowThread);
    EXPECT_TRUE(answeredOnWindowThread);
    EXPECT_EQ(counted->afterFrontMatter().summary(), QStringLiteral("7 Characters, 2 Words"));
}

} // namespace
} // namespace bw
