/*
 * Turns a parsed screenplay into lines of text that tests can compare with fixtures. Each element
 * is described against the start of its own line, and each boneyard against the line list from
 * fountainLines, which splits the text without using the parser and so can also check the parser's
 * ranges.
 */
#include "FountainDescription.h"

namespace bw::test {

namespace {

QString kindName(Screenplay::Element::Kind kind)
{
    using Kind = Screenplay::Element::Kind;
    switch (kind) {
    case Kind::section:
        return QStringLiteral("section");
    case Kind::titleKey:
        return QStringLiteral("titleKey");
    case Kind::titleValue:
        return QStringLiteral("titleValue");
    case Kind::sceneHeading:
        return QStringLiteral("sceneHeading");
    case Kind::action:
        return QStringLiteral("action");
    case Kind::character:
        return QStringLiteral("character");
    case Kind::parenthetical:
        return QStringLiteral("parenthetical");
    case Kind::dialogue:
        return QStringLiteral("dialogue");
    case Kind::lyric:
        return QStringLiteral("lyric");
    case Kind::transition:
        return QStringLiteral("transition");
    case Kind::centered:
        return QStringLiteral("centered");
    case Kind::synopsis:
        return QStringLiteral("synopsis");
    case Kind::pageBreak:
        return QStringLiteral("pageBreak");
    case Kind::boneyard:
        return QStringLiteral("boneyard");
    case Kind::blank:
        return QStringLiteral("blank");
    }
    // Reached only by a value outside the cases above. With no default in the switch, a compiler
    // can warn about a kind that has no name yet.
    return QStringLiteral("?");
}

// Turns a position in the whole text into a column: in "\nINT. HOUSE - DAY #12#" the number is at
// {17, 5} and its line starts at 1, which gives " #12#"@16.
QString quoted(const QString& text, TextRange range, qsizetype lineStart)
{
    return QStringLiteral("\"%1\"@%2").arg(text.mid(range.location, range.length)).arg(range.location - lineStart);
}

QString position(const std::vector<TextRange>& lines, qsizetype location)
{
    // The test comes before the decrement, so the unsigned index reaches 0 in the body and the
    // loop ends without using a wrapped value.
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].location <= location)
            return QStringLiteral("%1:%2").arg(i + 1).arg(location - lines[i].location);
    }
    return QStringLiteral("?");
}

} // namespace

std::vector<TextRange> fountainLines(const QString& text)
{
    std::vector<TextRange> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r' && c != 0x0085 && c != 0x2028 && c != 0x2029)
            continue;
        lines.push_back({start, i - start});
        // CR LF is one terminator: "A\r\nB" gives {0, 1} and {3, 1}, with no empty line between
        // them.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // What follows the last terminator is a line even when empty: "A\n" gives {0, 1} and {2, 0},
    // and an empty text gives {0, 0}. The result is therefore never empty.
    lines.push_back({start, text.size() - start});
    return lines;
}

QString describe(const Screenplay::Element& element, const QString& text)
{
    // The columns are right only because an element's range begins where its line does.
    const qsizetype lineStart = element.range.location;
    QString description = kindName(element.kind);
    if (element.kind == Screenplay::Element::Kind::section)
        description += QStringLiteral(" level=%1").arg(element.level);
    for (const TextRange mark : element.marks)
        description += QStringLiteral(" mark=") + quoted(text, mark, lineStart);
    if (element.sceneNumber)
        description += QStringLiteral(" scene=") + quoted(text, *element.sceneNumber, lineStart);
    if (element.isDual)
        description += QStringLiteral(" dual");
    return description;
}

QStringList describe(const Screenplay& screenplay, const QString& text)
{
    QStringList descriptions;
    for (const Screenplay::Element& element : screenplay.elements)
        descriptions << describe(element, text);
    const std::vector<TextRange> lines = fountainLines(text);
    for (const TextRange boneyard : screenplay.boneyards)
        descriptions << QStringLiteral("boneyard-range %1-%2")
                            .arg(position(lines, boneyard.location), position(lines, boneyard.max()));
    return descriptions;
}

} // namespace bw::test
