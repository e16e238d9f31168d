/*
 * Plays the editor for code that issues editing commands, without any widget. The text with its
 * selection is the source of truth, and the parsed document and code ranges are rebuilt from it
 * whenever the text is replaced. Edits are really carried out, so a test can compare the marked
 * result, while requests for panels and the like are only listed by name. Composition and pending
 * typing style are plain strings the test sets beforehand.
 */
#pragma once

#include "document/markdown/CodeRangeCollector.h"
#include "document/markdown/MarkdownDocument.h"
#include "editor/coordinator/EditorCommandHost.h"
#include "support/MarkedText.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace bw::test {

// An editor that keeps a marked text and its parsed document, applies every edit it is given and
// notes every other request.
class FakeCommandHost final : public QObject, public EditorCommandHost {
public:
    explicit FakeCommandHost(const QString& marked = QStringLiteral("‸"), bool screenplay = false)
    {
        load(marked, screenplay);
    }

    void load(const QString& marked, bool screenplay = false) { set(MarkedText::parse(marked), screenplay); }
    // Sets all three together, since commands read the text, the document and the code ranges side
    // by side and their positions must refer to the same text.
    void set(const MarkedText& text, bool screenplay = false)
    {
        current = text;
        parsed = MarkdownDocument(current.text, screenplay);
        code = CodeRangeCollector::codeRanges(current.text);
    }
    QString written() const { return current.written(); }

    // What a real editor does once an edit is shown: refresh its controller.
    std::function<void()> afterApply;

    std::optional<TextView> textView() const override
    {
        // Lets a test act out an editor whose view is gone while the text itself is kept.
        if (!hasView)
            return std::nullopt;
        return TextView{current.text, current.selection};
    }
    const MarkdownDocument& document() const override { return parsed; }
    const PositionedRanges& codeRanges() const override { return code; }
    // An input method commits what it composed over the selection.
    void endComposition() override
    {
        // Emptied while being read, so a second call finds nothing to commit. With "ab" composed
        // over a selection at 3 of length 2, the two characters are replaced and the caret lands
        // at 5. This goes through set, so applied does not grow and afterApply does not run.
        const QString committed = std::exchange(composing, {});
        if (!committed.isEmpty())
            set({ProposedChange::replacing(current.selection, committed, current.selection.location + committed.size())
                     .applied(current.text),
                TextRange{current.selection.location + committed.size(), 0}});
    }
    void applyCommand(const ProposedChange& edit) override
    {
        applied.push_back(edit);
        // The new text is computed from the old one before current is assigned, and the selection
        // comes from the edit itself.
        current = {edit.applied(current.text), edit.selection};
        // Whether this is a screenplay is read from the old document before it is replaced, so an
        // edit keeps the document's kind.
        parsed = MarkdownDocument(current.text, parsed.screenplay().has_value());
        code = CodeRangeCollector::codeRanges(current.text);
        // Comes last so that the callback finds text, document and code ranges already up to date.
        if (afterApply)
            afterApply();
    }
    bool endTypingStyle(const QString& marker) override
    {
        // A marker other than the pending one changes nothing and leaves the pending one in place;
        // a match uses it up, so asking again for the same marker gives false.
        if (pendingMarker != marker)
            return false;
        pendingMarker.clear();
        return true;
    }
    bool hasHeadings() const override { return headings; }
    void editComment() override { requests << QStringLiteral("editComment"); }
    void editLink() override { requests << QStringLiteral("editLink"); }
    void insertMedia() override { requests << QStringLiteral("insertMedia"); }
    void showOutline() override { requests << QStringLiteral("showOutline"); }
    void showFindInterface() override { requests << QStringLiteral("showFindInterface"); }

    MarkedText current;
    MarkdownDocument parsed;
    PositionedRanges code;
    bool hasView = true;
    bool headings = false;
    QString pendingMarker;
    // Edits given to applyCommand only, oldest first; loading a text does not clear them.
    std::vector<ProposedChange> applied;
    QString composing;
    QStringList requests;
};

} // namespace bw::test
