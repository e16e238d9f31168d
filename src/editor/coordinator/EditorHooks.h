#pragma once

#include "text/TextRange.h"

#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace bw {

class MarkdownDocument;

// The neighbours the edit cycle tells about each step: the proofreader, and the window's menu items. Each is optional and does
// nothing until its owner installs it.
struct EditorHooks {
    std::function<void(double seconds)> checkProofreadingSoon;
    // The title of a new screenplay's template, selected so that typing replaces it. The
    // coordinator installs one that finds it in the untouched template.
    std::function<std::optional<TextRange>(const QString& text)> titleSelection;
    // The proofreader's next issue after a location, and its spelling and grammar switches.
    std::function<std::optional<TextRange>(qsizetype after)> nextProofreadingIssue;
    std::function<void(bool spelling, bool grammar)> setProofreadingChecks;
    // Shows the word in the spelling panel, for this editor; an empty word when there is no issue.
    std::function<void(const QString& word)> showSpellingWord;
    // Brings the spelling panel forward with the keyboard.
    std::function<void()> showSpellingPanel;
    // The window's items, after the editor's own in the text's context menu.
    std::function<void(QMenu& menu)> addContextMenuItems;
};

} // namespace bw
