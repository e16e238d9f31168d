/*
 * Walks the tags of an HTML text once and rewrites only those that must change, copying everything
 * between them as it stands. A stack of open lists counts the items of each, so that an item
 * starting a new run gets the list's closing and opening tags put before it. The position up to
 * which the input has been taken over is kept in `copied`; unchanged tags leave it alone and go
 * out with the next stretch.
 */
#include "export/HtmlForQt.h"

#include "export/HtmlTag.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace bw::HtmlForQt {

namespace {

// One list the walk is still inside. `items` counts across runs and is not reset when the list is
// cut.
struct OpenList {
    QString opening;
    QString closing;
    bool ordered = false;
    int start = 1;
    int items = 0;
};

bool isDropped(const HtmlTag& tag, const HtmlTag::Attribute& attribute)
{
    return attribute.name.compare(u"id", Qt::CaseInsensitive) == 0
        || (tag.is(u"a") && attribute.name.compare(u"name", Qt::CaseInsensitive) == 0);
}

// The attribute as written, from its name through its value's closing quote.
QStringView written(QStringView html, const HtmlTag::Attribute& attribute)
{
    // The name must be a view into this same html, since its offset comes from subtracting
    // pointers.
    const qsizetype from = attribute.name.data() - html.data();
    const qsizetype to = std::min(html.size(), attribute.valueStart + attribute.valueLength + (attribute.quote ? 1 : 0));
    return html.mid(from, to - from);
}

QString userState(int number)
{
    return QStringLiteral("-qt-user-state: ") + QString::number(number) + QStringLiteral("; ");
}

// An unquoted value gains quotes, because the added state contains spaces: style=color:red with 33
// becomes style="-qt-user-state: 33; color:red".
QString styledWith(QStringView html, const HtmlTag::Attribute& style, int number)
{
    QString value = html.mid(style.valueStart, style.valueLength).toString();
    if (!style.quote)
        value.replace(u'"', QStringLiteral("&quot;"));
    const QChar quote = style.quote ? QChar(style.quote) : QChar(u'"');
    return style.name.toString() + u'=' + quote + userState(number) + value + quote;
}

// The tag written again without what isDropped names, and with the number as user state.
QString rewritten(QStringView html, const HtmlTag& tag, std::optional<int> number)
{
    QString out = tag.kind == HtmlTag::Kind::closing ? QStringLiteral("</") : QStringLiteral("<");
    out += tag.name;
    const HtmlTag::Attribute* style = number ? tag.attribute(u"style") : nullptr;
    for (const HtmlTag::Attribute& attribute : tag.attributes) {
        if (isDropped(tag, attribute))
            continue;
        out += u' ';
        out += &attribute == style ? styledWith(html, attribute, *number) : written(html, attribute).toString();
    }
    if (number && !style)
        out += QStringLiteral(" style=\"") + userState(*number) + u'"';
    return out + u'>';
}

bool dropsAny(const HtmlTag& tag)
{
    return std::any_of(tag.attributes.begin(), tag.attributes.end(),
        [&](const HtmlTag::Attribute& attribute) { return isDropped(tag, attribute); });
}

int startOf(QStringView html, const HtmlTag& tag)
{
    const HtmlTag::Attribute* start = tag.attribute(u"start");
    bool ok = false;
    const int value = start ? html.mid(start->valueStart, start->valueLength).trimmed().toInt(&ok) : 1;
    // A start that is no number counts as 1; toInt alone would leave 0.
    return ok || !start ? value : 1;
}

bool isList(const HtmlTag& tag)
{
    return tag.is(u"ol") || tag.is(u"ul");
}

} // namespace

QString prepared(const QString& html)
{
    QString out;
    qsizetype copied = 0;
    std::vector<OpenList> lists;
    for (std::optional<HtmlTag> tag = HtmlTag::next(html, 0); tag; tag = HtmlTag::next(html, tag->end)) {
        // A tag the text ends inside is left as it is: written again, it would be closed.
        if (tag->kind == HtmlTag::Kind::comment || !tag->complete)
            continue;
        QString before;
        std::optional<int> number;
        // Either kind of closing list tag ends the innermost open list, and a stray one with no
        // list open changes nothing.
        if (tag->kind == HtmlTag::Kind::closing && isList(*tag)) {
            if (!lists.empty())
                lists.pop_back();
        } else if (tag->kind == HtmlTag::Kind::opening && tag->is(u"li") && !lists.empty()) {
            OpenList& list = lists.back();
            const bool runStarts = list.items % longestList == 0;
            // In an ordered list starting at 5, the first item carries 5; the 33rd finds 32 items
            // counted, so the list is cut before it and it carries 5 + 32 = 37.
            if (runStarts && list.items > 0)
                before = list.closing + list.opening;
            const int itemNumber = list.start + list.items;
            if (list.ordered && runStarts && itemNumber != 1 && itemNumber >= 0)
                number = itemNumber;
            ++list.items;
        }
        const bool changed = number || dropsAny(*tag);
        const QString written = changed ? rewritten(html, *tag, number) : html.mid(tag->start, tag->end - tag->start);
        // The opening tag is kept as written out, so its repeats at later cuts have no id either.
        if (tag->kind == HtmlTag::Kind::opening && isList(*tag))
            lists.push_back({written, QStringLiteral("</") + tag->name.toString() + u'>', tag->is(u"ol"), startOf(html, *tag)});
        if (!changed && before.isEmpty())
            continue;
        out += QStringView(html).mid(copied, tag->start - copied);
        out += before;
        out += written;
        copied = tag->end;
    }
    if (copied == 0)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}

} // namespace bw::HtmlForQt
