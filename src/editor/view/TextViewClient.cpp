/*
 * Holds the defaults for what a client does not override: requests are answered as not handled or
 * with no value, notices do nothing, and a proposed selection passes unchanged.
 */
#include "editor/view/TextViewClient.h"

#include "document/markdown/CodeRangeCollector.h"

namespace bw {

TextViewClient::ChangeOutcome TextViewClient::proposeChange(const ProposedChange&, EditKind)
{
    return ChangeOutcome::leftToView;
}

TextRange TextViewClient::willChangeSelection(TextRange, TextRange proposed)
{
    return proposed;
}

bool TextViewClient::doCommand(EditCommand)
{
    return false;
}

void TextViewClient::checkboxClicked(qsizetype) {}

void TextViewClient::calloutFoldClicked(qsizetype) {}

bool TextViewClient::linkClicked(const QString&, qsizetype)
{
    return false;
}

void TextViewClient::openLink(const QString&) {}

void TextViewClient::addContextMenuItems(QMenu&, qsizetype) {}

// No value means that the copy carries no media, which differs from returning an empty map.
std::optional<QVariantMap> TextViewClient::mediaForCopy(const QString&)
{
    return std::nullopt;
}

bool TextViewClient::pasteWithMedia(const QString&, const QVariantMap&)
{
    return false;
}

bool TextViewClient::insertImage(
    const QByteArray&, const QString&, const QString&, std::optional<qsizetype>, std::optional<QUrl>)
{
    return false;
}

std::optional<ProofreadingIssue> TextViewClient::nextProofreadingIssue(qsizetype)
{
    return std::nullopt;
}

void TextViewClient::showSpellingWord(const QString&) {}

// Parses the given text anew on each call and keeps nothing, so the cost grows with how often it
// is asked.
std::vector<TextRange> TextViewClient::codeRangesIn(const QString& text) const
{
    return CodeRangeCollector::codeRanges(text);
}

} // namespace bw
