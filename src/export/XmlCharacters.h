#pragma once

#include <QString>

namespace bw {

// The characters no XML page may hold: the controls but tab, line feed and carriage return (NUL,
// which the parser reads as U+0001, among them), U+FFFE and U+FFFF.
namespace XmlCharacters {

bool isForbidden(char16_t c);

// The text with each forbidden character as U+FFFD, so that any reader takes the page or the
// text whole.
QString replaced(QString text);

} // namespace XmlCharacters
} // namespace bw
