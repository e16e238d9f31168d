/*
 * Drives an editor by key presses until its text equals the one meant. write() reads text and
 * caret anew on each pass and picks one step: break the line, pass over what already stands there,
 * or type a character. m_ahead, set after a line break or a Tab, tells how much of the text after
 * the caret may be passed over. One writer suits one text, as its key count and remembered break
 * places are never reset.
 */
#include "support/TypingWriter.h"

namespace bw::test {

TypingWriter::TypingWriter(Editor editor)
    : m_editor(std::move(editor))
{
}

std::optional<QString> TypingWriter::write(const QString& meant)
{
    // Every character once, a few keys per line break, and room for corrections.
    const qsizetype budget = 2 * meant.size() + 8 * meant.count(u'\n') + 32;
    // Five characters with one line break among them have a budget of 10 + 8 + 32 = 50 keys. It is
    // checked between steps, so a line break begun at 49 may go past it.
    while (m_keys < budget) {
        const QString text = m_editor.text();
        const qsizetype caret = m_editor.caret();
        if (text == meant)
            return std::nullopt;
        if (!isOnCourse(meant))
            return QStringLiteral("the text before the caret is not what was meant: ") + where(meant);
        if (caret == meant.size())
            return QStringLiteral("text stands after the end of what was meant: ") + where(meant);
        // The checks above leave the caret below meant.size(), so this index is valid.
        const QChar next = meant[caret];
        const qsizetype after = text.size() - caret;
        // Comes before passing over: at the end of a line the rest is empty and Right could step
        // over an existing line break as well. When typing makes the editor add text after the
        // caret, the count outgrows m_ahead and neither branch is taken.
        if (after > 0 && after <= m_ahead && endsLineAsMeant(meant)) {
            if (!breakLine(meant))
                return QStringLiteral("no key gives the line break after the row: ") + where(meant);
            continue;
        }
        if (after > 0 && after <= m_ahead && text[caret] == next) {
            if (!passWritten(meant))
                return QStringLiteral("no widget has the focus: ") + where(meant);
            continue;
        }
        if (next == u'\n') {
            if (!breakLine(meant))
                return QStringLiteral("no key gives the line break: ") + where(meant);
            continue;
        }
        const qsizetype length = next.isHighSurrogate() && caret + 1 < meant.size() ? 2 : 1;
        if (!press(KeyScript::character(meant.mid(caret, length))))
            return QStringLiteral("no widget has the focus: ") + where(meant);
    }
    return QStringLiteral("gave up after %1 keys: ").arg(m_keys) + where(meant);
}

bool TypingWriter::endsLineAsMeant(const QString& meant) const
{
    const QString text = m_editor.text();
    const qsizetype caret = m_editor.caret();
    const qsizetype lineEnd = text.indexOf(u'\n', caret);
    const QStringView rest = QStringView(text).mid(caret, (lineEnd < 0 ? text.size() : lineEnd) - caret);
    return caret + rest.size() < meant.size() && meant[caret + rest.size()] == u'\n'
        && QStringView(meant).mid(caret, rest.size()) == rest;
}

bool TypingWriter::passWritten(const QString& meant)
{
    const qsizetype caret = m_editor.caret();
    pressNamed(u"Right");
    if (m_editor.caret() != caret) {
        --m_ahead;
        return true;
    }
    // Through the next pipe the writer means what the editor wrote: the end of this cell.
    const QString text = m_editor.text();
    const qsizetype pipe = text.indexOf(u'|', caret);
    const qsizetype lineEnd = text.indexOf(u'\n', caret);
    if (pipe >= 0 && (lineEnd < 0 || pipe < lineEnd)
        && QStringView(text).mid(caret, pipe + 1 - caret) == QStringView(meant).mid(caret, pipe + 1 - caret)) {
        pressNamed(u"Tab");
        // Tab can jump any distance, so the count is taken anew.
        m_ahead = m_editor.text().size() - m_editor.caret();
        return true;
    }
    return press(KeyScript::character(meant.mid(caret, 1)));
}

bool TypingWriter::press(const KeyScript::Stroke& stroke)
{
    ++m_keys;
    return KeyScript::press(stroke);
}

bool TypingWriter::breakLine(const QString& meant)
{
    const qsizetype at = m_editor.caret();
    const QString before = m_editor.text();
    // A key that leaves the caret in place, or writes something other than what is meant, does not
    // count as a break.
    const auto broken = [&] { return m_editor.caret() > at && isOnCourse(meant); };
    const auto settle = [&] {
        m_ahead = m_editor.text().size() - m_editor.caret();
        return true;
    };
    if (m_editor.completing())
        pressNamed(u"Escape");
    if (!m_bareBreaks.contains(at)) {
        for (int i = 0; i < 2; ++i) {
            pressNamed(u"Return");
            if (broken())
                return settle();
        }
        // One Return may take more or fewer undo steps, so this stops as soon as the text is back.
        for (int i = 0; i < 3 && m_editor.text() != before; ++i)
            pressNamed(u"Ctrl+Z");
        m_bareBreaks.insert(at);
        // When undo does not bring the text back, the caller goes on from what stands there if it
        // still fits; a later try at this caret skips Return.
        if (m_editor.text() != before)
            return isOnCourse(meant);
    }
    pressNamed(u"Shift+Return");
    return broken() && settle();
}

bool TypingWriter::isOnCourse(const QString& meant) const
{
    const QString text = m_editor.text();
    const qsizetype caret = m_editor.caret();
    return caret <= meant.size() && QStringView(text).left(caret) == QStringView(meant).left(caret);
}

QString TypingWriter::where(const QString& meant) const
{
    const QString text = m_editor.text();
    const qsizetype caret = m_editor.caret();
    qsizetype same = 0;
    while (same < text.size() && same < meant.size() && text[same] == meant[same])
        ++same;
    const qsizetype from = std::max<qsizetype>(0, same - 40);
    const auto quoted = [](QStringView part) {
        return QStringLiteral("\"") + part.toString().replace(u'\n', QStringLiteral("\\n")) + u'"';
    };
    // The last arg() fills both quotes at once, so a "%4" inside the typed text stays as it is.
    return QStringLiteral("caret %1, first difference at %2; typed %3, meant %4")
        .arg(caret)
        .arg(same)
        .arg(quoted(QStringView(text).mid(from, 80)), quoted(QStringView(meant).mid(from, 80)));
}

} // namespace bw::test
