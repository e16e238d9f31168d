#include "export/ExportPreparation.h"

#include "document/CodeRangeCollector.h"
#include "document/CommentThreads.h"
#include "document/Footnotes.h"
#include "document/FrontMatter.h"
#include "document/LineIndex.h"
#include "document/MarkdownExtensions.h"
#include "document/MarkdownParser.h"
#include "document/WikiLinks.h"
#include "export/DocumentExport.h"
#include "platform/CharacterSets.h"
#include "platform/LineRule.h"
#include "platform/ProposedChange.h"
#include "platform/Regex.h"
#include "platform/SortedRanges.h"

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
QString applied(const QString& text, std::vector<TextReplacement> replacements)
{
    std::sort(replacements.begin(), replacements.end(),
        [](const TextReplacement& a, const TextReplacement& b) { return a.range.location < b.range.location; });
    return ProposedChange{std::move(replacements), {}}.applied(text);
}

QString withoutFrontMatter(const QString& text)
{
    const std::optional<TextRange> block = FrontMatter::range(text);
    if (!block)
        return text;
    return text.mid(LineRule::lineBounds(text, {block->max(), 0}).end);
}

QString withoutHiddenComments(const QString& text)
{
    if (!text.contains(u"%%") && !text.contains(u"<!--"))
        return text;
    return MarkdownExtensions::removingComments(text, CodeRangeCollector::codeRanges(text));
}

bool holdsThreads(const QString& text)
{
    return text.contains(u"{==") || text.contains(u"{>>");
}

QString withoutCommentThreads(const QString& text)
{
    if (!holdsThreads(text))
        return text;
    return CommentThreads::removingThreads(text, CodeRangeCollector::codeRanges(text));
}

// Word keeps each thread's words between start and end markers, one pair per entry, nested in
// entry order, and lists the entries as its comments.
QString markCommentThreads(const QString& text, PreparedExport& prepared)
{
    if (!holdsThreads(text))
        return text;
    const auto mark = [&](const CommentThreads::Thread& thread, const QString& words) {
        QString starts;
        QString ends;
        for (const CommentThreads::Entry& entry : thread.entries) {
            const int id = int(prepared.comments.size());
            prepared.comments.push_back({id, entry});
            starts += QStringLiteral("<span data-comment=\"") + number(id) + QStringLiteral("\"></span>");
            ends += QStringLiteral("<span data-comment-end=\"") + number(id) + QStringLiteral("\"></span>");
        }
        return starts + words + ends;
    };
    return CommentThreads::replacingThreads(text, CodeRangeCollector::codeRanges(text), mark);
}

QString footnoteMark(int note, bool first, ExportTarget target)
{
    const QString n = number(note);
    switch (target) {
    case ExportTarget::html:
    case ExportTarget::pasteableHTML:
        return QStringLiteral("<sup class=\"footnote-ref\"><a href=\"#fn-") + n + u'"'
            + (first ? QStringLiteral(" id=\"fnref-") + n + u'"' : QString()) + u'>' + n
            + QStringLiteral("</a></sup>");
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
    const qsizetype end = LineRule::lineBounds(text, {marker.max(), 0}).contentsEnd;
    return CharacterSets::trimmed(text.mid(marker.max(), end - marker.max()), isSpaceOrTab);
}

QString numberFootnotes(const QString& text, ExportTarget target, PreparedExport& prepared)
{
    using MarkdownExtensions::Footnote;
    if (!text.contains(u"[^") && !text.contains(u"^["))
        return text;
    const std::vector<Footnote> found
        = MarkdownExtensions::footnotes(text, {0, text.size()}, CodeRangeCollector::codeRanges(text));
    if (found.empty())
        return text;

    // A label defined twice is one note, placed by its first definition, worded by its last.
    QHash<QString, QString> definitions;
    QStringList definitionLabels;
    for (const Footnote& footnote : found) {
        if (footnote.kind != Footnote::Kind::definition)
            continue;
        const QString label = text.mid(footnote.inner.location, footnote.inner.length);
        if (!definitions.contains(label))
            definitionLabels.append(label);
        definitions.insert(label, definitionText(text, footnote.full));
    }

    QHash<QString, int> numbers;
    std::vector<TextReplacement> replacements;
    const auto addNote = [&](const QString& noteText) {
        const int note = int(prepared.notes.size()) + 1;
        prepared.notes.push_back({note, noteText});
        return note;
    };
    // References and inline notes after a definition marker are part of that note's text, which
    // goes whole; numbering them too would let their replacements overlap the removed line.
    qsizetype definitionLineEnd = 0;
    for (const Footnote& footnote : found) {
        if (footnote.full.location < definitionLineEnd)
            continue;
        const QString inner = text.mid(footnote.inner.location, footnote.inner.length);
        switch (footnote.kind) {
        case Footnote::Kind::definition: {
            const TextRange line = LineRule::lineBounds(text, footnote.full).range();
            replacements.push_back({line, QString()});
            definitionLineEnd = line.max();
            break;
        }
        case Footnote::Kind::inlineNote:
            replacements.push_back({footnote.full, footnoteMark(addNote(inner), true, target)});
            break;
        case Footnote::Kind::reference: {
            const auto numbered = numbers.constFind(inner);
            if (numbered != numbers.cend()) {
                replacements.push_back({footnote.full, footnoteMark(*numbered, false, target)});
                break;
            }
            const auto definition = definitions.constFind(inner);
            const int note = addNote(
                definition != definitions.cend() ? *definition : QStringLiteral("[^") + inner + u']');
            numbers.insert(inner, note);
            replacements.push_back({footnote.full, footnoteMark(note, true, target)});
            break;
        }
        }
    }
    for (const QString& label : std::as_const(definitionLabels))
        if (!numbers.contains(label))
            addNote(definitions.value(label));
    return applied(text, std::move(replacements));
}

QString writtenNotes(const std::vector<PreparedExport::Note>& notes, ExportTarget target)
{
    if (notes.empty() || target == ExportTarget::word)
        return {};
    QStringList lines;
    for (const PreparedExport::Note& note : notes) {
        const QString n = number(note.number);
        if (target == ExportTarget::plainText)
            lines.append(n + QStringLiteral(". ") + note.text);
        else
            lines.append(n + QStringLiteral(". <span id=\"fn-") + n + QStringLiteral("\"></span>") + note.text
                + QStringLiteral(" <a href=\"#fnref-") + n
                + QStringLiteral("\" class=\"footnote-back\">\u21A9\uFE0E</a>"));
    }
    if (target == ExportTarget::plainText)
        return QStringLiteral("\n\n---\n\n") + lines.join(u'\n') + u'\n';
    return QStringLiteral("\n\n<section class=\"footnotes\">\n\n<hr>\n\n") + lines.join(u'\n')
        + QStringLiteral("\n\n</section>\n");
}

// Whether each 0-based line continues the paragraph of the line before it, as the parser reads
// the text (a setext underline or a line that opens another block does not).
void markParagraphContinuations(const MarkdownNode& node, std::vector<bool>& continues)
{
    if (node.kind() == MarkdownNodeKind::paragraph) {
        const std::optional<SourceRange> range = node.sourceRange();
        if (!range)
            return;
        int last = range->end.line;
        if (range->end.column <= 1 && last > range->start.line)
            --last;
        for (int line = range->start.line + 1; line <= last && line <= int(continues.size()); ++line)
            continues[line - 1] = true;
        return;
    }
    for (const MarkdownNode& child : node.children())
        if (child.isBlock())
            markParagraphContinuations(child, continues);
}

// The text after the footnotes with the code ranges of exactly that text. The later steps rewrite
// syntax inside lines (captions only split a paragraph outside code) and, unless their edits add
// or drop a backtick or tilde, leave every code block and span as it was: their ranges are then
// moved along instead of found by parsing again.
struct CodedText {
    QString text;
    std::vector<TextRange> code;
    // Filled for the captions, which run on the text as parsed here (the callouts before them
    // keep every line).
    std::vector<bool> continuesParagraph;

    CodedText(QString markdown, bool needsParagraphs)
        : text(std::move(markdown))
    {
        const MarkdownNode::Pointer root = MarkdownParser::parse(text);
        code = CodeRangeCollector::codeRanges(*root, LineIndex(text));
        if (needsParagraphs) {
            continuesParagraph.assign(text.count(u'\n') + 1, false);
            markParagraphContinuations(*root, continuesParagraph);
        }
    }

    void apply(const ProposedChange& change)
    {
        if (change.replacements.empty())
            return;
        const bool movesCodeOnly = std::none_of(change.replacements.begin(), change.replacements.end(),
            [&](const TextReplacement& r) {
                return holdsCodeMarks(r.replacement) || holdsCodeMarks(QStringView(text).mid(r.range.location, r.range.length));
            });
        text = change.applied(text);
        code = movesCodeOnly ? moved(code, change) : CodeRangeCollector::codeRanges(text);
    }

private:
    static bool holdsCodeMarks(QStringView part) { return part.contains(u'`') || part.contains(u'~'); }

    // The edits lie outside code, so each range moves by the growth of the edits before it.
    static std::vector<TextRange> moved(std::vector<TextRange> ranges, const ProposedChange& change)
    {
        qsizetype shift = 0;
        auto edit = change.replacements.begin();
        for (TextRange& range : ranges) {
            for (; edit != change.replacements.end() && edit->range.max() <= range.location; ++edit)
                shift += edit->replacement.size() - edit->range.length;
            range.location += shift;
        }
        return ranges;
    }
};

ProposedChange plainCallouts(const CodedText& coded, ExportTarget target)
{
    return MarkdownExtensions::plainCalloutChange(coded.text, coded.code, isHtmlLike(target));
}

ProposedChange captions(const CodedText& coded, ExportTarget target)
{
    const QString& text = coded.text;
    if (target == ExportTarget::plainText || !text.contains(u"!["))
        return {};
    const SortedRanges code(coded.code);
    const QStringList lines = text.split(u'\n');
    std::vector<qsizetype> starts(lines.size(), 0);
    for (qsizetype i = 1; i < lines.size(); ++i)
        starts[i] = starts[i - 1] + lines[i - 1].size() + 1;
    const auto inCode = [&](qsizetype line) {
        return code.meets({starts[line], lines[line].size()}) || code.meets({starts[line], 1});
    };
    const auto isPictureLine = [&](qsizetype line) {
        return pictureLine().hasMatch(text, {starts[line], lines[line].size()});
    };

    ProposedChange change;
    qsizetype d = 0;
    while (d + 1 < lines.size()) {
        const QString next = CharacterSets::trimmed(lines[d + 1], isSpaceOrTab);
        // Only a line the parser reads as the picture's own paragraph: a heading, list item,
        // quote, setext underline, table or HTML block right under it keeps its meaning.
        if (coded.continuesParagraph[d + 1] && isPictureLine(d) && !next.isEmpty() && !isPictureLine(d + 1)
            && !inCode(d) && !inCode(d + 1)) {
            change.replacements.push_back(
                {{starts[d + 1], lines[d + 1].size()}, QStringLiteral("\n<span data-caption></span>") + next});
            d += 2;
        } else {
            d += 1;
        }
    }
    return change;
}

ProposedChange markdownLinks(const CodedText& coded)
{
    if (!coded.text.contains(u"[["))
        return {};
    return WikiLinks::markdownLinkChange(coded.text, coded.code);
}

QString formulaPlaceholder(int formula)
{
    return QStringLiteral("![formula](brellonwick-math:") + number(formula) + u')';
}

std::optional<QString> displayFormula(const QString& block)
{
    const QString trimmed = CharacterSets::trimmedWhitespaceAndNewlines(block);
    if (!trimmed.startsWith(u"$$") || !trimmed.endsWith(u"$$") || trimmed.size() <= 4)
        return std::nullopt;
    const QString inner = CharacterSets::trimmedWhitespaceAndNewlines(trimmed.mid(2, trimmed.size() - 4));
    if (inner.isEmpty() || inner.contains(u"$$"))
        return std::nullopt;
    return inner;
}

// Display formulas (a whole blank-line-separated block) are numbered before inline ones, each
// kind in text order, on from the formulas already lifted.
ProposedChange formulas(const CodedText& coded, PreparedExport& prepared)
{
    const QString& text = coded.text;
    if (!text.contains(u'$'))
        return {};
    const SortedRanges code(coded.code);
    std::vector<TextReplacement> replacements;
    const auto addFormula = [&](TextRange range, const QString& latex, bool display) {
        const int formula = int(prepared.formulas.size()) + 1;
        prepared.formulas[formula] = {latex, display};
        replacements.push_back({range, formulaPlaceholder(formula)});
    };

    Ranges displayBlocks;
    for (qsizetype start = 0;;) {
        const qsizetype found = text.indexOf(QStringLiteral("\n\n"), start);
        const qsizetype end = found < 0 ? text.size() : found;
        const TextRange block{start, end - start};
        if (!code.meets(block))
            if (const std::optional<QString> latex = displayFormula(text.mid(block.location, block.length))) {
                displayBlocks.push_back(block);
                addFormula(block, *latex, true);
            }
        if (found < 0)
            break;
        start = end + 2;
    }

    const SortedRanges display(displayBlocks);
    inlineMath().enumerateMatches(text, [&](const RegexMatch& match, bool&) {
        const TextRange range = match.range();
        if (!code.meets(range) && !display.meets(range))
            addFormula(range, match.captured(text, 1), false);
    });
    std::sort(replacements.begin(), replacements.end(),
        [](const TextReplacement& a, const TextReplacement& b) { return a.range.location < b.range.location; });
    return ProposedChange{std::move(replacements), {}};
}

ProposedChange highlights(const CodedText& coded)
{
    if (!coded.text.contains(QStringLiteral("==")))
        return {};
    return DocumentExport::highlightMarking(coded.text, coded.code);
}

// Callouts, captions, wiki links, formulas (not for plain text) and highlights.
QString inlineSteps(const QString& text, ExportTarget target, PreparedExport& prepared)
{
    const bool withFormulas = target != ExportTarget::plainText;
    const bool withCaptions = target != ExportTarget::plainText && text.contains(u"![");
    if (!text.contains(u"[!") && !withCaptions && !text.contains(u"[[") && !(withFormulas && text.contains(u'$'))
        && !text.contains(QStringLiteral("==")))
        return text;
    CodedText coded(text, withCaptions);
    coded.apply(plainCallouts(coded, target));
    coded.apply(captions(coded, target));
    coded.apply(markdownLinks(coded));
    if (withFormulas)
        coded.apply(formulas(coded, prepared));
    coded.apply(highlights(coded));
    return coded.text;
}

// A Word note gets the body's wiki links, formulas and highlights.
QString noteSteps(const QString& text, PreparedExport& prepared)
{
    if (!text.contains(u"[[") && !text.contains(u'$') && !text.contains(QStringLiteral("==")))
        return text;
    CodedText coded(text, false);
    coded.apply(markdownLinks(coded));
    coded.apply(formulas(coded, prepared));
    coded.apply(highlights(coded));
    return coded.text;
}

} // namespace

const Regex& pictureLine()
{
    static const Regex pattern(QStringLiteral(R"(^!\[[^\]\n]*\]\([^)\n]*\)[ \t]*$)"));
    return pattern;
}

const Regex& inlineMath()
{
    static const Regex pattern(QStringLiteral(R"((?<![\\$])\$(?![\s$])([^$\n]*?[^\s\\$])\$(?![\d$]))"));
    return pattern;
}

PreparedExport prepare(const QString& text, ExportTarget target, const QUrl& document)
{
    PreparedExport prepared;
    prepared.document = document;
    QString result = withoutHiddenComments(withoutFrontMatter(text));
    result = target == ExportTarget::word ? markCommentThreads(result, prepared) : withoutCommentThreads(result);
    result = numberFootnotes(result, target, prepared);
    result += writtenNotes(prepared.notes, target);
    result = inlineSteps(result, target, prepared);
    if (target == ExportTarget::word)
        for (PreparedExport::Note& note : prepared.notes)
            note.text = noteSteps(note.text, prepared);
    prepared.markdown = result;
    return prepared;
}

} // namespace bw::ExportPreparation
