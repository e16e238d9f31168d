#pragma once

#include <QString>

namespace bw {

class UserDefaults;

// The six settings the editor reads from the standard defaults. Inline prediction, automatic
// spelling correction, text completion and the writing tools have no engine on this platform:
// their switches are read and kept, nothing more.
struct EditorSettings {
    bool writingToolsEnabled = false;
    bool spellingEnabled = false;
    bool grammarEnabled = false;
    bool autocompleteEnabled = false;
    bool writingPromptEnabled = true;
    QString writingPrompt = QStringLiteral("Write like nobody's reading.");

    static constexpr QLatin1String promptEnabledKey{"writingPromptEnabled"};
    static constexpr QLatin1String promptKey{"writingPrompt"};

    static EditorSettings read(const UserDefaults& defaults);
    static bool isEditorKey(const QString& key);
    // The prompt an empty document shows: none while the prompt is switched off.
    QString shownPrompt() const { return writingPromptEnabled ? writingPrompt : QString(); }

    friend bool operator==(const EditorSettings&, const EditorSettings&) = default;
};

} // namespace bw
