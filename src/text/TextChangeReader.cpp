/*
 * Remembers the last revision seen and compares it with the text's own to tell what is new.
 */
#include "text/TextChangeReader.h"

#include "text/AttributedText.h"

namespace bw {

TextChangeReader::TextChangeReader(const AttributedText* text)
    : m_text(text)
    , m_revision(text->revision())
{
}

bool TextChangeReader::isCurrent() const
{
    return m_revision == m_text->revision();
}

bool TextChangeReader::charactersChanged() const
{
    return m_text->charactersRevision() > m_revision;
}

std::optional<std::vector<TextChange>> TextChangeReader::read()
{
    // Must come before m_revision moves on, which it does even when the changes are no longer
    // known.
    auto changes = m_text->changesSince(m_revision);
    m_revision = m_text->revision();
    return changes;
}

void TextChangeReader::skipToCurrent()
{
    m_revision = m_text->revision();
}

} // namespace bw
