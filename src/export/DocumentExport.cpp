/*
 * Finds highlights between doubled equals signs, turns them into mark elements and renders a
 * document as plain text. Both highlight routes share one scan: highlightSpans locates the spans,
 * highlightMarking turns them into a ProposedChange, and markHighlights collects the code ranges
 * itself and applies that change. The positions in the change refer to the scanned text, so it has
 * to be applied to that same text. Plain text takes a separate route through preparation, parsing
 * and a visiting renderer.
 */
#include "export/DocumentExport.h"

#include "document/HighlightColour.h"
#include "document/markdown/CodeRangeCollector.h"
#include "document/markdown/MarkdownParser.h"
#include "export/ExportPreparation.h"
#include "export/PlainTextRenderer.h"
#include "export/XmlCharacters.h"
#include "text/ProposedChange.h"
#include "text/SortedRanges.h"

namespace bw::DocumentExport {

namespace {

QString backgroundColour(MarkdownExtensions::HighlightColour colour)
{
    using MarkdownExtensions::HighlightColour;
    switch (colour) {
    case HighlightColour::red:
        return QStringLiteral("#FFB8B8");
    case HighlightColour::orange:
        return QStringLiteral("#FFD2A0");
    // Yellow gets no colour of its own: the empty string makes marked write a bare mark element,
    // which leaves the shade to the style sheet or to pasteableHTML.
    case HighlightColour::yellow:
        return {};
    case HighlightColour::green:
        return QStringLiteral("#BDEDB5");
    case HighlightColour::blue:
        return QStringLiteral("#BAD8FF");
    case HighlightColour::purple:
        return QStringLiteral("#E2CCFF");
    }
    return {};
}

QString marked(const QString& content)
{
    const auto leading = MarkdownExtensions::leadingHighlight(content);
    if (!leading)
        return QStringLiteral("<mark>") + content + QStringLiteral("</mark>");
    // The marker that chose the colour is cut off for yellow too, so it does not show in the
    // output.
    const QString words = content.mid(leading->markerLength);
    const QString colour = backgroundColour(leading->colour);
    if (colour.isEmpty())
        return QStringLiteral("<mark>") + words + QStringLiteral("</mark>");
    return QStringLiteral("<mark style=\"background-color: ") + colour + QStringLiteral("\">") + words
        + QStringLiteral("</mark>");
}

// The first "==" at or after from: a search for one character runs far quicker than one for two,
// and "=" is rare in prose.
qsizetype doubledEquals(const QString& text, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'=', from); at >= 0; at = text.indexOf(u'=', at + 1))
        if (at + 1 < text.size() && text[at + 1] == u'=')
            return at;
    return -1;
}

} // namespace

std::vector<HighlightSpan> highlightSpans(const QString& text, const std::vector<TextRange>& avoiding)
{
    std::vector<HighlightSpan> spans;
    const SortedRanges code(avoiding);
    const qsizetype length = text.size();
    qsizetype a = 0;
    while (length > 0) {
        const qsizetype d = doubledEquals(text, a);
        if (d < 0)
            break;
        // Stepping past the opener before the span is judged keeps the loop advancing when the
        // span is rejected, and the closer is then tried as an opener. In "====x==" the first pass
        // finds an empty span at 0 and leaves a at 2; the second opens at 2 and yields the content
        // "x" at 4.
        a = d + 2;
        if (a >= length)
            break;
        const qsizetype c = doubledEquals(text, a);
        if (c < 0)
            break;
        const qsizetype b = c + 2;
        const TextRange content{a, c - a};
        const TextRange full{d, b - d};
        if (!content.isEmpty() && !QStringView(text).mid(content.location, content.length).contains(u'\n')
            && !code.meets(full)) {
            spans.push_back({full, content});
            if (b >= length)
                break;
            a = b;
        }
    }
    return spans;
}

ProposedChange highlightMarking(const QString& text, const std::vector<TextRange>& avoiding)
{
    ProposedChange change;
    for (const HighlightSpan& span : highlightSpans(text, avoiding))
        change.replacements.push_back({span.full, marked(text.mid(span.content.location, span.content.length))});
    return change;
}

QString markHighlights(const QString& text)
{
    // A text without doubled equals signs is spared the search for code ranges.
    if (!text.contains(QStringLiteral("==")))
        return text;
    return highlightMarking(text, CodeRangeCollector::codeRanges(text)).applied(text);
}

QString plainText(const QString& text, const QUrl& document)
{
    const PreparedExport prepared = ExportPreparation::prepare(text, ExportTarget::plainText, document);
    PlainTextRenderer renderer;
    renderer.visit(*MarkdownParser::parse(prepared.markdown));
    return XmlCharacters::replaced(PlainTextRenderer::trimmedBlockText(renderer.output) + u'\n');
}

} // namespace bw::DocumentExport
