/*
 * Tests single UTF-16 units and replaces forbidden ones one for one, so length and offsets stay
 * the same.
 */
#include "export/XmlCharacters.h"

#include <algorithm>

namespace bw::XmlCharacters {

bool isForbidden(char16_t c)
{
    // 0x0B is forbidden, while 0x09, 0x0A and 0x0D pass.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

QString replaced(QString text)
{
    const auto forbidden = [](QChar c) { return isForbidden(c.unicode()); };
    // Most texts hold none: they are not copied.
    if (std::none_of(text.cbegin(), text.cend(), forbidden))
        return text;
    std::replace_if(text.begin(), text.end(), forbidden, QChar(QChar::ReplacementCharacter));
    return text;
}

} // namespace bw::XmlCharacters
