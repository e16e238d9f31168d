/*
 * Stands in for the delegate of a text view and keeps no text of its own. Changes are noted and
 * then judged by where they start, selections are accepted as proposed, and commands are noted but
 * left unhandled. Counters tell how often the view reported a change.
 */
#pragma once

#include "editor/view/TextViewDelegate.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace bw::test {

// Records what the view asks and refuses every change that starts before floor.
class FakeDelegate : public TextViewDelegate {
public:
    struct Asked {
        std::vector<TextReplacement> replacements;
        EditKind kind;
    };

    bool shouldChange(const std::vector<TextReplacement>& replacements, EditKind kind) override
    {
        // Comes before the check so that refused changes are listed as well.
        asked.push_back({replacements, kind});
        // A single replacement below floor turns down the whole set; one starting exactly at floor
        // is allowed.
        for (const TextReplacement& r : replacements)
            if (r.range.location < floor)
                return false;
        return true;
    }
    void didChangeText() override { ++textChanges; }
    TextRange willChangeSelection(TextRange, TextRange proposed) override
    {
        // Lets a test step in before the view gets its answer.
        if (onSelection)
            onSelection();
        return proposed;
    }
    void didChangeSelection() override { ++selectionChanges; }
    bool doCommand(EditCommand command) override
    {
        commands.push_back(command);
        return false;
    }

    qsizetype floor = 0;
    std::vector<Asked> asked;
    int textChanges = 0;
    int selectionChanges = 0;
    std::vector<EditCommand> commands;
    std::function<void()> onSelection;
};

} // namespace bw::test
