/*
 * Checks how HtmlTag::at reads one tag at the start of a text. Each result is flattened by
 * described into a single line, so one string comparison covers kind, name, attributes, quotes and
 * end together.
 */
#include "export/HtmlTag.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

// The tag at the text's start as "kind name [attribute=value|quote ...] end", values as written.
std::string described(QStringView html)
{
    const std::optional<HtmlTag> tag = HtmlTag::at(html, 0);
    if (!tag)
        return "text";
    // Indexed by the numeric value of the tag's kind, so the words must keep the order of that
    // enumeration.
    static const char* const kinds[] = {"opening", "closing", "comment"};
    std::string out = std::string(kinds[int(tag->kind)]) + ' ' + tag->name.toString().toStdString();
    for (const HtmlTag::Attribute& attribute : tag->attributes) {
        out += ' ' + attribute.name.toString().toStdString() + '='
            + html.mid(attribute.valueStart, attribute.valueLength).toString().toStdString();
        // An unquoted value has a null quote character, which counts as false and adds no mark.
        if (attribute.quote)
            out += '|' + std::string(1, char(attribute.quote));
    }
    // The end is an offset one past the tag: 21 in the second case, which leaves out the "t"
    // behind it. A tag the text breaks off ends at the text's length and is marked open.
    return out + ' ' + std::to_string(tag->end) + (tag->complete ? "" : " open");
}

TEST(HtmlTag, ReadsTagsAsBrowsersTokenizeThem)
{
    // Comments, doctypes and bogus closing tags have an empty name, hence the two spaces before
    // their end.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"<a href=\"x\">", "opening a href=x|\" 12"},
        {u"<A title='>' HREF=x/>t", "opening A title=>|' HREF=x/ 21"},
        {u"<a\thref = \"x\" checked =y>", "opening a href=x|\" checked=y 25"},
        {u"<a href=\"x\"title=y>", "opening a href=x|\" title=y 19"},
        {u"<a =b>", "opening a =b= 6"},
        {u"<a href=>", "opening a href= 9"},
        {u"</p class=x >", "closing p class=x 13"},
        {u"<!-- <a href=x> -->b", "comment  19"},
        {u"<!doctype html>", "comment  15"},
        {u"</ 3>", "comment  5"},
        {u"<a href=\"x>", "opening a href=x>|\" 11 open"},
        {u"<!-- never closed", "comment  17 open"},
        {u"< a>", "text"},
        {u"<3", "text"},
        {u"<", "text"},
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(described(QStringView(html)), expected) << QString::fromUtf16(html).toStdString();
}

} // namespace
} // namespace bw
