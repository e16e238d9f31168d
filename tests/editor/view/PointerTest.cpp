/*
 * Drives the editor view with simulated mouse, clipboard, drag and menu input, and checks the
 * text, selection, cursor, bubbles and calls to the client that result. The main fixture puts a
 * fake client in front of the coordinator, and tests set its hooks to record a call or choose its
 * answer. Points come from glyph rectangles of the current layout, so they are worked out after
 * the edits they depend on. The clipboard tests build on that fixture and record what would be
 * inserted; the rest build their own editor, bare view or bubble.
 */
#include "EditorFixture.h"
#include "FakeClient.h"
#include "editor/media/ClipboardMedia.h"
#include "editor/popups/BubbleWindow.h"
#include "editor/popups/LinkMenuHandling.h"
#include "layout/TextLayout.h"
#include "rendering/CalloutDrawing.h"
#include "support/FakeAlerts.h"
#include "support/StandaloneEngine.h"
#include "text/AttributedText.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace bw {
namespace {

// Longer than any test: a bubble waiting for it opens only when the test shortens it.
constexpr int endlessDelay = 24 * 3600 * 1000;

// The tests look up places here by their first match, and some count characters from there, so the
// order and wording of the lines matter to them.
const QString kFixture = QStringLiteral(
    "- [ ] task\n"
    "\n"
    "Read[^n] and [^zz] then [site](https://a.org) or {==these words==}{>>Ann: a remark<<} now.\n"
    "\n"
    "> [!NOTE]\n"
    "> Inside the callout\n"
    "\n"
    "> A plain quote\n"
    "\n"
    "[^n]: The note *words*.\n");

class PointerTest : public ::testing::Test {
protected:
    PointerTest()
        : editor(kFixture)
        , client(&editor.coordinator())
    {
        // From here the view asks the fake first.
        view().setClient(&client);
        view().setCaretBlinks(false);
        // The clipboard belongs to the whole process, so what an earlier test copied would still
        // be there.
        QGuiApplication::clipboard()->clear();
    }
    // Members go in reverse order, the fake client before the editor. The view is handed back to
    // the coordinator first, so that it does not hold a client that is gone while it is torn down.
    ~PointerTest() override { view().setClient(&editor.coordinator()); }

    MarkdownTextView& view() const { return editor.view(); }
    const QString& text() const { return editor.text(); }
    // The first match counts: "[^n]" finds the reference in the "Read" line, while "[^n]: " with
    // its colon finds the note at the end.
    qsizetype at(const char* marker, qsizetype offset = 0) const { return text().indexOf(QLatin1String(marker)) + offset; }

    // The middle of the character's glyph, in viewport coordinates.
    QPoint pointOf(qsizetype index) const
    {
        // The layout knows nothing of where its text container stands, so the glyph is moved by
        // the container's origin and then from canvas to viewport coordinates.
        const QRectF glyph = view().canvas().layout().glyphRect(index).translated(view().textContainerOrigin());
        return view().viewportRect(glyph).center().toPoint();
    }
    void click(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::mouseClick(view().viewport(), Qt::LeftButton, modifiers, point);
    }
    void hover(QPoint point) const { QTest::mouseMove(view().viewport(), point); }
    Qt::CursorShape cursor() const { return view().viewport()->cursor().shape(); }

    // Declared before the client, which is built from this editor's coordinator.
    test::EditorFixture editor;
    // Stands before the coordinator, which answers what a test leaves to it.
    test::FakeClient client;
};

TEST_F(PointerTest, ClicksOnBoxesArrowsAndReferences)
{
    // The box toggles; the caret and selection stay.
    editor.select(at("Read"), 4);
    // Offset 1 is the space between the brackets, the middle of the box.
    click(pointOf(at("[ ]", 1)));
    EXPECT_TRUE(text().startsWith("- [x] task"));
    // "[ ]" and "[x]" are equally long, so the toggle shifts nothing after it and the selection
    // can be compared by the same offsets.
    EXPECT_EQ(view().selectedRange(), (TextRange{at("Read"), 4}));

    // One character beside the box places the caret.
    click(pointOf(at("task", 1)));
    EXPECT_TRUE(text().startsWith("- [x] task"));
    EXPECT_EQ(view().selectedRange().length, 0);
    EXPECT_EQ(view().selectedRange().location, at("task", 1));

    // A reference without a note: nothing moves, no bubble.
    const TextRange before = view().selectedRange();
    click(pointOf(at("[^zz]", 2)));
    EXPECT_EQ(view().selectedRange(), before);
    EXPECT_EQ(view().bubble(), nullptr);

    // A reference with a note jumps after its marker.
    click(pointOf(at("[^n]", 2)));
    // "[^n]: " is six characters, so the caret stands right before the note's first word.
    EXPECT_EQ(view().selectedRange(), (TextRange{at("[^n]: ", 6), 0}));
}

TEST_F(PointerTest, FoldArrowZoneFoldsTheCalloutAndQuotesHaveNone)
{
    const auto& boxes = view().canvas().calloutBoxes;
    const auto callout = std::find_if(boxes.begin(), boxes.end(), [](const CalloutBox& box) { return !box.quoteBar; });
    const auto quote = std::find_if(boxes.begin(), boxes.end(), [](const CalloutBox& box) { return box.quoteBar; });
    ASSERT_NE(callout, boxes.end());
    ASSERT_NE(quote, boxes.end());
    const TextLayout& layout = view().canvas().layout();
    const QPointF origin = view().textContainerOrigin();
    const QRectF zone = view().viewportRect(*CalloutDrawing::arrowArea(*callout, layout, origin));
    EXPECT_TRUE(view().calloutArrow(zone.center()));
    // Asking calloutArrow about a point leaves the cursor alone; it changes with the hover below.
    EXPECT_EQ(cursor(), Qt::IBeamCursor);
    hover(zone.center().toPoint());
    EXPECT_EQ(cursor(), Qt::PointingHandCursor);

    // The quote's first line at the same right end: no zone.
    const QRectF quoteLine = view().viewportRect(layout.lineFragment(quote->range.location).usedRect.translated(origin));
    // Takes its x from the callout's arrow and its y from the quote, so the kind of box decides
    // the answer and not the distance from the right edge.
    EXPECT_FALSE(view().calloutArrow(QPointF(zone.center().x(), quoteLine.center().y())));

    click(zone.center().toPoint());
    // The fold is kept in the text itself, as a "-" after the callout's marker.
    EXPECT_TRUE(text().contains("> [!NOTE]-")) << text().toStdString();
}

TEST_F(PointerTest, CursorShapesFollowWhatIsUnderThePointer)
{
    struct Case {
        const char* name;
        QPoint point;
        Qt::CursorShape shape;
    };
    client.outlineButton = QRectF(0, 0, 30, 30);
    // No bubble opens over the points still to be hovered, however long the machine takes.
    view().setBubbleDelay(endlessDelay);
    // The points are worked out once, before any hover, which holds as hovering does not edit the
    // text. The commented words must stay last: the pointer is left resting there, and the bubble
    // checked after the loop is theirs.
    const Case cases[]{
        {"footnote reference", pointOf(at("[^n]", 2)), Qt::PointingHandCursor},
        {"link", pointOf(at("site")), Qt::PointingHandCursor},
        {"plain text", pointOf(at("Read", 1)), Qt::IBeamCursor},
        {"checkbox", pointOf(at("[ ]", 1)), Qt::ArrowCursor},
        {"outline zone", QPoint(10, 10), Qt::ArrowCursor},
        {"commented words", pointOf(at("these", 2)), Qt::IBeamCursor},
    };
    for (const Case& c : cases) {
        // Going to the same far spot between cases makes each one a fresh arrival, not a move
        // straight from the case before.
        hover(QPoint(600, 400));
        hover(c.point);
        EXPECT_EQ(cursor(), c.shape) << c.name;
    }
    // The comment's bubble opens while the cursor stays the I-beam.
    view().setBubbleDelay(0);
    // The new delay also reaches the bubble that is already waiting, so no further hover is
    // needed. The ten seconds are only an upper limit for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().bubble() != nullptr; }, 10000));
    EXPECT_TRUE(view().bubble()->plainText().contains("a remark"));
    EXPECT_EQ(cursor(), Qt::IBeamCursor);
}

TEST_F(PointerTest, BubbleOpensOnlyAfterResting)
{
    const QPoint reference = pointOf(at("[^n]", 2));
    const QPoint away = pointOf(at("Read", 1));

    // Crossing within the delay opens nothing: the delay cannot run out while the pointer crosses,
    // and one that was left running would end at once.
    view().setBubbleDelay(endlessDelay);
    hover(reference);
    hover(away);
    view().setBubbleDelay(0);
    // Runs the event loop long enough for a zero delay to end, so a bubble left waiting would show
    // up here.
    QTest::qWait(50);
    EXPECT_EQ(view().bubble(), nullptr);

    // Resting opens it; leaving closes it.
    view().setBubbleDelay(MarkdownTextView::bubbleDelay);
    hover(reference);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().bubble() != nullptr; }, 10000));
    // The bubble holds the note as rendered, so the asterisks around "words" are gone.
    EXPECT_EQ(view().bubble()->plainText(), "The note words.");
    EXPECT_GT(view().bubble()->textWidth(), 4);
    EXPECT_LT(view().bubble()->textWidth(), BubbleWindow::maximumTextWidth);
    hover(away);
    EXPECT_EQ(view().bubble(), nullptr);

    // A press elsewhere closes it, and resting there again does not reopen it until the pointer left.
    hover(reference);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().bubble() != nullptr; }, 10000));
    QWidget elsewhere;
    elsewhere.show();
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_EQ(view().bubble(), nullptr);
    view().setBubbleDelay(endlessDelay);
    // One pixel aside makes this a real move that still lands on the reference. The long delay and
    // then the zero one work as above: a bubble wrongly set waiting would open within the 50
    // milliseconds.
    hover(reference + QPoint(1, 0));
    view().setBubbleDelay(0);
    QTest::qWait(50);
    EXPECT_EQ(view().bubble(), nullptr);
    view().setBubbleDelay(MarkdownTextView::bubbleDelay);
    // The pointer has to leave the reference before a new rest on it counts again.
    hover(away);
    hover(reference);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().bubble() != nullptr; }, 10000));

    // The pointer leaving the view closes it.
    QEvent leave(QEvent::Leave);
    // sendEvent returns once the event is handled, so the bubble can be checked at once, without
    // waiting.
    QCoreApplication::sendEvent(view().viewport(), &leave);
    EXPECT_EQ(view().bubble(), nullptr);
}

TEST(CommentBubbleTest, AWrappedCommentAnchorsToTheWordsOnThePointersLine)
{
    // Twelve times 21 characters makes 252 commented characters, enough to run over more than one
    // line.
    test::EditorFixture editor(QStringLiteral("Intro {==") + QStringLiteral("many commented words ").repeated(12)
        + QStringLiteral("==}{>>Bo: long<<} end.\n"));
    MarkdownTextView& view = editor.view();
    const TextLayout& layout = view.canvas().layout();
    const qsizetype first = editor.text().indexOf(QLatin1String("many"));
    const TextLayout::LineFragment firstLine = layout.lineFragment(first);
    // Two characters past the end of the first line's range, which puts the glyph on the second
    // line. The check below makes sure it is still among the commented words.
    const qsizetype second = firstLine.characters.max() + 2;
    ASSERT_LT(second, editor.text().indexOf(QLatin1String("==}")));
    const QRectF glyph = view.viewportRect(layout.glyphRect(second).translated(view.textContainerOrigin()));
    const auto hit = view.commentHit(glyph.center());
    ASSERT_TRUE(hit);
    // The hit names the commented words from their very start, though its rectangle covers only
    // the line under the pointer.
    EXPECT_EQ(hit->words.location, first);
    const QRectF secondLine
        = view.viewportRect(layout.lineFragment(second).usedRect.translated(view.textContainerOrigin()));
    // Half a pixel either way allows for rounding.
    EXPECT_GE(hit->rect.top(), secondLine.top() - 0.5);
    EXPECT_LE(hit->rect.bottom(), secondLine.bottom() + 0.5);
}

// One call of the client's image hook, with the fields in the order of the hook's arguments, since
// the record is filled by position.
struct PastedMedia {
    // Empty when a file is pasted; the file is then named by `source`.
    QByteArray data;
    QString ext;
    QString base;
    // Not set for a paste, which goes to the selection. A drop gives the character it was dropped
    // at.
    std::optional<qsizetype> location;
    std::optional<QUrl> source;
};

class ClipboardTest : public PointerTest {
protected:
    ClipboardTest()
    {
        // Both hooks record the call and answer true, which says the client took care of it. That
        // is why tests can expect the text to stay unchanged when media is pasted.
        client.onImageInsert = [this](const QByteArray& data, const QString& ext, const QString& base,
                                   std::optional<qsizetype> location, std::optional<QUrl> source) {
            inserted.push_back({data, ext, base, location, source});
            return true;
        };
        client.onPasteWithMedia = [this](const QString& pasted, const QVariantMap& payload) {
            payloads.push_back({pasted, payload});
            return true;
        };
    }
    // The clipboard takes ownership, so the data must come from `new` and must not be deleted by
    // the test.
    void setClipboard(QMimeData* data) const { QGuiApplication::clipboard()->setMimeData(data); }
    QString makeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        // An EXPECT and not an ASSERT, because an ASSERT can only stand in a function that returns
        // void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed and its buffer written out as the local object goes away, so the
        // caller gets the path of a finished file.
        return file.fileName();
    }
    static QMimeData* filesData(const QStringList& paths, const QString& withText = {})
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        // Text is set only when given, so that without it the data holds URLs that a test can
        // offer alone.
        if (!withText.isEmpty())
            data->setText(withText);
        return data;
    }
    static QMimeData* textData(const QString& plain)
    {
        auto* data = new QMimeData;
        data->setText(plain);
        return data;
    }
    // Drags the data over the view and drops it at the character; true when the drop was taken.
    bool drop(QMimeData* data, qsizetype index) const
    {
        // Nothing else takes the data of a simulated drag, so it is freed here on both ways out.
        // The caller must not use it afterwards.
        const std::unique_ptr<QMimeData> owned(data);
        // Two pixels left of the glyph's middle makes the nearest gap the one before the
        // character, so a drop at "Read" lands in front of it.
        const QPoint point = pointOf(index) - QPoint(2, 0);
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view().viewport(), &enter);
        // A widget that refuses the enter event gets no drop in a real drag either.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view().viewport(), &dropped);
        return dropped.isAccepted();
    }

    QTemporaryDir folder;
    std::vector<PastedMedia> inserted;
    std::vector<std::pair<QString, QVariantMap>> payloads;
};

TEST_F(ClipboardTest, CopyPutsTheRawMarkdownAndTheMediaPayload)
{
    QString asked;
    const QVariantMap payload{
        {QStringLiteral("media"), QVariantMap{{QStringLiteral("assets/a.png"), QByteArray("bytes")}}}};
    // The hook is asked with the selected Markdown, and what it returns travels on the clipboard
    // beside the plain text.
    client.onMediaForCopy = [&](const QString& selected) -> std::optional<QVariantMap> {
        asked = selected;
        return payload;
    };
    editor.select(at("[site]"), 25);
    view().copy();
    // The data belongs to the clipboard and lasts only until cut() below replaces it, so all that
    // is read through this pointer is read before.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->text(), "[site](https://a.org) or ");
    EXPECT_EQ(asked, copied->text());
    EXPECT_FALSE(copied->hasHtml());
    EXPECT_EQ(ClipboardMedia::payload(*copied), payload);

    view().cut();
    EXPECT_FALSE(text().contains("[site]"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "[site](https://a.org) or ");
}

TEST_F(ClipboardTest, PasteInsertsPlainTextOrHandsMediaOn)
{
    editor.select(at("Read"));
    auto* rich = textData(QStringLiteral("plain part "));
    // The HTML holds a picture as well, yet the plain text is what goes in, and the picture does
    // not count as media.
    rich->setHtml(QStringLiteral("<b>bold</b><img src='x.png'>"));
    setClipboard(rich);
    view().paste();
    EXPECT_TRUE(text().contains("\nplain part Read"));

    const QString photo = makeFile(QStringLiteral("Photo.PNG"), "png bytes");
    // The data carries the file's name as text too. The file has to win, or the name would be
    // pasted into the document.
    setClipboard(filesData({photo}, QStringLiteral("Photo.PNG")));
    const QString before = text();
    view().paste();
    ASSERT_EQ(inserted.size(), 1u);
    // The file goes on unread: the insertion reads it off the window's thread.
    EXPECT_TRUE(inserted[0].data.isEmpty());
    // The extension comes in lower case, while the base name keeps the capital of "Photo.PNG".
    EXPECT_EQ(inserted[0].ext, "png");
    EXPECT_EQ(inserted[0].base, "Photo");
    EXPECT_EQ(inserted[0].location, std::nullopt);
    EXPECT_EQ(inserted[0].source, QUrl::fromLocalFile(photo));

    auto* pictureData = new QMimeData;
    pictureData->setData(QStringLiteral("image/png"), "\x89PNG");
    setClipboard(pictureData);
    view().paste();
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(inserted[1].ext, "png");
    // Picture data has no file name, so a fixed base name stands in for it.
    EXPECT_EQ(inserted[1].base, "image");
    EXPECT_EQ(text(), before);

    // A sound payload goes to the media paste with its text; a broken or oversized one is plain text.
    auto* withPayload = textData(QStringLiteral("linked"));
    ClipboardMedia::writePayload(*withPayload,
        {{QStringLiteral("media"), QVariantMap{{QStringLiteral("assets/k.png"), QByteArray("png")}}}});
    setClipboard(withPayload);
    view().paste();
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].first, "linked");
    EXPECT_EQ(text(), before);
    for (const QByteArray& broken : {QByteArray("\xa1\x01"), QByteArray("\xa1\x61k\x01")}) {
        auto* data = textData(QStringLiteral("X"));
        data->setData(ClipboardMedia::mediaType, broken);
        setClipboard(data);
        // Looked up again on each pass, because the first X moves the words. It goes in before
        // "plain part", the second goes in between the two, and the line ends up starting with
        // "XX".
        editor.select(at("plain part"));
        view().paste();
    }
    // Still the one call from the sound payload: neither broken one reached the client.
    EXPECT_EQ(payloads.size(), 1u);
    EXPECT_TRUE(text().contains("\nXXplain part Read"));
}

TEST_F(ClipboardTest, PasteAndMatchStyleTakesThePlainTextAlone)
{
    auto* data = textData(QStringLiteral("linked "));
    data->setHtml(QStringLiteral("<i>linked</i>"));
    ClipboardMedia::writePayload(*data, {{QStringLiteral("k"), 1}});
    setClipboard(data);
    editor.select(at("Read"));
    QTest::keyClick(&view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(text().contains("\nlinked Read"));
    // The clipboard does hold a payload here, and an ordinary paste would look at it; this way of
    // pasting does not.
    EXPECT_TRUE(payloads.empty());
}

TEST_F(ClipboardTest, BlockedPasteBeepsButDroppedTextStillGoesIn)
{
    view().setPasteBlocked(true);
    QSignalSpy beeps(&view(), &MarkdownTextView::beeped);
    setClipboard(textData(QStringLiteral("pasted")));
    const QString before = text();
    view().paste();
    view().pastePlainText();
    QTest::mouseClick(view().viewport(), Qt::MiddleButton, Qt::NoModifier, pointOf(at("Read")));
    // One beep for each way of pasting: the paste, the plain paste and the middle click.
    EXPECT_EQ(beeps.size(), 3);
    EXPECT_EQ(text(), before);
    EXPECT_FALSE(view().canPaste());

    EXPECT_TRUE(drop(textData(QStringLiteral("dropped ")), at("Read")));
    EXPECT_TRUE(text().contains("dropped Read"));
    // The view and the engine each hold the text, and a drop has to change both alike.
    EXPECT_EQ(editor.coordinator().engine().string(), text());

    const QString photo = makeFile(QStringLiteral("photo.png"), "png");
    const QString afterText = text();
    // While pasting is blocked the file is refused, and the text that comes with it does not go in
    // instead.
    EXPECT_FALSE(drop(filesData({photo}, photo), at("Read")));
    EXPECT_EQ(text(), afterText);
    EXPECT_TRUE(inserted.empty());

    view().setPasteBlocked(false);
    // The same file is taken once the block is lifted, so it was the block that refused it before.
    EXPECT_TRUE(drop(filesData({photo}), at("Read")));
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].location, at("Read"));
}

TEST_F(ClipboardTest, FilesTooLargeOrNotRegularRaiseTheAlertAndChangeNothing)
{
    test::FakeAlerts alerts;
    const QString sparse = folder.filePath(QStringLiteral("film.mp4"));
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, reached by stretching an empty file, so that no large amount of
        // data is written.
        ASSERT_TRUE(file.resize(ClipboardMedia::maximumItemBytes + 1));
    }
    const QString fifo = folder.filePath(QStringLiteral("pipe.gif"));
    // Opening a pipe to read waits for a writer, and none comes here. The view has to tell from
    // the kind of file that it is no media, although the name ends in ".gif".
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString before = text();
    setClipboard(filesData({sparse}, QStringLiteral("film.mp4")));
    view().paste();
    // The drop counts as taken although nothing is inserted: the alert is the answer to it.
    EXPECT_TRUE(drop(filesData({fifo}), at("Read")));
    ASSERT_EQ(alerts.said.size(), 2u);
    for (const auto& said : alerts.said)
        EXPECT_EQ(said.message, "The media was not added");
    EXPECT_TRUE(alerts.said[0].informative.contains("film.mp4"));
    EXPECT_TRUE(alerts.said[1].informative.contains("not a regular file"));
    EXPECT_TRUE(inserted.empty());
    EXPECT_EQ(text(), before);
}

TEST_F(ClipboardTest, DropHoldingNeitherMediaNorTextIsRefused)
{
    QSignalSpy beeps(&view(), &MarkdownTextView::beeped);
    const QString before = text();
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>only rich</b>"));
    data->setUrls({QUrl::fromLocalFile(makeFile(QStringLiteral("notes.odt"), "x"))});
    // False covers a refusal at the enter event as well as one at the drop.
    EXPECT_FALSE(drop(data, at("Read")));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(beeps.size(), 1);
}

// Text dropped left of a line whose mark is hidden goes in where a click puts the caret, after
// the mark: before it, the line would lose its heading, quote or centring. A middle-click paste
// takes the same place, but the offscreen platform has no primary selection to paste.
TEST(PointedInsertionTest, TextDroppedBesideAHiddenLineMarkGoesAfterIt)
{
    const struct {
        const char* name;
        QString text;
        bool screenplay;
        // The line's first shown letters.
        const char* shown;
        // The whole text after the drop, so a mark that was moved, doubled or lost shows up too.
        QString after;
    } cases[] = {
        {"heading", "plain\n\n# Heading\n", false, "Heading", "plain\n\n# XHeading\n"},
        {"quote", "plain\n\n> quote\n", false, "quote", "plain\n\n> Xquote\n"},
        {"centred screenplay line", "INT. A - DAY\n\n> THE END <\n", true, "THE END", "INT. A - DAY\n\n> XTHE END <\n"},
    };
    for (const auto& c : cases) {
        test::EditorFixture editor(c.text, c.screenplay);
        MarkdownTextView& view = editor.view();
        // The mark before these letters is hidden, so their glyph is the first on the line that
        // has a place to aim at.
        const qsizetype shown = editor.text().indexOf(QLatin1String(c.shown));
        const QRectF glyph
            = view.viewportRect(view.canvas().layout().glyphRect(shown).translated(view.textContainerOrigin()));
        // In the margin, on the line.
        const QPoint point(2, qRound(glyph.center().y()));
        // Lives on the stack, as it only has to outlast the two events, which are handled before
        // sendEvent returns.
        QMimeData data;
        data.setText(QStringLiteral("X"));
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent dropped(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &dropped);
        // The two events are not checked one by one; a refused one would leave the text without
        // its X and fail here.
        EXPECT_EQ(editor.text().toStdString(), c.after.toStdString()) << c.name;
    }
}

// A selection dragged elsewhere leaves as a cut would take it: a bold span whose words all go
// takes its asterisks along, and the moved words end up selected where they were dropped.
TEST(PointedInsertionTest, DraggedTextLeavesAsACutTakesIt)
{
    const QString text = QStringLiteral("See **strong** end");
    const struct {
        const char* name;
        // Where the words go, in the text before the move.
        qsizetype position;
        QString after;
        // The words land at the drop position less what left before it. "**strong**" takes ten
        // characters away, so 18 becomes 8 and 14 becomes 4, while 0 stays 0. The length is that
        // of "strong" without its asterisks.
        TextRange selection;
    } cases[] = {
        {"after the span", text.size(), QStringLiteral("See  endstrong"), {8, 6}},
        {"before the span", 0, QStringLiteral("strongSee  end"), {0, 6}},
        {"right after the closing asterisks", text.indexOf(QLatin1String(" end")), QStringLiteral("See strong end"),
            {4, 6}},
    };
    for (const auto& c : cases) {
        test::EditorFixture editor(text);
        // Starts at 6, after the two asterisks, so the selection itself does not hold the markup
        // that goes with it.
        const TextRange words{text.indexOf(QLatin1String("strong")), 6};
        editor.select(words.location, words.length);
        ASSERT_TRUE(editor.view().dragMove(words, c.position)) << c.name;
        EXPECT_EQ(editor.text().toStdString(), c.after.toStdString()) << c.name;
        EXPECT_EQ(editor.view().selectedRange(), c.selection) << c.name;
    }
}

TEST_F(PointerTest, LinkClicksGoToTheCoordinatorAndCtrlClicksToTheOpener)
{
    std::vector<std::pair<QString, qsizetype>> clicked;
    bool handles = true;
    client.onLinkClick = [&](const QString& link, qsizetype index) {
        // `handles` is captured by reference, so changing it below changes what later clicks are
        // answered.
        clicked.emplace_back(link, index);
        return handles;
    };
    click(pointOf(at("site", 1)));
    ASSERT_EQ(clicked.size(), 1u);
    // The client gets the link's target and the offset of the clicked character, not of the link's
    // start.
    EXPECT_EQ(clicked[0], std::make_pair(QStringLiteral("https://a.org"), at("site", 1)));
    EXPECT_TRUE(client.opened.isEmpty());

    handles = false;
    click(pointOf(at("site", 1)), Qt::ControlModifier);
    EXPECT_EQ(client.opened, QStringList{QStringLiteral("https://a.org")});
    click(pointOf(at("site", 1)));
    // Still the one from the Ctrl click: a plain click that the client leaves alone does not go on
    // to the opener.
    EXPECT_EQ(client.opened.size(), 1);
}

// Records which links were to be edited, and answers a removal with what the test has set, so both
// outcomes of "Remove Link" can be played through.
class FakeLinkMenu final : public LinkMenuHandling {
public:
    void editLinkFromMenu(qsizetype index) override { edits.push_back(index); }
    bool removeLinkFromMenu(qsizetype) override { return removes; }
    std::vector<qsizetype> edits;
    bool removes = false;
};

QAction* item(QMenu& menu, const QString& title)
{
    const QList<QAction*> actions = menu.actions();
    const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == title; });
    // Null for a title the menu lacks, so a test can check that an item is there before it asks
    // about its state.
    return found == actions.end() ? nullptr : *found;
}

TEST(ContextMenuTest, StandardItemsFollowTheStateAndTheHookSeesTheIndex)
{
    test::StandaloneEngine standalone;
    MarkdownTextView view(standalone.engine);
    test::FakeClient client;
    FakeLinkMenu links;
    view.setClient(&client);
    client.links = &links;
    view.resize(600, 400);
    view.replaceAllText(QStringLiteral("Some words to click."));
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    std::optional<qsizetype> seen;
    client.onContextMenu = [&](QMenu& menu, qsizetype index) {
        seen = index;
        menu.addAction(QStringLiteral("Add Comment"));
    };
    // Character 6 of "Some words to click." is the "o" of "words", and the hook has to be given
    // that same index.
    const QRectF glyph = view.canvas().layout().glyphRect(6).translated(view.textContainerOrigin());
    auto menu = view.contextMenu(view.viewportRect(glyph).center());
    EXPECT_EQ(seen, 6);
    struct Expect {
        const char* title;
        bool enabled;
    };
    // Nothing is selected, so Cut, Copy and Delete are off, while the text put on the clipboard
    // turns Paste on. Undo is off too: replaceAllText leaves nothing to take back.
    for (const Expect& e : {Expect{"Undo", false}, {"Redo", false}, {"Cut", false}, {"Copy", false}, {"Paste", true},
             {"Delete", false}, {"Select All", true}, {"Edit Link…", true}, {"Remove Link", true}}) {
        // The titles hold an ellipsis, which is not ASCII, so they are read as UTF-8.
        QAction* action = item(*menu, QString::fromUtf8(e.title));
        ASSERT_NE(action, nullptr) << e.title;
        EXPECT_EQ(action->isEnabled(), e.enabled) << e.title;
    }
    EXPECT_NE(item(*menu, QStringLiteral("Add Comment")), nullptr);

    view.setSelectedRange({0, 4});
    view.setPasteBlocked(true);
    // The menu is built again, as an item's state is set for the moment the menu is made.
    menu = view.contextMenu(QPointF(1, 1));
    EXPECT_TRUE(item(*menu, QStringLiteral("Cut"))->isEnabled());
    EXPECT_TRUE(item(*menu, QStringLiteral("Delete"))->isEnabled());
    EXPECT_FALSE(item(*menu, QStringLiteral("Paste"))->isEnabled());
    item(*menu, QStringLiteral("Delete"))->trigger();
    // The selection {0, 4} was "Some", so the text now starts with the space that followed it.
    EXPECT_EQ(view.text(), " words to click.");
    EXPECT_TRUE(view.canUndo());

    QSignalSpy beeps(&view, &MarkdownTextView::beeped);
    menu = view.contextMenu(QPointF(1, 1));
    item(*menu, QStringLiteral("Edit Link…"))->trigger();
    EXPECT_EQ(links.edits.size(), 1u);
    item(*menu, QStringLiteral("Remove Link"))->trigger();
    // The handler answered that it removed nothing, and the view says so with a beep. After
    // `removes` is set the count stays at one.
    EXPECT_EQ(beeps.size(), 1);
    links.removes = true;
    item(*menu, QStringLiteral("Remove Link"))->trigger();
    EXPECT_EQ(beeps.size(), 1);
}

TEST(SpellingStepTest, CheckSpellingSelectsTheNextIssueAndHandsItToThePanel)
{
    test::StandaloneEngine standalone;
    MarkdownTextView view(standalone.engine);
    view.replaceAllText(QStringLiteral("Teh cat sat on teh mat."));
    // The view has no client yet, so there is nobody to ask for an issue and the caret stays where
    // it is.
    view.checkSpelling();
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 0}));

    test::FakeClient client;
    view.setClient(&client);
    std::vector<qsizetype> askedAfter;
    client.onNextIssue = [&](qsizetype after) -> std::optional<ProofreadingIssue> {
        askedAfter.push_back(after);
        // Plays a document with one issue, the second "teh" at 15, found only when the search
        // starts before it.
        if (after < 15)
            return ProofreadingIssue{{15, 3}, std::nullopt};
        return std::nullopt;
    };
    view.setSelectedRange({0, 3});
    view.showGuessPanel();
    EXPECT_EQ(view.selectedRange(), (TextRange{15, 3}));
    view.checkSpelling();
    // Each search starts at the end of the selection: at 3 after the first "Teh", then at 18 after
    // the word found at 15.
    EXPECT_EQ(askedAfter, (std::vector<qsizetype>{3, 18}));
    // The second step finds nothing, and the panel is given an empty word rather than being left
    // with the old one.
    EXPECT_EQ(client.spellingWords, (QStringList{QStringLiteral("teh"), QString()}));
    EXPECT_EQ(client.proofreadingSteps, 2);
}

TEST(BubbleWindowTest, LongTextWrapsAtTheMaximumWidthWithMargins)
{
    const AttributedText shortText(QStringLiteral("Short."));
    BubbleWindow small(shortText);
    // Thirty times twelve characters, 360 in all, far more than fits on a line of the bubble.
    const AttributedText longText(QStringLiteral("A long note ").repeated(30));
    BubbleWindow wrapped(longText);
    EXPECT_LT(small.textWidth(), 100);
    EXPECT_EQ(wrapped.textWidth(), BubbleWindow::maximumTextWidth);
    // The window is wider than its text by 24 pixels, the margins of both sides together.
    EXPECT_EQ(wrapped.width(), int(BubbleWindow::maximumTextWidth) + 24);
    // The text that does not fit in the width has to show as more lines, and so as height.
    EXPECT_GT(wrapped.height(), small.height() * 3);
}

} // namespace
} // namespace bw
