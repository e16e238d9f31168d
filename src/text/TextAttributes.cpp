/*
 * Gives access to the optional fields of TextAttributes by key, and merges and names them.
 * withField() is the one place that turns a key into a field; has(), remove() and sameValue() each
 * pass it a small generic lambda that works on whichever field it gets. merge() does not use keys
 * and lists the fields itself. A new attribute therefore has to be added in withField(), merge()
 * and attributeName().
 */
#include "text/TextAttributes.h"

namespace bw {

namespace {

// Calls f with the field that holds the key, in this and (when given) the other attributes.
template <typename Attributes, typename F> decltype(auto) withField(Attributes& a, TextAttribute key, F&& f)
{
    // Without a default case, a compiler can warn about a key that has no field here. The lambda
    // is instantiated for every field type and must return the same type for each, since the
    // function has a single return type.
    switch (key) {
    case TextAttribute::font:
        return f(a.font);
    case TextAttribute::foregroundColor:
        return f(a.foregroundColor);
    case TextAttribute::backgroundColor:
        return f(a.backgroundColor);
    case TextAttribute::paragraphStyle:
        return f(a.paragraphStyle);
    case TextAttribute::kern:
        return f(a.kern);
    case TextAttribute::baselineOffset:
        return f(a.baselineOffset);
    case TextAttribute::underlineStyle:
        return f(a.underlineStyle);
    case TextAttribute::underlineColor:
        return f(a.underlineColor);
    case TextAttribute::strikethroughStyle:
        return f(a.strikethroughStyle);
    case TextAttribute::obliqueness:
        return f(a.obliqueness);
    case TextAttribute::link:
        return f(a.link);
    case TextAttribute::footnote:
        return f(a.footnote);
    case TextAttribute::commentThread:
        return f(a.commentThread);
    case TextAttribute::screenplayTint:
        return f(a.screenplayTint);
    }
    // Reaching this is undefined behaviour, so the key must be one of the enumerators, not a
    // number cast from elsewhere.
    Q_UNREACHABLE();
}

template <typename T> void take(std::optional<T>& field, const std::optional<T>& value)
{
    // An empty value means "not set" and leaves the field alone, so merging can replace an
    // attribute but cannot clear one; that takes remove().
    if (value)
        field = value;
}

} // namespace

bool TextAttributes::has(TextAttribute key) const
{
    return withField(*this, key, [](const auto& field) { return field.has_value(); });
}

void TextAttributes::remove(TextAttribute key)
{
    withField(*this, key, [](auto& field) { field.reset(); });
}

bool TextAttributes::sameValue(TextAttribute key, const TextAttributes& other) const
{
    return withField(*this, key, [&](const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        return withField(other, key, [&](const auto& theirs) {
            // The nested calls instantiate this lambda for every pair of field types, including
            // pairs such as font and colour that cannot be compared. if constexpr keeps those from
            // being compiled. At run time both sides get the same key, so the types agree and the
            // false branch is not taken.
            if constexpr (std::is_same_v<Field, std::decay_t<decltype(theirs)>>)
                return field == theirs;
            else
                return false;
        });
    });
}

void TextAttributes::merge(const TextAttributes& other)
{
    // Unlike the switches, this list gives no compiler warning when a field is left out; that
    // attribute would silently be lost in a merge.
    take(font, other.font);
    take(foregroundColor, other.foregroundColor);
    take(backgroundColor, other.backgroundColor);
    take(paragraphStyle, other.paragraphStyle);
    take(kern, other.kern);
    take(baselineOffset, other.baselineOffset);
    take(underlineStyle, other.underlineStyle);
    take(underlineColor, other.underlineColor);
    take(strikethroughStyle, other.strikethroughStyle);
    take(obliqueness, other.obliqueness);
    take(link, other.link);
    take(footnote, other.footnote);
    take(commentThread, other.commentThread);
    take(screenplayTint, other.screenplayTint);
}

QString attributeName(TextAttribute key)
{
    switch (key) {
    case TextAttribute::font:
        return QStringLiteral("font");
    case TextAttribute::foregroundColor:
        return QStringLiteral("foregroundColor");
    case TextAttribute::backgroundColor:
        return QStringLiteral("backgroundColor");
    case TextAttribute::paragraphStyle:
        return QStringLiteral("paragraphStyle");
    case TextAttribute::kern:
        return QStringLiteral("kern");
    case TextAttribute::baselineOffset:
        return QStringLiteral("baselineOffset");
    case TextAttribute::underlineStyle:
        return QStringLiteral("underlineStyle");
    case TextAttribute::underlineColor:
        return QStringLiteral("underlineColor");
    case TextAttribute::strikethroughStyle:
        return QStringLiteral("strikethroughStyle");
    case TextAttribute::obliqueness:
        return QStringLiteral("obliqueness");
    case TextAttribute::link:
        return QStringLiteral("link");
    // From here on the names differ from the enumerators' spelling.
    case TextAttribute::footnote:
        return QStringLiteral("BrellonwickFootnote");
    case TextAttribute::commentThread:
        return QStringLiteral("BrellonwickCommentThread");
    case TextAttribute::screenplayTint:
        return QStringLiteral("BrellonwickScreenplayTint");
    }
    Q_UNREACHABLE();
}

} // namespace bw
