#pragma once

#include "styling/theme/MarkdownTheme.h"

#include <QPageSize>
#include <QUrl>

#include <memory>
#include <optional>

namespace bw {

class BundleAssets;
class DocumentBinding;
class EditorController;

// What the window gives its editor, pushed again whenever one of them changes.
struct EditorInputs {
    // Not owned; outlives the editor.
    DocumentBinding* document = nullptr;
    // The window's controller; not owned, may be absent.
    EditorController* editor = nullptr;
    MarkdownTheme theme;
    // False only while a writing sprint restricts scrolling, pasting or earlier paragraphs.
    bool allowsScrolling = true;
    bool allowsPaste = true;
    bool allowsEarlierParagraphs = true;
    bool typewriterScrolling = false;
    bool focusHighlighting = false;
    bool showsMarkdown = false;
    std::optional<QUrl> fileURL;
    // The paper the document prints on, for a screenplay's page markers; the locale's when absent.
    std::optional<QPageSize> paper;
    std::shared_ptr<BundleAssets> assets;
};

} // namespace bw
