/*
 * Builds the flat list of outline entries, each with a depth, a title and a range, from a parsed
 * document. outline picks the source: a screenplay's elements if the document has one, otherwise
 * its Markdown heading blocks. Both walks keep document order and drop entries whose title is
 * empty after trimming. hasHeadings answers from counts the document already holds, so it builds
 * no titles and can be true while the list is empty.
 */
#include "commands/DocumentOutline.h"

#include "document/markdown/MarkdownDocument.h"
#include "document/screenplay/Screenplay.h"
#include "document/screenplay/ScreenplayPrintedText.h"
#include "text/ComposedCharacters.h"
#include "text/StepCounts.h"

#include <algorithm>

namespace bw::DocumentOutline {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedTrailing(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && isSpaceOrTab(text[end - 1]))
        --end;
    text.truncate(end);
    return text;
}

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isSpaceOrTab(text[start]))
        ++start;
    return trimmedTrailing(text.mid(start));
}

// Joins the cells left once the element's marks are taken out, then trims, since removing a mark
// can leave spaces at the ends. A scene heading loses its scene number too.
QString printedTitle(const QString& text, const Screenplay::Element& element, bool scene)
{
    std::vector<TextRange> removing = element.marks;
    if (scene && element.sceneNumber)
        removing.push_back(*element.sceneNumber);
    QString title;
    for (const ScreenplayPrintedText::Cell& cell : ScreenplayPrintedText::cells(text, element.range, removing, scene))
        title += QStringView(cell.character);
    return trimmed(title);
}

// Cut after whole composed characters, so an emoji or a surrogate pair at the cut stays whole.
QString noteTitle(const QString& inside)
{
    const QString title = trimmed(inside);
    qsizetype end = 0;
    // Counts composed characters but moves end in UTF-16 units, so 60 emoji of two units each give
    // an end of 120.
    for (qsizetype kept = 0; kept < noteTitleLimit && end < title.size(); ++kept)
        end = ComposedCharacters::nextBoundary(title, end);
    // A title of exactly noteTitleLimit characters ends here uncut; a longer one loses the spaces
    // at the cut before the ellipsis is added.
    if (end >= title.size())
        return title;
    return trimmedTrailing(title.left(end)) + QChar(0x2026);
}

bool isSkipped(Screenplay::Element::Kind kind)
{
    using Kind = Screenplay::Element::Kind;
    return kind == Kind::pageBreak || kind == Kind::boneyard || kind == Kind::blank;
}

} // namespace

std::vector<Heading> headings(const MarkdownDocument& document)
{
    std::vector<Heading> found;
    for (const BlockRange& block : document.blockRanges()) {
        if (block.kind != BlockKind::heading || !block.markup)
            continue;
        QString title = block.markup->plainText();
        // A heading can span several lines, while an entry's title is a single one.
        title.replace(u'\n', u' ');
        title = trimmed(title);
        if (title.isEmpty())
            continue;
        found.push_back({Heading::Kind::heading, block.markup->headingLevel(), title, block.utf16Range});
    }
    return found;
}

std::vector<Heading> entries(const Screenplay& screenplay, const QString& text)
{
    using Kind = Screenplay::Element::Kind;
    std::vector<Heading> found;
    // sectionLevel is the depth of the latest section and lastLevel that of the latest section or
    // scene; notes hang under lastLevel. Both start at 0, so a scene or note ahead of any section
    // gets level 1.
    int sectionLevel = 0;
    int lastLevel = 0;
    for (const Screenplay::Element& element : screenplay.elements) {
        if (isSkipped(element.kind))
            continue;
        if (element.kind == Kind::section) {
            const QString title = printedTitle(text, element, false);
            if (!title.isEmpty())
                found.push_back({Heading::Kind::section, element.level, title, element.range});
            // Set even when the title was empty and no entry was added, so what follows still
            // nests under this section.
            sectionLevel = lastLevel = element.level;
        } else if (element.kind == Kind::sceneHeading) {
            // Counted from the section and not from lastLevel, so scenes in a row stay siblings:
            // under a section of level 2 each scene is 3 and its notes are 4.
            lastLevel = sectionLevel + 1;
            const QString title = printedTitle(text, element, true);
            if (!title.isEmpty())
                found.push_back({Heading::Kind::scene, lastLevel, title, element.range});
        }
        // Runs for every element that isn't skipped, so a note within ordinary text is listed too,
        // and one within a heading comes after that heading.
        for (const TextRange note : Screenplay::notes(text, element.range)) {
            // Two units open a note and two close it, so a length of 4 or less has nothing inside
            // and the mid below always gets a positive length.
            if (note.length <= 4)
                continue;
            const QString title = noteTitle(text.mid(note.location + 2, note.length - 4));
            if (!title.isEmpty())
                found.push_back({Heading::Kind::note, lastLevel + 1, title, note});
        }
    }
    return found;
}

bool hasHeadings(const MarkdownDocument& document)
{
    BW_COUNT_STEP("hasHeadings");
    if (const auto& screenplay = document.screenplay())
        return screenplay->noteOpeners > 0 || screenplay->outlineElements > 0;
    return document.headingCount() > 0;
}

std::vector<Heading> outline(const MarkdownDocument& document)
{
    if (const auto& screenplay = document.screenplay())
        return entries(*screenplay, document.text());
    return headings(document);
}

} // namespace bw::DocumentOutline
