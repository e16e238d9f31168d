/*
 * Writes styling results and attributed text as plain lines that a golden file can hold. One entry
 * point prints the findings of a styling pass, kind by kind; the other prints the attribute runs
 * of a text. Both rely on the small formatters below, which round numbers, escape line breaks and
 * name colours so that the lines stay short and repeatable. The wording and the order of the parts
 * belong to the golden format: changing either changes the expected files.
 */
#include "support/StylingDump.h"

#include "platform/Font.h"
#include "styling/StylingResult.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"

#include <QTextStream>

namespace bw::StylingDump {

namespace {

// Six significant digits hide rounding noise: 12.3456789 prints as 12.3457 and 20.0 as 20. From a
// million up the form becomes 1e+06.
QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

// The second number is a length, not an end: (5,3) covers positions 5, 6 and 7.
QString range(TextRange r)
{
    return QStringLiteral("(%1,%2)").arg(r.location).arg(r.length);
}

// A renderer's URL numbers its images in the order of the whole process: the number is left out.
QString placedURL(const QUrl& url)
{
    if (url.scheme() == u"brellonwick-math" || url.scheme() == u"brellonwick-table")
        return url.scheme() + QStringLiteral(":/#");
    return url.toString();
}

QString quoted(const QString& text, TextRange r)
{
    // Backslashes go first; later, the ones added for the other escapes would be doubled as well.
    // Quotation marks inside the text stay as they are, so the output is for comparing and
    // reading, not for parsing back.
    QString out = text.mid(r.location, r.length);
    out.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\t', QStringLiteral("\\t"));
    return u'"' + out + u'"';
}

QString colour(const QColor& c, const MarkdownTheme& theme)
{
    // Comes before the names, so a fully transparent colour prints the same whatever its red,
    // green and blue.
    if (c.alpha() == 0)
        return QStringLiteral("clear");
    // The order decides ties: when two theme fields hold the same colour, the first one listed
    // gives the name.
    const std::pair<const char*, QColor> named[] = {
        {"textColor", theme.textColor},
        {"linkColor", theme.linkColor},
        {"codeCommentColor", theme.codeCommentColor},
        {"codeBackgroundColor", theme.codeBackgroundColor},
        {"highlightColor", theme.highlightColor},
    };
    for (const auto& [name, value] : named) {
        // This comparison includes the alpha and the colour model, so an equal-looking colour
        // specified in another model misses here and is named below with @1.
        if (value == c)
            return QString::fromLatin1(name);
    }
    for (const auto& [name, value] : named) {
        if (value.rgb() == c.rgb())
            return QStringLiteral("%1@%2").arg(QString::fromLatin1(name), QString::number(c.alphaF(), 'g', 2));
    }
    // Not a theme colour: the alpha comes first, as in #80ff0000 for a half-transparent red.
    return c.name(QColor::HexArgb);
}

QString font(const QFont& f)
{
    QString out = f.family() + u' ' + number(Font::pointSize(f));
    if (Font::isBold(f))
        out += QStringLiteral(" bold");
    if (Font::isItalic(f))
        out += QStringLiteral(" italic");
    return out;
}

QString paragraph(const ParagraphStyle& p)
{
    // A default style is the yardstick: only fields that differ from it are printed, and an
    // untouched style gives {}. Changing a default in the type therefore changes the dumps too.
    const ParagraphStyle none;
    QStringList parts;
    auto add = [&](const char* name, qreal value, qreal defaultValue) {
        if (value != defaultValue)
            parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(name), number(value));
    };
    add("lineSpacing", p.lineSpacing, none.lineSpacing);
    add("spacing", p.paragraphSpacing, none.paragraphSpacing);
    add("before", p.paragraphSpacingBefore, none.paragraphSpacingBefore);
    add("firstIndent", p.firstLineHeadIndent, none.firstLineHeadIndent);
    add("headIndent", p.headIndent, none.headIndent);
    add("tailIndent", p.tailIndent, none.tailIndent);
    add("minHeight", p.minimumLineHeight, none.minimumLineHeight);
    add("maxHeight", p.maximumLineHeight, none.maximumLineHeight);
    // Enumerations are printed as their numbers, here and below, so reordering their values alters
    // the goldens.
    if (p.alignment != none.alignment)
        parts << QStringLiteral("alignment %1").arg(int(p.alignment));
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString attributeList(const TextAttributes& a, const MarkdownTheme& theme)
{
    // Presence is what counts, not the value: a kern that is set to 0 prints as "kern 0", while an
    // unset one prints nothing.
    QStringList parts;
    if (a.font)
        parts << QStringLiteral("font ") + font(*a.font);
    if (a.foregroundColor)
        parts << QStringLiteral("colour ") + colour(*a.foregroundColor, theme);
    if (a.backgroundColor)
        parts << QStringLiteral("background ") + colour(*a.backgroundColor, theme);
    if (a.paragraphStyle)
        parts << QStringLiteral("paragraph ") + paragraph(*a.paragraphStyle);
    if (a.kern)
        parts << QStringLiteral("kern ") + number(*a.kern);
    if (a.baselineOffset)
        parts << QStringLiteral("baseline ") + number(*a.baselineOffset);
    if (a.underlineStyle)
        parts << QStringLiteral("underline %1").arg(int(*a.underlineStyle));
    if (a.underlineColor)
        parts << QStringLiteral("underlineColour ") + colour(*a.underlineColor, theme);
    if (a.strikethroughStyle)
        parts << QStringLiteral("strikethrough %1").arg(int(*a.strikethroughStyle));
    if (a.obliqueness)
        parts << QStringLiteral("obliqueness ") + number(*a.obliqueness);
    if (a.link)
        parts << QStringLiteral("link ") + *a.link;
    if (a.footnote)
        parts << QStringLiteral("footnote ") + *a.footnote;
    if (a.commentThread)
        parts << QStringLiteral("commentThread %1").arg(*a.commentThread);
    if (a.screenplayTint)
        parts << QStringLiteral("tint ") + colour(*a.screenplayTint, theme);
    return parts.join(QStringLiteral(" | "));
}

} // namespace

QString result(const StylingResult& r, const QString& text)
{
    QString out;
    QTextStream s(&out);
    // Within each kind the entries keep the order the result holds them in; nothing is sorted, so
    // a change of order shows up as a difference.
    for (const TextRange hidden : r.hiddenRanges)
        s << "hidden " << range(hidden) << ' ' << quoted(text, hidden) << '\n';
    for (const InlineElement& e : r.inlineElements)
        s << "element " << range(e.fullRange) << " content " << range(e.contentRange) << " open "
          << e.openDelimiterLength << " close " << e.closeDelimiterLength << '\n';
    // The replacement is written in hexadecimal, padded to four digits: 0xa0 becomes U+00A0.
    for (const auto& [index, unit] : r.glyphSubstitutions)
        s << "substitute " << index << " U+" << QString::number(unit, 16).toUpper().rightJustified(4, u'0') << '\n';
    // Flags print only when they are set, so an unchecked box is a line with just its range.
    for (const Checkbox& box : r.checkboxes)
        s << "checkbox " << range(box.hitRange) << (box.checked ? " checked" : "") << '\n';
    if (r.focusRange)
        s << "focus " << range(*r.focusRange) << '\n';
    for (const TextRange rule : r.thematicBreaks)
        s << "thematicBreak " << range(rule) << '\n';
    for (const TextRange page : r.pageBreaks)
        s << "pageBreak " << range(page) << '\n';
    for (const TextRange code : r.codeRanges)
        s << "code " << range(code) << ' ' << quoted(text, code) << '\n';
    for (const TextRange panel : r.codeBlockBackgrounds)
        s << "codeBackground " << range(panel) << '\n';
    for (const ImagePlacement& image : r.images)
        s << "image " << range(image.range) << ' ' << placedURL(image.url) << ' ' << number(image.size.width()) << 'x'
          << number(image.size.height()) << (image.below ? " below" : "") << " indent " << number(image.indent) << '\n';
    for (const TableRule& rule : r.tableRules)
        s << "tableRule " << range(rule.range) << " width " << number(rule.width) << '\n';
    // Both arms must be strings of the same type, hence the empty `QString` for a box without a
    // bar.
    for (const CalloutBox& box : r.callouts)
        s << "callout " << range(box.range) << " tint " << int(box.tint) << (box.folded ? " folded" : "")
          << (box.quoteBar ? QStringLiteral(" bar %1").arg(number(*box.quoteBar)) : QString()) << '\n';
    for (const MathPlacement& m : r.math)
        s << "math " << range(m.range) << ' ' << placedURL(m.url) << ' ' << number(m.size.width()) << 'x'
          << number(m.size.height()) << " descent " << number(m.descent) << '\n';
    // A text stream over a string appends to it directly, so no flush is needed first.
    return out;
}

QString attributes(const AttributedText& storage, const MarkdownTheme& theme)
{
    QString out;
    QTextStream s(&out);
    storage.enumerateAttributes({0, storage.length()}, [&](const TextAttributes& a, TextRange r) {
        // Line breaks inside a run are escaped, so it stays on one line; a run without attributes
        // ends after its quoted text and a space.
        s << range(r) << ' ' << quoted(storage.string(), r) << ' ' << attributeList(a, theme) << '\n';
    });
    return out;
}

} // namespace bw::StylingDump
