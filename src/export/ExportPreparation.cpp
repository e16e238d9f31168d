/*
 * Rewrites a document's Markdown for one export target and gathers beside it what the text then
 * only points at: formulas, notes and, for Word, comment entries. prepare() runs a fixed chain of
 * steps over one CodeTrackedText. A step reads the current text and code ranges and answers with a
 * ProposedChange, which has to be applied before the next step is computed, because its ranges are
 * offsets into the text it was given. Steps that lift something out also fill the shared
 * PreparedExport, where a number or id follows from how many entries are there already, so the
 * order of the steps settles the numbering. A step that does not find its opening characters
 * returns before it asks for the code ranges.
 */
#include "export/ExportPreparation.h"

#include "document/CommentThreads.h"
#include "document/Footnotes.h"
#include "document/WikiLinks.h"
#include "document/markdown/FrontMatter.h"
#include "document/markdown/MarkdownExtensions.h"
#include "export/CodeTrackedText.h"
#include "export/DocumentExport.h"
#include "text/CharacterSets.h"
#include "text/LineRule.h"
#include "text/ProposedChange.h"
#include "text/Regex.h"
#include "text/SortedRanges.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace bw::ExportPreparation {

namespace {

using Ranges = std::vector<TextRange>;

bool isSpaceOrTab(char32_t c)
{
    return c == u' ' || c == u'\t';
}

QString number(int value)
{
    return QString::number(value);
}

// Replacements found in any order, none overlapping another.
ProposedChange sorted(std::vector<TextReplacement> replacements)
{
    // Formulas arrive with display ones ahead of inline ones, so their replacements can be out of
    // text order until here.
    std::sort(replacements.begin(), replacements.end(),
        [](const TextReplacement& a, const TextReplacement& b) { return a.range.location < b.range.location; });
    return ProposedChange{std::move(replacements), {}};
}

QString withoutFrontMatter(const QString& text)
{
    const std::optional<TextRange> block = FrontMatter::range(text);
    if (!block)
        return text;
    // Cuts at the end of the line on which the block ends, not at the block's own end, so that no
    // rest of the closing line is left at the top of the body.
    return text.mid(LineRule::lineBounds(text, {block->max(), 0}).end);
}

bool holdsThreads(const QString& text)
{
    // Only a quick test: the characters may still turn out to be code or an unfinished thread,
    // which is for CommentThreads to tell.
    return text.contains(u"{==") || text.contains(u"{>>");
}

ProposedChange withoutHiddenComments(CodeTrackedText& coded)
{
    if (!coded.text().contains(u"%%") && !coded.text().contains(u"<!--"))
        return {};
    return MarkdownExtensions::removingCommentsChange(coded.text(), coded.code());
}

ProposedChange withoutCommentThreads(CodeTrackedText& coded)
{
    if (!holdsThreads(coded.text()))
        return {};
    // The words stay and the entries are dropped, so an export other than Word's carries no
    // comment.
    return CommentThreads::replacingThreadsChange(
        coded.text(), coded.code(), [](const CommentThreads::Thread&, const QString& words) { return words; });
}

// Word keeps each thread's words between start and end markers, one pair per entry, nested in
// entry order, and lists the entries as its comments.
ProposedChange markCommentThreads(CodeTrackedText& coded, PreparedExport& prepared)
{
    if (!holdsThreads(coded.text()))
        return {};
    const auto mark = [&](const CommentThreads::Thread& thread, const QString& words) {
        QString starts;
        QString ends;
        for (const CommentThreads::Entry& entry : thread.entries) {
            // The id is the entry's index in prepared.comments, counted from 0 across all threads.
            // If the first thread marked has two entries, its words come out as start 0, start 1,
            // words, end 0, end 1.
            const int id = int(prepared.comments.size());
            prepared.comments.push_back({id, entry});
            starts += QStringLiteral("<span data-comment=\"") + number(id) + QStringLiteral("\"></span>");
            ends += QStringLiteral("<span data-comment-end=\"") + number(id) + QStringLiteral("\"></span>");
        }
        return starts + words + ends;
    };
    return CommentThreads::replacingThreadsChange(coded.text(), coded.code(), mark);
}

QString footnoteMark(int note, bool first, ExportTarget target)
{
    const QString n = number(note);
    switch (target) {
    case ExportTarget::html:
    case ExportTarget::pasteableHTML:
        // Only the first mark of a note gets the "fnref-" id: ids have to be unique in a page, and
        // the note's back link leads to that one place.
        return QStringLiteral("<sup class=\"footnote-ref\"><a href=\"#fn-") + n + u'"'
            + (first ? QStringLiteral(" id=\"fnref-") + n + u'"' : QString()) + u'>' + n + QStringLiteral("</a></sup>");
    case ExportTarget::plainText:
        return u'[' + n + u']';
    case ExportTarget::word:
        return QStringLiteral("<sup data-footnote=\"") + n + QStringLiteral("\"></sup>");
    }
    return {};
}

// The rest of a definition's line after its marker.
QString definitionText(const QString& text, TextRange marker)
{
    // Stops at contentsEnd, before the line break. Only the marker's own line is read, so text on
    // the lines below stays in the body.
    const qsizetype end = LineRule::lineBounds(text, {marker.max(), 0}).contentsEnd;
    return CharacterSets::trimmed(text.mid(marker.max(), end - marker.max()), isSpaceOrTab);
}

// Works in two passes, because a reference may come before its definition: the first collects the
// definitions' texts, the second numbers notes where they are first used. With definitions a, b
// and c and a text that refers to b, then a, then b again, b becomes 1, a becomes 2, the second b
// repeats 1, and the unused c becomes 3.
ProposedChange numberFootnotes(CodeTrackedText& coded, ExportTarget target, PreparedExport& prepared)
{
    using MarkdownExtensions::Footnote;
    const QString& text = coded.text();
    if (!text.contains(u"[^") && !text.contains(u"^["))
        return {};
    const std::vector<Footnote> found = MarkdownExtensions::footnotes(text, {0, text.size()}, coded.code());
    if (found.empty())
        return {};

    // A label defined twice is one note, placed by its first definition, worded by its last.
    QHash<QString, QString> definitions;
    QStringList definitionLabels;
    for (const Footnote& footnote : found) {
        if (footnote.kind != Footnote::Kind::definition)
            continue;
        const QString label = text.mid(footnote.inner.location, footnote.inner.length);
        if (!definitions.contains(label))
            definitionLabels.append(label);
        // Inserting replaces an earlier text under the same label, while definitionLabels keeps
        // the label's first place.
        definitions.insert(label, definitionText(text, footnote.full));
    }

    QHash<QString, int> numbers;
    std::vector<TextReplacement> replacements;
    const auto addNote = [&](const QString& noteText) {
        // Numbers start at 1 and have no gaps: note n is always at index n - 1 of prepared.notes.
        const int note = int(prepared.notes.size()) + 1;
        prepared.notes.push_back({note, noteText});
        return note;
    };
    // References and inline notes after a definition marker are part of that note's text, which
    // goes whole; numbering them too would let their replacements overlap the removed line.
    qsizetype definitionLineEnd = 0;
    for (const Footnote& footnote : found) {
        // Relies on the footnotes being found in text order; an earlier one turning up later would
        // be skipped as though it belonged to the definition.
        if (footnote.full.location < definitionLineEnd)
            continue;
        const QString inner = text.mid(footnote.inner.location, footnote.inner.length);
        switch (footnote.kind) {
        case Footnote::Kind::definition: {
            // The whole line goes, marker and text; the text was collected in the first pass.
            const TextRange line = LineRule::lineBounds(text, footnote.full).range();
            replacements.push_back({line, QString()});
            definitionLineEnd = line.max();
            break;
        }
        case Footnote::Kind::inlineNote:
            // An inline note has no label to be referred to again, so each one gets a new number
            // and counts as a first mark.
            replacements.push_back({footnote.full, footnoteMark(addNote(inner), true, target)});
            break;
        case Footnote::Kind::reference: {
            const auto numbered = numbers.constFind(inner);
            if (numbered != numbers.cend()) {
                replacements.push_back({footnote.full, footnoteMark(*numbered, false, target)});
                break;
            }
            const auto definition = definitions.constFind(inner);
            // A reference without a definition still becomes a note, whose text is the reference
            // as written, such as "[^x]", so the reader sees which label was left open.
            const int note
                = addNote(definition != definitions.cend() ? *definition : QStringLiteral("[^") + inner + u']');
            numbers.insert(inner, note);
            replacements.push_back({footnote.full, footnoteMark(note, true, target)});
            break;
        }
        }
    }
    // Definitions that nothing refers to are numbered last. Their lines are already marked for
    // removal above, so without this their text would be missing from the export.
    for (const QString& label : std::as_const(definitionLabels))
        if (!numbers.contains(label))
            addNote(definitions.value(label));
    return sorted(std::move(replacements));
}

QString writtenNotes(const std::vector<PreparedExport::Note>& notes, ExportTarget target)
{
    // Word's notes travel in prepared.notes instead and are tied to the text by the data-footnote
    // marks.
    if (notes.empty() || target == ExportTarget::word)
        return {};
    QStringList lines;
    for (const PreparedExport::Note& note : notes) {
        const QString n = number(note.number);
        // Each line begins as a Markdown list item, "1. ", so the notes are read as a numbered
        // list. The variation selector after the arrow asks for its text form instead of an emoji.
        if (target == ExportTarget::plainText)
            lines.append(n + QStringLiteral(". ") + note.text);
        else
            lines.append(n + QStringLiteral(". <span id=\"fn-") + n + QStringLiteral("\"></span>") + note.text
                + QStringLiteral(" <a href=\"#fnref-") + n
                + QStringLiteral("\" class=\"footnote-back\">\u21A9\uFE0E</a>"));
    }
    // The blank line before the dashes matters: directly under a paragraph, "---" would make that
    // paragraph a heading.
    if (target == ExportTarget::plainText)
        return QStringLiteral("\n\n---\n\n") + lines.join(u'\n') + u'\n';
    // The blank lines around the tags end each HTML block, so that the notes between them are
    // still parsed as Markdown and keep their links and emphasis.
    return QStringLiteral("\n\n<section class=\"footnotes\">\n\n<hr>\n\n") + lines.join(u'\n')
        + QStringLiteral("\n\n</section>\n");
}

ProposedChange plainCallouts(CodeTrackedText& coded, ExportTarget target)
{
    if (!coded.text().contains(u"[!"))
        return {};
    return MarkdownExtensions::plainCalloutChange(coded.text(), coded.code(), isHtmlLike(target));
}

// Looks at pairs of neighbouring lines, a picture line and the line below it, and turns the lower
// one into a marked paragraph of its own. The edits are only gathered here, so the offsets in
// starts hold for the whole loop.
ProposedChange captions(CodeTrackedText& coded, ExportTarget target)
{
    const QString& text = coded.text();
    if (target == ExportTarget::plainText || !text.contains(u"!["))
        return {};
    const SortedRanges code(coded.code());
    const std::vector<bool>& continuesParagraph = coded.continuesParagraph();
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    std::vector<qsizetype> starts(lines.size(), 0);
    // The added 1 is the line break that split() took out: for "ab" and "c" the starts are 0 and
    // 3.
    for (qsizetype i = 1; i < lines.size(); ++i)
        starts[i] = starts[i - 1] + lines[i - 1].size() + 1;
    const auto inCode = [&](qsizetype line) {
        // The one-character range covers an empty line, whose own range has no length.
        return code.meets({starts[line], lines[line].size()}) || code.meets({starts[line], 1});
    };
    const auto isPictureLine = [&](qsizetype line) {
        return pictureLine().hasMatch(text, {starts[line], lines[line].size()});
    };

    ProposedChange change;
    qsizetype d = 0;
    while (d + 1 < lines.size()) {
        // Only a line the parser reads as the picture's own paragraph: a heading, list item,
        // quote, setext underline, table or HTML block right under it keeps its meaning.
        if (continuesParagraph[d + 1] && isPictureLine(d) && !isPictureLine(d + 1) && !inCode(d) && !inCode(d + 1)) {
            const QString next = CharacterSets::trimmed(lines[d + 1].toString(), isSpaceOrTab);
            if (!next.isEmpty()) {
                // The line break put in front makes a blank line after the picture, which ends the
                // picture's paragraph and lets the caption begin a new one.
                change.replacements.push_back(
                    {{starts[d + 1], lines[d + 1].size()}, QStringLiteral("\n<span data-caption></span>") + next});
                // The caption line is known not to be a picture, so it cannot begin the next pair.
                // With two picture lines above a text line, the first pair fails and the second
                // gets the caption.
                d += 2;
                continue;
            }
        }
        d += 1;
    }
    return change;
}

ProposedChange markdownLinks(CodeTrackedText& coded)
{
    if (!coded.text().contains(u"[["))
        return {};
    return WikiLinks::markdownLinkChange(coded.text(), coded.code());
}

QString formulaPlaceholder(int formula)
{
    // Written as a picture so that the parser carries it through as one inline element; the number
    // is the key into prepared.formulas. Formula 3 becomes "![formula](brellonwick-math:3)".
    return QStringLiteral("![formula](brellonwick-math:") + number(formula) + u')';
}

std::optional<QString> displayFormula(const QString& block)
{
    const QString trimmed = CharacterSets::trimmedWhitespaceAndNewlines(block);
    // The length test keeps the opening and closing dollars apart: "$$$" would pass both other
    // tests with shared characters, and "$$$$" holds nothing. "$$x$$", five long, gives "x".
    if (!trimmed.startsWith(u"$$") || !trimmed.endsWith(u"$$") || trimmed.size() <= 4)
        return std::nullopt;
    const QString inner = CharacterSets::trimmedWhitespaceAndNewlines(trimmed.mid(2, trimmed.size() - 4));
    // A "$$" left inside means several formulas in one block, as in "$$a$$ and $$b$$", which is
    // not a single display formula.
    if (inner.isEmpty() || inner.contains(u"$$"))
        return std::nullopt;
    return inner;
}

// Markdown reads a backslash before any ASCII punctuation character as that character alone.
QString withPunctuationEscaped(QStringView text)
{
    static constexpr QStringView escapable = u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (escapable.contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

struct FoundFormula {
    // The stretch to replace, dollars included; latex leaves them out.
    TextRange range;
    QString latex;
    bool display = false;
};

// Display formulas (a whole blank-line-separated block) come before inline ones, each kind in text
// order.
std::vector<FoundFormula> findFormulas(CodeTrackedText& coded)
{
    const QString& text = coded.text();
    if (!text.contains(u'$'))
        return {};
    const SortedRanges code(coded.code());
    std::vector<FoundFormula> found;
    Ranges displayBlocks;
    for (qsizetype start = 0;;) {
        const qsizetype blankLine = text.indexOf(QStringLiteral("\n\n"), start);
        const qsizetype end = blankLine < 0 ? text.size() : blankLine;
        const TextRange block{start, end - start};
        // A block that touches code anywhere is passed over whole. For "a\n\n$$x$$" the blocks are
        // 0 to 1 and, two characters on, 3 to 8.
        if (!code.meets(block))
            if (const std::optional<QString> latex = displayFormula(text.mid(block.location, block.length))) {
                displayBlocks.push_back(block);
                found.push_back({block, *latex, true});
            }
        if (blankLine < 0)
            break;
        start = end + 2;
    }

    const SortedRanges display(displayBlocks);
    inlineMath().enumerateMatches(text, [&](const RegexMatch& match, bool&) {
        const TextRange range = match.range();
        // Leaving out matches inside a display block keeps the ranges from overlapping, which
        // sorted() requires.
        if (!code.meets(range) && !display.meets(range))
            found.push_back({range, match.captured(text, 1), false});
    });
    return found;
}

// Numbered on from the formulas already lifted.
ProposedChange formulas(CodeTrackedText& coded, PreparedExport& prepared)
{
    std::vector<TextReplacement> replacements;
    for (FoundFormula& formula : findFormulas(coded)) {
        // Numbers follow the order of finding, not of the text: in "$a$", a blank line and
        // "$$b$$", b is 1 and a is 2.
        const int number = int(prepared.formulas.size()) + 1;
        prepared.formulas[number] = {std::move(formula.latex), formula.display};
        replacements.push_back({formula.range, formulaPlaceholder(number)});
    }
    return sorted(std::move(replacements));
}

// Plain text shows a formula as written. Unescaped, the parser would read its LaTeX as Markdown:
// "\," would lose its backslash and "*x*" its stars.
ProposedChange formulasAsWritten(CodeTrackedText& coded)
{
    std::vector<TextReplacement> replacements;
    for (const FoundFormula& formula : findFormulas(coded))
        replacements.push_back({formula.range,
            withPunctuationEscaped(QStringView(coded.text()).mid(formula.range.location, formula.range.length))});
    return sorted(std::move(replacements));
}

ProposedChange highlights(CodeTrackedText& coded)
{
    if (!coded.text().contains(QStringLiteral("==")))
        return {};
    return DocumentExport::highlightMarking(coded.text(), coded.code());
}

// Callouts, captions, wiki links, formulas (kept as written in plain text) and highlights.
void inlineSteps(CodeTrackedText& coded, ExportTarget target, PreparedExport& prepared)
{
    // The order matters. Captions come before formulas, because a formula's placeholder alone on
    // its line would match pictureLine() and turn the text below it into a caption. Highlights
    // come after formulas, so that the "==" in "$a == b$" is already lifted out, or escaped in
    // plain text, and is not taken for a marker.
    coded.applyWithinLines(plainCallouts(coded, target));
    coded.applyWithinLines(captions(coded, target));
    coded.applyWithinLines(markdownLinks(coded));
    if (target == ExportTarget::plainText)
        coded.apply(formulasAsWritten(coded));
    else
        coded.applyWithinLines(formulas(coded, prepared));
    coded.applyWithinLines(highlights(coded));
}

// A Word note gets the body's wiki links, formulas and highlights.
QString noteSteps(const QString& text, PreparedExport& prepared)
{
    // No captions are looked for in a note, and captions() is the one step that reads
    // continuesParagraph().
    CodeTrackedText coded(text, false);
    coded.applyWithinLines(markdownLinks(coded));
    coded.applyWithinLines(formulas(coded, prepared));
    coded.applyWithinLines(highlights(coded));
    return coded.text();
}

} // namespace

const Regex& pictureLine()
{
    // The picture has to fill the line from its first column, with only spaces or tabs after it.
    // The address ends at the first ")", so "![a](b(1).png)" does not match.
    static const Regex pattern(QStringLiteral(R"(^!\[[^\]\n]*\]\([^)\n]*\)[ \t]*$)"));
    return pattern;
}

const Regex& inlineMath()
{
    // The opening dollar may not be followed by a space, nor the closing one preceded by a space
    // or followed by a digit, which keeps prices out: "$5 and $10" and "$5-$10" do not match,
    // while "$x$" gives "x". A dollar after a backslash neither opens nor closes a formula, and a
    // formula stays on one line.
    static const Regex pattern(QStringLiteral(R"((?<![\\$])\$(?![\s$])([^$\n]*?[^\s\\$])\$(?![\d$]))"));
    return pattern;
}

PreparedExport prepare(const QString& text, ExportTarget target, const QUrl& document)
{
    PreparedExport prepared;
    prepared.document = document;
    const QString body = withoutFrontMatter(text);
    // Every step needs the code of its own input: the text is parsed once and found again only
    // after an edit that could have changed what is code.
    CodeTrackedText coded(body, target != ExportTarget::plainText && body.contains(u"!["));
    // Hidden comments go first, so that a thread or footnote inside one is neither collected nor
    // numbered.
    coded.apply(withoutHiddenComments(coded));
    coded.apply(target == ExportTarget::word ? markCommentThreads(coded, prepared) : withoutCommentThreads(coded));
    coded.apply(numberFootnotes(coded, target, prepared));
    // Appended before the inline steps, so that links, formulas and highlights in these notes are
    // handled together with the body's.
    coded.append(writtenNotes(prepared.notes, target));
    inlineSteps(coded, target, prepared);
    // Word's notes were never appended to the body, so they get their steps here. Running after
    // the body, their formulas take the numbers that follow the body's in the same
    // prepared.formulas.
    if (target == ExportTarget::word)
        for (PreparedExport::Note& note : prepared.notes)
            note.text = noteSteps(note.text, prepared);
    prepared.markdown = coded.text();
    return prepared;
}

} // namespace bw::ExportPreparation
