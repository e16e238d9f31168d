/*
 * Parses a script into strokes once, in the constructor, and sends them later, one key click at a
 * time. Plain characters become strokes through character(); bracketed names go through named(),
 * which strips the modifiers, searches the key table and falls back to character() for a
 * one-character name. A mistake in the script throws during parsing, so no key of a malformed
 * script is ever sent. The focus is looked up anew for each stroke, so a key that moves it
 * redirects the keys after it.
 */
#include "support/KeyScript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace bw::test {

namespace {

// An opening bracket can itself be typed as "⟨⟨⟩", since a one-character name stands for that
// character. A closing bracket outside a name is typed as it stands.
constexpr char16_t open = u'\u27E8';
constexpr char16_t close = u'\u27E9';

struct NamedKey {
    QStringView name;
    Qt::Key key;
    // What the key types on X11, where the application meets it.
    QStringView text;
};

constexpr NamedKey namedKeys[] = {
    {u"Return", Qt::Key_Return, u"\r"},
    {u"Tab", Qt::Key_Tab, u"\t"},
    {u"Backspace", Qt::Key_Backspace, u"\b"},
    {u"Delete", Qt::Key_Delete, u"\x7f"},
    {u"Escape", Qt::Key_Escape, u"\x1b"},
    {u"Space", Qt::Key_Space, u" "},
    {u"Left", Qt::Key_Left, u""},
    {u"Right", Qt::Key_Right, u""},
    {u"Up", Qt::Key_Up, u""},
    {u"Down", Qt::Key_Down, u""},
    {u"Home", Qt::Key_Home, u""},
    {u"End", Qt::Key_End, u""},
    {u"PageUp", Qt::Key_PageUp, u""},
    {u"PageDown", Qt::Key_PageDown, u""},
};

[[noreturn]] void refuse(const QString& why)
{
    throw std::invalid_argument(why.toStdString());
}

Qt::KeyboardModifier modifierNamed(QStringView name)
{
    if (name == u"Ctrl")
        return Qt::ControlModifier;
    if (name == u"Shift")
        return Qt::ShiftModifier;
    if (name == u"Alt")
        return Qt::AltModifier;
    refuse(QStringLiteral("no modifier is called ") + name.toString());
}

} // namespace

KeyScript::KeyScript(QStringView script)
{
    for (qsizetype i = 0; i < script.size();) {
        const QChar c = script[i];
        // Sent through character(), a line break would carry key code 10 instead of Key_Return.
        if (c == u'\n' || c == u'\t') {
            m_strokes.push_back(named(c == u'\n' ? u"Return" : u"Tab"));
            ++i;
        } else if (c == open) {
            const qsizetype end = script.indexOf(close, i + 1);
            if (end < 0)
                refuse(QStringLiteral("a key name is not closed: ") + script.mid(i).toString());
            QStringView name = script.mid(i + 1, end - i - 1);
            int count = 1;
            // A star in first place is the key itself, so "⟨*⟩" types a star and "⟨**3⟩" types
            // three. In "⟨Right*5⟩" the star is at 5, leaving the name "Right" and the count 5.
            if (const qsizetype star = name.lastIndexOf(u'*'); star > 0) {
                bool ok = false;
                count = name.mid(star + 1).toInt(&ok);
                if (!ok || count < 1)
                    refuse(QStringLiteral("no count in ") + name.toString());
                name = name.left(star);
            }
            const Stroke stroke = named(name);
            m_strokes.insert(m_strokes.end(), size_t(count), stroke);
            i = end + 1;
        } else {
            // A character outside the basic plane, such as an emoji, takes two UTF-16 units and
            // must stay one stroke.
            const qsizetype length = c.isHighSurrogate() && i + 1 < script.size() ? 2 : 1;
            m_strokes.push_back(character(script.mid(i, length).toString()));
            i += length;
        }
    }
}

KeyScript::Stroke KeyScript::character(QString text)
{
    // Qt's letter keys have the codes of the capitals, so "a" gives Key_A with the text "a". A
    // capital gets no Shift modifier here.
    const char32_t code = QStringView(text).toUcs4().value(0);
    const char32_t upper = QChar::toUpper(code);
    return {int(upper), Qt::NoModifier, std::move(text)};
}

KeyScript::Stroke KeyScript::named(QStringView name)
{
    Qt::KeyboardModifiers modifiers;
    // "Ctrl++" names the plus key.
    qsizetype plus = name.indexOf(u'+');
    // Each turn takes one modifier off the front: "Ctrl+Shift+B" becomes "Shift+B", then "B". A
    // plus in first or last place does not split, so "Ctrl++" leaves "+".
    while (plus > 0 && plus + 1 < name.size()) {
        modifiers |= modifierNamed(name.left(plus));
        name = name.mid(plus + 1);
        plus = name.indexOf(u'+');
    }
    for (const NamedKey& known : namedKeys) {
        if (known.name != name)
            continue;
        // Shift+Tab arrives as back-tab.
        if (known.key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))
            return {Qt::Key_Backtab, modifiers, QString()};
        return {known.key, modifiers, known.text.toString()};
    }
    if (name.size() != 1)
        refuse(QStringLiteral("no key is called ") + name.toString());
    // For "Ctrl+B" the key is Key_B, 0x42, and the text becomes 0x42 - 0x41 + 1 = 2, the control
    // character U+0002.
    Stroke stroke = character(name.toString());
    stroke.modifiers = modifiers;
    // A control key types its control character; the editor must not take it for text.
    if ((modifiers & Qt::ControlModifier) && stroke.key >= Qt::Key_A && stroke.key <= Qt::Key_Z)
        stroke.text = QString(QChar(stroke.key - Qt::Key_A + 1));
    return stroke;
}

bool KeyScript::play() const
{
    for (const Stroke& stroke : m_strokes) {
        if (!press(stroke))
            return false;
    }
    return true;
}

bool KeyScript::press(const Stroke& stroke)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(stroke.key), stroke.text, stroke.modifiers);
    // What the key left for the next turn of the event loop (a completion list) happens before the
    // next key, as between a writer's keys.
    QCoreApplication::sendPostedEvents();
    return true;
}

} // namespace bw::test
