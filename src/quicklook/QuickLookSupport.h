#pragma once

#include "styling/theme/MarkdownTheme.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace bw {

class UserDefaults;

// What the thumbnailer and the previewer need before they render a file: the look settings the
// writer chose in the application, the file's text and the theme to draw it with. Neither program
// ever writes a setting.
namespace QuickLookSupport {

// The thumbnailer reads no more of a file than this: its top page lies well inside.
inline constexpr qint64 thumbnailHeadBytes = 64 * 1024;
// The previewer refuses larger files rather than lay out a book.
inline constexpr qint64 previewMaximumBytes = qint64(50) * 1024 * 1024;

struct Text {
    QString text;
    // Whether the file goes on past the head that was read.
    bool isHead = false;
    // What went wrong, one line for the user; empty on success.
    QString error;
};

// The settings store of a helper program: held in memory, filled from the application's shared
// suite (read, never written), so that a key the application cleared falls back to its default.
std::unique_ptr<UserDefaults> adoptedSettings();

// The Markdown or Fountain text of a file or TextBundle folder. A bundle's text member is the
// first regular file, in name order, whose lower-cased name starts with "text.", as the
// application opens it: a symbolic link is never the text member. Only regular files are read: a FIFO or a device is refused. With a head
// limit only that many bytes are read, cut back to a whole character; otherwise a file over
// maximumBytes is refused. UTF-8, else ISO Latin 1.
Text text(const QString& path, std::optional<qint64> headBytes, qint64 maximumBytes = previewMaximumBytes);

// Whether the path names a Fountain screenplay (the extension in any case).
bool isScreenplay(const QString& path);

// The screen type settings and the chosen colour theme from the store; "auto", a missing or an
// unknown choice follows dark.
MarkdownTheme theme(bool dark, const UserDefaults& settings);

// Writes the PNG through a temporary file and a rename, so that nothing half-written is left.
bool writePng(const QImage& image, const QString& path, QString& error);

// The desktop's appearance; light at once when there is no session bus to ask.
bool systemIsDark();

} // namespace QuickLookSupport
} // namespace bw
