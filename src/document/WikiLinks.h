#pragma once

#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace bw {

// Links to other documents of the user's by file name: [[name]], [[name#heading]],
// [[name|shown words]] and [[name#heading|shown words]].
namespace WikiLinks {

struct Link {
    // From the first "[" to the last "]".
    TextRange full;
    // The name, between "[[" and the heading, the bar or "]]".
    TextRange target;
    // The heading with its leading "#".
    std::optional<TextRange> heading;
    // The shown words after the bar.
    std::optional<TextRange> alias;

    friend bool operator==(const Link&, const Link&) = default;
};

// In the order completion lists them and resolution tries them.
const QStringList& documentExtensions();

// The links inside the range in text order, leaving out those that share a unit with an avoided range.
std::vector<Link> links(const QString& text, TextRange range, const std::vector<TextRange>& avoiding);

// The text with every link rewritten as a Markdown link to the named file, for export.
QString markdownLinks(const QString& text, const std::vector<TextRange>& avoiding);
// The same as the edit that makes it.
ProposedChange markdownLinkChange(const QString& text, const std::vector<TextRange>& avoiding);

// The URL a link's name is shown with ("brellonwick-wiki:" and the name, white space trimmed,
// percent-encoded); nothing when the name makes no URL.
std::optional<QString> url(const QString& name);

// The name a link URL carries, read from the URL as written: a scheme in any other letter case
// is another URL and gives nothing.
std::optional<QString> name(const QString& link);

// The unfinished name being typed between "[[" and the caret, on the caret's line.
std::optional<TextRange> partial(const QString& text, qsizetype caret);

// Completion candidates: the documents beside the current one, then the recent documents, each
// name once regardless of letter case, never the current document itself. An empty document URL
// stands for an untitled document.
QStringList names(const QUrl& document, const QList<QUrl>& recent);

// The candidates that contain the typed text: those beginning with it first, each group in
// Finder order (case-insensitive, numbers by value).
QStringList matching(const QString& typed, const QStringList& names);

// Whether a name, resolved against the folder, stays inside it: not an absolute path, no ".."
// component, no leading "~", no NUL. Names in subfolders ("sub/Note") are safe.
bool isSafeName(const QString& name, const QString& folder);

// The existing file a name stands for: in the document's folder (a document extension as written,
// else md, markdown, textbundle, txt in that order), else the recent document of that name.
std::optional<QUrl> resolve(const QString& name, const QUrl& document, const QList<QUrl>& recent);

} // namespace WikiLinks
} // namespace bw
