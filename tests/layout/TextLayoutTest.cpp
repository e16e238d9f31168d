#include "layout/TextLayout.h"

#include "platform/Font.h"
#include "support/RequiredTools.h"
#include "support/TextRendering.h"
#include "text/TextChangeReader.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <random>

namespace bw {
namespace {

const QColor kClear(0, 0, 0, 0);

TextAttributes body(qreal points = 16)
{
    TextAttributes a;
    a.font = Font::system(points);
    a.foregroundColor = QColor(Qt::black);
    return a;
}

TextAttributes bold()
{
    TextAttributes a;
    a.font = Font::system(16, Font::Weight::bold);
    return a;
}

TextAttributes hidden(const QFont& font = Font::system(16))
{
    TextAttributes a;
    a.font = Font::sized(font, 0.01);
    a.foregroundColor = kClear;
    return a;
}

TextAttributes styled(const ParagraphStyle& style)
{
    TextAttributes a;
    a.paragraphStyle = style;
    return a;
}

ParagraphStyle fixedLines(qreal height)
{
    ParagraphStyle style;
    style.minimumLineHeight = height;
    style.maximumLineHeight = height;
    return style;
}

// The width of the text's single line, glyphs only.
qreal lineWidth(AttributedText& text)
{
    TextLayout layout(&text);
    return layout.lineFragment(0).usedRect.width() - 2 * layout.lineFragmentPadding();
}

std::vector<TextLayout::LineFragment> fragmentsOf(const TextLayout& layout)
{
    std::vector<TextLayout::LineFragment> fragments;
    layout.enumerateLineFragments(
        {0, layout.text()->length()}, [&](const TextLayout::LineFragment& f) { fragments.push_back(f); });
    return fragments;
}

// Line fragments, heights and sample glyph rectangles agree.
void expectSameGeometry(const TextLayout& actual, const TextLayout& expected, const std::string& label)
{
    const auto actualFragments = fragmentsOf(actual);
    const auto expectedFragments = fragmentsOf(expected);
    ASSERT_EQ(actualFragments.size(), expectedFragments.size()) << label;
    for (size_t i = 0; i < actualFragments.size(); ++i) {
        ASSERT_EQ(actualFragments[i].characters, expectedFragments[i].characters) << label;
        ASSERT_EQ(actualFragments[i].rect, expectedFragments[i].rect) << label;
        ASSERT_EQ(actualFragments[i].usedRect, expectedFragments[i].usedRect) << label;
        ASSERT_EQ(actualFragments[i].baseline, expectedFragments[i].baseline) << label;
    }
    ASSERT_EQ(actual.height(), expected.height()) << label;
    for (qsizetype i = 0; i < actual.text()->length(); i += 97)
        ASSERT_EQ(actual.glyphRect(i), expected.glyphRect(i)) << label << " glyph " << i;
}

std::vector<TextRange> lineRanges(const TextLayout& layout, qsizetype length)
{
    std::vector<TextRange> lines;
    layout.enumerateLineFragments(
        {0, length}, [&](const TextLayout::LineFragment& f) { lines.push_back(f.characters); });
    return lines;
}

TEST(TextLayout, HiddenMarkupTakesNoRoomAndKernsAddAfterTheirCharacter)
{
    AttributedText plain(QStringLiteral("a bold b"), body());
    plain.addAttributes(bold(), {2, 4});

    AttributedText marked(QStringLiteral("a **bold** b"), body());
    marked.addAttributes(bold(), {2, 8});
    marked.addAttributes(hidden(Font::system(16, Font::Weight::bold)), {2, 2});
    marked.addAttributes(hidden(Font::system(16, Font::Weight::bold)), {8, 2});
    const qreal plainWidth = lineWidth(plain);
    EXPECT_GT(plainWidth, 40);
    EXPECT_NEAR(lineWidth(marked), plainWidth, 0.01);

    TextAttributes kern;
    kern.kern = 40;
    marked.addAttributes(kern, {9, 1});
    EXPECT_NEAR(lineWidth(marked), plainWidth + 40, 0.01);
    TextLayout layout(&marked);
    // The room comes after the kerned character: the space after it moves, the "d" before it does not.
    EXPECT_NEAR(layout.glyphLocation(10).x() - layout.glyphLocation(9).x(), 40, 0.01);
}

TEST(TextLayout, LineHeightsFollowTheParagraphStyle)
{
    const QString words = QStringLiteral("words and more words, then larger words, and still more words to wrap");
    AttributedText text(words + QStringLiteral("\n**\n") + words, body());
    const qsizetype second = words.size() + 1;
    const qsizetype third = second + 3;
    text.addAttributes(styled(fixedLines(30)), {0, second});
    text.addAttributes(body(40), {20, 6}); // larger than the fixed height
    ParagraphStyle collapsed = fixedLines(0.01);
    text.addAttributes(styled(collapsed), {second, 3});
    text.addAttributes(hidden(), {second, 3});

    TextLayout layout(&text);
    layout.setContainerWidth(200);
    std::vector<TextLayout::LineFragment> lines;
    layout.enumerateLineFragments({0, second}, [&](const TextLayout::LineFragment& f) { lines.push_back(f); });
    ASSERT_GE(lines.size(), 3u);
    for (const auto& line : lines)
        EXPECT_DOUBLE_EQ(line.rect.height(), 30);
    EXPECT_DOUBLE_EQ(lines.back().rect.bottom(), 30.0 * qreal(lines.size()));

    // The hidden line takes no room: the third paragraph starts where the first ended.
    EXPECT_DOUBLE_EQ(layout.lineFragment(second).rect.height(), 0);
    EXPECT_DOUBLE_EQ(layout.lineFragment(third).rect.top(), lines.back().rect.bottom());

    // Unstyled lines are as high as their font: ascender − descender + leading.
    const QFont font = Font::system(16);
    EXPECT_NEAR(layout.lineFragment(third).rect.height(),
        Font::ascender(font) - Font::descender(font) + Font::leading(font), 0.01);
}

TEST(TextLayout, RaisedRunsAndLineRoomGrowTheirLine)
{
    const QFont font = Font::system(16);
    const QFont small = Font::system(11);
    AttributedText text(QStringLiteral("note1\nnext"), body());
    TextAttributes raised;
    raised.font = small;
    raised.baselineOffset = 7;
    text.addAttributes(raised, {4, 1});
    TextLayout layout(&text);

    const qreal ascent = std::max(Font::ascender(font), Font::ascender(small) + 7);
    const qreal descent = std::max(-Font::descender(font), -Font::descender(small) - 7);
    const auto first = layout.lineFragment(0);
    EXPECT_NEAR(first.rect.height(), ascent + descent + Font::leading(font), 0.01);
    EXPECT_NEAR(first.baseline, ascent + Font::leading(font), 0.01);

    layout.setLineRoom([](TextRange characters, qreal) { return characters.contains(0) ? 10.0 : 0.0; });
    EXPECT_NEAR(layout.lineFragment(0).rect.height(), first.rect.height() + 10, 0.01);
    EXPECT_NEAR(layout.lineFragment(0).baseline, first.baseline + 10, 0.01);
    EXPECT_NEAR(layout.lineFragment(6).rect.top(), first.rect.height() + 10, 0.01);
}

TEST(TextLayout, SpacingAddsUpBetweenParagraphs)
{
    AttributedText text(QStringLiteral("one\ntwo\nthree"), body());
    ParagraphStyle style = fixedLines(20);
    style.paragraphSpacing = 10;
    style.paragraphSpacingBefore = 6;
    style.lineSpacing = 4;
    text.addAttributes(styled(style), {0, text.length()});
    TextLayout layout(&text);

    struct Case {
        qsizetype index;
        qreal top;
        qreal usedTop;
        qreal height;
    };
    // The text's start gets no spacing before; every line gets its line spacing; a paragraph's
    // spacing after and the next one's spacing before add up.
    const Case cases[] = {{0, 0, 0, 20 + 4 + 10}, {4, 34, 40, 6 + 20 + 4 + 10}, {8, 74, 80, 6 + 20 + 4 + 10}};
    for (const Case& c : cases) {
        const auto line = layout.lineFragment(c.index);
        EXPECT_DOUBLE_EQ(line.rect.top(), c.top) << c.index;
        EXPECT_DOUBLE_EQ(line.usedRect.top(), c.usedTop) << c.index;
        EXPECT_DOUBLE_EQ(line.usedRect.height(), 24) << c.index;
        EXPECT_DOUBLE_EQ(line.rect.height(), c.height) << c.index;
    }
    EXPECT_DOUBLE_EQ(layout.height(), 114);
}

TEST(TextLayout, IndentsPlaceAndWrapLines)
{
    const QString words
        = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho");
    const qreal width = 400;
    const auto layOut = [&](ParagraphStyle style) {
        auto text = std::make_unique<AttributedText>(words, body());
        text->addAttributes(styled(style), {0, words.size()});
        return text;
    };

    ParagraphStyle indented;
    indented.firstLineHeadIndent = 40;
    indented.headIndent = 20;
    auto text = layOut(indented);
    TextLayout layout(text.get());
    layout.setContainerWidth(width);
    const auto lines = lineRanges(layout, words.size());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(layout.glyphLocation(0).x(), 40 + layout.lineFragmentPadding());
    EXPECT_DOUBLE_EQ(layout.glyphLocation(lines[1].location).x(), 20 + layout.lineFragmentPadding());

    // A positive tail indent of 200 and a negative one of −200 both end lines 200 points in.
    std::vector<std::vector<TextRange>> breaks;
    for (qreal tail : {0.0, 200.0, -200.0}) {
        ParagraphStyle style;
        style.tailIndent = tail;
        auto tailed = layOut(style);
        TextLayout tailLayout(tailed.get());
        tailLayout.setContainerWidth(width);
        breaks.push_back(lineRanges(tailLayout, words.size()));
        tailLayout.enumerateLineFragments({0, words.size()}, [&](const TextLayout::LineFragment& f) {
            EXPECT_LE(f.usedRect.right(), (tail == 0 ? width : 200) + 0.01) << tail;
        });
    }
    EXPECT_GT(breaks[1].size(), breaks[0].size());
    EXPECT_EQ(breaks[1], breaks[2]);
}

TEST(TextLayout, AlignmentPlacesLinesInTheColumn)
{
    const QString words = QStringLiteral("short words that wrap over two lines or more in this column");
    const qreal width = 300;
    struct Case {
        TextAlignment alignment;
        // Where the first character of the last line stands, from its line's natural width w.
        std::function<qreal(qreal)> start;
        bool firstLineFilled;
    };
    const qreal padding = 5;
    const Case cases[] = {
        {TextAlignment::natural, [&](qreal) { return padding; }, false},
        {TextAlignment::left, [&](qreal) { return padding; }, false},
        {TextAlignment::right, [&](qreal w) { return width - padding - w; }, true},
        {TextAlignment::center, [&](qreal w) { return (width - w) / 2; }, false},
        {TextAlignment::justified, [&](qreal) { return padding; }, true},
    };
    for (const Case& c : cases) {
        AttributedText text(words, body());
        ParagraphStyle style;
        style.alignment = c.alignment;
        text.addAttributes(styled(style), {0, words.size()});
        TextLayout layout(&text);
        layout.setContainerWidth(width);
        const auto lines = lineRanges(layout, words.size());
        ASSERT_GE(lines.size(), 2u);
        const auto last = layout.lineFragment(lines.back().location);
        const qreal naturalWidth = last.usedRect.width() - 2 * padding;
        EXPECT_NEAR(layout.glyphLocation(lines.back().location).x(), c.start(naturalWidth), 0.5) << int(c.alignment);
        // The last visible character of the first line reaches the column's end only when
        // right-aligned or justified.
        const QRectF end = layout.glyphRect(lines.front().max() - 2);
        EXPECT_EQ(std::abs(end.right() - (width - padding)) < 0.5, c.firstLineFilled) << int(c.alignment);
    }
}

// A paragraph runs in the direction of its first letter that has one, however many lines of marks
// and spaces stand before it, and a composition counts where it stands: of two words in different
// scripts, the one that comes first stands left of the other only in a paragraph running left to
// right.
TEST(TextLayout, AParagraphRunsInTheDirectionOfItsFirstLetter)
{
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    const QString marks = QStringLiteral("> ").repeated(400);
    struct Case {
        QString text;
        std::optional<std::pair<qsizetype, QString>> preedit;
        bool rightToLeft;
    };
    const Case cases[] = {
        {QStringLiteral("> > 12 -- hello ") + hebrew, std::nullopt, false},
        {QStringLiteral("> > 12 -- ") + hebrew + QStringLiteral(" hello"), std::nullopt, true},
        {marks + hebrew + QStringLiteral(" hello"), std::nullopt, true},
        {marks + QStringLiteral("hello ") + hebrew, std::nullopt, false},
        {QStringLiteral("12 hello ") + hebrew, std::pair{qsizetype(3), hebrew}, true},
        {QStringLiteral("12 ") + hebrew + QStringLiteral(" hello"), std::pair{qsizetype(3), QStringLiteral("hi ")},
            false},
    };
    for (const Case& c : cases) {
        AttributedText text(c.text, body());
        TextLayout layout(&text);
        layout.setContainerWidth(300);
        if (c.preedit)
            layout.setPreedit(c.preedit->first, c.preedit->second, {});
        const qsizetype first = std::min(c.text.indexOf(hebrew), c.text.indexOf(QStringLiteral("hello")));
        const qsizetype second = std::max(c.text.indexOf(hebrew), c.text.indexOf(QStringLiteral("hello")));
        EXPECT_EQ(layout.glyphRect(first).x() > layout.glyphRect(second).x(), c.rightToLeft)
            << c.text.right(20).toStdString();
    }
}

// Lines break between words, and in text without spaces where its script allows; only a stretch
// with no break for longer than any line could hold breaks anywhere, every line in the column.
TEST(TextLayout, LinesBreakWhereTheTextAllowsAndAnUnbreakableStretchAnywhere)
{
    const qreal width = 300;
    const QString words = QStringLiteral("short words that wrap over lines in this column ").repeated(300);
    const QString han = QStringLiteral("\u4E2D\u6587\u5B57\u8BCD\u53E5\u6BB5\u3002").repeated(2000);
    const QString run = QStringLiteral("word ").repeated(20) + QString(20'000, u'x') + QStringLiteral(" tail");
    struct Case {
        QString text;
        std::function<bool(const QString& text, TextRange line)> breaksWell;
    };
    const Case cases[] = {
        {words,
            [](const QString& text, TextRange line) { return line.location == 0 || text[line.location - 1] == u' '; }},
        {han, [](const QString& text, TextRange line) { return text[line.location] != u'\u3002'; }},
        {run, [](const QString&, TextRange) { return true; }},
    };
    for (const Case& c : cases) {
        AttributedText text(c.text, body());
        TextLayout layout(&text);
        layout.setContainerWidth(width);
        const auto lines = lineRanges(layout, c.text.size());
        ASSERT_GT(lines.size(), 20u) << c.text.left(10).toStdString();
        for (const TextRange line : lines) {
            ASSERT_TRUE(c.breaksWell(c.text, line)) << c.text.mid(line.location, 10).toStdString();
            ASSERT_LE(layout.lineFragment(line.location).usedRect.right(), width + 0.5);
        }
    }
}

TEST(TextLayout, PositionsFollowTheStringAcrossEveryLineBreak)
{
    const QString string = QStringLiteral("ab\r\ncd\ref") + QChar(0x2028) + QStringLiteral("gh") + QChar(0x2029)
        + QStringLiteral("ij\n");
    AttributedText text(string, body());
    ParagraphStyle style;
    style.paragraphSpacing = 10;
    text.addAttributes(styled(style), {0, text.length()});
    TextLayout layout(&text);

    EXPECT_EQ(text.string(), string);
    EXPECT_EQ(lineRanges(layout, text.length()), (std::vector<TextRange>{{0, 4}, {4, 3}, {7, 3}, {10, 3}, {13, 3}}));
    // After the last terminator stands an empty line for the caret.
    EXPECT_EQ(layout.lineFragment(16).characters, (TextRange{16, 0}));
    EXPECT_DOUBLE_EQ(layout.lineFragment(16).rect.top(), layout.lineFragment(13).rect.bottom());
    // Each line starts at the column's start, and characters keep their own indexes.
    for (qsizetype start : {0, 4, 7, 10, 13})
        EXPECT_DOUBLE_EQ(layout.glyphLocation(start).x(), layout.lineFragmentPadding()) << start;
    EXPECT_GT(layout.glyphLocation(5).x(), layout.glyphLocation(4).x());

    // U+2028 breaks the line inside its paragraph: no paragraph spacing between its two lines.
    EXPECT_DOUBLE_EQ(layout.lineFragment(10).rect.top(), layout.lineFragment(7).usedRect.bottom());
    EXPECT_DOUBLE_EQ(layout.lineFragment(7).rect.top(), layout.lineFragment(4).usedRect.bottom() + 10);
}

TEST(TextLayout, SubstitutedGlyphsAreDrawnOnlyWhenTheFontHasThem)
{
    AttributedText dash(QStringLiteral("- item"), body());
    AttributedText bullet(QStringLiteral("\u2022 item"), body());
    const QImage asBullet = test::renderText(bullet, 200);
    const QImage asDash = test::renderText(dash, 200);
    ASSERT_NE(asBullet, asDash);
    EXPECT_EQ(test::renderText(dash, 200, {{0, u'\u2022'}}), asBullet);
    // Inter has no Hebrew: the hyphen stays, and no fallback face draws the letter.
    EXPECT_EQ(test::renderText(dash, 200, {{0, u'\u05D0'}}), asDash);

    TextLayout layout(&dash);
    const qreal hyphenAdvance = layout.glyphRect(0).width();
    const GlyphSubstitutions substitutions{{0, u'\u2022'}};
    layout.setGlyphSubstitutions(&substitutions);
    TextLayout bulletLayout(&bullet);
    EXPECT_DOUBLE_EQ(layout.glyphRect(0).width(), bulletLayout.glyphRect(0).width());
    EXPECT_NE(layout.glyphRect(0).width(), hyphenAdvance);
}

// The caller keeps its map current with the text; the layout reads it when it lays a paragraph
// out, and is told where the map changed otherwise.
TEST(TextLayout, SubstitutionsAreReadFromTheCallersMap)
{
    AttributedText text(QStringLiteral("- a\n- b\n- c"), body());
    GlyphSubstitutions substitutions{{0, u'\u2022'}, {4, u'\u2022'}};
    TextChangeReader substitutionsReader(&text);
    const auto followText = [&] {
        const auto changes = substitutionsReader.read();
        GlyphSubstitutions moved;
        for (const auto& [at, unit] : substitutions) {
            std::optional<qsizetype> index = at;
            for (auto change = changes->begin(); index && change != changes->end(); ++change)
                index = change->movedCharacter(*index);
            if (index)
                moved.insert_or_assign(*index, unit);
        }
        substitutions = moved;
    };
    TextLayout layout(&text);
    layout.setContainerWidth(200);
    layout.setGlyphSubstitutions(&substitutions);
    layout.height();
    text.replaceCharacters({4, 1}, QStringLiteral("new\n-")); // the second marker is replaced
    text.replaceCharacters({0, 0}, QStringLiteral("xy"));
    followText();
    substitutions.insert_or_assign(14, u'\u2022'); // the third marker, in a paragraph the edits did not touch
    layout.invalidate({14, 1});
    EXPECT_EQ(substitutions, (GlyphSubstitutions{{2, u'\u2022'}, {14, u'\u2022'}}));

    AttributedText expected(text.string(), body());
    const QImage picture = test::renderText(expected, 200, substitutions);
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    layout.paint(painter, {10, 10}, QRectF(0, 0, 220, 1000));
    painter.end();
    EXPECT_EQ(image, picture);
}

TEST(TextLayout, PointsInsideGlyphsMapBackToTheirCharacters)
{
    AttributedText text(QStringLiteral("Mixed sizes wrap over several lines here\nand a second paragraph"), body());
    text.addAttributes(body(28), {6, 5});
    text.addAttributes(bold(), {18, 7});
    TextLayout layout(&text);
    layout.setContainerWidth(180);
    for (qsizetype i = 0; i < text.length(); ++i) {
        const QRectF glyph = layout.glyphRect(i);
        if (glyph.width() < 1)
            continue;
        EXPECT_EQ(layout.characterIndexAt(glyph.center()), i);
        EXPECT_EQ(layout.caretPositionAt({glyph.left() + 0.5, glyph.center().y()}), i);
        EXPECT_DOUBLE_EQ(layout.caretRect(i).left(), glyph.left());
    }
}

TEST(TextLayout, PaintsSelectionAndCaretInsideTheClip)
{
    AttributedText text(QStringLiteral("first line\nsecond line"), body());
    text.addAttributes(styled(fixedLines(40)), {0, text.length()}); // room above the glyphs
    TextLayout layout(&text);
    layout.setContainerWidth(200);
    QImage image(220, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TextLayout::PaintOptions options;
    options.selection = {2, 5};
    options.selectionColor = QColor(Qt::yellow);
    options.caret = 8;
    options.caretColor = QColor(Qt::red);
    options.caretWidth = 2;
    layout.paint(painter, {10, 0}, QRectF(0, 0, 220, 40), options);
    painter.end();

    const auto pixelAt = [&](qreal x, qreal y) { return QColor(image.pixel(int(x), int(y))); };
    const QRectF selected = layout.boundingRect({2, 5});
    EXPECT_EQ(pixelAt(10 + selected.center().x(), selected.top() + 2), QColor(Qt::yellow));
    EXPECT_EQ(pixelAt(10 + selected.left() - 2, selected.top() + 2), QColor(Qt::white));
    const QRectF caret = layout.caretRect(8);
    EXPECT_EQ(pixelAt(10 + caret.left() + 1, caret.top() + 2), QColor(Qt::red));
    // The second line lies outside the clip: nothing of it is drawn.
    for (int y = 41; y < 80; ++y)
        for (int x = 0; x < 220; ++x)
            ASSERT_EQ(QColor(image.pixel(x, y)), QColor(Qt::white)) << x << "," << y;
}

struct ReferenceGlyph {
    qreal left = 0;
    qreal right = 0;
    bool rightToLeft = false;
};

// Where each character's glyph stands, from Qt's own layout of the line.
std::vector<ReferenceGlyph> glyphExtents(const QString& line, const QFont& font, qreal padding, qreal width)
{
    QTextLayout reference(line, font);
    QTextOption option;
    option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    reference.setTextOption(option);
    reference.beginLayout();
    QTextLine qtLine = reference.createLine();
    qtLine.setLineWidth(width - 2 * padding);
    qtLine.setPosition({padding, 0});
    reference.endLayout();
    std::vector<ReferenceGlyph> extents;
    for (int i = 0; i < line.size(); ++i) {
        const QGlyphRun run = qtLine.glyphRuns(i, 1).front();
        extents.push_back({run.boundingRect().left(), run.boundingRect().right(), run.isRightToLeft()});
    }
    return extents;
}

// Every range of a line with right-to-left text: the selection's rectangles cover exactly the
// glyphs of its characters, and never overlap (a translucent highlight would show the overlap).
TEST(TextLayout, SelectionsOverRightToLeftTextCoverExactlyTheirGlyphs)
{
    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    const QString olam = QStringLiteral("\u05E2\u05D5\u05DC\u05DD");
    const QString lines[] = {
        QStringLiteral("say ") + shalom + u' ' + olam + QStringLiteral(" now"),
        shalom + u' ' + olam + QStringLiteral(" \u05D5\u05E9\u05D5\u05D1"),
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
        shalom + QStringLiteral(" abc ") + olam,
    };
    for (const QString& line : lines) {
        AttributedText text(line, body());
        TextLayout layout(&text);
        layout.setContainerWidth(400);
        const auto glyphs = glyphExtents(line, *body().font, layout.lineFragmentPadding(), 400);
        for (qsizetype from = 0; from < line.size(); ++from) {
            for (qsizetype to = from + 1; to <= line.size(); ++to) {
                const std::vector<QRectF> rects = layout.selectionRects({from, to - from});
                const std::string label = line.toStdString() + " " + std::to_string(from) + "-" + std::to_string(to);
                for (size_t i = 1; i < rects.size(); ++i)
                    ASSERT_GT(rects[i].left(), rects[i - 1].right()) << label;
                // Each selected glyph lies inside a rectangle, and the rectangles are no wider than
                // the selected glyphs together: nothing else is covered.
                qreal selectedWidth = 0;
                for (qsizetype i = from; i < to; ++i) {
                    const qreal left = glyphs[size_t(i)].left;
                    const qreal right = glyphs[size_t(i)].right;
                    selectedWidth += right - left;
                    ASSERT_TRUE(std::ranges::any_of(
                        rects, [&](const QRectF& r) { return r.left() <= left + 0.01 && right <= r.right() + 0.01; }))
                        << label << " glyph " << i;
                }
                qreal coveredWidth = 0;
                for (const QRectF& r : rects)
                    coveredWidth += r.width();
                ASSERT_NEAR(coveredWidth, selectedWidth, 0.01) << label;
            }
        }
    }
}

// Clicks over each glyph of lines whose direction changes, against where Qt's own layout draws the
// glyphs: a glyph's middle is its character, and the caret goes to the glyph's edge on the side
// clicked, which in right-to-left text is the character's start on its right.
TEST(TextLayout, ClicksWhereTheDirectionChangesLandOnTheGlyphClicked)
{
    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    const QString marhaba = QStringLiteral("\u0645\u0631\u062D\u0628\u0627");
    const QString lines[] = {
        QStringLiteral("say ") + shalom + QStringLiteral(" now"),
        shalom + QStringLiteral(" abc ") + shalom,
        QStringLiteral("ab") + shalom + QStringLiteral("cd"),
        marhaba + QStringLiteral(" xy ") + marhaba,
        shalom + QStringLiteral(", (abc) ") + marhaba + QStringLiteral(" 12."),
    };
    for (const QString& line : lines) {
        AttributedText text(line, body());
        TextLayout layout(&text);
        layout.setContainerWidth(400);
        const auto glyphs = glyphExtents(line, *body().font, layout.lineFragmentPadding(), 400);
        const qreal y = layout.lineFragment(0).usedRect.center().y();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const ReferenceGlyph& glyph = glyphs[size_t(i)];
            const qreal quarter = (glyph.right - glyph.left) / 4;
            const qreal leading = glyph.rightToLeft ? glyph.right - quarter : glyph.left + quarter;
            const qreal trailing = glyph.rightToLeft ? glyph.left + quarter : glyph.right - quarter;
            const std::string label = line.toStdString() + " glyph " + std::to_string(i);
            EXPECT_EQ(layout.characterIndexAt({(glyph.left + glyph.right) / 2, y}), i) << label;
            EXPECT_EQ(layout.caretPositionAt({leading, y}), i) << label;
            EXPECT_EQ(layout.caretPositionAt({trailing, y}), i + 1) << label;
        }
    }
}

// Each character's box is where Qt's own layout draws its glyph, on lines whose direction changes
// as on Latin ones: at a change of direction the cursor's x stands at the neighbouring run, and a
// press on a right-to-left link's first or last letter was taken for a press beside it.
TEST(TextLayout, GlyphBoxesStandWhereTheGlyphsAreDrawn)
{
    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    const QString marhaba = QStringLiteral("\u0645\u0631\u062D\u0628\u0627");
    const QString lines[] = {
        QStringLiteral("say ") + shalom + QStringLiteral(" now"),
        QStringLiteral("ab[") + shalom + QStringLiteral("](x)cd"),
        shalom + QStringLiteral(" abc ") + shalom,
        marhaba + QStringLiteral(" xy 12 ") + marhaba,
        QStringLiteral("- [ ] ") + shalom,
        QStringLiteral("plain Latin words."),
    };
    for (const QString& line : lines) {
        AttributedText text(line, body());
        TextLayout layout(&text);
        layout.setContainerWidth(400);
        const auto glyphs = glyphExtents(line, *body().font, layout.lineFragmentPadding(), 400);
        const QRectF used = layout.lineFragment(0).usedRect;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QRectF box = layout.glyphRect(i);
            const std::string label = line.toStdString() + " glyph " + std::to_string(i);
            EXPECT_NEAR(box.left(), glyphs[size_t(i)].left, 0.01) << label;
            EXPECT_NEAR(box.right(), glyphs[size_t(i)].right, 0.01) << label;
            EXPECT_EQ(box.top(), used.top()) << label;
            EXPECT_EQ(box.height(), used.height()) << label;
        }
    }
}

// A selection running past a line's end covers the room on the side where the line ends: to the
// column's left in a right-to-left paragraph. Misspelled right-to-left words are underlined under
// their glyphs.
TEST(TextLayout, RightToLeftLinesRunOnToTheLeftAndTheirWordsAreMarkedWhereTheyStand)
{
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
    for (const QString& line : {hebrew, QStringLiteral("say ") + hebrew}) {
        AttributedText text(line + QStringLiteral("\nnext"), body());
        TextLayout layout(&text);
        layout.setContainerWidth(300);
        const TextLayout::LineFragment fragment = layout.lineFragment(0);
        const qreal padding = layout.lineFragmentPadding();
        const bool toTheLeft = line.isRightToLeft();
        const std::vector<QRectF> rects = layout.selectionRects({0, line.size() + 1});
        ASSERT_EQ(rects.size(), 1u) << line.toStdString();
        EXPECT_DOUBLE_EQ(rects.front().left(), toTheLeft ? fragment.rect.left() : fragment.usedRect.left() + padding);
        EXPECT_DOUBLE_EQ(
            rects.front().right(), toTheLeft ? fragment.usedRect.right() - padding : fragment.rect.right());
    }

    // A misspelling's dots, an underline and a background under the second word, each in red.
    TextAttributes underlined = body();
    underlined.underlineStyle = LineStyle::thick;
    underlined.underlineColor = QColor(Qt::red);
    TextAttributes highlighted = body();
    highlighted.backgroundColor = QColor(Qt::red);
    const struct {
        const char* name;
        std::optional<TextAttributes> attributes;
        // How far short of the word's end the last red pixel may stand: a pixel partly covered is
        // not red, and dots may end in a gap.
        qreal rightTolerance;
    } decorations[]
        = {{"spelling mark", std::nullopt, 4}, {"underline", underlined, 1.5}, {"background", highlighted, 1.5}};
    const std::vector<TextRange> marks{{5, 4}};
    for (const auto& decoration : decorations) {
        AttributedText text(hebrew, body());
        if (decoration.attributes)
            text.setAttributes(*decoration.attributes, {5, 4});
        TextLayout layout(&text);
        layout.setContainerWidth(300);
        QImage image(300, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TextLayout::PaintOptions options;
        if (!decoration.attributes)
            options.spellingMarks = &marks;
        layout.paint(painter, {0, 0}, QRectF(0, 0, 300, 60), options);
        painter.end();
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const QRectF word = layout.boundingRect({5, 4});
        EXPECT_NEAR(left, word.left(), 1) << decoration.name;
        EXPECT_NEAR(right, word.right(), decoration.rightTolerance) << decoration.name;
    }
}

TEST(TextLayout, PaintsIntoAPdfWithoutItsHiddenMarkup)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    BW_REQUIRE(!pdftotext.isEmpty(), "pdftotext");
    AttributedText text(QStringLiteral("a **bold** b\nsecond paragraph"), body());
    text.addAttributes(hidden(), {2, 2});
    text.addAttributes(hidden(), {8, 2});
    TextLayout layout(&text);
    layout.setContainerWidth(400);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setResolution(72);
        QPainter painter(&pdf);
        layout.paint(painter, {20, 20}, QRectF(0, 0, 1000, 1000));
    }
    QProcess process;
    process.start(pdftotext, {path, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(
        QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QStringLiteral("a bold b\nsecond paragraph"));
}

// A styled sample in the shape the styler makes: a heading, emphasis, a link, list items with
// bullets drawn over their markers, a quote and an indented paragraph.
struct Sample {
    struct Piece {
        QString text;
        TextAttributes attributes;
        bool markup = false;
        char16_t substitute = 0;
    };
    std::vector<Piece> pieces;

    // The text with its markup hidden in place, or left out altogether.
    std::pair<AttributedText, GlyphSubstitutions> build(bool withMarkup) const
    {
        AttributedText text;
        GlyphSubstitutions substitutions;
        for (const Piece& piece : pieces) {
            if (piece.markup && !withMarkup)
                continue;
            AttributedText part(piece.text, piece.attributes);
            if (piece.markup)
                part.addAttributes(hidden(piece.attributes.font.value_or(Font::system(16))), {0, part.length()});
            if (piece.substitute)
                substitutions.insert_or_assign(text.length(), piece.substitute);
            text.replaceCharacters({text.length(), 0}, part);
        }
        return {text, substitutions};
    }
};

Sample mixedSample()
{
    const QFont heading = Font::system(28, Font::Weight::bold);
    const auto with = [](TextAttributes a, const ParagraphStyle& style) {
        a.paragraphStyle = style;
        return a;
    };
    ParagraphStyle headingStyle = fixedLines(std::ceil(Font::lineHeight(heading)));
    ParagraphStyle bodyStyle = fixedLines(Font::lineHeight(Font::system(16)));
    bodyStyle.paragraphSpacingBefore = 8;
    ParagraphStyle listStyle = bodyStyle;
    listStyle.headIndent = 18;
    ParagraphStyle quoteStyle = bodyStyle;
    quoteStyle.firstLineHeadIndent = quoteStyle.headIndent = 24;
    quoteStyle.tailIndent = -24;
    ParagraphStyle indentedStyle = bodyStyle;
    indentedStyle.firstLineHeadIndent = 30;

    TextAttributes headingAttributes = body();
    headingAttributes.font = heading;
    headingAttributes.foregroundColor = QColor(40, 60, 140);
    TextAttributes strong = with(body(), bodyStyle);
    strong.font = Font::system(16, Font::Weight::bold);
    TextAttributes link = with(body(), bodyStyle);
    link.foregroundColor = QColor(0, 90, 200);
    link.underlineStyle = LineStyle::single;
    TextAttributes quote = with(body(), quoteStyle);
    quote.foregroundColor = QColor(90, 90, 90);
    TextAttributes thread = with(body(), indentedStyle);
    thread.backgroundColor = QColor(255, 165, 0, 46);
    thread.underlineStyle = LineStyle::thick;
    thread.underlineColor = QColor(255, 140, 0);
    const TextAttributes plain = with(body(), bodyStyle);
    TextAttributes oblique = with(body(), bodyStyle);
    oblique.obliqueness = 0.2;
    TextAttributes footnote = with(body(), bodyStyle);
    footnote.font = Font::system(11);
    footnote.baselineOffset = 5;
    footnote.foregroundColor = QColor(0, 90, 200);
    const TextAttributes item = with(body(), listStyle);

    Sample sample;
    sample.pieces = {
        {QStringLiteral("# "), with(headingAttributes, headingStyle), true},
        {QStringLiteral("A mixed sample\n"), with(headingAttributes, headingStyle)},
        {QStringLiteral("Body text with "), plain},
        {QStringLiteral("**"), strong, true},
        {QStringLiteral("strong words"), strong},
        {QStringLiteral("**"), strong, true},
        {QStringLiteral(" and "), plain},
        {QStringLiteral("_"), oblique, true},
        {QStringLiteral("slanted"), oblique},
        {QStringLiteral("_"), oblique, true},
        {QStringLiteral(" a "), plain},
        {QStringLiteral("["), link, true},
        {QStringLiteral("link"), link},
        {QStringLiteral("](https://example.org)"), link, true},
        {QStringLiteral(" that wraps onto a second line"), plain},
        {QStringLiteral("[^"), footnote, true},
        {QStringLiteral("1"), footnote},
        {QStringLiteral("]"), footnote, true},
        {QStringLiteral(".\n"), plain},
        {QStringLiteral("-"), item, false, u'\u2022'},
        {QStringLiteral(" a list item long enough to wrap under its own text\n"), item},
        {QStringLiteral("-"), item, false, u'\u2022'},
        {QStringLiteral(" a second item\n"), item},
        {QStringLiteral("> "), quote, true},
        {QStringLiteral("A quotation set in from both edges of the column, wrapping twice or more.\n"), quote},
        {QStringLiteral("An indented paragraph with "), with(body(), indentedStyle)},
        {QStringLiteral("commented words"), thread},
        {QStringLiteral(" in it."), with(body(), indentedStyle)},
    };
    return sample;
}

TEST(TextLayout, HiddenMarkupDrawsExactlyLikeTextWithout)
{
    const Sample sample = mixedSample();
    const auto [marked, markedSubstitutions] = sample.build(true);
    const auto [bare, bareSubstitutions] = sample.build(false);
    const QImage picture = test::renderText(marked, 360, markedSubstitutions);
    test::writeTextPng(marked, 360, QStringLiteral("TextLayout-mixed-sample.png"), markedSubstitutions);
    EXPECT_EQ(picture, test::renderText(bare, 360, bareSubstitutions));
    // Every line carries ink, the last one included.
    AttributedText copy = marked;
    TextLayout layout(&copy);
    layout.setContainerWidth(360);
    layout.enumerateLineFragments({0, copy.length()}, [&](const TextLayout::LineFragment& line) {
        const QRect band = QRectF(10, 10 + line.usedRect.top(), 360, line.usedRect.height()).toRect();
        const QImage pixels = picture.copy(QRect(band.topLeft() * 2, band.size() * 2));
        bool ink = false;
        for (int y = 0; y < pixels.height() && !ink; ++y)
            for (int x = 0; x < pixels.width() && !ink; ++x)
                ink = qGray(pixels.pixel(x, y)) < 128;
        EXPECT_TRUE(ink) << line.characters.location;
    });
}

// Random edits and restyles keep the incremental layout equal to a layout made afresh.
TEST(TextLayout, IncrementalLayoutMatchesAFreshOne)
{
    std::mt19937 random(11);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QString pieces[] = {QStringLiteral("word "), QStringLiteral("\n"), QStringLiteral("\r"),
        QStringLiteral("\r\n"), QStringLiteral("longer words here "), QString(QChar(0x2028)), QString()};
    AttributedText text(QStringLiteral("first paragraph\nsecond one is longer and wraps\r\nthird\n"), body());
    TextLayout layout(&text);
    layout.setContainerWidth(120);
    for (int step = 0; step < 300; ++step) {
        const int length = int(text.length());
        const int start = pick(length + 1);
        const TextRange range{start, std::min(pick(4), length - start)};
        if (pick(3) == 0) {
            ParagraphStyle style = fixedLines(12 + pick(3) * 10);
            style.paragraphSpacingBefore = pick(2) * 5;
            text.addAttributes(pick(2) ? styled(style) : body(10 + pick(3) * 8), range);
        } else {
            text.replaceCharacters(range, pieces[pick(7)]);
        }
        layout.height(); // lays out what changed

        AttributedText copy = text;
        TextLayout fresh(&copy);
        fresh.setContainerWidth(120);
        expectSameGeometry(layout, fresh, "step " + std::to_string(step));
    }
}

// A long text in the shape the styler leaves: headings with hidden markers, body paragraphs of
// many lengths in fixed-height lines with some bold words, and now and then an empty paragraph.
AttributedText longStyledText(int paragraphs)
{
    std::mt19937 random(3);
    const QString words[] = {QStringLiteral("layout"), QStringLiteral("on"), QStringLiteral("demand"),
        QStringLiteral("paragraphs"), QStringLiteral("a"), QStringLiteral("estimated"), QStringLiteral("height")};
    ParagraphStyle bodyStyle = fixedLines(20);
    bodyStyle.paragraphSpacingBefore = 6;
    const TextAttributes paragraph = [&] {
        TextAttributes a = body();
        a.paragraphStyle = bodyStyle;
        return a;
    }();
    TextAttributes heading = body(26);
    heading.paragraphStyle = fixedLines(34);
    AttributedText text;
    for (int i = 0; i < paragraphs; ++i) {
        if (i % 40 == 0) {
            AttributedText part(QStringLiteral("## Part %1\n").arg(i), heading);
            part.addAttributes(hidden(*heading.font), {0, 3});
            text.replaceCharacters({text.length(), 0}, part);
            continue;
        }
        QString line;
        for (int w = int(random() % 40); w > 0; --w)
            line += words[random() % 7] + QLatin1Char(' ');
        AttributedText part(line + QLatin1Char('\n'), paragraph);
        if (line.size() > 20)
            part.addAttributes(bold(), {10, 6});
        text.replaceCharacters({text.length(), 0}, part);
    }
    return text;
}

std::vector<qsizetype> paragraphStarts(const AttributedText& text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.length(); ++i)
        if (text.string()[i] == QLatin1Char('\n'))
            starts.push_back(i + 1);
    return starts;
}

void paintScreen(const TextLayout& layout, qreal top, qreal height)
{
    QImage image(QSize(int(layout.containerWidth()), int(height)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    layout.paint(painter, {0, -top}, QRectF(0, 0, layout.containerWidth(), height));
}

TEST(TextLayout, LaysOutWhatIsAskedForAndTheRestInSlices)
{
    const AttributedText text = longStyledText(2000);
    const std::vector<qsizetype> starts = paragraphStarts(text);
    TextLayout layout(&text);
    layout.setContainerWidth(500);
    EXPECT_EQ(layout.laidOutParagraphCount(), 0u);
    EXPECT_EQ(layout.paragraphCount(), starts.size());

    // The first screen lays out exactly the paragraphs that reach into it.
    const qreal screen = 700;
    paintScreen(layout, 0, screen);
    const size_t firstScreen = layout.laidOutParagraphCount();
    EXPECT_GT(firstScreen, 10u);
    EXPECT_LT(firstScreen, 100u);
    EXPECT_LE(layout.lineFragment(starts[firstScreen - 1]).rect.top(), screen);
    EXPECT_EQ(layout.laidOutParagraphCount(), firstScreen);
    EXPECT_GT(layout.lineFragment(starts[firstScreen]).rect.top(), screen);
    EXPECT_EQ(layout.laidOutParagraphCount(), firstScreen + 1);

    // A query far below lays out only its own paragraph; a point far below only a few.
    const TextLayout::LineFragment far = layout.lineFragment(starts[1900] + 3);
    EXPECT_EQ(layout.laidOutParagraphCount(), firstScreen + 2);
    layout.characterIndexAt({100, layout.estimatedHeight() * 0.75});
    EXPECT_LE(layout.laidOutParagraphCount(), firstScreen + 8);

    int slices = 0;
    while (layout.layOutSlice(1))
        ++slices;
    EXPECT_GT(slices, 3);
    EXPECT_TRUE(layout.isFullyLaidOut());

    const AttributedText copy = text;
    TextLayout fresh(&copy);
    fresh.setContainerWidth(500);
    fresh.ensureLayout();
    expectSameGeometry(layout, fresh, "after slices");
    // Only the place of the line far below was an estimate, never its own geometry.
    const TextLayout::LineFragment laidOut = fresh.lineFragment(starts[1900] + 3);
    EXPECT_EQ(far.characters, laidOut.characters);
    EXPECT_EQ(far.rect.height(), laidOut.rect.height());
    EXPECT_EQ(far.usedRect.width(), laidOut.usedRect.width());
}

// Slices go on where the last one stopped; a paragraph that an edit or a restyle made stale
// behind that point is still laid out before they end.
TEST(TextLayout, SlicesLayOutParagraphsMadeStaleBehindThem)
{
    AttributedText text = longStyledText(300);
    TextLayout layout(&text);
    layout.setContainerWidth(500);
    auto now = std::chrono::steady_clock::time_point{};
    layout.setSliceClock([&now] { return now += std::chrono::milliseconds(1); });
    layout.setVisibleRect({0, layout.estimatedHeight() / 2, 500, 600});
    for (int slice = 0; slice < 60; ++slice)
        ASSERT_TRUE(layout.layOutSlice(1));
    const size_t visible = layout.laidOutParagraphCount();
    const std::vector<qsizetype> starts = paragraphStarts(text);
    const qsizetype typedInto = starts[starts.size() / 2 + 5] + 2;
    text.replaceCharacters({typedInto, 0}, QStringLiteral("more words "));
    text.addAttributes(bold(), {starts[starts.size() / 2 + 20], 4});
    text.replaceCharacters({starts[starts.size() / 2 + 30], 0}, QStringLiteral("a new paragraph\n"));
    EXPECT_LT(layout.laidOutParagraphCount(), visible);
    while (layout.layOutSlice(1)) {
    }
    EXPECT_TRUE(layout.isFullyLaidOut());
    const AttributedText copy = text;
    TextLayout fresh(&copy);
    fresh.setContainerWidth(500);
    expectSameGeometry(layout, fresh, "after slices and edits");
}

// Sequences of edits in the shapes typing makes, each followed by queries on both sides of it
// before anything else is laid out: every paragraph is found where a layout made afresh from the
// text finds it, and once laid out the whole column matches.
TEST(TextLayout, EditSequencesKeepParagraphsWhereAFreshLayoutFindsThem)
{
    struct Edit {
        // The paragraph edited (from the end when negative) and the offset into it.
        int paragraph;
        qsizetype offset;
        qsizetype removed;
        QString inserted;
        // Off to let the next edit reach the layout with this one in a single update.
        bool thenQuery = true;
    };
    const auto typing = [](int paragraph, qsizetype offset, const QString& word) {
        std::vector<Edit> edits;
        for (qsizetype i = 0; i < word.size(); ++i)
            edits.push_back({paragraph, offset + i, 0, word.mid(i, 1)});
        return edits;
    };
    const auto backspaces = [](int paragraph, qsizetype offset, int count) {
        std::vector<Edit> edits;
        for (int i = 1; i <= count; ++i)
            edits.push_back({paragraph, offset - i, 1, QString()});
        return edits;
    };
    const auto joined = [](std::vector<std::vector<Edit>> parts) {
        std::vector<Edit> edits;
        for (auto& part : parts)
            edits.insert(edits.end(), part.begin(), part.end());
        return edits;
    };
    const QString newline = QStringLiteral("\n");
    const struct {
        const char* name;
        std::vector<Edit> edits;
    } cases[] = {
        {"typing on in one paragraph", typing(100, 4, QStringLiteral("words typed in place"))},
        {"typing then taking it back", joined({typing(100, 4, QStringLiteral("oops")), backspaces(100, 8, 6)})},
        {"typing here and there across the document",
            joined({typing(150, 2, QStringLiteral("ab")), typing(40, 0, QStringLiteral("cd")),
                typing(151, 1, QStringLiteral("ef")), typing(39, 3, QStringLiteral("gh")),
                typing(-1, 0, QStringLiteral("ij")), typing(0, 0, QStringLiteral("kl"))})},
        {"new paragraphs and joins",
            {{120, 5, 0, newline}, {121, 0, 0, QStringLiteral("x")}, {121, 0, 1, QString()}, {120, 5, 1, QString()},
                {60, 0, 0, QStringLiteral("\n\n")}, {62, 2, 0, newline}, {30, 0, 0, newline}}},
        {"several edits reaching the layout together",
            {{90, 3, 0, QStringLiteral("a"), false}, {20, 1, 0, newline, false},
                {150, 0, 2, QStringLiteral("bc"), false}, {91, 2, 0, QStringLiteral("d")}}},
        {"deleting across paragraphs", {{70, 4, 300, QString()}, {70, 4, 0, QStringLiteral("typed after")}}},
        {"the last paragraph",
            {{-1, 0, 0, QStringLiteral("end")}, {-1, 3, 0, newline}, {-1, 0, 0, QStringLiteral("more")},
                {-2, 0, 1000, QString()}, {50, 0, 0, QStringLiteral("z")}}},
        {"a CR then an LF",
            {{80, 2, 0, QStringLiteral("\r")}, {80, 3, 0, newline}, {80, 6, 0, QStringLiteral("\r\n")}}},
    };
    for (const auto& [name, edits] : cases) {
        AttributedText text = longStyledText(200);
        TextLayout layout(&text);
        layout.setContainerWidth(400);
        layout.lineFragment(text.length() / 2);
        for (size_t step = 0; step < edits.size(); ++step) {
            const Edit& edit = edits[step];
            std::vector<qsizetype> starts = paragraphStarts(text);
            const size_t paragraph
                = std::min(edit.paragraph < 0 ? starts.size() - size_t(-edit.paragraph) : size_t(edit.paragraph),
                    starts.size() - 1);
            const qsizetype location = std::min(starts[paragraph] + edit.offset, text.length());
            text.replaceCharacters({location, std::min(edit.removed, text.length() - location)}, edit.inserted);
            if (!edit.thenQuery)
                continue;

            const AttributedText copy = text;
            TextLayout fresh(&copy);
            fresh.setContainerWidth(400);
            starts = paragraphStarts(text);
            const size_t edited = std::min(paragraph, starts.size() - 1);
            std::vector<qsizetype> probes{text.length(), location};
            for (size_t k = edited > 3 ? edited - 3 : 0; k < std::min(edited + 4, starts.size()); ++k)
                probes.push_back(starts[k]);
            for (size_t k = 0; k < starts.size(); k += 23)
                probes.push_back(starts[k]);
            for (const qsizetype probe : probes) {
                ASSERT_EQ(layout.lineFragment(probe).characters, fresh.lineFragment(probe).characters)
                    << name << ", step " << step << ", at " << probe;
                ASSERT_EQ(layout.caretRect(probe).x(), fresh.caretRect(probe).x()) << name << ", step " << step;
            }
            ASSERT_EQ(layout.paragraphCount(), fresh.paragraphCount()) << name << ", step " << step;
        }
        const AttributedText copy = text;
        TextLayout fresh(&copy);
        fresh.setContainerWidth(400);
        expectSameGeometry(layout, fresh, name);
    }
}

TEST(TextLayout, WidthChangeEstimatesFirstThenMatchesAFreshLayout)
{
    const AttributedText text = longStyledText(400);
    TextLayout layout(&text);
    layout.setContainerWidth(600);
    const qreal wide = layout.height();
    layout.setContainerWidth(300);
    EXPECT_EQ(layout.laidOutParagraphCount(), 0u);
    const qreal estimate = layout.estimatedHeight();
    EXPECT_GT(estimate, wide * 1.2);

    paintScreen(layout, 0, 600);
    while (layout.layOutSlice(2)) {
    }
    EXPECT_NEAR(estimate, layout.height(), 0.3 * layout.height());
    const AttributedText copy = text;
    TextLayout fresh(&copy);
    fresh.setContainerWidth(300);
    expectSameGeometry(layout, fresh, "narrow");
}

// A theme change sets the default font again: the same font keeps every laid-out paragraph, a
// different one lays them out again.
TEST(TextLayout, OnlyANewDefaultFontLaysTheTextOutAgain)
{
    const AttributedText text = longStyledText(60);
    TextLayout layout(&text);
    layout.setDefaultFont(Font::system(14));
    layout.ensureLayout();
    const size_t all = layout.laidOutParagraphCount();
    layout.setDefaultFont(Font::system(14));
    EXPECT_EQ(layout.laidOutParagraphCount(), all);
    layout.setDefaultFont(Font::system(15));
    EXPECT_EQ(layout.laidOutParagraphCount(), 0u);
}

TEST(TextLayout, ARestyleLaysOutOnlyTheParagraphsWhoseAttributesChanged)
{
    AttributedText text = longStyledText(60);
    const std::vector<qsizetype> starts = paragraphStarts(text);
    TextLayout layout(&text);
    layout.ensureLayout();
    std::vector<std::pair<TextRange, TextAttributes>> runs;
    text.enumerateAttributes({0, text.length()}, [&](const TextAttributes& a, TextRange r) { runs.push_back({r, a}); });

    // Everything reset and written again as it was.
    const quint64 before = text.revision();
    const auto restyle = [&](const std::function<void()>& more) {
        text.beginEditing();
        text.setAttributes({}, {0, text.length()});
        for (const auto& [range, attributes] : runs)
            text.setAttributes(attributes, range);
        more();
        text.endEditing();
    };
    restyle([] {});
    EXPECT_EQ(text.revision(), before);
    EXPECT_TRUE(layout.isFullyLaidOut());

    const TextRange seventh{starts[7], starts[8] - starts[7]};
    restyle([&] { text.addAttributes(styled(fixedLines(40)), seventh); });
    EXPECT_EQ(text.changesSince(before), (std::vector<TextChange>{{seventh, seventh.length, before + 1, false}}));
    EXPECT_EQ(layout.laidOutParagraphCount(), layout.paragraphCount() - 1);
    EXPECT_EQ(layout.lineFragment(starts[7]).usedRect.height(), 40);
}

// The empty line after a text's last line break has no character of its own and takes the look of
// the last one: restyling that line break restyles the empty line too, as a fresh layout shows it.
TEST(TextLayout, TheEmptyLineAfterTheLastBreakFollowsTheLastCharactersStyle)
{
    for (const QString& end : {QStringLiteral("\n"), QStringLiteral("\r\n"), QString(QChar(0x2029))}) {
        AttributedText text(QStringLiteral("first paragraph\nlast one") + end, body());
        TextLayout layout(&text);
        layout.setContainerWidth(300);
        layout.ensureLayout();
        text.addAttributes(styled(fixedLines(40)), {text.length() - 1, 1});
        layout.ensureLayout();

        AttributedText copy = text;
        TextLayout fresh(&copy);
        fresh.setContainerWidth(300);
        expectSameGeometry(layout, fresh, "ending in " + end.toUtf8().toPercentEncoding().toStdString());
        EXPECT_EQ(layout.caretRect(text.length()), fresh.caretRect(text.length()));
    }
}

// Adds to the count each line the layout shapes: shaping asks the line-room callback once a line.
void countShaping(TextLayout& layout, int& shaped)
{
    layout.setLineRoom([&shaped](TextRange, qreal) {
        ++shaped;
        return 0.0;
    });
}

// Shaping runs the line-room callback once per line: a paragraph changed once is shaped once,
// however many queries and paints follow.
TEST(TextLayout, AChangedParagraphIsShapedOnce)
{
    AttributedText text(QStringLiteral("first paragraph\nsecond\nthird"), body());
    TextLayout layout(&text);
    int shaped = 0;
    countShaping(layout, shaped);
    layout.ensureLayout();
    EXPECT_EQ(shaped, 3);
    text.replaceCharacters({16, 0}, QStringLiteral("a "));
    shaped = 0;
    paintScreen(layout, 0, 200);
    const QRectF glyph = layout.glyphRect(17);
    layout.caretRect(18);
    layout.characterIndexAt(glyph.center());
    layout.selectionRects({10, 10});
    EXPECT_EQ(shaped, 1);
}

// A screen layout, a print layout of another width and a caret follow the same edits, each
// catching up at its own pace, and end where fresh ones would.
TEST(TextLayout, TwoLayoutsAndACaretFollowRandomEdits)
{
    AttributedText text = longStyledText(300);
    TextLayout screen(&text);
    screen.setContainerWidth(400);
    TextLayout print(&text);
    print.setContainerWidth(620);
    print.ensureLayout();
    TextChangeReader caretReader(&text);
    qsizetype caret = text.length() / 2;
    qsizetype expectedCaret = caret;
    const auto followCaret = [&] {
        const auto changes = caretReader.read();
        for (const TextChange& change : *changes)
            caret = change.movedPosition(caret);
    };

    std::mt19937 random(26);
    const auto pick = [&](qsizetype n) { return qsizetype(random() % quint64(n)); };
    const QString insertions[] = {QStringLiteral("typed "), QStringLiteral("\n"), QStringLiteral("two\nnew lines\n"),
        QStringLiteral("a longer stretch of words that wraps in the narrow column ")};
    for (int step = 0; step < 20; ++step) {
        const qsizetype location = step % 5 == 0 ? caret : pick(text.length());
        const TextRange range{location, std::min(pick(300), text.length() - location)};
        // Where the caret belongs, from the edit itself: after a replacement that held it, after
        // anything before it, and before an insertion at its own place.
        const auto replace = [&](TextRange replaced, const QString& replacement) {
            text.replaceCharacters(replaced, replacement);
            if (expectedCaret >= replaced.max() && expectedCaret > replaced.location)
                expectedCaret += replacement.size() - replaced.length;
            else if (expectedCaret > replaced.location)
                expectedCaret = replaced.location + replacement.size();
        };
        switch (step % 4) {
        case 0:
            replace({location, 0}, insertions[pick(4)]);
            break;
        case 1:
            replace(range, QString());
            break;
        case 2:
            replace(range, insertions[pick(4)]);
            break;
        case 3:
            text.beginEditing();
            text.addAttributes(step % 8 == 3 ? body(22) : styled(fixedLines(28)), range);
            text.endEditing();
            break;
        }
        if (pick(2) == 0)
            followCaret();
        paintScreen(screen, qreal(pick(qsizetype(screen.estimatedHeight()))), 500);
    }
    followCaret();
    EXPECT_EQ(caret, expectedCaret);

    const AttributedText copy = text;
    for (TextLayout* layout : {&screen, &print}) {
        TextLayout fresh(&copy);
        fresh.setContainerWidth(layout->containerWidth());
        while (layout->layOutSlice(5)) {
        }
        expectSameGeometry(*layout, fresh, "width " + std::to_string(layout->containerWidth()));
        EXPECT_EQ(layout->caretRect(caret), fresh.caretRect(expectedCaret));
    }
}

// Paragraphs of many widths, one line each: a paragraph given another's shaped layout would answer
// with the other's glyph positions.
AttributedText shortParagraphs(int count)
{
    QString string;
    for (int i = 0; i < count; ++i)
        string += QString(QChar(u'a' + i % 26)).repeated(1 + i % 29) + QLatin1Char('\n');
    return AttributedText(string, body());
}

// The shaped layouts of the paragraphs used last are kept for the queries that follow; older ones
// are let go and shaped again when a query needs them.
TEST(TextLayout, KeepsTheShapedLayoutsUsedLastAndShapesOlderOnesAgain)
{
    constexpr size_t kept = TextLayout::cachedLayouts;
    const AttributedText text = shortParagraphs(4 * int(kept));
    const std::vector<qsizetype> starts = paragraphStarts(text);
    TextLayout layout(&text);
    int shaped = 0;
    countShaping(layout, shaped);
    layout.ensureLayout();
    const auto shapingFor = [&](size_t paragraph) {
        shaped = 0;
        layout.glyphRect(starts[paragraph]);
        return shaped;
    };

    // The last laid out are at hand; the first went long ago.
    for (size_t p = starts.size() - kept; p < starts.size(); ++p)
        ASSERT_EQ(shapingFor(p), 0) << p;
    EXPECT_EQ(shapingFor(0), 1);
    // A use renews a layout: the one used among the old ones outlives them.
    const size_t renewed = starts.size() - kept + 1;
    EXPECT_EQ(shapingFor(renewed), 0);
    for (size_t p = 1; p < kept; ++p)
        ASSERT_EQ(shapingFor(p), 1) << p;
    EXPECT_EQ(shapingFor(renewed), 0);
    EXPECT_EQ(shapingFor(renewed + 1), 1);
}

// Edits that add and remove paragraphs move the others, in the text and in the layout's list of
// paragraphs: a paragraph no edit touched keeps its shaped layout wherever it moved, and every
// paragraph answers with its own glyphs, as in a fresh layout.
TEST(TextLayout, EditsCarryTheShapedLayoutsOfTheParagraphsTheyMove)
{
    AttributedText text = shortParagraphs(2000);
    TextLayout layout(&text);
    int shaped = 0;
    countShaping(layout, shaped);
    layout.ensureLayout();
    // A hundred paragraphs used last, followed through the edits.
    struct Kept {
        qsizetype start;
        qsizetype end;
        bool touched = false;
    };
    std::vector<Kept> kept;
    const std::vector<qsizetype> starts = paragraphStarts(text);
    for (size_t p = 1200; p < 1300; ++p) {
        kept.push_back({starts[p], starts[p + 1]});
        layout.glyphRect(starts[p]);
    }
    // Where an edit goes: from the start of a kept paragraph, or of the text (fromKept −1) or from
    // its end (−2).
    const struct {
        const char* name;
        int fromKept;
        qsizetype offset;
        qsizetype removed;
        QString inserted;
    } edits[] = {
        {"new paragraphs before them", -1, 40, 0, QStringLiteral("new\nlines\n")},
        {"a new paragraph among them", 50, 0, 0, QStringLiteral("x\n")},
        {"typing in one of them", 10, 1, 0, QStringLiteral("typed")},
        {"one joined to the one before it", 30, -1, 1, QString()},
        {"more new paragraphs than the list has room for", -1, 3, 0, QStringLiteral("p\n").repeated(400)},
        {"a stretch of them deleted", 60, 0, kept[70].start - kept[60].start, QString()},
        {"paragraphs after them deleted", -2, -500, 500, QString()},
    };
    for (const auto& [name, fromKept, offset, removed, inserted] : edits) {
        SCOPED_TRACE(name);
        const qsizetype from = fromKept >= 0 ? kept[size_t(fromKept)].start : fromKept == -1 ? 0 : text.length();
        const TextRange replaced{from + offset, removed};
        text.replaceCharacters(replaced, inserted);
        const qsizetype shift = inserted.size() - replaced.length;
        for (Kept& k : kept) {
            if (k.start <= replaced.max() && k.end > replaced.location) {
                k.touched = true;
            } else if (k.start >= replaced.max()) {
                k.start += shift;
                k.end += shift;
            }
        }
        layout.caretRect(replaced.location);
    }

    const AttributedText copy = text;
    TextLayout fresh(&copy);
    shaped = 0;
    size_t untouched = 0;
    for (const Kept& k : kept) {
        if (k.touched)
            continue;
        ++untouched;
        // Across the line: the new paragraphs above are not laid out yet, so the tops differ.
        ASSERT_EQ(layout.glyphRect(k.start).width(), fresh.glyphRect(k.start).width()) << k.start;
        ASSERT_EQ(layout.caretRect(k.end - 1).x(), fresh.caretRect(k.end - 1).x()) << k.start;
    }
    EXPECT_GT(untouched, 80u);
    EXPECT_EQ(shaped, 0);
    expectSameGeometry(layout, fresh, "after the edits");
}

} // namespace
} // namespace bw
