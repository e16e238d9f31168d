#pragma once

#include "commands/LinkSpan.h"
#include "text/ProposedChange.h"

#include <QString>

#include <optional>

namespace bw {

class Regex;

namespace MarkdownCommands {

// An inline link that is not a picture: group 1 its words, 2 its destination (bare or in angle
// brackets), 3 its title with the white space before it.
const Regex& linkPattern();

// The link on the selection's lines that holds the selection.
std::optional<LinkSpan> linkSpan(const QString& text, TextRange selection);

// An address typed into the link editor, trimmed and rid of the prefilled "https://" when a whole
// address follows it; none when nothing but a scheme is left.
std::optional<QString> typedAddress(const QString& address);

// The destination as written between the parentheses: bare when it can be, else in angle brackets.
// Either way the parser reads it back as exactly the written characters.
QString writtenDestination(const QString& address);

// Writes a link to the address over the link at the selection, or over the selection; none for an
// empty address.
std::optional<ProposedChange> setLink(
    const QString& address, const std::optional<QString>& words, const QString& text, TextRange selection);

} // namespace MarkdownCommands
} // namespace bw
