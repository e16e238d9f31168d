/*
 * Finds the tags and comments in an HTML text by index, without building a tree. HtmlTag::next
 * goes from "<" to "<" and asks HtmlTag::at whether a tag or comment starts there; at reads the
 * name and leaves the rest to readAttributes. Names are views into the caller's text and values
 * are index ranges in it, so that text has to outlive the tag. The ranges let a caller cut or
 * replace a value in the original text.
 */
#include "export/HtmlTag.h"

namespace bw {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Reads attributes from `at` to the tag's ">"; gives the index just past it, or nothing when the
// text ends first.
std::optional<qsizetype> readAttributes(QStringView html, qsizetype at, std::vector<HtmlTag::Attribute>& attributes)
{
    const qsizetype size = html.size();
    const auto skipSpaces = [&] {
        while (at < size && isSpace(html[at]))
            ++at;
    };
    while (at < size) {
        // A "/" only separates here, so "<br/>" has no attributes.
        while (at < size && (isSpace(html[at]) || html[at] == u'/'))
            ++at;
        if (at == size)
            break;
        if (html[at] == u'>')
            return at + 1;
        // A "=" where a name starts is part of the name.
        const qsizetype nameStart = at++;
        while (at < size && !isSpace(html[at]) && html[at] != u'/' && html[at] != u'>' && html[at] != u'=')
            ++at;
        // Starts with an empty value at the name's end, which stays when no "=" follows. In `<a
        // href="x">` the name starts at 3, the value at 9 with length 1, and the index returned is
        // 12.
        HtmlTag::Attribute attribute{html.mid(nameStart, at - nameStart), at};
        skipSpaces();
        if (at < size && html[at] == u'=') {
            ++at;
            skipSpaces();
            if (at < size && (html[at] == u'"' || html[at] == u'\'')) {
                attribute.quote = html[at].unicode();
                attribute.valueStart = ++at;
                while (at < size && html[at] != QChar(attribute.quote))
                    ++at;
                attribute.valueLength = at - attribute.valueStart;
                // Without a closing quote the value has run to the text's end: there is nothing to
                // step over, and the tag comes out incomplete.
                if (at < size)
                    ++at;
            } else {
                attribute.valueStart = at;
                // A "/" does not end a bare value: `<a href=x/>` has the value "x/".
                while (at < size && !isSpace(html[at]) && html[at] != u'>')
                    ++at;
                attribute.valueLength = at - attribute.valueStart;
            }
        }
        attributes.push_back(attribute);
    }
    return std::nullopt;
}

void endComment(HtmlTag& tag, QStringView html, qsizetype from, QStringView closing)
{
    // Without its closing mark a comment takes the rest of the text and stays incomplete.
    const qsizetype found = html.indexOf(closing, from);
    tag.complete = found >= 0;
    tag.end = found < 0 ? html.size() : found + closing.size();
}

} // namespace

std::optional<HtmlTag> HtmlTag::at(QStringView html, qsizetype at)
{
    const QStringView rest = html.mid(at);
    if (rest.size() < 2 || rest[0] != u'<')
        return std::nullopt;
    HtmlTag tag;
    tag.start = at;
    if (rest.startsWith(u"<!--")) {
        endComment(tag, html, at + 4, u"-->");
        return tag;
    }
    const bool closing = rest[1] == u'/';
    const qsizetype nameStart = at + 1 + (closing ? 1 : 0);
    if (nameStart >= html.size() || !isAsciiLetter(html[nameStart])) {
        // "<!", "<?" and "</" before anything but a letter open a comment that ends at ">".
        if (rest[1] == u'!' || rest[1] == u'?' || closing) {
            endComment(tag, html, at + 2, u">");
            return tag;
        }
        // Such a "<" is plain text, as in "a < b".
        return std::nullopt;
    }
    qsizetype nameEnd = nameStart;
    while (nameEnd < html.size() && !isSpace(html[nameEnd]) && html[nameEnd] != u'/' && html[nameEnd] != u'>')
        ++nameEnd;
    tag.kind = closing ? Kind::closing : Kind::opening;
    tag.name = html.mid(nameStart, nameEnd - nameStart);
    const std::optional<qsizetype> end = readAttributes(html, nameEnd, tag.attributes);
    tag.complete = end.has_value();
    tag.end = end.value_or(html.size());
    return tag;
}

bool HtmlTag::is(QStringView tagName) const
{
    return name.compare(tagName, Qt::CaseInsensitive) == 0;
}

std::optional<HtmlTag> HtmlTag::next(QStringView html, qsizetype from)
{
    // After a "<" that is text the search moves on by one character: in "1 < 2 <b>" the one at 2
    // is passed over and the tag at 6 is returned.
    for (qsizetype at = html.indexOf(u'<', from); at >= 0; at = html.indexOf(u'<', at + 1)) {
        if (std::optional<HtmlTag> tag = HtmlTag::at(html, at))
            return tag;
    }
    return std::nullopt;
}

const HtmlTag::Attribute* HtmlTag::attribute(QStringView attributeName) const
{
    // A browser keeps the first of two attributes with one name.
    for (const Attribute& attribute : attributes)
        if (attribute.name.compare(attributeName, Qt::CaseInsensitive) == 0)
            return &attribute;
    return nullptr;
}

} // namespace bw
