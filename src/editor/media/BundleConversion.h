#pragma once

#include "editor/media/MediaConversion.h"

#include <QString>

#include <functional>

class QWidget;

namespace bw {

class MarkdownTextView;

// Media for a document that cannot hold it: the question whether to make it a TextBundle, the
// save panel of an untitled document, writing and opening the TextBundle copy, the failure alert,
// and the links from a plain document to media files.
namespace BundleConversion {

// Asks on the window: an untitled document may be saved as a TextBundle; a plain file may be
// duplicated into a TextBundle beside it, or keep it that way (keep runs).
void offer(const MediaConversion& conversion, std::function<void()> keep);

// The save panel of an untitled document, offering only TextBundle; the chosen bundle replaces the
// untitled document.
void chooseLocation(const MediaConversion& conversion);

// Writes the TextBundle at the target and opens it with the caret after the link. Replacing, the
// copy takes the window's frame and the window's document closes without asking.
void convert(const MediaConversion& conversion, const QString& target, bool replacing);

// "The media was not added", with the reason, on the window when there is one.
void report(const QString& reason, QWidget* window);

// The first text view in the widget or below it, depth first.
MarkdownTextView* findTextView(QWidget* widget);

// The root of the file system that holds the path.
using StorageRoot = std::function<QString(const QString& path)>;
QString storageRoot(const QString& path);

// The link from the folder to the file: relative when both lie on one file system and share more
// than the root, else absolute; percent-encoded so that a Markdown link holds it whole.
QString relativePath(const QString& target, const QString& folder, const StorageRoot& rootOf = storageRoot);

// A path as a link destination: percent-encoded, with "(", ")", "<" and ">" encoded too.
QString encodedPath(const QString& path);

} // namespace BundleConversion
} // namespace bw
