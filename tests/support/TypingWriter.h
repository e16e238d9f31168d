#pragma once

#include "support/KeyScript.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>

namespace bw::test {

// A writer who types a text from the first character to the last into whatever widget has the
// focus, and takes what the editor adds on purpose instead of typing it again. The rules:
// 1. Type the next character the text holds; a line break is Return.
// 2. After Return, keep what the editor wrote when the text before the caret is still the start
//    of the text meant (a list marker, a quote prefix, a blank line between paragraphs).
//    Otherwise press Return once more (a second Return ends a list, a quote or a table); when that
//    does not give it either, undo both and press Shift+Return for a bare line break there.
// 3. Text the editor put after the caret with a Return (a new table row) is passed over with Right
//    where it is what the writer means, and typed before where it is not. Where Right stays, as
//    it does before a table's hidden cell markup, Tab goes to the next cell at a cell's end and
//    the character is typed inside a cell; where the rest of the line is already what the writer
//    means, Return is pressed there.
// 4. An open completion list is closed with Escape before Return.
// The writer gives up when the text before the caret stops being the start of the text meant, or
// after more keys than the text could need.
class TypingWriter {
public:
    struct Editor {
        std::function<QString()> text;
        std::function<qsizetype()> caret;
        std::function<bool()> completing;
    };

    explicit TypingWriter(Editor editor);

    // Nothing when the editor holds the text once written; otherwise what went wrong and where.
    std::optional<QString> write(const QString& meant);

    qsizetype keysPressed() const { return m_keys; }

private:
    bool press(const KeyScript::Stroke& stroke);
    bool pressNamed(QStringView name) { return press(KeyScript::named(name)); }
    // Return where the text needs a line break; false when no key gave it.
    bool breakLine(const QString& meant);
    bool isOnCourse(const QString& meant) const;
    // Whether the text from the caret to the end of its line is what is meant before a line break.
    bool endsLineAsMeant(const QString& meant) const;
    // Right over one character the editor wrote; where Right does not move, Tab at the end of a
    // cell and the character typed inside one.
    bool passWritten(const QString& meant);
    QString where(const QString& meant) const;

    Editor m_editor;
    // How many characters after the caret the editor wrote with the last Return.
    qsizetype m_ahead = 0;
    // Places where Return gives something else than the line break the writer means.
    std::set<qsizetype> m_bareBreaks;
    qsizetype m_keys = 0;
};

} // namespace bw::test
