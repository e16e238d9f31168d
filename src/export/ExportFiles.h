#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// The raw Markdown of a document written as a file or a ZIP archive, with the media of the
// TextBundle it came from (the source; none for a plain file or an untitled document). The text
// goes out unchanged. Only regular files and folders of the bundle's "assets" folder are carried:
// symbolic links, FIFOs and devices never are, so a bundle received from someone else cannot pull
// a private file into an export. What is not carried is answered by its path inside "assets", for
// the writer to be told. Failures are thrown as FileError, and leave nothing half-written.
namespace ExportFiles {

// The media of a Markdown export left behind: those whose name was already taken by a different
// file in the "assets" folder beside the export, and those that could not be copied.
struct NotCopied {
    QStringList clashes;
    QStringList failed;

    bool isEmpty() const { return clashes.isEmpty() && failed.isEmpty(); }
    friend bool operator==(const NotCopied&, const NotCopied&) = default;
};

// The file at the destination; when the bundle has media, "Notes (Markdown)/Notes.md" beside
// the folder "Notes (Markdown)/assets" instead.
NotCopied exportMarkdown(const QString& text, const std::optional<QString>& source, const QString& destination);

// The file, and the bundle's media into "assets" beside it.
NotCopied writeMarkdown(const QString& text, const std::optional<QString>& source, const QString& file);

// An archive of "Name/", "Name/Name.md" and, when the bundle has media, "Name/assets/…". An
// existing archive at the destination is replaced only by a complete one.
QStringList writeZip(
    const QString& text, const std::optional<QString>& source, const QString& named, const QString& destination);

// The name as a plain file name: "/", "\" and control characters become "-", and "", "." and
// ".." become "Untitled".
QString archiveName(const QString& named);

} // namespace ExportFiles
} // namespace bw
