/*
 * Turns Markdown into HTML, either with media in an assets folder or with everything inline. The
 * html function prepares and formats the text, then rewrites the formatted string in a fixed
 * order: task items, captions, callouts, other quotes and finally picture tags. Those tags also
 * carry formulas and media, so element sorts them by source and hands them to the matching
 * builder. A builder that returns nothing leaves the tag as it was. PictureContext takes the
 * stores, assets and source checks through these steps, and pasteableHTML then rewrites the result
 * of html for the clipboard.
 */
#include "export/DocumentExport.h"

#include "document/CalloutTint.h"
#include "document/markdown/MarkdownParser.h"
#include "export/ExportAssets.h"
#include "export/ExportImages.h"
#include "export/ExportPreparation.h"
#include "export/ExportSources.h"
#include "export/HtmlFormatter.h"
#include "export/XmlCharacters.h"
#include "platform/RegularFile.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaKind.h"
#include "rendering/MediaStore.h"
#include "text/Regex.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace bw::DocumentExport {

namespace {

struct Replacement {
    TextRange range;
    QString text;
};

// Each match's replacement is asked for from the last match to the first, as assets are named in
// that order; the text is put together in one pass.
template <typename Replace> QString replacingEach(const QString& html, const Regex& pattern, Replace replace)
{
    const std::vector<RegexMatch> matches = pattern.matches(html);
    if (matches.empty())
        return html;
    std::vector<std::optional<QString>> replacements(matches.size());
    for (size_t i = matches.size(); i-- > 0;)
        replacements[i] = replace(matches[i]);
    QString out;
    out.reserve(html.size());
    qsizetype done = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        // A match without a replacement is skipped without moving done, so its original text is
        // copied along with the next stretch or the tail.
        if (!replacements[i])
            continue;
        const TextRange range = matches[i].range();
        // The stretch runs from the end of the last replaced match to the start of this one, which
        // relies on the matches being in ascending order and not overlapping.
        out += QStringView(html).mid(done, range.location - done);
        out += *replacements[i];
        done = range.max();
    }
    out += QStringView(html).mid(done);
    return out;
}

QString calloutColour(MarkdownExtensions::CalloutTint tint)
{
    using MarkdownExtensions::CalloutTint;
    switch (tint) {
    case CalloutTint::blue:
        // Blue shares the default colour after the switch, so a value outside the listed cases
        // comes out blue as well.
        break;
    case CalloutTint::green:
        return QStringLiteral("#34C759");
    case CalloutTint::purple:
        return QStringLiteral("#AF52DE");
    case CalloutTint::orange:
        return QStringLiteral("#FF9500");
    case CalloutTint::red:
        return QStringLiteral("#FF3B30");
    case CalloutTint::cyan:
        return QStringLiteral("#30B0C7");
    case CalloutTint::gray:
        return QStringLiteral("#8E8E93");
    }
    return QStringLiteral("#007AFF");
}

QString styledCallouts(const QString& html)
{
    if (!html.contains(QStringLiteral("data-callout")))
        return html;
    // The pattern swallows the marker span and the opening strong tag. The closing tags stay in
    // the text, so the replacement has to open exactly one blockquote, one paragraph and one
    // strong element to keep the nesting intact.
    static const Regex callout(
        QStringLiteral("<blockquote>\\s*<p><span data-callout=\"([a-z-]+)\"></span><strong>"));
    return replacingEach(html, callout, [&](const RegexMatch& match) -> std::optional<QString> {
        const QString c = calloutColour(MarkdownExtensions::calloutTint(match.captured(html, 1)));
        // The background appends "1A" to the six-digit colour, giving the eight-digit form with
        // alpha: "#34C759" becomes "#34C7591A", about a tenth opaque (26 of 255).
        return QStringLiteral("<blockquote class=\"callout\" style=\"border-left: 4px solid ") + c
            + QStringLiteral("; background: ") + c
            + QStringLiteral("1A; padding: 0.6em 1em; margin: 1em 0; border-radius: 6px; color: inherit;\">\n"
                             "<p><strong style=\"color: ")
            + c + QStringLiteral("\">");
    });
}

// The formatter's escapes taken back, "&amp;" last so that an escaped entity stays one.
QString unescaped(QString text)
{
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString dataURL(const QString& mime, const QByteArray& data)
{
    // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
    return QStringLiteral("data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(data.toBase64());
}

// Fixed, so that a copy reads the same on every machine whatever its MIME database says.
QString mediaMime(const QUrl& url)
{
    static const QHash<QString, QString> types{
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("m4v"), QStringLiteral("video/x-m4v")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("aac"), QStringLiteral("audio/aac")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("aiff"), QStringLiteral("audio/aiff")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    // The lookup uses the lower-cased suffix of the URL's path, so "Clip.MP4" finds video/mp4 and
    // a query string plays no part. An unlisted suffix gets the generic binary type.
    return types.value(QFileInfo(url.path()).suffix().toLower(), QStringLiteral("application/octet-stream"));
}

// A regular file of at most the inline limit; anything else is not read at all.
std::optional<QByteArray> inlineBytes(const QString& path)
{
    QFile file(path);
    if (!RegularFile::open(file) || file.size() > maximumInlineMediaBytes)
        return std::nullopt;
    // Asking for one byte more than the reported size exposes a file that stood exactly at the
    // limit and has grown since: 20971520 bytes reported, 20971521 read, and the check below
    // refuses it. It also bounds what is held in memory.
    QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maximumInlineMediaBytes)
        return std::nullopt;
    return bytes;
}

// Holds references and a plain pointer and owns nothing, so it must not outlive the call of html
// that builds it. A null assets pointer means that everything is inlined.
struct PictureContext {
    const PreparedExport& prepared;
    ExportTarget target;
    ExportAssets* assets;
    ExportStores& stores;
    ExportSources& sources;
};

std::optional<QString> formulaElement(const QString& source, const PictureContext& context)
{
    static const QString scheme = QStringLiteral("brellonwick-math:");
    if (!source.startsWith(scheme))
        return std::nullopt;
    // What follows the scheme has to be ASCII digits throughout, which rules out signs, spaces and
    // digits of other scripts before the conversion.
    const QStringView digits = QStringView(source).mid(scheme.size());
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const int number = digits.toInt(&ok);
    const auto found = context.prepared.formulas.find(number);
    // A number too large for int leaves ok false with a value of 0, so ok has to be tested as
    // well; otherwise such a source could pick up a formula stored under 0.
    if (!ok || found == context.prepared.formulas.end())
        return std::nullopt;
    const PreparedExport::Formula& formula = found->second;
    const QString alt = HtmlFormatter::escapedAttribute(formula.latex);
    const auto rendered = ExportImages::formula(context.stores, formula.latex, formula.display, 18);
    // When rendering fails, the reader gets the LaTeX source between its dollar signs. It is
    // already escaped, so characters such as "<" stay text in the page.
    if (!rendered) {
        const QString fence = formula.display ? QStringLiteral("$$") : QStringLiteral("$");
        return fence + alt + fence;
    }
    const ExportImages::Picture& picture = rendered->picture;
    // An inline formula is lowered by its descent so that its baseline meets that of the words
    // around it: a descent of 4.6 gives "vertical-align: -5px;". A display formula is centred as a
    // block instead.
    const QString style = formula.display
        ? QStringLiteral("display: block; margin: 1em auto;")
        : QStringLiteral("vertical-align: -") + QString::number(qRound(rendered->descent)) + QStringLiteral("px;");
    const QString src = context.assets ? context.assets->add(picture.data, QStringLiteral("formula.png"))
                                       : dataURL(picture.mime, picture.data);
    return QStringLiteral("<img class=\"math\" src=\"") + src + QStringLiteral("\" alt=\"") + alt
        + QStringLiteral("\" width=\"") + QString::number(qRound(picture.size.width())) + QStringLiteral("\" height=\"")
        + QString::number(qRound(picture.size.height())) + QStringLiteral("\" style=\"") + style + QStringLiteral("\" />");
}

// Tries three forms in turn: a player linked to a copy in the assets folder, a player with the
// data inlined, and finally a still with the name. Whatever rules out one form falls through to
// the next, so this function returns an element in every case.
std::optional<QString> mediaElement(const QUrl& url, const QString& titleAttribute, const PictureContext& context)
{
    const MediaKind kind = mediaKind(url);
    const QString name = HtmlFormatter::escapedAttribute(url.fileName());
    const std::optional<QUrl> playable = context.stores.media.playableURL(url);
    // A playable URL that is not a local file counts as no file here, which skips both player
    // forms and leads to the still.
    const std::optional<QString> file
        = playable && playable->isLocalFile() ? std::optional(playable->toLocalFile()) : std::nullopt;

    if (context.target == ExportTarget::html && context.assets && file) {
        // Adding fails when the path is no regular file; control then goes on to the inline
        // attempt below.
        if (const std::optional<QString> added = context.assets->add(*file)) {
            const QString ref = HtmlFormatter::escapedAttribute(*added);
            const QString fallback
                = QStringLiteral("<a href=\"") + ref + QStringLiteral("\">") + name + QStringLiteral("</a>");
            if (kind == MediaKind::pdf)
                return QStringLiteral("<object data=\"") + ref
                    + QStringLiteral("\" type=\"application/pdf\" width=\"100%\" height=\"640\">") + fallback
                    + QStringLiteral("</object>");
            if (kind == MediaKind::audio)
                return QStringLiteral("<audio controls src=\"") + ref + u'"' + titleAttribute + u'>' + fallback
                    + QStringLiteral("</audio>");
            return QStringLiteral("<video controls preload=\"metadata\" src=\"") + ref + u'"' + titleAttribute + u'>'
                + fallback + QStringLiteral("</video>");
        }
    }

    // Kept as a lambda so that a still is produced just where it is used: as a video's poster or
    // in the last fallback, not for inlined audio or PDF.
    const auto still = [&] { return ExportImages::still(context.stores, url); };
    if (const std::optional<QByteArray> bytes = file ? inlineBytes(*file) : std::nullopt) {
        // The type comes from the original URL while the bytes come from the playable file.
        const QString data = dataURL(mediaMime(url), *bytes);
        if (kind == MediaKind::pdf)
            return QStringLiteral("<object data=\"") + data
                + QStringLiteral("\" type=\"application/pdf\" width=\"100%\" height=\"640\">") + name
                + QStringLiteral("</object>");
        if (kind == MediaKind::audio)
            return QStringLiteral("<audio controls src=\"") + data + u'"' + titleAttribute + u'>' + name
                + QStringLiteral("</audio>");
        const std::optional<ExportImages::Picture> poster = still();
        const QString posterAttribute
            = poster ? QStringLiteral(" poster=\"") + dataURL(poster->mime, poster->data) + u'"' : QString();
        return QStringLiteral("<video controls") + posterAttribute + QStringLiteral(" src=\"") + data + u'"' + titleAttribute
            + u'>' + name + QStringLiteral("</video>");
    }

    const QString mark = kind == MediaKind::audio ? QStringLiteral("\u266A")
        : kind == MediaKind::pdf                  ? QStringLiteral("\U0001F4C4")
                                                  : QStringLiteral("\u25B6\uFE0E");
    QString out;
    // The width is capped at 640, so a still 1920 wide is shown at 640 and one 320 wide keeps its
    // size. Without a still, the sign and the name stand alone.
    if (const std::optional<ExportImages::Picture> shown = still())
        out = QStringLiteral("<img src=\"") + dataURL(shown->mime, shown->data) + QStringLiteral("\" width=\"")
            + QString::number(int(std::min<qreal>(shown->size.width(), 640))) + QStringLiteral("\" alt=\"") + name
            + QStringLiteral("\" /><br>");
    return out + QStringLiteral("<em>") + mark + u' ' + name + QStringLiteral("</em>");
}

QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place does not count as starting an extension: ".png" stays whole, while
    // "photo.tar.gz" becomes "photo.tar".
    return dot > 0 ? name.left(dot) : name;
}

std::optional<QString> pictureElement(const QUrl& url, const QString& titleAttribute, const PictureContext& context)
{
    const QString scheme = url.scheme().toLower();
    // Web pictures keep the formatter's tag and so go on pointing at their address; returning here
    // also keeps them away from the picture loader.
    if (scheme == u"http" || scheme == u"https")
        return std::nullopt;
    const std::optional<ExportImages::Picture> picture = ExportImages::picture(context.stores, url);
    if (!picture)
        return std::nullopt;
    // With just the width given, the browser works out the height from the picture's proportions,
    // also when a style sheet narrows it.
    const QString width = QStringLiteral(" width=\"") + QString::number(qRound(picture->size.width())) + u'"';
    QString src;
    if (!context.assets) {
        src = dataURL(picture->mime, picture->data);
    } else {
        // Only bytes that went through unchanged are copied as the file: a browser may not show
        // the original of a picture that had to become PNG.
        std::optional<QString> ref;
        if (picture->original && url.isLocalFile())
            ref = context.assets->add(url.toLocalFile());
        // A name's "&" is kept by the link's percent-encoding and would read as an entity.
        src = HtmlFormatter::escapedAttribute(
            ref ? *ref : context.assets->add(picture->data, withoutExtension(url.fileName()) + u'.' + picture->ext));
    }
    return QStringLiteral("<img src=\"") + src + u'"' + titleAttribute + width + QStringLiteral(" />");
}

// Nothing: keep the picture tag as the formatter wrote it.
std::optional<QString> element(const QString& escapedSource, const QString& titleAttribute, const PictureContext& context)
{
    // The source was captured from an attribute, so its entities have to be undone before it can
    // be resolved: "a&amp;b.png" has to become "a&b.png" to name the file.
    const QString source = unescaped(escapedSource);
    if (std::optional<QString> formula = formulaElement(source, context))
        return formula;
    // The resolver decodes percent escapes itself.
    const QUrl& document = context.prepared.document;
    const std::optional<QUrl> url
        = ImageStore::resolve(source, document.isEmpty() ? std::nullopt : std::optional<QUrl>(document));
    // The check has to come before the builders below, since they read files. A refused link keeps
    // its tag and is reported through leftOut.
    if (!url || !context.sources.admits(*url))
        return std::nullopt;
    if (MediaStore::isLive(*url))
        return mediaElement(*url, titleAttribute, context);
    return pictureElement(*url, titleAttribute, context);
}

QString replacingPictures(const QString& html, const PictureContext& context)
{
    // The second group takes in the space before the title and may be empty, so the builders can
    // append it directly after another attribute.
    static const Regex picture(QStringLiteral("<img src=\"([^\"]*)\"((?: title=\"[^\"]*\")?) />"));
    return replacingEach(html, picture, [&](const RegexMatch& match) {
        return element(match.captured(html, 1), match.captured(html, 2), context);
    });
}

QString formatted(const QString& markdown)
{
    HtmlFormatter formatter;
    formatter.lineBreaks = LineBreaks::hard;
    // Tags and hard breaks make the page about half again as long as its Markdown.
    formatter.output.reserve(markdown.size() * 2);
    formatter.visit(*MarkdownParser::parse(markdown));
    return formatter.output;
}

} // namespace

QString html(const QString& text, const QUrl& document, ExportTarget target, ExportAssets* assets, ExportStores& stores,
    QStringList* leftOut)
{
    const PreparedExport prepared = ExportPreparation::prepare(text, target, document);
    QString out = formatted(prepared.markdown);

    // Moves the checkbox into the item's paragraph so that box and text share a line: a list item
    // with the box before "<p>Buy" becomes one whose paragraph starts with the box, a space and
    // "Buy". The list marker is dropped, as the box takes its place.
    static const Regex taskItem(QStringLiteral("<li>(<input type=\"checkbox\"[^>]*>)\\s*<p>"));
    out = taskItem.replacingMatches(out, QStringLiteral("<li style=\"list-style: none\"><p>$1 "));
    out.replace(QStringLiteral("<p><span data-caption></span>"),
        QStringLiteral("<p class=\"caption\" style=\"text-align: center; color: #6e6e73;\">"));
    // Callouts have to be styled before the plain quotes. They come out with attributes on their
    // blockquote tag, so the exact match on "<blockquote>" below passes them by; in the other
    // order the callout pattern would find nothing.
    out = styledCallouts(out);
    out.replace(QStringLiteral("<blockquote>"),
        QStringLiteral("<blockquote style=\"border-left: 3px solid #ccc; margin: 1em 0; padding: 0 1em; color: #444;\">"));
    ExportSources sources(document);
    // Pictures come last so that the passes above do not have to search through inlined media,
    // which can run to many megabytes.
    out = replacingPictures(out, {prepared, target, assets, stores, sources});
    // The refused links are gathered while the pictures are replaced, so they can be read only
    // after that pass.
    if (leftOut)
        *leftOut = sources.leftOut();
    return XmlCharacters::replaced(out);
}

// Passing no assets makes html inline the media. The replacements depend on the exact tags written
// earlier: a bare mark gets the same yellow as the style sheet in htmlPage, a mark with a style
// keeps its colour, and the checked and unchecked boxes are told apart by their full attribute
// text.
QString pasteableHTML(const QString& text, const QUrl& document, ExportStores& stores, QStringList* leftOut)
{
    return html(text, document, ExportTarget::pasteableHTML, nullptr, stores, leftOut)
        .replace(QStringLiteral("<mark>"), QStringLiteral("<span style=\"background-color: #FFE270\">"))
        .replace(QStringLiteral("<mark style="), QStringLiteral("<span style="))
        .replace(QStringLiteral("</mark>"), QStringLiteral("</span>"))
        .replace(QStringLiteral("<input type=\"checkbox\" disabled=\"\" checked=\"\" />"), QStringLiteral("\u2611"))
        .replace(QStringLiteral("<input type=\"checkbox\" disabled=\"\" />"), QStringLiteral("\u25A1"));
}

// The title is plain text and is escaped here, while the body is inserted unchanged and has to be
// finished HTML already.
QString htmlPage(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html lang=\"en\">\n"
                          "<head>\n"
                          "<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>")
        + HtmlFormatter::escapedAttribute(XmlCharacters::replaced(title))
        + QStringLiteral(
            "</title>\n"
            "<style>\n"
            "body { max-width: 42em; margin: 3em auto; padding: 0 1.25em; font: 18px/1.6 Georgia, \"Iowan Old Style\", serif; color: #1d1d1f; }\n"
            "img, video, object { max-width: 100%; }\n"
            "audio { width: 100%; max-width: 32em; }\n"
            "pre, code { font-family: ui-monospace, Menlo, monospace; font-size: 0.85em; }\n"
            "pre { background: #f4f4f4; padding: 1em; border-radius: 6px; overflow-x: auto; }\n"
            "blockquote { margin: 1em 0; padding: 0 1em; border-left: 3px solid #ccc; color: #444; }\n"
            "table { border-collapse: collapse; } th, td { border: 1px solid #ccc; padding: 0.3em 0.7em; }\n"
            "mark { background: #FFE270; }\n"
            ".footnotes { font-size: 0.85em; color: #444; } .footnotes hr { border: none; border-top: 1px solid #ddd; }\n"
            "sup.footnote-ref a, .footnote-back { text-decoration: none; }\n"
            "</style>\n"
            "</head>\n"
            "<body>\n")
        + body + QStringLiteral("\n</body>\n</html>");
}

} // namespace bw::DocumentExport
