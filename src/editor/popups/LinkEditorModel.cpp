/*
 * Holds the words and address being edited and announces each only when its value really changes.
 * It also picks the address a new link starts with, judging the clipboard's text by its form
 * alone.
 */
#include "editor/popups/LinkEditorModel.h"

#include "text/CharacterSets.h"

#include <QUrl>

#include <algorithm>

namespace bw {

namespace {

const QString blankAddress = QStringLiteral("https://");

} // namespace

LinkEditorModel::LinkEditorModel(
    const QString& words, const QString& address, bool asksForWords, bool isExisting, QObject* parent)
    : QObject(parent)
    , m_words(words)
    , m_address(address)
    , m_asksForWords(asksForWords)
    , m_isExisting(isExisting)
{
}

void LinkEditorModel::setWords(const QString& words)
{
    // Setting the same words again emits nothing, so a listener that writes the value back cannot
    // start a loop.
    if (words == m_words)
        return;
    m_words = words;
    emit wordsChanged();
}

void LinkEditorModel::setAddress(const QString& address)
{
    if (address == m_address)
        return;
    m_address = address;
    emit addressChanged();
}

QString LinkEditorModel::startingAddress(const std::optional<QString>& clipboard)
{
    if (!clipboard)
        return blankAddress;
    const QString trimmed = CharacterSets::trimmedWhitespaceAndNewlines(*clipboard);
    // The ends are trimmed already, so a space found here lies inside the text, as in a sentence
    // or two addresses on two lines.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); }))
        return blankAddress;
    const QUrl url(trimmed, QUrl::StrictMode);
    // A bare host name parses as a valid relative URL, which is why the scheme is tested too.
    if (!url.isValid() || url.scheme().isEmpty())
        return blankAddress;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return trimmed;
    return blankAddress;
}

} // namespace bw
