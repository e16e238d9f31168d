#pragma once

namespace bw {

// Where a document's Markdown is going; the order matters: the targets before plainText are the
// HTML-like ones.
enum class ExportTarget { html, pasteableHTML, plainText, word };

constexpr bool isHtmlLike(ExportTarget target)
{
    return target < ExportTarget::plainText;
}

} // namespace bw
