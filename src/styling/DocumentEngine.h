#pragma once

#include "document/MarkdownDocument.h"
#include "platform/AttributedText.h"
#include "platform/ProposedChange.h"
#include "styling/EngineUpdate.h"
#include "styling/HiddenMarkdown.h"
#include "styling/IncrementalStyler.h"

#include <memory>
#include <optional>

namespace bw {

class MarkdownStyler;
class TextLayout;

// One open document's text and everything derived from it: the parsed document, the styling
// with its result, the map of hidden markup and the layout. Every change goes through apply()
// as one step that updates each of them from the change itself, never by comparing whole texts,
// and answers what changed. The editor, printing, thumbnails and the tests all drive it.
class DocumentEngine {
public:
    DocumentEngine(const QString& text, bool screenplay, std::shared_ptr<MarkdownStyler> styler,
        std::optional<TextRange> selection = TextRange{});
    ~DocumentEngine();
    DocumentEngine(const DocumentEngine&) = delete;
    DocumentEngine& operator=(const DocumentEngine&) = delete;

    const AttributedText& text() const { return m_text; }
    const QString& string() const { return m_text.string(); }
    const MarkdownDocument& document() const { return m_document; }
    MarkdownStyler& styler() const { return *m_incremental.styler; }
    const StylingResult& result() const { return m_incremental.result; }
    // None while nothing is selected (a document styled without a caret).
    std::optional<TextRange> selection() const { return m_selection; }
    // Built once per step, when first asked.
    const HiddenMarkdown& hiddenMarkdown() const;
    // The layout for the screen, made when first asked.
    TextLayout& layout();

    // Makes the change (its replacements, then its selection), updates the document, restyles
    // what it made dirty and answers what changed with the change that undoes it.
    EngineUpdate apply(const ProposedChange& change);
    // A new selection: the blocks the caret left and entered are restyled.
    EngineUpdate select(std::optional<TextRange> selection);
    // Restyles after the styler's settings changed; a changed setting gives a full pass.
    EngineUpdate restyle();
    // Makes the next restyle a full pass (a picture arrived, the document was replaced).
    void invalidate();

private:
    EngineUpdate restyled(std::optional<TextChange> change, quint64 revisionBefore);
    std::optional<qsizetype> caret() const;

    AttributedText m_text;
    MarkdownDocument m_document;
    IncrementalStyler m_incremental;
    std::optional<TextRange> m_selection;
    mutable std::optional<HiddenMarkdown> m_hiddenMarkdown;
    std::unique_ptr<TextLayout> m_layout;
};

} // namespace bw
