#pragma once

#include "text/TextRange.h"

#include <QString>

#include <optional>

namespace bw {

class CompletionList;
class CompletionSource;
class MarkdownTextView;

// The completion list under the text view's caret: what the source answers for the range being
// completed, and the chosen word put in its place. Without a source the list never opens.
class TextViewCompletions {
public:
    explicit TextViewCompletions(MarkdownTextView& view);

    void setSource(CompletionSource* source) { m_source = source; }
    CompletionList& list() const { return *m_list; }
    // At an empty selection: the screenplay offer's range in a screenplay, else the unfinished
    // wiki-link name, else the word before the caret.
    std::optional<TextRange> rangeForUserCompletion() const;
    // Opens the list, unless it is open or the text is still the one it was last closed at.
    void show();
    bool isShowing() const;
    // Asks the source again for the range at the caret; closes the list when nothing is left.
    void refresh();
    void close();
    // Puts the chosen word over the range being completed.
    void insert(const QString& word);

private:
    MarkdownTextView& m_view;
    CompletionSource* m_source = nullptr;
    CompletionList* m_list = nullptr;
    TextRange m_range;
    std::optional<QString> m_closedAt;
};

} // namespace bw
