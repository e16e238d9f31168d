/*
 * Tests how the page breaks of a screenplay are worked out in the thread pool and shown as markers
 * on the text view's canvas. The first update pages at once and later ones after a pause; results
 * come back through the event loop. The fixture replaces the pagination with a fake that can be
 * held, and tests that depend on timing set an endless pause and end it by hand, so a slow machine
 * does not change the outcome. Further tests use the built-in pagination, in an editor and against
 * the pages of an exported PDF.
 */
#include "editor/screenplay/PageMarkers.h"

#include "EditorFixture.h"
#include "corpus/FountainCorpus.h"
#include "document/markdown/MarkdownDocument.h"
#include "editor/view/MarkdownTextView.h"
#include "export/screenplay/ScreenplayPdf.h"
#include "support/StandaloneEngine.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace bw {
namespace {

// Counts its calls, notes the most that ran at once, and can be held at its start until released.
// Its one marker carries the length of the text it paged, so a result shows which text it was for.
class FakePaginator {
public:
    // The returned function refers to this object, so the paginator must outlive each job started
    // with it. It runs on pool threads while the test reads the counters, hence the atomics and
    // the lock.
    PageMarkers::Paginate function()
    {
        return [this](const Screenplay&, const QString& text, int) {
            ++m_calls;
            const int now = ++m_running;
            int most = m_mostAtOnce.load();
            // Raises the maximum without ever lowering it. A failed exchange loads the current
            // value into most: if now is 2 and another thread has just stored 3, the loop ends and
            // 3 stays.
            while (now > most && !m_mostAtOnce.compare_exchange_weak(most, now)) { }
            {
                QMutexLocker locker(&m_lock);
                // Waiting gives up the lock, so hold and release can take it. The condition is
                // checked again after each wake-up, since waking does not by itself mean that the
                // paginator was released.
                while (m_held)
                    m_released.wait(&m_lock);
            }
            // Lowered after the hold, so a held job still counts as running and an overlap with it
            // would be noticed.
            --m_running;
            return std::vector<PageMarker>{{0, int(text.size()), false}};
        };
    }

    void hold()
    {
        QMutexLocker locker(&m_lock);
        m_held = true;
    }
    void release()
    {
        QMutexLocker locker(&m_lock);
        m_held = false;
        m_released.wakeAll();
    }

    int calls() const { return m_calls; }
    // Started: counted, and held if the paginator is held.
    bool waitForCalls(int calls) const
    {
        return QTest::qWaitFor([&] { return m_calls == calls; }, 10000);
    }
    int mostAtOnce() const { return m_mostAtOnce; }

private:
    std::atomic<int> m_calls{0};
    std::atomic<int> m_running{0};
    std::atomic<int> m_mostAtOnce{0};
    QMutex m_lock;
    QWaitCondition m_released;
    bool m_held = false;
};

// Keeps the event loop running while it waits, so results posted from the pool can arrive, and
// gives false after ten seconds.
bool waitUntil(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

// Longer than any test: the pause after an edit ends only when the test ends it.
constexpr int endlessPause = 24 * 3600 * 1000;

// Every pagination started has returned and its result was handled, and nothing more started.
void drain()
{
    // First the pool finishes, then the posted results are handled; handling one may start the
    // next pagination, so the round repeats until the pool is idle afterwards. It must not be
    // called while the paginator is held: the held job would never finish and waitForDone would
    // not return.
    do {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
}

MarkdownDocument screenplay(const QString& text)
{
    return MarkdownDocument(text, true);
}

class PageMarkersTest : public ::testing::Test {
protected:
    PageMarkersTest() { markers->attach(view.get()); }
    ~PageMarkersTest() override
    {
        // Releases first, as a job still held would make the wait endless, and then waits, because
        // running jobs use the paginator that is about to be destroyed.
        paginator.release();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Goes through view, so it cannot be used after a test has reset it.
    std::vector<PageMarker>& shown() { return view->canvas().pageMarkers; }
    // The fake's one marker is numbered with the length of the text it paged.
    bool waitForPagesOf(const QString& text)
    {
        // Texts of equal length look the same here, so the texts a test tells apart must differ in
        // length.
        return waitUntil([&] { return shown().size() == 1 && shown().front().number == text.size(); });
    }

    // Declared first and so destroyed last, after the markers that hold its function; the engine
    // likewise outlives the view built on it.
    FakePaginator paginator;
    test::StandaloneEngine standalone;
    std::unique_ptr<MarkdownTextView> view = std::make_unique<MarkdownTextView>(standalone.engine);
    std::unique_ptr<PageMarkers> markers = std::make_unique<PageMarkers>(paginator.function());
};

TEST_F(PageMarkersTest, FirstRequestPagesAtOnceAndLaterOnesAfterThePause)
{
    markers->setPauseMilliseconds(endlessPause);
    paginator.hold();
    markers->update(screenplay("INT. HOUSE - DAY\n"));
    ASSERT_TRUE(paginator.waitForCalls(1)) << "opening pages without the pause";
    paginator.release();
    ASSERT_TRUE(waitForPagesOf(QStringLiteral("INT. HOUSE - DAY\n")));

    markers->update(screenplay("INT. HOUSE - DAYS\n"));
    drain();
    EXPECT_EQ(paginator.calls(), 1) << "an edit waits for a pause in typing";
    // 17 is the length of the first text with its line break: the old markers stay up during the
    // pause.
    EXPECT_EQ(shown().front().number, 17);
    markers->endPause();
    ASSERT_TRUE(waitForPagesOf(QStringLiteral("INT. HOUSE - DAYS\n")));

    // A pause that runs out by itself pages too.
    markers->setPauseMilliseconds(1);
    markers->update(screenplay("INT. HOUSE - DAYS.\n"));
    ASSERT_TRUE(waitForPagesOf(QStringLiteral("INT. HOUSE - DAYS.\n")));
    drain();
    EXPECT_EQ(paginator.calls(), 3);
}

TEST_F(PageMarkersTest, KeystrokesInABurstGiveOnePaginationForTheLastText)
{
    const QString opened = QStringLiteral("EXT. FIELD - NIGHT\n\n");
    QString text = opened;
    markers->update(screenplay(text));
    ASSERT_TRUE(waitForPagesOf(opened));
    // However slowly the machine types, the pause does not run out within the burst.
    markers->setPauseMilliseconds(endlessPause);
    for (int key = 0; key < 10; ++key) {
        text += u'a';
        markers->update(screenplay(text));
        // Gives a pagination that was wrongly started the chance to show itself before the next
        // key.
        QCoreApplication::processEvents();
    }
    drain();
    EXPECT_EQ(paginator.calls(), 1);
    EXPECT_EQ(shown().front().number, opened.size());
    markers->endPause();
    ASSERT_TRUE(waitForPagesOf(text));
    drain();
    EXPECT_EQ(paginator.calls(), 2);

    // The same text again (a restyle after a caret move) pages nothing.
    markers->update(screenplay(text));
    // Nothing should be waiting. Ending the pause anyway brings out a pagination scheduled by
    // mistake, which the endless pause would otherwise hide.
    markers->endPause();
    drain();
    EXPECT_EQ(paginator.calls(), 2);
}

TEST_F(PageMarkersTest, SlowPaginationsNeverOverlapAndOnlyTheNewestIsShown)
{
    // The first pagination runs until released; every pause after a burst ends while it runs.
    paginator.hold();
    markers->setPauseMilliseconds(endlessPause);
    QString text = QStringLiteral("INT. SHIP - DAY\n\n");
    markers->update(screenplay(text));
    ASSERT_TRUE(paginator.waitForCalls(1));
    for (int burst = 0; burst < 4; ++burst) {
        for (int key = 0; key < 3; ++key) {
            text += u'x';
            markers->update(screenplay(text));
            QCoreApplication::processEvents();
        }
        // Makes a pagination due while the first is still held, so it has to wait. The four bursts
        // together leave one request, for the newest text, which is why the calls end at 2.
        markers->endPause();
        QCoreApplication::processEvents();
        EXPECT_EQ(paginator.calls(), 1) << "burst " << burst;
    }
    paginator.release();
    ASSERT_TRUE(waitForPagesOf(text));
    drain();
    EXPECT_EQ(paginator.mostAtOnce(), 1);
    EXPECT_EQ(paginator.calls(), 2);
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(PageMarkersTest, MarkdownDocumentHoldsNoMarkersAndDropsWhatIsInFlight)
{
    QSignalSpy changes(markers.get(), &PageMarkers::markersChanged);
    markers->update(screenplay("INT. ROOM - DAY\n"));
    ASSERT_TRUE(waitUntil([&] { return !shown().empty(); }));
    ASSERT_EQ(changes.count(), 1);

    paginator.hold();
    markers->update(screenplay("INT. ROOM - NIGHT\n"));
    markers->endPause();
    ASSERT_TRUE(paginator.waitForCalls(2));
    // Arrives while the screenplay's second pagination is held. The markers go at once, without a
    // job of their own, and the held result becomes out of date.
    markers->update(MarkdownDocument("# Notes\n"));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(changes.count(), 2);
    paginator.release();
    drain();
    EXPECT_TRUE(shown().empty()) << "the screenplay's late result is not stored";

    markers->update(MarkdownDocument("# Notes, longer\n"));
    EXPECT_EQ(changes.count(), 2) << "no markers are not redrawn again";
}

TEST_F(PageMarkersTest, ClosingWhilePagingStoresNothing)
{
    paginator.hold();
    markers->update(screenplay("INT. CAR - DAY\n"));
    ASSERT_TRUE(paginator.waitForCalls(1));
    // The view goes while its pages are being worked out, so the result handled in drain has no
    // canvas to be stored in; getting through that without a crash is the check.
    view.reset();
    paginator.release();
    drain();

    // The coordinator, and its markers, may go first too.
    view = std::make_unique<MarkdownTextView>(standalone.engine);
    markers = std::make_unique<PageMarkers>(paginator.function());
    paginator.hold();
    markers->update(screenplay("INT. CAR - NIGHT\n"));
    // The new markers use the same paginator, whose count goes on from the first half of the test.
    ASSERT_TRUE(paginator.waitForCalls(2));
    markers.reset();
    paginator.release();
    // Whatever the finished pagination posted is handled now.
    drain();
    EXPECT_TRUE(view->canvas().pageMarkers.empty());
}

TEST(PageMarkersInTheEditor, OpeningShowsTheRealPagesAndAnEditPagesAgainAfterThePause)
{
    QString script = QStringLiteral("Title: Test\n\n");
    for (int scene = 0; scene < 40; ++scene)
        script += QStringLiteral("INT. ROOM %1 - DAY\n\nSomeone walks in and looks around for a while.\n\n").arg(scene);
    test::EditorFixture f(script, true);
    ASSERT_TRUE(waitUntil([&] { return !f.view().canvas().pageMarkers.empty(); }));
    const std::vector<PageMarker> opened = f.view().canvas().pageMarkers;
    // With two markers at least one page starts after the first scene's heading, so the edit below
    // has something to move.
    EXPECT_GE(opened.size(), 2u);

    PageMarkers& markers = f.coordinator().pageMarkers();
    markers.setPauseMilliseconds(endlessPause);
    QSignalSpy changes(&markers, &PageMarkers::markersChanged);
    // Moving the caret leaves the text as it is, so no new markers may appear even when the pause
    // is ended.
    for (qsizetype caret : {20, 40, 60})
        f.select(caret);
    markers.endPause();
    drain();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(f.view().canvas().pageMarkers, opened);

    // A character typed into a scene heading moves every page start after it on by one.
    const qsizetype edited = script.indexOf(QStringLiteral(" - DAY"), script.indexOf(QStringLiteral("ROOM 0")));
    f.select(edited);
    f.type("x");
    std::vector<PageMarker> moved = opened;
    for (PageMarker& marker : moved) {
        // A marker before the caret keeps its place. The heading becomes "ROOM 0x - DAY", still a
        // single line, so the page numbers stay and only the later locations grow by one.
        if (marker.location > edited)
            ++marker.location;
    }
    drain();
    EXPECT_EQ(f.view().canvas().pageMarkers, opened) << "an edit waits for a pause in typing";
    markers.endPause();
    ASSERT_TRUE(waitUntil([&] { return f.view().canvas().pageMarkers != opened; }));
    EXPECT_EQ(f.view().canvas().pageMarkers, moved);
}

TEST(PageMarkersPaper, TheLocalesPaperIsLetterOnlyWhereTheMeasurementIsTheUsOne)
{
    EXPECT_TRUE(PageMarkers::localePaper(QLocale::ImperialUSSystem).isEquivalentTo(QPageSize(QPageSize::Letter)));
    // Imperial measure alone does not mean Letter: the UK system gets A4 as the metric one does.
    for (const QLocale::MeasurementSystem system : {QLocale::MetricSystem, QLocale::ImperialUKSystem})
        EXPECT_TRUE(PageMarkers::localePaper(system).isEquivalentTo(QPageSize(QPageSize::A4))) << system;

    EditorInputs inputs;
    // Legal is neither of the papers expected from a locale above, so finding it shows that it
    // came from the inputs.
    inputs.paper = QPageSize(QPageSize::Legal);
    const test::EditorFixture editor("INT. ROOM - DAY\n", true, inputs);
    EXPECT_TRUE(editor.coordinator().pageMarkers().paper().isEquivalentTo(QPageSize(QPageSize::Legal)));
}

// Pairs of name and text: two generated scripts of different length and the fixtures from two
// folders. A fixture that cannot be opened is passed over silently, so the caller has to check how
// many came back.
std::vector<std::pair<QString, QString>> sampleScripts()
{
    std::vector<std::pair<QString, QString>> scripts;
    for (const int pages : {12, 40})
        scripts.push_back({QStringLiteral("generated %1 pages").arg(pages), FountainCorpus::generated(pages)});
    for (const QString& folder : {QStringLiteral("fountain"), QStringLiteral("screenplay-pages")}) {
        const QDir fixtures(test::fixturePath(folder));
        for (const QString& name : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(fixtures.filePath(name + "/input.fountain"));
            if (file.open(QIODevice::ReadOnly))
                scripts.push_back({folder + u'/' + name, QString::fromUtf8(file.readAll())});
        }
    }
    return scripts;
}

// The letters and digits of the text in upper case, run together: the PDF's text may split words.
QString letters(const QString& text)
{
    QString found;
    for (const QChar c : text.toUpper()) {
        if (c.isLetterOrNumber())
            found += c;
    }
    return found;
}

// What the editor marks on A4 is what the PDF on A4 prints: as many pages, each beginning with
// the line its marker stands at.
TEST(PageMarkersPaper, MarkersOnA4AgreeWithThePdfsPageBreaks)
{
    const QPageSize a4(QPageSize::A4);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto scripts = sampleScripts();
    // Two scripts are generated, so more than ten means at least nine fixtures were read; a wrong
    // folder fails here instead of leaving almost nothing tested.
    ASSERT_GT(scripts.size(), 10u);
    for (const auto& [name, text] : scripts) {
        const std::string what = name.toStdString();
        test::StandaloneEngine standalone;
        MarkdownTextView view(standalone.engine);
        PageMarkers markers;
        markers.setPaper(a4);
        markers.attach(&view);
        markers.update(MarkdownDocument(text, true));
        // These markers are new and page their first text without a pause, so draining is enough
        // to have the result.
        drain();
        const std::vector<PageMarker>& shown = view.canvas().pageMarkers;

        const QString path = folder.filePath(QStringLiteral("script.pdf"));
        ScreenplayPdf::write(text, name, a4, path);
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None) << what;
        // Page 1 has a marker only when a title page stands before it, and the PDF prints that as
        // a page of its own. Markers 1, 2 and 3 mean three script pages and four in the PDF;
        // markers 2 and 3 mean three in both. No markers at all mean a single page.
        const bool hasTitlePage = !shown.empty() && shown.front().number == 1;
        const int scriptPages = shown.empty() ? 1 : shown.back().number;
        ASSERT_EQ(pdf.pageCount(), scriptPages + (hasTitlePage ? 1 : 0)) << what;
        for (const PageMarker& marker : shown) {
            if (marker.isForced)
                continue;
            const QString line = text.mid(marker.location, text.indexOf(u'\n', marker.location) - marker.location);
            const QString first = letters(line.left(20));
            // The PDF's pages are counted from 0: script page 3 is index 2, or index 3 after a
            // title page.
            const int page = marker.number - 1 + (hasTitlePage ? 1 : 0);
            EXPECT_TRUE(letters(pdf.getAllText(page).text()).contains(first))
                << what << ": page " << marker.number << " begins with " << line.toStdString();
        }
    }
}

} // namespace
} // namespace bw
