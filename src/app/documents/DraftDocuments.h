#pragma once

#include "platform/ContentType.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

class AppDocument;

// Untitled documents as drafts: a brand-new one is marked as a draft, and every untitled document
// with text is autosaved into the drafts folder, from which the next launch reopens it.
namespace DraftDocuments {

// "$XDG_DATA_HOME/brellonwick/Drafts".
QString defaultFolder();

// Marks the document as a draft when it has neither a file nor an autosaved draft.
void markIfBrandNew(AppDocument& document);

// Creates the drafts folder, with its missing parents, for the writer alone (0700).
bool makeFolder(const QString& folder);

// A path in the folder no other draft uses, with the type's extension.
QString newDraftPath(const QString& folder, const ContentType& type);
// The drafts in the folder, oldest first.
QStringList draftPaths(const QString& folder);

// A draft of a titled document keeps the document's path and type beside it, so that it reopens
// as that document and not as a new one, and a digest of the file's text it was edited against.
void rememberOriginal(
    const QString& draftPath, const QString& filePath, const ContentType& type, const QString& savedText);
// Empty for a draft of an untitled document.
QString originalPath(const QString& draftPath);
std::optional<ContentType> originalType(const QString& draftPath);
// Whether the file's text now is another than the text the draft was edited against. A record
// without a digest knows of no change.
bool originalChangedSince(const QString& draftPath, const QString& textNow);
// A draft about to replace the draft (one of another type) is named beside it before it is
// written, so that a start after a kill between that write and the old draft's removal restores
// the newer one alone.
void rememberReplacement(const QString& draftPath, const QString& replacementPath);
// The readable draft that in the end replaced the draft, following replacements of replacements;
// empty when none did, or when the records go round in a loop.
QString replacementOf(const QString& draftPath, const QStringList& readableDrafts);
// Removes the draft with what it remembers.
void remove(const QString& draftPath);

} // namespace DraftDocuments
} // namespace bw
