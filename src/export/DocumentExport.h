#pragma once

#include "platform/ProposedChange.h"
#include "platform/TextRange.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace bw {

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

} // namespace DocumentExport
} // namespace bw
