#pragma once

#include "export/ExportTarget.h"
#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace bw {

class ExportAssets;
struct ExportStores;

// What the export writers share: highlight markup and the one way plain text is made.
namespace DocumentExport {

struct HighlightSpan {
    // From the opening "==" through the closing one.
    TextRange full;
    // Between them.
    TextRange content;

    friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

// The "==…==" highlights outside code, each within one line; a closing "==" that ends an empty or
// unusable span may open the next one.
std::vector<HighlightSpan> highlightSpans(const QString& text, const std::vector<TextRange>& avoiding);

// Every highlight outside code as a "mark" element, coloured by its leading circle.
QString markHighlights(const QString& text);
// The same as the edit that makes it, with the text's code ranges already known.
ProposedChange highlightMarking(const QString& text, const std::vector<TextRange>& avoiding);

// The reading text of a document: prepared for plain text, then written without Markdown syntax.
// Ends with one line break.
QString plainText(const QString& text, const QUrl& document = {});

// Media put inline into pasteable HTML up to this size each; a larger item is shown by its still
// and name, so a copied selection never grows by gigabytes.
inline constexpr qint64 maximumInlineMediaBytes = qint64(20) * 1024 * 1024;

// The body HTML of a document: prepared for the target, formatted with soft breaks kept as line
// breaks, task items, captions, callouts and quotes styled, and every picture, formula and media
// link replaced by what shows it. With assets, media go into the assets folder; without, they are
// inlined as data: URLs. A step that fails leaves its part as the formatter wrote it. Only files
// that ExportSources admits are read; the links it refused go into leftOut.
QString html(const QString& text, const QUrl& document, ExportTarget target, ExportAssets* assets, ExportStores& stores,
    QStringList* leftOut = nullptr);

// The HTML for the clipboard: everything inline, highlights as styled spans and task boxes as signs,
// so that programs without our style sheet show them.
QString pasteableHTML(const QString& text, const QUrl& document, ExportStores& stores, QStringList* leftOut = nullptr);

// A whole HTML file around a body, with its own style sheet.
QString htmlPage(const QString& title, const QString& body);

} // namespace DocumentExport
} // namespace bw
