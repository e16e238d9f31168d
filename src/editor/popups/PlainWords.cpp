/*
 * Turns Markdown into plain words along the path of the plain text export: prepare, parse, render,
 * then trim and replace characters.
 */
#include "editor/popups/PlainWords.h"

#include "document/markdown/MarkdownParser.h"
#include "export/ExportPreparation.h"
#include "export/PlainTextRenderer.h"
#include "export/XmlCharacters.h"

namespace bw::PlainWords {

QString of(const QString& markdown)
{
    const PreparedExport prepared = ExportPreparation::prepare(markdown, ExportTarget::plainText);
    PlainTextRenderer renderer;
    renderer.visit(*MarkdownParser::parse(prepared.markdown));
    const QString words = XmlCharacters::replaced(renderer.output.trimmed());
    // The fallback is the input as it came, neither trimmed nor passed through the character
    // replacement.
    return words.isEmpty() ? markdown : words;
}

} // namespace bw::PlainWords
