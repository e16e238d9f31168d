#pragma once

#include <QKeySequence>
#include <QString>

#include <vector>

namespace bw::test {

// Keys a writer presses, written as text: each character is typed as it stands, "\n" is Return,
// "\t" is Tab, and a name in angle brackets is a named key with its modifiers, "⟨Shift+Return⟩",
// "⟨Backspace⟩", "⟨Left⟩", "⟨Ctrl+B⟩", repeated with a count, "⟨Right*5⟩". The keys go to
// whatever widget has the focus when they are played, as the platform would send them, shortcuts
// first, with the events each key posts delivered before the next.
class KeyScript {
public:
    struct Stroke {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        // What the key types; empty for a key that types nothing.
        QString text;
    };

    // Throws std::invalid_argument for a name it does not know or an unclosed bracket.
    explicit KeyScript(QStringView script);

    const std::vector<Stroke>& strokes() const { return m_strokes; }

    // Plays every stroke; answers false, having stopped, when no widget has the focus.
    bool play() const;
    static bool press(const Stroke& stroke);

    static Stroke character(QString text);
    static Stroke named(QStringView name);

private:
    std::vector<Stroke> m_strokes;
};

} // namespace bw::test
