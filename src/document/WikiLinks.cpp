/*
 * Finds wiki links in document text, turns them into Markdown links or URLs, completes names as
 * they are typed and resolves a name to a file. The links function does the matching for the
 * Markdown conversion, while partial recognises a link that is still open. Completion goes from
 * partial to names to matching. Resolution looks in the document's folder first and then among the
 * recent documents, and a name passes isSafeName before a path is built from it.
 */
#include "document/WikiLinks.h"

#include "document/files/FolderIndex.h"
#include "text/CharacterSets.h"
#include "text/LineRule.h"
#include "text/Regex.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace bw::WikiLinks {

namespace {

const QString scheme = QStringLiteral("brellonwick-wiki");

// In "[[Plan#Goals|our goals]]", group 1 is "Plan", group 2 is "#Goals" and group 3 is "our goals"
// without the bar. The lookbehind turns away "![[", and no group may hold a bracket or a line
// feed, so links neither nest nor span lines.
const Regex& linkPattern()
{
    static const Regex pattern(QStringLiteral(R"((?<!!)\[\[([^\[\]|#\n]+)(#[^\[\]|\n]*)?(?:\|([^\[\]\n]+))?\]\])"));
    return pattern;
}

// A group that took no part in the match has a range that is not found, which becomes an empty
// optional here.
std::optional<TextRange> optionalGroup(const RegexMatch& match, int group)
{
    const TextRange range = match.range(group);
    return range.isFound() ? std::optional(range) : std::nullopt;
}

QString textOf(const QString& text, TextRange range)
{
    return text.mid(range.location, range.length);
}

// The extension of the last path component, without its dot; none for a name that only starts
// with a dot.
QString pathExtension(const QString& path)
{
    const QString fileName = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

QString deletingPathExtension(const QString& fileName)
{
    const QString extension = pathExtension(fileName);
    return extension.isEmpty() ? fileName : fileName.chopped(extension.size() + 1);
}

bool isDocumentExtension(const QString& extension)
{
    return documentExtensions().contains(extension.toLower());
}

QString localPath(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QString folderPath(const QUrl& document)
{
    return QFileInfo(localPath(document)).path();
}

QString stem(const QUrl& url)
{
    return deletingPathExtension(QFileInfo(localPath(url)).fileName());
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

void sortInFinderOrder(QStringList& names)
{
    // The C locale compares code units and knows no numeric order.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), collator);
}

} // namespace

const QStringList& documentExtensions()
{
    static const QStringList extensions{
        QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("textbundle"), QStringLiteral("txt")};
    return extensions;
}

std::vector<Link> links(const QString& text, TextRange range, const std::vector<TextRange>& avoiding)
{
    std::vector<Link> found;
    // A plain search for "[[" spares text without links the cost of the pattern.
    if (!QStringView(text).mid(range.location, range.length).contains(u"[["))
        return found;
    linkPattern().enumerateMatches(text, range, [&](const RegexMatch& match, bool&) {
        const TextRange full = match.range();
        if (std::any_of(avoiding.begin(), avoiding.end(), [&](TextRange avoided) { return avoided.intersects(full); }))
            return;
        found.push_back({full, match.range(1), optionalGroup(match, 2), optionalGroup(match, 3)});
    });
    return found;
}

ProposedChange markdownLinkChange(const QString& text, const std::vector<TextRange>& avoiding)
{
    ProposedChange change;
    for (const Link& link : links(text, {0, text.size()}, avoiding)) {
        const QString name = CharacterSets::trimmedWhitespace(textOf(text, link.target));
        // The alias wins as the label. Without one, a heading stays visible in the label but does
        // not reach the destination: "[[Plan#Goals]]" becomes "[Plan#Goals](Plan.md)".
        QString label;
        if (link.alias)
            label = textOf(text, *link.alias);
        else if (link.heading)
            label = text.mid(link.target.location, link.heading->max() - link.target.location);
        else
            label = textOf(text, link.target);
        const QString path = isDocumentExtension(pathExtension(name)) ? name : name + QStringLiteral(".md");
        // The slash is among the characters left unencoded, so a subfolder path keeps its shape:
        // "sub/My Note" gives "sub/My%20Note.md".
        const QString destination = QString::fromUtf8(QUrl::toPercentEncoding(path, "!$&'()*+,/:;=@"));
        // Both values go into one arg call. With chained calls, a "%2" inside the label would be
        // taken for the second placeholder.
        change.replacements.push_back({link.full, QStringLiteral("[%1](%2)").arg(label, destination)});
    }
    return change;
}

QString markdownLinks(const QString& text, const std::vector<TextRange>& avoiding)
{
    return markdownLinkChange(text, avoiding).applied(text);
}

std::optional<QString> url(const QString& name)
{
    QUrl link;
    link.setScheme(scheme);
    // Decoded mode takes a percent sign in the name literally, so it is encoded on output and
    // comes back unchanged through name().
    link.setPath(CharacterSets::trimmedWhitespace(name), QUrl::DecodedMode);
    return link.isValid() ? std::optional(link.toString(QUrl::FullyEncoded)) : std::nullopt;
}

std::optional<QString> name(const QString& link)
{
    // The scheme is compared in the raw string because QUrl lowercases it on parsing, after which
    // the written letter case is lost.
    if (!link.startsWith(scheme + u':'))
        return std::nullopt;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url.path(QUrl::FullyDecoded);
}

std::optional<TextRange> partial(const QString& text, qsizetype caret)
{
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    const qsizetype lineStart = LineRule::lineRange(text, {caret, 0}).location;
    // Searching back from two before the caret keeps both brackets in front of it. The guard is
    // needed because lastIndexOf counts a negative start from the end of the text. With the caret
    // at 8 in "see [[No", the opening is at 4 and the name is the two characters from 6.
    const qsizetype opening = caret >= 2 ? text.lastIndexOf(u"[[", caret - 2) : -1;
    // This also covers an opening that was not found, as -1 lies before any line start.
    if (opening < lineStart)
        return std::nullopt;
    const TextRange candidate{opening + 2, caret - opening - 2};
    const QStringView typed = QStringView(text).mid(candidate.location, candidate.length);
    // A "]" means the brackets are being closed, and a "|" or "#" means the caret has moved past
    // the name.
    if (typed.contains(u']') || typed.contains(u'|') || typed.contains(u'#'))
        return std::nullopt;
    // Embeds are left out here just as linkPattern leaves them out.
    if (opening > 0 && text[opening - 1] == u'!')
        return std::nullopt;
    return candidate;
}

QStringList names(const QUrl& document, const QList<QUrl>& recent)
{
    std::optional<QString> own;
    QList<QUrl> candidates;
    if (!document.isEmpty()) {
        own = stem(document).toLower();
        candidates = FolderIndex::shared().files(QUrl::fromLocalFile(folderPath(document)));
    }
    // Folder files come first, so when names repeat the recent document is the one dropped.
    candidates += recent;

    QStringList result;
    QSet<QString> taken;
    for (const QUrl& candidate : candidates) {
        if (!isDocumentExtension(pathExtension(localPath(candidate))))
            continue;
        const QString name = stem(candidate);
        const QString folded = name.toLower();
        // Names are compared without extension, so beside "Note.md" a "note.txt" is left out as
        // well.
        if ((own && folded == *own) || taken.contains(folded))
            continue;
        taken.insert(folded);
        result.append(name);
    }
    return result;
}

QStringList matching(const QString& typed, const QStringList& names)
{
    const QString wanted = CharacterSets::trimmedWhitespace(typed);
    if (wanted.isEmpty()) {
        QStringList all = names;
        sortInFinderOrder(all);
        return all;
    }
    QStringList prefixed;
    QStringList containing;
    for (const QString& name : names) {
        if (name.startsWith(wanted, Qt::CaseInsensitive))
            prefixed.append(name);
        else if (name.contains(wanted, Qt::CaseInsensitive))
            containing.append(name);
    }
    // Each group is sorted by itself so that beginnings stay ahead: "no" lists "Note 2", "Note 10"
    // and then "Piano".
    sortInFinderOrder(prefixed);
    sortInFinderOrder(containing);
    return prefixed + containing;
}

bool isSafeName(const QString& name, const QString& folder)
{
    // Names come from document text: one that reached outside the folder would open, or make,
    // files anywhere the user can write.
    if (name.isEmpty() || name.contains(QChar(0)) || name.startsWith(u'~') || QDir::isAbsolutePath(name)
        || name.split(u'/').contains(QStringLiteral("..")))
        return false;
    // The closing slash makes the prefix test work on whole components, so "/a/notes-old" does not
    // pass for "/a/notes/". It also rejects the name ".", whose cleaned path is the folder itself
    // without the slash.
    QString inside = QDir::cleanPath(folder);
    if (!inside.endsWith(u'/'))
        inside += u'/';
    return QDir::cleanPath(inside + name).startsWith(inside);
}

std::optional<QUrl> resolve(const QString& name, const QUrl& document, const QList<QUrl>& recent)
{
    const QString wanted = CharacterSets::trimmedWhitespace(name);
    if (wanted.isEmpty())
        return std::nullopt;
    // An untitled document has no folder, so the name is then only compared with the recent
    // documents and no path is made from it.
    if (!document.isEmpty()) {
        // A rejected name ends the search here, without a look at the recent documents.
        if (!isSafeName(wanted, folderPath(document)))
            return std::nullopt;
        const QDir folder(folderPath(document));
        const QString direct = folder.filePath(wanted);
        if (isDocumentExtension(pathExtension(wanted)) && exists(direct))
            return QUrl::fromLocalFile(direct);
        for (const QString& extension : documentExtensions()) {
            const QString candidate = direct + u'.' + extension;
            if (exists(candidate))
                return QUrl::fromLocalFile(candidate);
        }
    }
    for (const QUrl& url : recent) {
        if (stem(url).compare(wanted, Qt::CaseInsensitive) == 0)
            return url;
    }
    return std::nullopt;
}

} // namespace bw::WikiLinks
