/*
 * Builds and reads inline Markdown links for the link command. setLink cleans the typed address,
 * writes it as a destination, then looks for a link already around the selection: if there is one,
 * its whole span is replaced and its title kept, otherwise the selection is replaced. linkSpan
 * finds that link by running linkPattern over the selection's lines only. The functions share no
 * state beyond the one compiled pattern, and the text itself is not changed here: the edit comes
 * back as a ProposedChange.
 */
#include "commands/LinkCommands.h"

#include "commands/CommandText.h"
#include "text/LineRule.h"
#include "text/Regex.h"

namespace bw::MarkdownCommands {

namespace {

// Backslashes must be doubled first, or the ones added before brackets would be doubled too. "a]b"
// becomes "a\]b", which group 1 of linkPattern accepts as an escaped pair.
QString escapedWords(QString words)
{
    words.replace(u'\\', QStringLiteral("\\\\"));
    words.replace(u'[', QStringLiteral("\\["));
    words.replace(u']', QStringLiteral("\\]"));
    return words;
}

QString percentEncoded(QChar c)
{
    QString encoded;
    // Without the cast, a byte from 0x80 up could be read as a negative number where char is
    // signed. A line feed gives "%0A", and U+2028 gives its three UTF-8 bytes, "%E2%80%A8".
    for (const char byte : QString(c).toUtf8())
        encoded += QChar(u'%') + QString::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, u'0');
    return encoded;
}

// Characters the bare form cannot hold: white space, control characters and parentheses.
bool needsBrackets(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c == u'(' || c == u')' || c == u'<'
        || c == u'>';
}

} // namespace

const Regex& linkPattern()
{
    // Compiled on the first call and shared afterwards. Group 3 may match nothing, so a link
    // without a title still matches and gives an empty title.
    static const Regex pattern(
        QStringLiteral(R"((?<!!)\[((?:[^\[\]\\\n]|\\.)*)\]\((<[^>\n]*>|[^)\s]*)((?:\s+"[^"\n]*")?)\))"));
    return pattern;
}

std::optional<LinkSpan> linkSpan(const QString& text, TextRange selection)
{
    selection = selection.clampedTo(text.size());
    std::optional<LinkSpan> found;
    linkPattern().enumerateMatches(text, LineRule::lineRange(text, selection), [&](const RegexMatch& match, bool& stop) {
        const TextRange full = match.range();
        // Both edges count as inside, so a caret just before "[" or just after ")" holds the link.
        // Between two touching links the first one wins, because the search stops there.
        if (full.location > selection.location || selection.max() > full.max())
            return;
        QString address = match.captured(text, 2);
        if (address.startsWith(u'<'))
            address = address.sliced(1, address.size() - 2);
        found = LinkSpan{full, match.range(1), address, match.captured(text, 3)};
        stop = true;
    });
    return found;
}

std::optional<QString> typedAddress(const QString& address)
{
    QString result = address.trimmed();
    if (result.startsWith(u"https://")) {
        const QStringView rest = QStringView(result).sliced(8);
        if (rest.contains(u"://") || rest.startsWith(u"mailto:", Qt::CaseInsensitive))
            result = rest.toString();
    }
    if (result.isEmpty() || result == u"https://" || result == u"http://")
        return std::nullopt;
    return result;
}

QString writtenDestination(const QString& address)
{
    // A line break is never written raw (no form of destination holds one), and a backslash
    // would escape the character after it, the closing bracket or parenthesis among them.
    QString written;
    bool bracketed = false;
    for (const QChar c : address) {
        if (LineRule::isLineTerminator(c) || c == u'\\')
            written += percentEncoded(c);
        else
            written += c;
        // The test looks at the character as typed, not as encoded, so a line feed is encoded and
        // also asks for brackets: "a", line feed, "b" ends as "<a%0Ab>".
        bracketed = bracketed || needsBrackets(c);
    }
    if (!bracketed)
        return written;
    // Angle brackets inside would end the bracketed form early. They ask for brackets themselves,
    // so the bare form never holds one: "a<b" becomes "<a%3Cb>".
    written.replace(u'<', QStringLiteral("%3C"));
    written.replace(u'>', QStringLiteral("%3E"));
    return QChar(u'<') + written + QChar(u'>');
}

std::optional<ProposedChange> setLink(
    const QString& address, const std::optional<QString>& words, const QString& text, TextRange selection)
{
    const std::optional<QString> typed = typedAddress(address);
    if (!typed)
        return std::nullopt;
    selection = CommandText::snapped(text, selection);
    const QString destination = writtenDestination(*typed);
    TextRange range = selection;
    QString title;
    QString linkWords;
    // Given words are escaped, but words sliced from the text are put back as they stand, since
    // they are Markdown source already and escaping them again would double their backslashes.
    if (const auto link = linkSpan(text, selection)) {
        range = link->full;
        title = link->title;
        linkWords = words ? escapedWords(*words) : CommandText::slice(text, link->words).toString();
    } else if (words) {
        linkWords = escapedWords(CommandText::trimmedSpacesAndTabs(*words).toString());
    } else {
        linkWords = CommandText::slice(text, selection).toString();
    }
    // Reached when the given words, the link's own words or the selection are empty. The address
    // then serves as the words, so a bare caret still gets a link that can be seen.
    if (linkWords.isEmpty()) {
        // Words cannot run across lines either.
        QString shown = *typed;
        for (QChar& c : shown) {
            if (LineRule::isLineTerminator(c))
                c = u' ';
        }
        linkWords = escapedWords(shown);
    }
    const QString replacement = QChar(u'[') + linkWords + QStringLiteral("](") + destination + title + QChar(u')');
    // The caret lands just after the closing parenthesis.
    return ProposedChange::replacing(range, replacement, range.location + replacement.size());
}

} // namespace bw::MarkdownCommands
